/*
 * Checks the samples of the square wave at 8000 a second, without a sound device, then takes the
 * player once from open to close on SDL's dummy driver, which needs no sound hardware.
 */
#include "frontends/sdl/tone_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace movilex {
namespace {

TEST(SquareWave, HalfPeriodsHighAndLowWithoutSeams) {
  SquareWave wave(8000);
  wave.set(800);  // 10 samples a period
  std::vector<int16_t> a(15), b(15);
  wave.fill(a.data(), 15);
  wave.fill(b.data(), 15);
  // Each fill covers one period and a half, so the second must begin in the low half (15 % 10 = 5)
  // for the joined samples to keep alternating.
  a.insert(a.end(), b.begin(), b.end());
  for (int i = 0; i < 30; ++i) {
    if (i % 10 < 5) {
      ASSERT_GT(a[i], 0) << i;
    } else {
      ASSERT_LT(a[i], 0) << i;
    }
  }
}

TEST(SquareWave, SilenceAndASoundThatEndsByItself) {
  SquareWave wave(8000);
  // Starts as ones, so that the zeros checked below must have been written by fill().
  std::vector<int16_t> out(20, 1);
  wave.fill(out.data(), 20);
  for (int16_t s : out) ASSERT_EQ(s, 0);

  wave.set(800, 12);
  EXPECT_TRUE(wave.sounding());
  wave.fill(out.data(), 20);
  for (int i = 0; i < 12; ++i) ASSERT_NE(out[i], 0) << i;
  for (int i = 12; i < 20; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(wave.sounding());

  wave.set(0);
  EXPECT_FALSE(wave.sounding());
}

TEST(TonePlayer, OpensStartsAndStopsOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TonePlayer player;
  ASSERT_TRUE(player.open()) << player.failure();
  player.start(800);
  player.stop();
  player.beep(800, 10);
  player.settle();
  player.close();
  EXPECT_FALSE(player.is_open());
  player.start(800);  // closed: nothing happens
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace movilex
