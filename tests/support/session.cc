/*
 * Drives the program under test with a queue of keys and checks in place of a person. Each time
 * the machine waits for a key, ScriptHost takes steps from the queue: it runs the checks it meets
 * and types the next key. An empty queue or a terminate call throws a private exception that
 * unwinds the program back to run or run_program, which turn it into a return value. The host also
 * records tones, bells, mode changes and started programs in the Session, where tests read them
 * after or during a run.
 */
#include "support/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "frontends/play/key_script.h"
#include "frontends/play/trace_line.h"
#include "runtime/startup.h"
#include "shell/console.h"
#include "shell/main_loop.h"

namespace movilex::testing {

namespace {

// Unwinds a run from the key wait when the script is used up.
struct ScriptUsedUp {};
// Unwinds a run that the program ended through machine_terminate.
struct Terminated {
  int status;
};

}  // namespace

// Reaches the Session's private records through a reference. It is built before the Session's
// other members, so its constructor may only store that reference.
class Session::ScriptHost : public Host {
 public:
  explicit ScriptHost(Session& s) : session_(s) {}

  // A key to type, or a check to run (when `check` is set).
  struct Step {
    KeyStroke key;
    std::function<void()> check;
    std::string what;  // for a failure: the key's token or "check"
    // The place in the test that queued the step, so that a failure points there and not into the
    // harness.
    std::source_location where;
  };
  std::deque<Step> steps;

  // Returns after typing one key. With A, a check and B queued, the first wait types A, and the
  // second runs the check and then types B. A check queued after the last key runs at the next
  // wait, just before the exception ends the run.
  void wait_for_key(Machine& m) override {
    while (!steps.empty()) {
      // Taken off the queue before it runs, so a check may itself queue further steps.
      Step step = std::move(steps.front());
      steps.pop_front();
      if (step.check) {
        step.check();
        continue;
      }
      keyboard_type(m, step.key);
      return;
    }
    throw ScriptUsedUp{};
  }

  void tone_finished(Machine&, int frequency, uint32_t ticks) override {
    session_.tones_.push_back({frequency, ticks});
  }

  void bell(Machine&) override { ++session_.bells_; }

  void mode_set(Machine&, int mode) override { session_.events_.push_back(trace_mode(mode)); }

  void program_run(Machine&, const std::string& program, const std::string& tail) override {
    session_.events_.push_back(trace_run(program, tail));
  }

  [[noreturn]] void terminate(Machine&, int status) override { throw Terminated{status}; }

 private:
  Session& session_;
};

Session::Session(SessionOptions options) : host_(std::make_unique<ScriptHost>(*this)) {
  char pattern[] = "/tmp/movilex-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder";
  } else {
    folder_ = made;
  }
  machine_ = std::make_unique<Machine>(*host_, Clock::virtual_from(options.clock));
  machine_->files.current_folder = folder_;
  // All three drives share one folder, so a file written on A: is also found on B: and C:.
  for (char drive : {'A', 'B', 'C'}) machine_->files.drives[drive] = folder_;
  if (options.pool_paragraphs) {
    // A paragraph is 16 bytes, so 64 of them leave a pool of 1 KB. This has to be set before run
    // loads the program into the pool.
    machine_->memory.end_segment =
        uint16_t(machine_->memory.first_segment + *options.pool_paragraphs);
  }
  scope_ = std::make_unique<MachineScope>(*machine_);
}

Session::~Session() {
  // The scope was made from the machine and goes first, then the machine; the folder is removed
  // only when both are gone.
  scope_.reset();
  machine_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void Session::type(std::string_view script, std::source_location where) {
  ScriptParse parsed = parse_key_script(script);
  // A malformed script returns from here with none of its keys queued.
  ASSERT_TRUE(parsed.error.empty()) << parsed.error << " in: " << script;
  for (const ScriptStep& step : parsed.steps) {
    if (step.kind == ScriptStep::Kind::KEY) {
      host_->steps.push_back({step.key, nullptr, "key " + step.token, where});
    }
  }
}

void Session::press(KeyStroke key, std::source_location where) {
  host_->steps.push_back({key, nullptr,
                          "key with character " + std::to_string(key.character) +
                              " and scan code " + std::to_string(key.scan),
                          where});
}

void Session::check(std::function<void()> fn, std::source_location where) {
  host_->steps.push_back({{}, std::move(fn), "check", where});
}

void Session::fail_on_unused_steps() {
  if (host_->steps.empty()) return;
  const ScriptHost::Step& first = host_->steps.front();
  ADD_FAILURE_AT(first.where.file_name(), int(first.where.line()))
      << "the run ended with " << host_->steps.size()
      << " step(s) never used; the first: " << first.what;
  // Cleared so that leftovers are reported once and cannot feed the next run.
  host_->steps.clear();
}

bool Session::run(const std::function<void()>& fn) {
  // Loads the program only while the machine has no program segment prefix, so later runs on the
  // same Session keep the memory as it was. A failed load is recorded as a test failure, but the
  // routine still runs.
  if (machine_->memory.program_segment_prefix == 0 && !load_program()) {
    ADD_FAILURE() << "the program does not fit the DOS memory pool";
  }
  try {
    fn();
    fail_on_unused_steps();
    return true;
  } catch (const ScriptUsedUp&) {
    // This exception is thrown only with the queue empty, so there are no unused steps to report.
    return false;
  } catch (const Terminated& t) {
    terminated_ = t.status;
    fail_on_unused_steps();
    return false;
  }
}

std::optional<int> Session::run_program() {
  try {
    const int status = start_program(program_main);
    fail_on_unused_steps();
    return status;
  } catch (const ScriptUsedUp&) {
    return std::nullopt;
  } catch (const Terminated& t) {
    terminated_ = t.status;
    fail_on_unused_steps();
    // Ending through terminate counts as an exit status here, whereas run reports it as false and
    // leaves the status to terminated_with.
    return t.status;
  }
}

std::string Session::row_text(int row) const {
  return text_at(row, 0, machine_->video.columns);
}

std::string Session::text_at(int row, int col, int length) const {
  std::string out;
  for (int c = col; c < col + length; ++c) {
    uint8_t ch = char_at(row, c);
    out.push_back(ch == 0 ? ' ' : char(ch));
  }
  return out;
}

uint8_t Session::char_at(int row, int col) const {
  return cell_view(machine_->video, row, col).character;
}

uint8_t Session::attr_at(int row, int col) const {
  return cell_view(machine_->video, row, col).attribute;
}

int Session::cursor_row() const {
  return machine_->video.cursor_row[machine_->video.page];
}
int Session::cursor_col() const {
  return machine_->video.cursor_col[machine_->video.page];
}
bool Session::cursor_visible() const {
  return !cursor_hidden(machine_->video);
}

int Session::pixel(int x, int y) const {
  return read_pixel(machine_->video, x, y);
}

// Moves tones_seen_ past every tone, counted or not. After two error tones and one other sound the
// first call gives 2, and the next gives 0 unless more have sounded.
int Session::take_error_tones() {
  int count = 0;
  for (; tones_seen_ < tones_.size(); ++tones_seen_) {
    const ToneRecord& t = tones_[tones_seen_];
    if (t.frequency == ERROR_TONE_HZ && t.ticks == uint32_t(ERROR_TONE_TICKS)) ++count;
  }
  return count;
}

void Session::write_file(const std::string& name, std::string_view bytes) const {
  std::ofstream out(folder_ / name, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Session::read_file(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Session::file_exists(const std::string& name) const {
  return std::filesystem::exists(folder_ / name);
}

}  // namespace movilex::testing
