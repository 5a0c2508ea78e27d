#pragma once
// The graphics screen as terminal images (sixel or kitty), kept up to date
// by sending again only the cells that changed since the last picture sent.
// A cross-hair move changes a few cells of the plot and of its read-out;
// each group of changed cells goes out as a small image placed at its cell.
//
// Terminals differ in their cell sizes and image limits; the layout fits the
// picture to the 80x25 grid of cells in pixels, within the largest image the
// terminal takes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/graphics_encoder.h"
#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/picture_scaler.h"
#include "platform/video.h"

namespace movilex {

class ImageScreen {
 public:
  explicit ImageScreen(uint32_t kitty_image_id) : kitty_id_(kitty_image_id) {}

  // Starts afresh with this terminal: the next update sends everything.
  // Its protocol's encoder is made when the protocol is new.
  void set_terminal(const TerminalGraphics& terminal);
  const ImageLayout& layout() const { return layout_; }
  // The protocol's encoder, once set_terminal() has made it.
  GraphicsEncoder& encoder() { return *encoder_; }

  // Nothing of ours is known to be on the screen any more.
  void invalidate() { shown_valid_ = false; }

  // What brings the terminal's picture up to `video`, in a graphics mode:
  // nothing when it shows that already. The cursor is saved and restored
  // around it.
  std::string update(const VideoState& video);

  // What removes our images from the screen (kitty's stay until deleted;
  // sixel's go with the text drawn over them), after which nothing is shown.
  std::string remove();

 private:
  std::vector<CellRect> changed_cells(const VideoState& video);
  const PictureScaler& scaler_for(int native_width);
  std::string full_picture(const IndexedPicture& native);
  std::string patch(const IndexedPicture& native, const CellRect& cells);

  uint32_t kitty_id_;
  std::unique_ptr<GraphicsEncoder> encoder_;
  TerminalGraphics terminal_;
  ImageLayout layout_;
  std::optional<PictureScaler> scaler_;
  bool shown_valid_ = false;
  uint8_t shown_mode_ = 0;
  uint8_t shown_colour_select_ = 0;
  std::array<uint8_t, VIDEO_MEMORY_SIZE> shown_memory_{};
};

}  // namespace movilex
