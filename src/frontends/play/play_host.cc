#include "frontends/play/play_host.h"

#include "frontends/play/escaped_text.h"
#include "frontends/play/screen_dump.h"
#include "frontends/play/trace_line.h"
#include "platform/machine.h"

namespace movilex {

PlayHost::PlayHost(ScriptSteps steps, std::filesystem::path out_folder)
    : steps_(std::move(steps)), out_folder_(std::move(out_folder)) {}

PlayHost::~PlayHost() = default;

bool PlayHost::open_trace(const std::filesystem::path& path, std::string* error) {
  trace_path_ = escaped_text(path.string(), 4096);
  std::string reason;
  if (!trace_.open(path, &reason)) {
    *error = "cannot write the trace file " + trace_path_ + ": " + reason;
    return false;
  }
  return true;
}

void PlayHost::close_trace() {
  std::string reason;
  if (!trace_.close(&reason)) trace_failed(reason);
}

void PlayHost::trace_failed(const std::string& reason) {
  output_failed_ = true;
  problems_.push_back("cannot write the trace file " + trace_path_ + ": " + reason);
}

// Gathered and written in large pieces; see trace_file.h for how a run that
// dies still leaves its trace up to the end.
void PlayHost::trace(const std::string& line) {
  if (!trace_.is_open() || trace_broken_) return;
  std::string reason;
  if (!trace_.add(line, &reason)) {
    trace_broken_ = true;
    trace_failed(reason);
  }
}

void PlayHost::wait_for_key(Machine& m) {
  // One key at a time, so that a shot sees the screen exactly when every key
  // before it has been taken and the program waits for the next.
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    if (step.kind == ScriptStep::Kind::SHOT) {
      take_shot(m, step.token);
      continue;
    }
    // Only a traced run pays for the line.
    if (trace_.is_open()) trace_key_typed(step.token);
    keyboard_type(m, step.key);
    return;
  }
  finish(m, 0);
  throw RunEnded{0, true};
}

// Apart from the key's path, which a long script takes a million times.
void PlayHost::take_shot(Machine& m, const std::string& name) {
  std::string error;
  if (!write_screen_dump(m.video, out_folder_, name, &error)) {
    output_failed_ = true;
    problems_.push_back(escaped_text(error, 4096));
  }
}

void PlayHost::trace_key_typed(const std::string& token) {
  trace(trace_key(token));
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
