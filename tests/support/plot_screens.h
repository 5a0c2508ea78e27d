#pragma once
// Screens of a real plot for the front-ends' tests: what the program shows
// at the plot's command bar and while the cross-hair moves.

#include <string_view>

#include "platform/video.h"

namespace movilex::testing {

struct PlotScreens {
  VideoState plot;        // the finished plot at its command bar
  VideoState cross_hair;  // the cross-hair at its start, the bar gone
  VideoState moved;       // one step to the right, with its read-out
};

// A plot of a wavy curve of 128 points; `mode_answers` is MODE_1 or MODE_2
// (plot_data.h).
PlotScreens plot_screens(std::string_view mode_answers);

}  // namespace movilex::testing
