#include "frontends/play/play_host.h"

#include "frontends/play/screen_dump.h"
#include "frontends/play/trace_line.h"
#include "platform/machine.h"

namespace movilex {

PlayHost::PlayHost(std::vector<ScriptStep> steps, std::filesystem::path out_folder)
    : steps_(std::move(steps)), out_folder_(std::move(out_folder)) {}

bool PlayHost::open_trace(const std::filesystem::path& path, std::string* error) {
  trace_.open(path, std::ios::trunc);
  if (!trace_) {
    *error = "cannot write the trace file " + path.string();
    return false;
  }
  return true;
}

void PlayHost::trace(const std::string& line) {
  if (trace_.is_open()) trace_ << line << '\n' << std::flush;
}

void PlayHost::wait_for_key(Machine& m) {
  // One key at a time, so that a shot sees the screen exactly when every key
  // before it has been taken and the program waits for the next.
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    if (step.kind == ScriptStep::Kind::SHOT) {
      std::string error;
      if (!write_screen_dump(m.video, out_folder_, step.token, &error)) problems_.push_back(error);
      continue;
    }
    trace(trace_key(step.token));
    keyboard_type(m, step.key);
    return;
  }
  finish(m, 0);
  throw RunEnded{0, true};
}

void PlayHost::tone_finished(Machine&, int frequency, uint32_t ticks) {
  trace(trace_tone(frequency, ticks));
}

void PlayHost::mode_set(Machine&, int mode) {
  trace(trace_mode(mode));
}

void PlayHost::program_run(Machine&, const std::string& program, const std::string& tail) {
  trace(trace_run(program, tail));
}

void PlayHost::finish(Machine&, int status) {
  if (finished_) return;
  finished_ = true;
  // A shot that the program ended before is missing, not taken.
  for (std::size_t i = next_; i < steps_.size(); ++i) {
    if (steps_[i].kind == ScriptStep::Kind::SHOT) {
      problems_.push_back("the program ended before shot " + steps_[i].token);
    }
  }
  trace(trace_exit(status));
}

void PlayHost::terminate(Machine&, int status) {
  throw RunEnded{status, false};
}

}  // namespace movilex
