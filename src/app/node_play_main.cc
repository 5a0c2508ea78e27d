// movilex for node: the program run from a key script, as `movilex --play`
// runs it, built with emscripten so that the browser's code can be held to
// the native program's shots and traces.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/play_run.h"

int main(int argc, char** argv) {
  using namespace movilex;
  CommandLine cl = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    complain(cl.error);
    print(stderr, usage_hint() + "\n");
    return 2;
  }
  if (!cl.play_script) {
    complain("this build runs key scripts only: --play SCRIPT");
    return 2;
  }
  try {
    return run_play(cl);
  } catch (const std::bad_alloc&) {
    print(stderr, "movilex: not enough memory\n");
    return 2;
  }
}
