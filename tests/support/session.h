#pragma once
// The test harness: a machine with a virtual clock, a temporary folder for
// the drives and a scripted key source. Tests type keys, run a routine or the
// whole program, and look at the screen, the display memory and the sounds
// at the moments they choose.
//
//   Session s;
//   s.type("\"12\" Enter");
//   s.check([&] { EXPECT_EQ(s.text_at(10, 0, 5), "..."); });  // when the program next waits
//   s.type("Esc");
//   s.run([] { value = input_integer("Prompt ", 0, 1, 512); });
//
// A run stops when the program waits for a key and the script is used up;
// run() then returns false. A run that ends while keys or checks are still
// queued fails the test, naming the first of them: they were meant for a
// program that has gone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace movilex::testing {

// A finished sound: its frequency and how many clock ticks it lasted.
struct ToneRecord {
  int frequency = 0;
  uint32_t ticks = 0;
};

struct SessionOptions {
  DateTime clock{1987, 3, 5, 14, 7, 9, 0};
  std::optional<uint16_t> pool_paragraphs;  // DOS memory for the program; default: 640 KB
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Machine& machine() { return *machine_; }

  // Queues keys in key-script syntax (see frontends/play/key_script.h).
  // A malformed script fails the test.
  void type(std::string_view script, std::source_location where = std::source_location::current());
  // Queues one keystroke as it is.
  void press(KeyStroke key, std::source_location where = std::source_location::current());
  // Queues a check, run when the program next waits for a key after the
  // keys queued before it have been taken.
  void check(std::function<void()> fn,
             std::source_location where = std::source_location::current());

  // Runs a routine. True when it returned by itself, false when it was
  // stopped waiting for a key beyond the script, or ended the program.
  bool run(const std::function<void()>& fn);
  // Runs the whole program from start-up: its exit status, or nothing when
  // it was stopped waiting for a key.
  std::optional<int> run_program();
  // The status given to machine_terminate during the last run, if any.
  std::optional<int> terminated_with() const { return terminated_; }

  // The screen as a person reads it (text modes and the graphics modes'
  // character notes); characters as code page 437 bytes, NUL as a blank.
  std::string row_text(int row) const;
  std::string text_at(int row, int col, int length) const;
  uint8_t char_at(int row, int col) const;
  uint8_t attr_at(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const;
  const std::array<uint8_t, VIDEO_MEMORY_SIZE>& vram() const { return machine_->video.memory; }
  // A pixel value of the graphics modes (0 to 3 in mode 4, 0 or 1 in mode 6).
  int pixel(int x, int y) const;

  // Every finished sound, in order.
  const std::vector<ToneRecord>& tones() const { return tones_; }
  // Error tones (800 Hz, 5 ticks) since the last call.
  int take_error_tones();

  // Times teletype output or the line input rang the bell.
  int bells() const { return bells_; }

  // Events as --trace writes them: "mode 6", "run a:command.com /cdir a:/w".
  const std::vector<std::string>& events() const { return events_; }

  // The folder that stands for drives A:, B:, C: and the current folder.
  const std::filesystem::path& folder() const { return folder_; }
  void write_file(const std::string& name, std::string_view bytes) const;
  std::string read_file(const std::string& name) const;
  bool file_exists(const std::string& name) const;

 private:
  class ScriptHost;
  void fail_on_unused_steps();

  std::unique_ptr<ScriptHost> host_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
  std::filesystem::path folder_;
  std::optional<int> terminated_;
  std::vector<std::string> events_;
  std::vector<ToneRecord> tones_;
  size_t tones_seen_ = 0;
  int bells_ = 0;
  friend class ScriptHost;
};

}  // namespace movilex::testing
