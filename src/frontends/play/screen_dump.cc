#include "frontends/play/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/codepage437.h"
#include "render/picture.h"
#include "render/png_writer.h"

namespace movilex {

namespace {

// A file that cannot be written whole is removed: no half file stays.
bool write_bytes(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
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
  if (fd >= 0 && ::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0) return true;
  if (fd >= 0) ::unlink(path.c_str());
  *error = "cannot write the shot file " + path.string() + ": " + std::strerror(failure);
  return false;
}

}  // namespace

std::string dump_text(const VideoState& video) {
  std::string out;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < video.columns; ++col) {
      out += utf8(cp437_to_unicode(cell_view(video, row, col).character));
    }
    out += '\n';
  }
  return out;
}

std::string dump_attributes(const VideoState& video) {
  std::string out;
  char hex[3];
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < video.columns; ++col) {
      // A graphics cell in which nothing was drawn has colour 0.
      std::snprintf(hex, sizeof hex, "%02X", cell_view(video, row, col).attribute);
      out += hex;
    }
    out += '\n';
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
  if (!encode_png(render_screen(video), &png, error)) return false;
  const std::string_view memory(reinterpret_cast<const char*>(video.memory.data()),
                                video.memory.size());
  const std::pair<const char*, std::string> files[] = {
      {".txt", dump_text(video)},
      {".attr", dump_attributes(video)},
      {".state", dump_state(video)},
      {".vram", std::string(memory)},
      {".png", std::string(png.begin(), png.end())},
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
