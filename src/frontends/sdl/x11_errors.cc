#include "frontends/sdl/x11_errors.h"

#include <dlfcn.h>

#include <cstdlib>

// Xlib's macros (None, Status, True...) stay in this file.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace movilex {

namespace {

XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  // The window it was meant for has gone, and with it whoever would have
  // read it: nothing is lost.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void tolerate_messages_to_gone_windows() {
  static bool installed = false;
  if (installed || std::getenv("DISPLAY") == nullptr) return;
  // The library that SDL's X11 driver opens. It stays loaded, as SDL does,
  // so that the handler set in it stays in place for SDL's next start.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return;
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  const auto set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
  if (set_error_handler == nullptr) return;
  previous_handler = set_error_handler(on_x_error);
  installed = true;
}

}  // namespace movilex
