#include "frontends/play/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/codepage437.h"
#include "render/picture.h"
#include "render/png_writer.h"

namespace movilex {

namespace {

// A file that cannot be written whole is removed: no half file stays.
//
// An earlier file of the name is written over and then cut to the new
// length, rather than emptied as it is opened: a file system that sees a
// file emptied and written again (ext4 does) starts writing it out to the
// disk as it is closed, which made every shot after the first one of a name
// wait on the disk five times.
bool write_bytes(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  int failure = fd < 0 ? errno : 0;
  for (std::size_t done = 0; failure == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
    } else {
      done += std::size_t(n);
    }
  }
  // A name for a device or a pipe has no length to cut (EINVAL), as it had
  // nothing to empty.
  while (failure == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0 && errno != EINVAL) {
    if (errno != EINTR) failure = errno;
  }
  if (fd >= 0 && ::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0) return true;
  if (fd >= 0) ::unlink(path.c_str());
  *error = "cannot write the shot file " + path.string() + ": " + std::strerror(failure);
  return false;
}

}  // namespace

std::string dump_text(const VideoState& video) {
  // The UTF-8 of every character, found once: a screen has 2,000 cells.
  struct Utf8 {
    char bytes[4];
    uint8_t length;
  };
  static const std::array<Utf8, 256> UTF8 = [] {
    std::array<Utf8, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const std::string s = utf8(cp437_to_unicode(uint8_t(c)));
      std::memcpy(t[size_t(c)].bytes, s.data(), s.size());
      t[size_t(c)].length = uint8_t(s.size());
    }
    return t;
  }();
  // Written in place, each character's four bytes at once and the end moved
  // by its length: appending byte by byte costs more than the screen's
  // cells.
  std::string out(size_t(TEXT_ROWS) * (video.columns * 4u + 1), '\0');
  char* p = out.data();
  // The characters as cell_view reads them, a row at a time: in the graphics
  // modes from the notes, in the text modes from every other byte.
  const bool graphics = is_graphics_mode(video.mode);
  const int columns = video.columns;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    const uint8_t* cell = graphics ? &video.notes[size_t(row) * MAX_COLUMNS].character
                                   : &video.memory[size_t(text_offset(video, row, 0))];
    const std::size_t step = graphics ? sizeof(CellNote) : 2;
    for (int col = 0; col < columns; ++col) {
      const Utf8& u = UTF8[cell[size_t(col) * step]];
      std::memcpy(p, u.bytes, 4);
      p += u.length;
    }
    *p++ = '\n';
  }
  out.resize(size_t(p - out.data()));
  return out;
}

std::string dump_attributes(const VideoState& video) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out(size_t(TEXT_ROWS) * (video.columns * 2u + 1), '\n');
  char* p = out.data();
  const bool graphics = is_graphics_mode(video.mode);
  const int columns = video.columns;
  for (int row = 0; row < TEXT_ROWS; ++row, ++p) {
    // As cell_view reads them: a graphics cell in which nothing was drawn
    // has colour 0.
    const uint8_t* cell = graphics ? &video.notes[size_t(row) * MAX_COLUMNS].colour
                                   : &video.memory[size_t(text_offset(video, row, 0)) + 1];
    const std::size_t step = graphics ? sizeof(CellNote) : 2;
    for (int col = 0; col < columns; ++col) {
      const uint8_t attribute = cell[size_t(col) * step];
      *p++ = HEX[attribute >> 4];
      *p++ = HEX[attribute & 0x0F];
    }
  }
  return out;
}

std::string dump_state(const VideoState& video) {
  std::string out;
  out += "mode " + std::to_string(video.mode) + "\n";
  out += "columns " + std::to_string(video.columns) + "\n";
  out += "cursor " + std::to_string(video.cursor_row[video.page]) + " " +
         std::to_string(video.cursor_col[video.page]) + "\n";
  out += std::string("cursor_visible ") + (cursor_hidden(video) ? "0" : "1") + "\n";
  for (const PaletteCall& call : video.palette_calls) {
    out += "palette " + std::to_string(call.id) + " " + std::to_string(call.value) + "\n";
  }
  return out;
}

bool write_screen_dump(const VideoState& video, const std::filesystem::path& folder,
                       const std::string& name, std::string* error) {
  std::vector<uint8_t> png;
  if (!encode_screen_png(video, &png, error)) return false;
  const std::string_view memory(reinterpret_cast<const char*>(video.memory.data()),
                                video.memory.size());
  const std::string text = dump_text(video), attributes = dump_attributes(video),
                    state = dump_state(video);
  const std::pair<const char*, std::string_view> files[] = {
      {".txt", text},
      {".attr", attributes},
      {".state", state},
      {".vram", memory},
      {".png", {reinterpret_cast<const char*>(png.data()), png.size()}},
  };
  // All five or none: a shot in part would pass for another moment's.
  std::vector<std::filesystem::path> written;
  for (const auto& [extension, bytes] : files) {
    std::filesystem::path path = folder / name;
    path += extension;
    if (!write_bytes(path, bytes, error)) {
      for (const auto& done : written) ::unlink(done.c_str());
      return false;
    }
    written.push_back(path);
  }
  return true;
}

}  // namespace movilex
