#include "frontends/terminal/terminal_module.h"

#include <memory>

#include "frontends/terminal/terminal_host.h"

// Everything else the module holds stays hidden in it, so that it shares no
// code and no data with the program but the Machine it is handed.
extern "C" __attribute__((visibility("default"))) movilex::Host* movilex_open_terminal(
    const movilex::TerminalOptions& options, std::string* error) {
  auto host = std::make_unique<movilex::TerminalHost>();
  if (!host->open(options, error)) return nullptr;
  return host.release();
}
