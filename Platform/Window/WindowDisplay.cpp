/*
 * Reads display modes and bounds, and changes a window's full screen state, frame and placement,
 * through SDL2. Mode queries and tests look at display 0, while the virtual screen joins the
 * bounds of the displays. Each window function first resolves its handle with GetPlatformSDLWindow
 * and does nothing, or returns false, when that gives null.
 */
#include "Platform/Window/WindowDisplay.h"

#include "Platform/Window/WindowInternal.h"

#include <algorithm>

namespace
{
PlatformDisplayMode FromSDL(const SDL_DisplayMode& mode)
{
    return PlatformDisplayMode{mode.w, mode.h, mode.refresh_rate, int(SDL_BITSPERPIXEL(mode.format))};
}
} // namespace

bool GetPlatformDisplayModes(std::vector<PlatformDisplayMode>& modes)
{
    // Cleared before the check, so a false result leaves an empty list and no stale modes.
    modes.clear();
    if (!IsWindowLayerStarted())
        return false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(FromSDL(mode));
    }
    return true;
}

bool GetPlatformDesktopMode(PlatformDisplayMode& mode)
{
    SDL_DisplayMode desktop;
    if (!IsWindowLayerStarted() || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    mode = FromSDL(desktop);
    return true;
}

PlatformRect GetPlatformVirtualScreen()
{
    PlatformRect bounds = {0, 0, 0, 0};
    if (!IsWindowLayerStarted())
        return bounds;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i)
    {
        SDL_Rect rect;
        if (SDL_GetDisplayBounds(i, &rect) != 0)
            continue;
        // Width 0 means no display has been taken yet; the first one replaces the zero rectangle,
        // so that (0, 0) is not drawn into the union.
        if (bounds.width == 0)
        {
            bounds = PlatformRect{rect.x, rect.y, rect.w, rect.h};
            continue;
        }
        // The far edges must be computed before x and y move, as they use the old origin. With
        // 1920x1080 at (0, 0) and 1280x1024 at (-1280, 0), right is 1920 and bottom 1080; x
        // becomes -1280, so the result is 3200x1080.
        const int right = std::max(bounds.x + bounds.width, rect.x + rect.w);
        const int bottom = std::max(bounds.y + bounds.height, rect.y + rect.h);
        bounds.x = std::min(bounds.x, rect.x);
        bounds.y = std::min(bounds.y, rect.y);
        bounds.width = right - bounds.x;
        bounds.height = bottom - bounds.y;
    }
    return bounds;
}

bool TestPlatformDisplayMode(const PlatformDisplayMode& mode)
{
    if (!IsWindowLayerStarted())
        return false;
    SDL_DisplayMode wanted = {0, mode.width, mode.height, mode.refreshRate, nullptr};
    SDL_DisplayMode closest;
    // SDL2 answers with the nearest mode that is large enough, so the size is compared again: a
    // request for 1000x700 answered with 1024x768 is refused. The refresh rate is not compared.
    return SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr && closest.w == mode.width &&
           closest.h == mode.height;
}

bool SetPlatformFullscreenMode(WindowHandle window, const PlatformDisplayMode& mode)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr || !TestPlatformDisplayMode(mode))
        return false;
    SDL_DisplayMode wanted = {0, mode.width, mode.height, mode.refreshRate, nullptr};
    SDL_DisplayMode closest;
    // The mode must be set before the switch to full screen, which uses it. The lookup is repeated
    // because the test above returns only yes or no.
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest) == nullptr ||
        SDL_SetWindowDisplayMode(sdlWindow, &closest) != 0)
        return false;
    return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

bool LeavePlatformFullscreen(WindowHandle window)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    return sdlWindow != nullptr && SDL_SetWindowFullscreen(sdlWindow, 0) == 0;
}

bool IsPlatformWindowFullscreen(WindowHandle window)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    // SDL2's desktop full screen flag contains this bit too, so that state also counts as full
    // screen.
    return sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetPlatformWindowFrame(WindowHandle window, bool borderless, bool resizable)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return;
    SDL_SetWindowBordered(sdlWindow, borderless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(sdlWindow, resizable ? SDL_TRUE : SDL_FALSE);
}

void PlacePlatformWindow(WindowHandle window, int width, int height, int x, int y)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return;
    SDL_SetWindowSize(sdlWindow, width, height);
    SDL_SetWindowPosition(sdlWindow, x, y);
    // Hands on the size asked for, not one read back from SDL2.
    NotePlatformWindowClientSize(window, width, height);
}

void SetPlatformWindowMinimumSize(WindowHandle window, int width, int height)
{
    if (SDL_Window* sdlWindow = GetPlatformSDLWindow(window))
        SDL_SetWindowMinimumSize(sdlWindow, width, height);
}

bool GetPlatformWindowMinimumSize(WindowHandle window, int& width, int& height)
{
    // Zeroed first, so the outputs are defined even when the result is false.
    width = height = 0;
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return false;
    SDL_GetWindowMinimumSize(sdlWindow, &width, &height);
    return true;
}

void RaisePlatformWindow(WindowHandle window)
{
    if (SDL_Window* sdlWindow = GetPlatformSDLWindow(window))
        SDL_RaiseWindow(sdlWindow);
}
