// The layers and floors of the program, held against every #include
// "dir/..." of src/: an include that runs against them, or headers that
// include each other in a cycle, fail with the file and line. Their table
// here is the one source of the table and the picture that
// docs/architecture.md and CONTRIBUTING.md show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace movilex {
namespace {

namespace fs = std::filesystem;

// The floors, each a row of the table that docs/architecture.md and
// CONTRIBUTING.md show (the test below holds them to it). The program keeps
// the folders its layout gives, so some of its floors are made of files, not
// folders; the pure numerics stand beside the console floor and must not
// print.
enum class Floor {
  PLATFORM,
  RUNTIME,
  CONSOLE,
  NUMERICS,
  SUBSYSTEM,
  TOP,
  RENDER,
  SESSION,
  SDL,
  FRONTEND,
  APP,
  NONE,  // not on any floor: a new file the table must be told of
};

struct FloorRow {
  Floor floor;
  std::string_view name;
  // Paths under src/ without the extension, or folders (ending in '/'). A
  // file is on the row that names it, else on the row of the longest folder
  // that holds it.
  std::vector<std::string_view> members;
  // The floors it may include besides its own. A front-end reaches no other
  // front-end's folder; main reaches everything.
  std::vector<Floor> may_include;
};

const std::vector<FloorRow>& floor_table() {
  using enum Floor;
  static const std::vector<FloorRow> table = {
      {PLATFORM, "platform", {"platform/"}, {}},
      {RUNTIME, "runtime", {"runtime/"}, {PLATFORM}},
      {CONSOLE,
       "console floor",
       {"shell/console", "shell/screens", "data/input_fields", "shell/workspace"},
       {PLATFORM, RUNTIME}},
      {NUMERICS,
       "pure numerics",
       {"numeric/polynomial", "numeric/matrix", "numeric/cubic_interpolation",
        "numeric/least_squares"},
       {PLATFORM, RUNTIME}},
      // Every file of shell/ is on a floor of its own choosing; elsewhere in
      // the program a new file is a subsystem.
      {SUBSYSTEM,
       "subsystems",
       {"data/", "numeric/", "plot/"},
       {PLATFORM, RUNTIME, CONSOLE, NUMERICS}},
      {TOP,
       "top",
       {"shell/main_loop", "shell/evaluation_screens", "shell/directory_listing"},
       {PLATFORM, RUNTIME, CONSOLE, NUMERICS, SUBSYSTEM}},
      {RENDER, "render", {"render/"}, {PLATFORM}},
      // What every front-end at the keys shares, the browser's too: nothing
      // of SDL or curses.
      {SESSION, "session core", {"frontends/session/"}, {PLATFORM, RENDER}},
      // SDL, loaded at run time, for the tone and the window.
      {SDL, "SDL", {"frontends/sdl/"}, {PLATFORM, RENDER, SESSION}},
      {FRONTEND, "front-ends", {"frontends/"}, {PLATFORM, RENDER, SESSION, SDL}},
      {APP, "main", {"app/"}, {}},
  };
  return table;
}

const FloorRow* row_of(Floor f) {
  for (const FloorRow& row : floor_table()) {
    if (row.floor == f) return &row;
  }
  return nullptr;
}

const char* floor_name(Floor f) {
  const FloorRow* row = row_of(f);
  return row == nullptr ? "no floor" : row->name.data();
}

Floor floor_of(std::string_view unit) {
  Floor found = Floor::NONE;
  std::size_t longest = 0;
  for (const FloorRow& row : floor_table()) {
    for (std::string_view member : row.members) {
      if (member == unit) return row.floor;
      if (member.ends_with('/') && unit.starts_with(member) && member.size() > longest) {
        found = row.floor;
        longest = member.size();
      }
    }
  }
  return found;
}

// The front-end's own folder, as in "frontends/play".
std::string_view frontend_folder(std::string_view unit) {
  const std::size_t slash = unit.find('/', std::string_view("frontends/").size());
  return unit.substr(0, slash);
}

std::string_view unit_of(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(0, dot);
}

// Why `file` may not include `target` (both paths under src/), or empty when
// it may.
std::string floor_violation(std::string_view file, std::string_view target) {
  const std::string_view from_unit = unit_of(file), to_unit = unit_of(target);
  const Floor from = floor_of(from_unit), to = floor_of(to_unit);
  if (from == Floor::NONE) {
    return std::string(file) +
           " is on no floor: give it one in the table of tests/include_floors_test.cc";
  }
  if (to == Floor::NONE) return std::string(target) + " is on no floor";
  const std::vector<Floor>& may = row_of(from)->may_include;
  const bool allowed = from == Floor::APP || std::find(may.begin(), may.end(), to) != may.end() ||
                       (to == from && (from != Floor::FRONTEND ||
                                       frontend_folder(from_unit) == frontend_folder(to_unit)));
  if (allowed) return {};
  return std::string(floor_name(from)) + " may not include " + floor_name(to) + " (" +
         std::string(target) + ")";
}

// The table as the documents show it, in Markdown.
std::string floor_table_text() {
  std::string text =
      "| floor | files under `src/` | may include |\n"
      "| --- | --- | --- |\n";
  for (const FloorRow& row : floor_table()) {
    std::string files;
    for (std::string_view member : row.members) {
      if (!files.empty()) files += ", ";
      files += "`" + std::string(member) + "`";
    }
    // A folder that other rows take files or folders from holds "the rest".
    bool shared = false;
    for (const FloorRow& other : floor_table()) {
      for (std::string_view member : other.members) {
        for (std::string_view mine : row.members) {
          shared |= mine.ends_with('/') && member != mine && member.starts_with(mine);
        }
      }
    }
    if (shared) files = "the rest of " + files;
    if (row.floor == Floor::FRONTEND) files += ", each folder a front-end of its own";
    std::string may;
    for (Floor f : row.may_include) may += std::string(floor_name(f)) + ", ";
    if (row.floor == Floor::APP) {
      may = "everything";
    } else if (row.floor == Floor::FRONTEND) {
      may += "its own folder";
    } else {
      may += "its own floor";
    }
    text += "| " + std::string(row.name) + " | " + files + " | " + may + " |\n";
  }
  return text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Include {
  std::string file;  // under src/
  int line = 0;
  std::string target;  // as written between the quotes
};

// Every #include "..." of the files under `root`, tests left out: a test
// stands above all it tests.
std::vector<Include> read_includes(const fs::path& root) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cc") continue;
    const std::string file = fs::relative(entry.path(), root).generic_string();
    if (file.ends_with("_test.cc")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, include)) found.push_back({file, line, m[1].str()});
    }
  }
  std::sort(found.begin(), found.end(), [](const Include& a, const Include& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return found;
}

// Each cycle of files that include one another, as "a.h:3 -> b.h:5 -> a.h".
std::vector<std::string> include_cycles(const std::vector<Include>& includes) {
  std::map<std::string, std::vector<const Include*>> edges;
  for (const Include& i : includes) edges[i.file].push_back(&i);
  enum class Mark { NEW, OPEN, DONE };
  std::map<std::string, Mark> mark;
  std::vector<const Include*> path;
  std::vector<std::string> cycles;
  auto visit = [&](auto& self, const std::string& file) -> void {
    mark[file] = Mark::OPEN;
    const auto out = edges.find(file);
    for (const Include* i : out == edges.end() ? std::vector<const Include*>{} : out->second) {
      const Mark m = mark[i->target];
      if (m == Mark::OPEN) {
        std::string text;
        auto start = std::find_if(path.begin(), path.end(),
                                  [&](const Include* p) { return p->file == i->target; });
        for (auto p = start; p != path.end(); ++p) {
          text += (*p)->file + ":" + std::to_string((*p)->line) + " -> ";
        }
        cycles.push_back(text + i->file + ":" + std::to_string(i->line) + " -> " + i->target);
      } else if (m == Mark::NEW) {
        path.push_back(i);
        self(self, i->target);
        path.pop_back();
      }
    }
    mark[file] = Mark::DONE;
  };
  for (const auto& [file, out] : edges) {
    if (mark[file] == Mark::NEW) visit(visit, file);
  }
  return cycles;
}

TEST(IncludeFloors, TheRulesOfTheTable) {
  struct Case {
    const char* file;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"platform/video.cc", "platform/machine.h", true},
      {"platform/video.cc", "runtime/format.h", false},
      {"runtime/format.cc", "platform/machine.h", true},
      {"runtime/format.cc", "shell/console.h", false},
      {"shell/console.cc", "runtime/format.h", true},
      {"shell/screens.cc", "shell/console.h", true},
      {"data/input_fields.cc", "shell/console.h", true},
      {"data/input_fields.cc", "data/data_file_writer.h", false},
      {"shell/console.cc", "numeric/matrix.h", false},
      {"numeric/least_squares.cc", "numeric/matrix.h", true},
      {"numeric/least_squares.cc", "shell/console.h", false},
      {"numeric/matrix.cc", "numeric/fit_report.h", false},
      {"numeric/fit_report.cc", "shell/screens.h", true},
      {"plot/plotter.cc", "data/input_fields.h", true},
      {"data/data_entry.cc", "plot/graphics.h", true},
      {"plot/plotter.cc", "shell/main_loop.h", false},
      {"data/display_edit.cc", "shell/evaluation_screens.h", false},
      {"shell/main_loop.cc", "shell/directory_listing.h", true},
      {"shell/main_loop.cc", "frontends/play/play_host.h", false},
      {"shell/new_screen.cc", "shell/console.h", false},
      {"render/picture.cc", "platform/video.h", true},
      {"render/picture.cc", "shell/console.h", false},
      {"frontends/play/screen_dump.cc", "render/picture.h", true},
      {"frontends/terminal/terminal_host.cc", "frontends/terminal/key_decoder.h", true},
      {"frontends/terminal/terminal_host.cc", "frontends/play/key_script.h", false},
      {"frontends/play/play_host.cc", "runtime/format.h", false},
      {"frontends/terminal/terminal_host.cc", "frontends/sdl/tone_player.h", true},
      {"frontends/window/window_host.cc", "frontends/sdl/sdl_library.h", true},
      {"frontends/window/window_host.cc", "frontends/terminal/key_decoder.h", false},
      {"frontends/sdl/tone_player.cc", "frontends/window/window_host.h", false},
      {"frontends/sdl/tone_player.cc", "shell/console.h", false},
      {"frontends/window/window_host.cc", "frontends/session/typed_queue.h", true},
      {"frontends/web/web_host.cc", "frontends/session/typed_queue.h", true},
      {"frontends/sdl/tone_player.h", "frontends/session/tone_device.h", true},
      {"frontends/session/typed_queue.cc", "platform/machine.h", true},
      {"frontends/session/screen_picture.cc", "render/screenshot_file.h", true},
      {"frontends/session/tone_policy.cc", "frontends/sdl/tone_player.h", false},
      {"frontends/session/typed_queue.cc", "frontends/terminal/key_decoder.h", false},
      {"app/main.cc", "shell/main_loop.h", true},
      {"app/main.cc", "frontends/terminal/terminal_host.h", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floor_violation(c.file, c.target).empty(), c.allowed)
        << c.file << " includes " << c.target << ": " << floor_violation(c.file, c.target);
  }
}

TEST(IncludeFloors, FindsEachCycleOfFiles) {
  const std::vector<Include> includes = {
      {"a.h", 3, "b.h"}, {"b.h", 4, "c.h"},  {"c.h", 5, "a.h"},
      {"c.h", 6, "d.h"}, {"d.cc", 1, "d.h"}, {"e.h", 2, "e.h"},
  };
  const std::vector<std::string> want = {"a.h:3 -> b.h:4 -> c.h:5 -> a.h", "e.h:2 -> e.h"};
  EXPECT_EQ(include_cycles(includes), want);
  EXPECT_TRUE(include_cycles({{"a.cc", 1, "a.h"}, {"b.cc", 1, "a.h"}}).empty());
}

// The documents show the table as this test has it, so that neither can
// drift from the rules; the picture names every floor's files and every
// front-end's folder.
TEST(IncludeFloors, TheDocumentsShowTheTable) {
  const fs::path root = MOVILEX_SOURCE_DIR;
  const std::string table = floor_table_text();
  for (const char* doc : {"docs/architecture.md", "CONTRIBUTING.md"}) {
    const std::string text = read_text(root / doc);
    ASSERT_FALSE(text.empty()) << doc << " was not found in " << root;
    EXPECT_NE(text.find(table), std::string::npos)
        << doc << " does not show the table of tests/include_floors_test.cc; in its place:\n"
        << table;
  }
  const std::string text = read_text(root / "docs/architecture.md");
  const std::size_t open = text.find("```\n", text.find("## Layers and floors"));
  ASSERT_NE(open, std::string::npos) << "docs/architecture.md has no picture of the floors";
  const std::string picture = text.substr(open, text.find("```\n", open + 4) - open);
  std::vector<std::string> names;
  for (const FloorRow& row : floor_table())
    names.insert(names.end(), row.members.begin(), row.members.end());
  for (const auto& entry : fs::directory_iterator(root / "src/frontends")) {
    if (entry.is_directory()) {
      names.push_back("frontends/" + entry.path().filename().string() + "/");
    }
  }
  for (const std::string& name : names) {
    EXPECT_NE(picture.find(name), std::string::npos)
        << "the picture in docs/architecture.md leaves out " << name;
  }
}

TEST(IncludeFloors, NoIncludeOfTheTreeRunsAgainstTheFloors) {
  const fs::path src = fs::path(MOVILEX_SOURCE_DIR) / "src";
  const std::vector<Include> includes = read_includes(src);
  ASSERT_GT(includes.size(), 100u) << "the sources were not found in " << src;
  for (const Include& i : includes) {
    if (!fs::exists(src / i.target)) {
      ADD_FAILURE_AT(("src/" + i.file).c_str(), i.line) << i.target << " is not in src/";
      continue;
    }
    const std::string why = floor_violation(i.file, i.target);
    if (!why.empty()) ADD_FAILURE_AT(("src/" + i.file).c_str(), i.line) << why;
  }
  for (const std::string& cycle : include_cycles(includes)) {
    ADD_FAILURE() << "files include each other: " << cycle;
  }
}

}  // namespace
}  // namespace movilex
