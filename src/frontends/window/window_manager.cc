/*
 * Tells whether full screen can be left to the window manager. On X11 it asks the root window,
 * first whether a window manager runs and then whether it lists the full-screen state as
 * supported; other video systems are answered with true. Xlib is looked up at run time and held
 * only during the query.
 */
#include "frontends/window/window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

namespace movilex {

namespace {

// Xlib is in the process already, loaded by SDL; its functions are taken
// from there, as SDL's own are.
struct Xlib {
  explicit Xlib(void* library) : handle(library) {
    find(InternAtom, "XInternAtom");
    find(GetWindowProperty, "XGetWindowProperty");
    find(GetWindowAttributes, "XGetWindowAttributes");
    find(Free, "XFree");
  }
  template <typename F>
  void find(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    // One missing function is enough to clear this, and then none of them may be called.
    complete = complete && function != nullptr;
  }
  void* handle;
  bool complete = true;
  // decltype only takes the type from the header, so nothing here links against Xlib.
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&XFree) Free = nullptr;
};

bool x11_does_full_screen(const Xlib& x, Display* display) {
  const Window root = DefaultRootWindow(display);
  // A window manager is the client that redirects the root's children.
  XWindowAttributes attributes{};
  if (x.GetWindowAttributes(display, root, &attributes) == 0 ||
      (attributes.all_event_masks & SubstructureRedirectMask) == 0) {
    return false;
  }
  // True asks for existing atoms only: None means that no client has ever named it.
  const Atom supported = x.InternAtom(display, "_NET_SUPPORTED", True);
  const Atom full_screen = x.InternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || full_screen == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (x.GetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                          &left, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  if (type == XA_ATOM && format == 32) {
    // Format 32 comes as longs, whatever a long's size.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    // `count` is in atoms, not bytes.
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == full_screen;
  }
  // Xlib allocated the data, so XFree has to release it, found or not.
  x.Free(data);
  return found;
}

}  // namespace

bool window_manager_does_full_screen(const SdlLibrary& sdl, SDL_Window* window) {
  ::SDL_SysWMinfo info;
  std::memset(&info, 0, sizeof info);
  // SDL reads the version to know the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  // RTLD_NOLOAD gives a handle only if the library is already loaded, but still adds a reference,
  // which dlclose() gives back.
  void* handle = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  const Xlib x(handle);
  const bool answered = x.complete && x11_does_full_screen(x, info.info.x11.display);
  dlclose(handle);
  return answered;
}

}  // namespace movilex
