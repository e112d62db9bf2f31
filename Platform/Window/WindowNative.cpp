/*
 * Finds the SDL window behind a handle and copies out its X11 connection and window id, leaving
 * both empty under other drivers.
 */
#include "Platform/Window/WindowNative.h"

#include "Platform/Window/WindowInternal.h"

#include <SDL2/SDL_syswm.h>

bool GetPlatformNativeWindow(WindowHandle window, PlatformNativeWindow& native)
{
    native = PlatformNativeWindow{nullptr, 0};
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return false;
    SDL_SysWMinfo info;
    // SDL compares this version before filling info, so it comes first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    {
        native.x11Display = info.info.x11.display;
        native.x11Window = info.info.x11.window;
    }
    return true;
}
