// movilex in a browser page: the program on the page's canvas, its drives a
// folder kept in the browser's storage (the page mounts it before main).

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/command_line.h"
#include "frontends/web/web_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

int main() {
  using namespace movilex;
  // The page has put the drive's files in place and made it the current
  // folder: A:, B: and C: stand for it, as they do for the current folder.
  // #clock= in the page's address fixes the date and time, as --clock
  // does; one that is no date is said so on the console and left out.
  const std::string setting = WebHost::clock_setting();
  const std::optional<DateTime> start = setting.empty() ? std::nullopt : parse_clock(setting);
  if (!setting.empty() && !start) {
    emscripten_log(EM_LOG_WARN, "movilex: #clock=%s is not YYYY-MM-DD HH:MM:SS", setting.c_str());
  }
  WebHost host;
  Machine m(host, WebHost::clock(start));
  MachineScope scope(m);
  const int status = start_program(program_main);
  host.finish(m, status);
  return status;
}
