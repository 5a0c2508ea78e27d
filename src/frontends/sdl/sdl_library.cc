#include "frontends/sdl/sdl_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "frontends/sdl/x11_errors.h"

namespace movilex {

std::unique_ptr<SdlLibrary> SdlLibrary::load(std::string* error) {
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "SDL2 (libSDL2-2.0.so.0) is not installed";
    return nullptr;
  }
  std::unique_ptr<SdlLibrary> sdl(new SdlLibrary);
  std::string missing;
  auto find = [&](auto& function, const char* name, bool required = true) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    if (function == nullptr && required && missing.empty()) missing = name;
  };
  find(sdl->SetHint, "SDL_SetHint");
  find(sdl->InitSubSystem, "SDL_InitSubSystem");
  find(sdl->QuitSubSystem, "SDL_QuitSubSystem");
  find(sdl->WasInit, "SDL_WasInit");
  find(sdl->Quit, "SDL_Quit");
  find(sdl->GetError, "SDL_GetError");
  find(sdl->SetError, "SDL_SetError");
  find(sdl->free, "SDL_free");
  find(sdl->OpenAudioDevice, "SDL_OpenAudioDevice");
  find(sdl->CloseAudioDevice, "SDL_CloseAudioDevice");
  find(sdl->LockAudioDevice, "SDL_LockAudioDevice");
  find(sdl->UnlockAudioDevice, "SDL_UnlockAudioDevice");
  find(sdl->PauseAudioDevice, "SDL_PauseAudioDevice");
  find(sdl->GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver");
  find(sdl->GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
  find(sdl->CreateWindow, "SDL_CreateWindow");
  find(sdl->DestroyWindow, "SDL_DestroyWindow");
  find(sdl->GetWindowID, "SDL_GetWindowID");
  find(sdl->GetWindowFromID, "SDL_GetWindowFromID");
  find(sdl->GetWindowFlags, "SDL_GetWindowFlags");
  find(sdl->SetWindowTitle, "SDL_SetWindowTitle");
  find(sdl->GetWindowTitle, "SDL_GetWindowTitle");
  find(sdl->SetWindowSize, "SDL_SetWindowSize");
  find(sdl->SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
  find(sdl->SetWindowFullscreen, "SDL_SetWindowFullscreen");
  find(sdl->GetWindowPosition, "SDL_GetWindowPosition");
  find(sdl->SetWindowPosition, "SDL_SetWindowPosition");
  find(sdl->GetWindowSize, "SDL_GetWindowSize");
  find(sdl->SetWindowBordered, "SDL_SetWindowBordered");
  find(sdl->GetWindowDisplayIndex, "SDL_GetWindowDisplayIndex");
  find(sdl->GetDisplayBounds, "SDL_GetDisplayBounds");
  find(sdl->GetWindowWMInfo, "SDL_GetWindowWMInfo");
  find(sdl->GetWindowSurface, "SDL_GetWindowSurface");
  find(sdl->UpdateWindowSurface, "SDL_UpdateWindowSurface");
  find(sdl->UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
  find(sdl->CreateRGBSurfaceWithFormat, "SDL_CreateRGBSurfaceWithFormat");
  find(sdl->FreeSurface, "SDL_FreeSurface");
  find(sdl->UpperBlit, "SDL_UpperBlit");
  find(sdl->LockSurface, "SDL_LockSurface");
  find(sdl->UnlockSurface, "SDL_UnlockSurface");
  find(sdl->MapRGB, "SDL_MapRGB");
  find(sdl->GetRGB, "SDL_GetRGB");
  find(sdl->WaitEventTimeout, "SDL_WaitEventTimeout");
  find(sdl->PollEvent, "SDL_PollEvent");
  find(sdl->PushEvent, "SDL_PushEvent");
  find(sdl->EventState, "SDL_EventState");
  find(sdl->StartTextInput, "SDL_StartTextInput");
  find(sdl->GetClipboardText, "SDL_GetClipboardText");
  find(sdl->SetClipboardText, "SDL_SetClipboardText");
  find(sdl->GetPrimarySelectionText, "SDL_GetPrimarySelectionText", false);
  find(sdl->SetPrimarySelectionText, "SDL_SetPrimarySelectionText", false);
  if (!missing.empty()) {
    *error = "the installed SDL2 is too old: it lacks " + missing;
    return nullptr;
  }
  return sdl;
}

// The library stays loaded once opened: the libraries SDL loads in turn (the
// display's, the sound system's, D-Bus) may keep threads, handlers or
// allocations that outlive SDL_Quit, which must not outlive their code.
// Opening it again then costs nothing.
SdlLibrary::~SdlLibrary() = default;

bool SdlLibrary::init(uint32_t subsystem) {
  // SIGINT and SIGTERM stay ours: a front-end restores what it took over
  // before the process ends, which SDL's own handlers would not let it do.
  SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if ((subsystem & SDL_INIT_VIDEO) != 0) tolerate_messages_to_gone_windows();
  if (InitSubSystem(subsystem) == 0) return true;
  // Nothing started: the hint and what the failed start kept go again. The
  // reason goes with them (SDL_Quit frees the thread's error text), so it is
  // set again for the caller to show.
  if (WasInit(0) == 0) {
    const std::string reason = GetError();
    Quit();
    SetError("%s", reason.c_str());
  }
  return false;
}

void SdlLibrary::quit(uint32_t subsystem) {
  QuitSubSystem(subsystem);
  if (WasInit(0) == 0) Quit();
}

}  // namespace movilex
