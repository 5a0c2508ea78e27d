/*
 * Takes copies of the machine's video state at three points of one plotting session. Keys and
 * checks are lined up in order before s.run starts plot_arrays.
 */
#include "support/plot_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/plotter.h"
#include "support/session.h"

namespace movilex::testing {

PlotScreens plot_screens(std::string_view mode_answers) {
  std::vector<double> x, y;
  for (int i = 0; i < 128; ++i) {
    // X runs from 0 to 12.7, and Y is a sine of height 10 on a rising line.
    x.push_back(i * 0.1);
    y.push_back(std::sin(i * 0.1) * 10 + i * 0.1);
  }
  PlotScreens screens;
  Session s;
  s.type(mode_answers);
  s.type("Space");
  s.check([&] { screens.plot = s.machine().video; });
  s.type("c");
  s.check([&] { screens.cross_hair = s.machine().video; });
  s.type("Right");
  s.check([&] { screens.moved = s.machine().video; });
  s.type("Space q");
  EXPECT_TRUE(
      s.run([&] { plot_arrays(x.data(), y.data(), int16_t(x.size()), nullptr, nullptr, 0); }));
  return screens;
}

}  // namespace movilex::testing
