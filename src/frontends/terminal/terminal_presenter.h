#pragma once
// The machine's screen on the terminal, in one of four views: a text mode
// as characters; a graphics mode as an image (sixel or kitty) with its text
// rows below, or as symbols with the text kept as text; or, on a terminal
// smaller than 80x25, a notice asking for a larger one. The PC's screen
// stands in the middle of a larger terminal. Only the cells and image
// patches that changed since the screen was last shown are sent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/graphics_encoder.h"
#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/image_screen.h"
#include "frontends/terminal/screen_grid.h"
#include "frontends/terminal/symbol_encoder.h"
#include "platform/video.h"

namespace movilex {

class TerminalSession;

// The notice on a terminal of columns x rows, in lines that fit it: its
// phrases whole where they fit, its words whole where they do not, a size
// never broken.
std::vector<std::string> too_small_notice(int columns, int rows);

class TerminalPresenter {
 public:
  explicit TerminalPresenter(TerminalSession& session) : session_(session) {}

  // Chooses how graphics are shown, asking the terminal where that is worth
  // its wait. Once, as the terminal is taken over.
  void choose_graphics();
  // What takes every image of ours off the screen in an emergency.
  std::string emergency() { return images_.encoder().emergency(); }

  // Shows `video` as it now is.
  void present(const VideoState& video);
  // Everything anew at the next present(); after a resize, for the
  // terminal's size now.
  void redraw_all() { redraw_all_ = true; }
  void resized();
  // Takes our images off the terminal.
  void remove_image();
  // The screen is hidden behind the notice: keys would act unseen.
  bool too_small() const;

 private:
  enum class Shown { NOTHING, TEXT, SYMBOLS, IMAGE, NOTICE };

  void show_notice();
  void draw_cells();
  void place_cursor(const VideoState& v);
  void measure_cells();

  static constexpr uint32_t KITTY_IMAGE_ID = 4187;  // ours alone on the screen; any would do

  TerminalSession& session_;
  GraphicsProtocol protocol_ = GraphicsProtocol::SYMBOLS;
  std::optional<bool> sixel_display_mode_;
  int probed_cell_width_ = 0, probed_cell_height_ = 0;
  int limit_width_ = 0, limit_height_ = 0;
  ImageScreen images_{KITTY_IMAGE_ID};  // with the protocol's encoder
  SymbolEncoder symbols_;               // where the protocol's picture would be illegible
  ImageLayout symbols_layout_;

  Shown shown_ = Shown::NOTHING;
  int shown_columns_ = 0;  // of the text mode shown
  // Where the PC's screen starts: centred in a larger terminal.
  int screen_top_ = 0, screen_left_ = 0;
  uint64_t shown_generation_ = 0;
  bool redraw_all_ = true;
  ShownScreen shown_cells_;
  CellGrid wanted_;
  std::vector<uint16_t> changed_;
};

}  // namespace movilex
