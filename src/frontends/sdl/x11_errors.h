#pragma once
// SDL's X11 driver wakes its own event wait by sending a message to the
// program's window over a second connection to the X server. An event that
// comes in during such a wait (the window's close button, a key) has SDL
// send one, and when the program ends at once, the window is destroyed over
// the first connection while that message may still be waiting its turn in
// the server. The server then answers it with BadWindow, which Xlib reads
// only when SDL closes the second connection at its shut-down, after putting
// back the error handler it found; Xlib's own handler prints the error and
// ends the process with status 1, whatever status it was ending with.

namespace movilex {

// Makes errors for messages sent to a window that is gone pass quietly, and
// hands every other error on to the handler there was. Called before SDL
// opens its connections, so that SDL keeps this handler as the one to put
// back; does nothing without an X display or libX11, and nothing the second
// time.
void tolerate_messages_to_gone_windows();

}  // namespace movilex
