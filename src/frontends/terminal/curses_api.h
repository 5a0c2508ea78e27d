#pragma once
// ncurses, without the macros that it defines over stdscr: clear, erase,
// move, refresh and timeout would swallow the standard library's members of
// the same names.

#include <curses.h>
#undef clear
#undef erase
#undef move
#undef refresh
#undef timeout
