#pragma once
// A program on a pseudo-terminal of its own, for the tests of the terminal
// front-end that look at the bytes it writes: what it is typed, what it
// shows, how it ends.
//
//   PtyRun run({MOVILEX_BINARY}, {"TERM=xterm", "LANG=C.UTF-8"}, folder);
//   ASSERT_TRUE(run.wait_for("What's your pleasure"));
//   run.type("\x1b[21~");  // F10
//   EXPECT_EQ(run.wait_exit(), 0);
//   run.output() ...

#include <sys/types.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace movilex::testing {

class PtyRun {
 public:
  // Starts `argv` in `folder` on a terminal of rows x columns (of
  // cell_width x cell_height pixels each, where they are given), with an
  // environment of PATH and HOME (and the sanitizers' options) from this
  // process and `environment` ("NAME=value" each) besides.
  PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
         const std::string& folder, int rows = 25, int columns = 80, int cell_width = 0,
         int cell_height = 0);
  // Ends the program with SIGKILL if it still runs.
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void type(std::string_view bytes);
  // Answers as a terminal would: once `query` has come, after what the
  // answers before it answered, `reply` is typed.
  void answer(std::string query, std::string reply);
  // Reads what the program writes until `text` has come, after the first
  // `from` bytes of output, or `seconds` have passed. True when it came.
  bool wait_for(std::string_view text, double seconds = 20, std::size_t from = 0);
  // Reads on for a while, for output that may or may not come.
  void read_for(double seconds);
  // Reads until nothing has come for `quiet_seconds` (or `seconds` have
  // passed).
  void read_until_quiet(double quiet_seconds, double seconds = 20);
  // Waits for the program's end, reading all it writes: its exit status,
  // 128 + the signal that ended it, or -1 when it did not end in time (it
  // is killed then).
  int wait_exit(double seconds = 20);

  const std::string& output() const { return output_; }
  // What the process has loaded, as /proc shows it.
  std::string memory_maps() const;

 private:
  // Reads what is there within `milliseconds`; false once the terminal is
  // closed on the program's side.
  bool read_some(int milliseconds);

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  std::string output_;
  struct Answer {
    std::string query, reply;
  };
  std::deque<Answer> answers_;   // each given once, in order
  std::size_t answered_to_ = 0;  // of the output
};

// A program's output as a test message can show it: escape sequences and
// other control characters as \x and two hex digits, the last `limit`
// bytes only.
std::string escaped_output(const std::string& output, std::size_t limit = 3000);

}  // namespace movilex::testing
