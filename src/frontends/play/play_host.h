#pragma once
// The headless front-end: keys come from a key script, screen dumps are
// written where the script asks for them, and every event can be traced.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/play/key_script.h"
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

  PlayHost(std::vector<ScriptStep> steps, std::filesystem::path out_folder);

  // False with a message when the trace file cannot be opened.
  bool open_trace(const std::filesystem::path& path, std::string* error);

  // Shots that could not be written (the run goes on without them) or that
  // the program ended before.
  const std::vector<std::string>& problems() const { return problems_; }

  void wait_for_key(Machine& m) override;
  void tone_finished(Machine& m, int frequency, uint32_t ticks) override;
  void mode_set(Machine& m, int mode) override;
  void program_run(Machine& m, const std::string& program, const std::string& tail) override;
  void finish(Machine& m, int status) override;
  [[noreturn]] void terminate(Machine& m, int status) override;

 private:
  void trace(const std::string& line);

  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  std::filesystem::path out_folder_;
  std::ofstream trace_;
  std::vector<std::string> problems_;
  bool finished_ = false;
};

}  // namespace movilex
