#pragma once
// SDL2, opened at run time. Linked at build time, SDL and the many libraries
// it pulls in would be mapped into every run, scripted ones too, which never
// open a window nor make a sound; opened here, they cost only the runs that
// use them. Each front-end that needs SDL loads it through this one table
// of the functions used anywhere, so the names are looked up in one place.
//
// Loading twice is cheap: the system loader keeps one copy of the library,
// which stays loaded for the rest of the process.

#include <SDL.h>

#include <memory>
#include <string>

struct SDL_SysWMinfo;  // in SDL_syswm.h, which brings in the windowing system's headers

namespace movilex {

struct SdlLibrary {
  // Opens libSDL2 and finds every function below. Nothing, with the reason
  // in *error, when the library or one of the functions is missing.
  static std::unique_ptr<SdlLibrary> load(std::string* error);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  // Starts a subsystem with its hints set as every front-end wants them,
  // and ends one: the whole library is shut down with the last of them.
  bool init(uint32_t subsystem);
  void quit(uint32_t subsystem);

  // The library itself.
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_WasInit) WasInit = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_SetError) SetError = nullptr;
  decltype(&SDL_free) free = nullptr;

  // Sound.
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;

  // Windows and their surfaces.
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_GetWindowID) GetWindowID = nullptr;
  decltype(&SDL_GetWindowFromID) GetWindowFromID = nullptr;
  decltype(&SDL_GetWindowFlags) GetWindowFlags = nullptr;
  decltype(&SDL_SetWindowTitle) SetWindowTitle = nullptr;
  decltype(&SDL_GetWindowTitle) GetWindowTitle = nullptr;
  decltype(&SDL_SetWindowSize) SetWindowSize = nullptr;
  decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize = nullptr;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen = nullptr;
  decltype(&SDL_GetWindowPosition) GetWindowPosition = nullptr;
  decltype(&SDL_SetWindowPosition) SetWindowPosition = nullptr;
  decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
  decltype(&SDL_SetWindowBordered) SetWindowBordered = nullptr;
  decltype(&SDL_GetWindowDisplayIndex) GetWindowDisplayIndex = nullptr;
  decltype(&SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
  SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
  decltype(&SDL_GetWindowSurface) GetWindowSurface = nullptr;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface = nullptr;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects = nullptr;
  decltype(&SDL_CreateRGBSurfaceWithFormat) CreateRGBSurfaceWithFormat = nullptr;
  decltype(&SDL_FreeSurface) FreeSurface = nullptr;
  decltype(&SDL_UpperBlit) UpperBlit = nullptr;
  decltype(&SDL_LockSurface) LockSurface = nullptr;
  decltype(&SDL_UnlockSurface) UnlockSurface = nullptr;
  decltype(&SDL_MapRGB) MapRGB = nullptr;
  decltype(&SDL_GetRGB) GetRGB = nullptr;

  // Events, the keyboard and the clipboard.
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_PushEvent) PushEvent = nullptr;
  decltype(&SDL_EventState) EventState = nullptr;
  decltype(&SDL_StartTextInput) StartTextInput = nullptr;
  decltype(&SDL_GetClipboardText) GetClipboardText = nullptr;
  decltype(&SDL_SetClipboardText) SetClipboardText = nullptr;
  // The selection that the middle button pastes on X11; missing from SDL
  // before 2.26, where these stay null.
  decltype(&SDL_GetPrimarySelectionText) GetPrimarySelectionText = nullptr;
  decltype(&SDL_SetPrimarySelectionText) SetPrimarySelectionText = nullptr;

 private:
  SdlLibrary() = default;
};

}  // namespace movilex
