#pragma once
// Whether the desktop answers a window's request for full screen. SDL asks
// the window manager for it and takes the window to be the screen's size at
// once, without waiting for the answer; on an X server where no window
// manager runs, or where the one that runs does not know the full-screen
// state, nobody answers: the window keeps its size while SDL draws for the
// whole screen, and asking to leave full screen changes nothing either.

#include "frontends/sdl/sdl_library.h"

namespace movilex {

// True on every desktop but X without a window manager that does full
// screen.
bool window_manager_does_full_screen(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace movilex
