// The layers and floors of docs/architecture.md, held against every
// #include "dir/..." of src/: an include that runs against them, or headers
// that include each other in a cycle, fail with the file and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace movilex {
namespace {

namespace fs = std::filesystem;

// A file's place, from its path under src/ without the extension. The
// program's folders hold three floors of files; the pure numerics stand
// beside the console floor and must not print.
enum class Floor {
  PLATFORM,
  RUNTIME,
  CONSOLE,    // the program's console floor
  NUMERICS,   // the pure numerics: polynomial, matrix, spline, the fit's arithmetic
  SUBSYSTEM,  // the rest of data, numeric and plot
  TOP,        // the main loop and the screens it alone calls
  RENDER,
  FRONTEND,
  APP,
  NONE,  // not on any floor: a new file the table must be told of
};

const char* floor_name(Floor f) {
  switch (f) {
    case Floor::PLATFORM: return "the platform";
    case Floor::RUNTIME: return "the runtime";
    case Floor::CONSOLE: return "the console floor";
    case Floor::NUMERICS: return "the pure numerics";
    case Floor::SUBSYSTEM: return "the subsystems";
    case Floor::TOP: return "the top floor";
    case Floor::RENDER: return "the renderer";
    case Floor::FRONTEND: return "a front-end";
    case Floor::APP: return "main";
    case Floor::NONE: return "no floor";
  }
  return "no floor";
}

bool starts_with_folder(std::string_view unit, std::string_view folder) {
  return unit.size() > folder.size() && unit.substr(0, folder.size()) == folder &&
         unit[folder.size()] == '/';
}

Floor floor_of(std::string_view unit) {
  static const std::set<std::string_view> console = {"shell/console", "shell/screens",
                                                     "data/input_fields", "shell/workspace"};
  static const std::set<std::string_view> top = {"shell/main_loop", "shell/evaluation_screens",
                                                 "shell/directory_listing"};
  static const std::set<std::string_view> numerics = {"numeric/polynomial", "numeric/matrix",
                                                      "numeric/cubic_interpolation",
                                                      "numeric/least_squares"};
  if (starts_with_folder(unit, "platform")) return Floor::PLATFORM;
  if (starts_with_folder(unit, "runtime")) return Floor::RUNTIME;
  if (console.contains(unit)) return Floor::CONSOLE;
  if (top.contains(unit)) return Floor::TOP;
  if (numerics.contains(unit)) return Floor::NUMERICS;
  // Every file of shell/ is on a floor of its own choosing; elsewhere in the
  // program a new file is a subsystem.
  if (starts_with_folder(unit, "data") || starts_with_folder(unit, "numeric") ||
      starts_with_folder(unit, "plot")) {
    return Floor::SUBSYSTEM;
  }
  if (starts_with_folder(unit, "render")) return Floor::RENDER;
  if (starts_with_folder(unit, "frontends")) return Floor::FRONTEND;
  if (starts_with_folder(unit, "app")) return Floor::APP;
  return Floor::NONE;
}

// Front-end support that every front-end may use: what every front-end at
// the keys shares, and SDL, loaded at run time, for the tone and the window.
constexpr std::string_view SESSION_FOLDER = "frontends/session";
constexpr std::string_view SDL_FOLDER = "frontends/sdl";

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
    return std::string(file) + " is on no floor: give it one in docs/architecture.md and here";
  }
  if (to == Floor::NONE) return std::string(target) + " is on no floor";
  bool allowed = false;
  switch (from) {
    case Floor::PLATFORM: allowed = to == Floor::PLATFORM; break;
    case Floor::RUNTIME: allowed = to == Floor::PLATFORM || to == Floor::RUNTIME; break;
    case Floor::CONSOLE:
    case Floor::NUMERICS:
      allowed = to == Floor::PLATFORM || to == Floor::RUNTIME || to == from;
      break;
    case Floor::SUBSYSTEM:
      allowed = to == Floor::PLATFORM || to == Floor::RUNTIME || to == Floor::CONSOLE ||
                to == Floor::NUMERICS || to == Floor::SUBSYSTEM;
      break;
    case Floor::TOP:
      allowed = to == Floor::PLATFORM || to == Floor::RUNTIME || to == Floor::CONSOLE ||
                to == Floor::NUMERICS || to == Floor::SUBSYSTEM || to == Floor::TOP;
      break;
    case Floor::RENDER: allowed = to == Floor::PLATFORM || to == Floor::RENDER; break;
    case Floor::FRONTEND: {
      const std::string_view from_folder = frontend_folder(from_unit);
      const std::string_view to_folder = frontend_folder(to_unit);
      // The session core stands below every front-end, SDL and the
      // browser's alike: it reaches nothing of theirs.
      const bool shared =
          to_folder == SESSION_FOLDER || (to_folder == SDL_FOLDER && from_folder != SESSION_FOLDER);
      allowed = to == Floor::PLATFORM || to == Floor::RENDER ||
                (to == Floor::FRONTEND && (from_folder == to_folder || shared));
      break;
    }
    case Floor::APP: allowed = true; break;
    case Floor::NONE: break;
  }
  if (allowed) return {};
  return std::string(floor_name(from)) + " may not include " + floor_name(to) + " (" +
         std::string(target) + ")";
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
