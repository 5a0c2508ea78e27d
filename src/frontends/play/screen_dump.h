#pragma once
// Screen dumps of a --play run: NAME.txt (the text as read), NAME.attr (the
// attribute or drawing colour of each cell in hex), NAME.state (mode,
// columns, cursor, palette), NAME.vram (the 16,384 bytes of display memory)
// and NAME.png (the picture, 640x400).

#include <filesystem>
#include <string>

#include "platform/video.h"

namespace movilex {

std::string dump_text(const VideoState& video);
std::string dump_attributes(const VideoState& video);
std::string dump_state(const VideoState& video);

// Writes the five files; false with a message naming the file when one
// cannot be written, and then none of them is left.
bool write_screen_dump(const VideoState& video, const std::filesystem::path& folder,
                       const std::string& name, std::string* error);

}  // namespace movilex
