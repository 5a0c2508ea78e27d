/*
 * Each line is an event word followed by its values, with single spaces between and no line feed,
 * since TraceFile::add appends one; an empty tail leaves a trailing space.
 */
#include "frontends/play/trace_line.h"

namespace movilex {

std::string trace_key(std::string_view token) {
  return "key " + std::string(token);
}

std::string trace_tone(int frequency, uint32_t ticks) {
  return "tone " + std::to_string(frequency) + " " + std::to_string(ticks);
}

std::string trace_mode(int mode) {
  return "mode " + std::to_string(mode);
}

std::string trace_run(const std::string& program, const std::string& tail) {
  return "run " + program + " " + tail;
}

std::string trace_exit(int status) {
  return "exit " + std::to_string(status);
}

}  // namespace movilex
