#include "frontends/play/play_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/play/escaped_text.h"
#include "frontends/play/screen_dump.h"
#include "frontends/play/trace_line.h"
#include "platform/machine.h"

namespace movilex {

PlayHost::PlayHost(std::vector<ScriptStep> steps, std::filesystem::path out_folder)
    : steps_(std::move(steps)), out_folder_(std::move(out_folder)) {}

PlayHost::~PlayHost() {
  if (trace_fd_ >= 0) ::close(trace_fd_);
}

bool PlayHost::open_trace(const std::filesystem::path& path, std::string* error) {
  trace_path_ = escaped_text(path.string(), 4096);
  trace_fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (trace_fd_ < 0) {
    *error = "cannot write the trace file " + trace_path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void PlayHost::close_trace() {
  if (trace_fd_ < 0) return;
  const int fd = trace_fd_;
  trace_fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR && !output_failed_) {
    output_failed_ = true;
    problems_.push_back("cannot write the trace file " + trace_path_ + ": " + std::strerror(errno));
  }
}

// Line by line, so that a run that dies leaves its trace up to the end.
void PlayHost::trace(const std::string& line) {
  if (trace_fd_ < 0) return;
  const std::string text = line + '\n';
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(trace_fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      output_failed_ = true;
      problems_.push_back("cannot write the trace file " + trace_path_ + ": " +
                          std::strerror(n < 0 ? errno : EIO));
      ::close(trace_fd_);
      trace_fd_ = -1;
      return;
    }
    done += std::size_t(n);
  }
}

void PlayHost::wait_for_key(Machine& m) {
  // One key at a time, so that a shot sees the screen exactly when every key
  // before it has been taken and the program waits for the next.
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    if (step.kind == ScriptStep::Kind::SHOT) {
      std::string error;
      if (!write_screen_dump(m.video, out_folder_, step.token, &error)) {
        output_failed_ = true;
        problems_.push_back(escaped_text(error, 4096));
      }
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
