/*
 * Loads the terminal front-end as a shared module at run time and has it make the Host. The module
 * is looked for beside the running program, then in the module folder; the first existing file
 * decides, and if it cannot be loaded the next place is not tried.
 */
#include "app/terminal_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "frontends/terminal/terminal_module.h"

namespace movilex {

std::unique_ptr<Host> open_terminal_front_end(const TerminalOptions& options, std::string* error) {
  std::vector<std::filesystem::path> places;
  std::error_code failed;
  // Without a readable link the list stays empty, and the search ends in the "cannot find"
  // message.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) {
    places.push_back(program.parent_path() / MOVILEX_TERMINAL_MODULE);
    places.push_back(program.parent_path() / MOVILEX_MODULE_DIR_FROM_BIN / MOVILEX_TERMINAL_MODULE);
  }
  for (const std::filesystem::path& place : places) {
    if (!std::filesystem::exists(place, failed)) continue;
    // Never closed: the module's exit handler restores the terminal.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      *error = std::string("cannot load the terminal front-end: ") + dlerror();
      return nullptr;
    }
    const auto open = reinterpret_cast<OpenTerminal>(dlsym(module, OPEN_TERMINAL_SYMBOL));
    if (open == nullptr) {
      *error = "cannot load the terminal front-end: " + place.string() + " is not its module";
      return nullptr;
    }
    // The caller owns the host, whose code lives in the module and needs it loaded until the host
    // is deleted.
    return std::unique_ptr<Host>(open(options, error));
  }
  *error = "cannot find the terminal front-end (" MOVILEX_TERMINAL_MODULE
           ") beside the program or in " MOVILEX_MODULE_DIR_FROM_BIN;
  return nullptr;
}

}  // namespace movilex
