#pragma once
// The headless front-end: keys come from a key script, screen dumps are
// written where the script asks for them, and every event can be traced.

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/play/key_script.h"
#include "frontends/play/trace_file.h"
#include "platform/host.h"

namespace movilex {

class PlayHost : public Host {
 public:
  // Thrown from the key wait when the script is used up, and from
  // terminate(); main catches both and ends the run with `status`.
  struct RunEnded {
    int status;
    bool script_used_up;
  };

  PlayHost(ScriptSteps steps, std::filesystem::path out_folder);
  ~PlayHost() override;
  PlayHost(const PlayHost&) = delete;
  PlayHost& operator=(const PlayHost&) = delete;

  // False with a message when the trace file cannot be opened.
  bool open_trace(const std::filesystem::path& path, std::string* error);
  // Closes the trace at the end of the run; a failure counts as one to
  // write it.
  void close_trace();

  // Shots or trace lines that could not be written (the run goes on without
  // them), and shots that the program ended before.
  const std::vector<std::string>& problems() const { return problems_; }
  // True when a shot or the trace could not be written: the run must not
  // end as if it had done its work.
  bool output_failed() const { return output_failed_; }

  void wait_for_key(Machine& m) override;
  void tone_finished(Machine& m, int frequency, uint32_t ticks) override;
  void mode_set(Machine& m, int mode) override;
  void program_run(Machine& m, const std::string& program, const std::string& tail) override;
  void finish(Machine& m, int status) override;
  [[noreturn]] void terminate(Machine& m, int status) override;

 private:
  void take_shot(Machine& m, const std::string& name);
  void trace_key_typed(const std::string& token);
  void trace(const std::string& line);
  void trace_failed(const std::string& reason);

  ScriptSteps steps_;
  std::size_t next_ = 0;
  std::filesystem::path out_folder_;
  TraceFile trace_;
  bool trace_broken_ = false;
  std::string trace_path_;
  std::vector<std::string> problems_;
  bool output_failed_ = false;
  bool finished_ = false;
};

}  // namespace movilex
