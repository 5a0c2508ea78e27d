#include "shell/directory_listing.h"

#include "data/input_fields.h"
#include "platform/dos_exec.h"
#include "platform/machine.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

void list_directory(int16_t drive) {
  Machine& m = machine();
  show_screen_header("Directory Routine");
  set_cursor(5, 0);
  // The interpreter is always taken from drive A:, whichever drive is
  // listed; whether it could be started is of no concern here.
  static constexpr const char* TAILS[] = {"/cdir a:/w", "/cdir b:/w", "/cdir c:/w"};
  if (drive >= 1 && drive <= 3) {
    dos_exec(m, "a:command.com", dos_command_tail(TAILS[drive - 1]));
  }
  put_text_at(24, 24, "Press any key to continue", 25, 0x0C);
  error_tone();
  // The key is echoed after the prompt.
  read_single_key(KeyEcho::ON);
}

}  // namespace movilex
