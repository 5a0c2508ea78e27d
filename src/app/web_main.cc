// movilex in a browser page: the program on the page's canvas, its drives a
// folder kept in the browser's storage (the page mounts it before main).

#include <unistd.h>

#include "frontends/web/web_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

int main() {
  using namespace movilex;
  // The page has put the drive's files in place and made it the current
  // folder: A:, B: and C: stand for it, as they do for the current folder.
  WebHost host;
  Machine m(host, host.clock());
  MachineScope scope(m);
  const int status = start_program(program_main);
  host.finish(m, status);
  return status;
}
