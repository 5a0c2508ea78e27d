#pragma once
// The graphics screen as images of the kitty graphics protocol. Kitty
// scales the picture to the cells it covers by itself, so the picture is
// made at the cells' own pixels, where there is nothing left for it to
// smooth. Patches are images of their own over the picture, the newest on
// top, until there are so many that the picture is better sent again.

#include <cstdint>

#include "frontends/terminal/graphics_encoder.h"

namespace movilex {

class KittyEncoder : public GraphicsEncoder {
 public:
  // Patches over the whole picture before it is sent again.
  static constexpr int MOST_PATCHES = 64;

  // The picture is image `image_id`, its patches the numbers after it.
  explicit KittyEncoder(uint32_t image_id) : id_(image_id) {}

  ImageLayout layout(const TerminalGraphics& terminal) override;
  std::string whole(const IndexedPicture& picture, const ImageLayout& layout) override;
  std::string patch(const IndexedPicture& part, const CellRect& cells) override;
  bool takes_patches(int count) const override { return patches_ + count <= MOST_PATCHES; }
  std::string remove() override;
  std::string emergency() const override;

 private:
  uint32_t id_;
  bool shown_ = false;
  int patches_ = 0;
};

}  // namespace movilex
