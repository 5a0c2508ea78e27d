#include "platform/command_interpreter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace movilex {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The characters DOS allows in a name besides letters and digits.
bool dos_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// NAME.EXT with one to eight characters before the point and up to three
// after it.
bool fits_8_3(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!dos_name_char(c)) return false;
  for (char c : ext)
    if (!dos_name_char(c)) return false;
  return true;
}

struct Entry {
  std::string shown;  // as listed: upper case when it is a DOS name
  std::string base, ext;
  bool dos_name = false;
  bool folder = false;
  uint64_t size = 0;
  std::time_t written = 0;
};

// DOS wildcards over the whole name: '*' any run, '?' any one character;
// "*.*" is everything.
bool matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1, n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The entries of a folder as DIR shows them: hidden dot files left out,
// names that are DOS names in upper case, bytes that the PC's character set
// would show as something else as '?', in order of name.
std::optional<std::vector<Entry>> read_folder(const std::filesystem::path& folder,
                                              std::string_view pattern) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<Entry> entries;
  // Stepping with an error code: a folder that fails partway is listed as
  // far as it could be read.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto& item = *it;
    std::string name = item.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (!pattern.empty() && !matches(pattern, name)) continue;
    Entry e;
    e.dos_name = fits_8_3(name);
    e.shown = e.dos_name ? ascii_upper(name) : name;
    for (char& c : e.shown)
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
    if (e.dos_name) {
      std::size_t dot = e.shown.find('.');
      e.base = e.shown.substr(0, dot);
      if (dot != std::string::npos) e.ext = e.shown.substr(dot + 1);
    }
    struct stat st {};
    if (::stat(item.path().c_str(), &st) == 0) {
      e.folder = S_ISDIR(st.st_mode);
      e.size = e.folder ? 0 : uint64_t(st.st_size);
      e.written = st.st_mtime;
    }
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return ascii_upper(a.shown) < ascii_upper(b.shown);
  });
  return entries;
}

std::string printf_text(const char* format, auto... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Five 16-column cells a row; a name longer than a cell takes as many as it
// needs and starts a new row when the rest of this one cannot hold it.
std::string wide_listing(const std::vector<Entry>& entries) {
  constexpr std::size_t CELL = 16, CELLS = 5;
  std::string out, row;
  std::size_t used = 0;
  for (const Entry& e : entries) {
    std::string text = e.folder ? "[" + e.shown + "]" : e.shown;
    std::size_t cells = text.size() / CELL + 1;
    if (used > 0 && used + cells > CELLS) {
      out += row + "\n";
      row.clear();
      used = 0;
    }
    if (used > 0) row.resize(used * CELL, ' ');
    row += text;
    used += cells;
  }
  if (!row.empty()) out += row + "\n";
  return out;
}

// NAME     EXT     25307   3-17-87  12:00p
std::string long_listing(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    std::string name = e.dos_name ? printf_text("%-8s %-3s", e.base.c_str(), e.ext.c_str())
                                  : printf_text("%-12s", e.shown.c_str());
    std::string size =
        e.folder ? std::string(" <DIR>   ") : printf_text("%9llu", (unsigned long long)e.size);
    std::tm t{};
    localtime_r(&e.written, &t);
    int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    out += name + size +
           printf_text("  %2d-%02d-%02d  %2d:%02d%c\n", t.tm_mon + 1, t.tm_mday, t.tm_year % 100,
                       hour, t.tm_min, t.tm_hour < 12 ? 'a' : 'p');
  }
  return out;
}

uint64_t bytes_free(const Machine& m, const std::filesystem::path& folder) {
  uint64_t available = 0;
  if (m.files.host->free_space(folder, &available) != 0) return 0;
  return available;
}

uint8_t run_dir(Machine& m, std::string_view arguments) {
  char drive = 'A';
  std::string pattern;
  bool wide = false;
  std::size_t i = 0;
  while (i < arguments.size()) {
    if (is_blank(arguments[i])) {
      ++i;
      continue;
    }
    if (arguments[i] == '/') {
      char option = i + 1 < arguments.size() ? ascii_upper(arguments[i + 1]) : '\0';
      if (option != 'W') {
        dos_write_text(m, "Invalid parameter\n");
        return 1;
      }
      wide = true;
      i += 2;
      continue;
    }
    std::size_t end = i;
    while (end < arguments.size() && !is_blank(arguments[end]) && arguments[end] != '/') ++end;
    std::string_view word = arguments.substr(i, end - i);
    i = end;
    if (word.size() >= 2 && word[1] == ':') {
      drive = ascii_upper(word[0]);
      word.remove_prefix(2);
    }
    while (!word.empty() && word[0] == '\\') word.remove_prefix(1);
    if (word.find('\\') != std::string_view::npos) {
      dos_write_text(m, "Path not found\n");
      return 1;
    }
    pattern = word;
  }

  std::optional<std::filesystem::path> folder = dos_drive_folder(m, drive);
  if (!folder) {
    dos_write_text(m, "Invalid drive\n");
    return 1;
  }
  std::optional<std::vector<Entry>> entries = read_folder(*folder, pattern);
  if (!entries) {
    dos_write_text(m, printf_text("\nNot ready error reading drive %c\n", drive));
    return 1;
  }
  dos_write_text(m, printf_text("\n Volume in drive %c has no label\n", drive));
  dos_write_text(m, printf_text(" Directory of  %c:\\\n\n", drive));
  if (entries->empty()) {
    dos_write_text(m, "File not found\n");
    return 0;
  }
  dos_write_text(m, wide ? wide_listing(*entries) : long_listing(*entries));
  dos_write_text(m, printf_text("%9d File(s) %9llu bytes free\n", int(entries->size()),
                                (unsigned long long)bytes_free(m, *folder)));
  return 0;
}

}  // namespace

uint8_t command_interpreter_run(Machine& m, const std::string& tail) {
  std::string_view rest = tail;
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  // Without /c the interpreter would stay for commands typed at its prompt;
  // this machine runs it only for single commands.
  if (rest.size() < 2 || rest[0] != '/' || ascii_upper(rest[1]) != 'C') return 0;
  rest.remove_prefix(2);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return 0;

  std::size_t end = 0;
  while (end < rest.size() && !is_blank(rest[end]) && rest[end] != '/') ++end;
  std::string verb = ascii_upper(rest.substr(0, end));
  if (verb == "DIR") return run_dir(m, rest.substr(end));
  dos_write_text(m, "Bad command or file name\n");
  return 1;
}

}  // namespace movilex
