/*
 * Runs the policy against a fake device that logs its calls, so that the tests can check which
 * calls were made and in what order. The three cases are a device that opens, one that does not
 * until later, and a muted policy.
 */
#include "frontends/session/tone_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace movilex {
namespace {

// A device that writes down what it is asked, and opens only when it may.
class FakeDevice : public ToneDevice {
 public:
  bool opens = true;
  std::vector<std::string> asked;

  bool open() override {
    asked.push_back("open");
    // A failed open leaves is_open() false, so only the policy's own memory of the failure keeps
    // it from trying again.
    open_ = opens;
    return opens;
  }
  bool is_open() const override { return open_; }
  void start(int frequency) override { asked.push_back("start " + std::to_string(frequency)); }
  void stop() override { asked.push_back("stop"); }
  void beep(int frequency, int milliseconds) override {
    asked.push_back("beep " + std::to_string(frequency) + " " + std::to_string(milliseconds));
  }
  void close() { open_ = false; }

 private:
  bool open_ = false;
};

TEST(TonePolicy, OpensTheDeviceAtTheFirstSound) {
  FakeDevice device;
  TonePolicy policy(device);
  EXPECT_FALSE(policy.speaker(0));  // nothing to stop yet
  EXPECT_TRUE(device.asked.empty());
  EXPECT_TRUE(policy.speaker(440));
  EXPECT_TRUE(policy.speaker(0));
  EXPECT_TRUE(policy.bell());
  // One "open" serves all three sounds, and the first speaker(0) left no trace.
  EXPECT_EQ(device.asked, (std::vector<std::string>{"open", "start 440", "stop", "beep 800 250"}));
  device.close();  // closed after a quiet while: the next sound opens it again
  EXPECT_TRUE(policy.speaker(1000));
  EXPECT_EQ(device.asked.back(), "start 1000");
  EXPECT_EQ(device.asked[device.asked.size() - 2], "open");
}

TEST(TonePolicy, WithoutADeviceTheFallbackRingsAndTheDeviceIsNotTriedAgain) {
  FakeDevice device;
  device.opens = false;
  int rung = 0;
  TonePolicy policy(device, [&] { ++rung; });
  EXPECT_FALSE(policy.speaker(440));
  EXPECT_FALSE(policy.speaker(0));
  EXPECT_FALSE(policy.bell());
  // The tone and the bell rang; the stop between them returns before it reaches the fallback.
  EXPECT_EQ(rung, 2);
  EXPECT_EQ(device.asked, (std::vector<std::string>{"open"}));
  device.opens = true;
  policy.forget();
  EXPECT_TRUE(policy.bell());
  // The second "open" comes from the bell after forget(), which cleared the failure.
  EXPECT_EQ(device.asked, (std::vector<std::string>{"open", "open", "beep 800 250"}));
}

TEST(TonePolicy, MutedNothingSounds) {
  FakeDevice device;
  int rung = 0;
  TonePolicy policy(device, [&] { ++rung; });
  policy.set_mute(true);
  EXPECT_FALSE(policy.speaker(440));
  EXPECT_FALSE(policy.bell());
  // Mute is looked at before the device, so not even "open" is logged.
  EXPECT_TRUE(device.asked.empty());
  EXPECT_EQ(rung, 0);
}

}  // namespace
}  // namespace movilex
