#pragma once
// The program: Menu #1, the New Data menu, Menu #2 and the evaluation level,
// leading from one to the next over the Workspace.

namespace movilex {

// Runs the program from its first menu; gives back the exit status.
int program_main();

}  // namespace movilex
