#include "frontends/play/screen_dump.h"

#include <cstdio>
#include <fstream>

#include "platform/codepage437.h"
#include "render/picture.h"
#include "render/png_writer.h"

namespace movilex {

namespace {

bool write_bytes(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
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
  const auto base = folder / name;
  auto with = [&](const char* extension) {
    auto p = base;
    p += extension;
    return p;
  };
  const std::string_view memory(reinterpret_cast<const char*>(video.memory.data()),
                                video.memory.size());
  return write_bytes(with(".txt"), dump_text(video), error) &&
         write_bytes(with(".attr"), dump_attributes(video), error) &&
         write_bytes(with(".state"), dump_state(video), error) &&
         write_bytes(with(".vram"), memory, error) &&
         write_png(render_screen(video), with(".png"), error);
}

}  // namespace movilex
