#pragma once
// The terminal front-end's process-wide state, all of it: the signal
// handlers and what they note, the pipe that wakes the key wait, the bytes
// that restore the terminal from a handler, the shell's terminal modes, and
// which host has the terminal. Signals reach a process, not an object, so
// this is kept here once, for the one TerminalHost that may be open.
//
// A handler does only what is safe there. SIGINT, SIGTERM and SIGHUP, and
// SIGTSTP, SIGCONT and SIGWINCH, are noted and wake the key wait, where the
// host acts on them in order. Should the program not come back to the key
// wait within a second of an ending signal, or a second one come, the
// terminal is restored from the handler itself and the process left with
// 128 + the signal's number. A crash restores the terminal and then takes
// its default course.

#include <signal.h>

#include <functional>
#include <string>
#include <string_view>

namespace movilex {

// Saves the shell's terminal modes, makes the wake pipe and installs the
// handlers; to be done before ncurses starts, so that it leaves these
// signals to us. False, with the reason in *error, when the pipe cannot be
// made; nothing is installed then.
bool install_terminal_signals(std::string* error);
// Gives the shell its terminal modes back, forgets the emergency bytes,
// puts the previous handlers back and closes the pipe; pending signals are
// forgotten. Safe to call when nothing is installed.
void remove_terminal_signals();

// The signals whose handlers only take note: to be blocked in any thread of
// our own, so that they come to the one that waits for keys.
sigset_t noted_terminal_signals();

// What a handler writes to standard output to restore the terminal (up to
// 512 bytes), made when the terminal is taken over so that a handler needs
// no allocation.
void set_emergency_restore(std::string_view bytes);

// The pipe's end to poll beside the terminal; and emptying it once woken.
int wake_descriptor();
void drain_wake_descriptor();

// The ending signal noted, or 0. It stays noted: the run ends on it.
int pending_exit_signal();
// Whether any signal waits to be acted on.
bool terminal_signal_pending();
// Each true once per signal noted, which it then forgets.
bool take_suspend();
bool take_continue();
bool take_resize();

// Stops the process as the shell expects of SIGTSTP, with the default
// action, and returns when it is continued.
void stop_until_continued();

// The terminal can be had by one host at a time. claim_terminal is false
// when another has it; otherwise give_back is kept to be called by
// std::exit, until release_terminal.
bool claim_terminal(std::function<void()> give_back);
void release_terminal();

}  // namespace movilex
