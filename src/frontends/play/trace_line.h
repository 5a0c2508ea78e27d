#pragma once
// The lines of a --trace file, one per event, written by the play front-end
// and compared in the same form by the tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace movilex {

// "key F1": a key taken, by its token in the script.
std::string trace_key(std::string_view token);
// "tone 800 5": a tone that has finished, by its frequency and clock ticks.
std::string trace_tone(int frequency, uint32_t ticks);
// "mode 6": a video mode set.
std::string trace_mode(int mode);
// "run a:command.com /cdir a:/w": a child program run, with its tail.
std::string trace_run(const std::string& program, const std::string& tail);
// "exit 0": the run's end, with the program's status.
std::string trace_exit(int status);

}  // namespace movilex
