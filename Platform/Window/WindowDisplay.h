#pragma once
// Display modes, full screen and window placement of the window layer (SDL2).

#include "Platform/Window/Window.h"

#include <vector>

struct PlatformDisplayMode
{
    int width;
    int height;
    int refreshRate; // Hz, 0 when the display does not say
    int bitsPerPixel;
};

struct PlatformRect
{
    int x, y, width, height;
};

// The primary display's modes, as the display lists them; false without video.
bool GetPlatformDisplayModes(std::vector<PlatformDisplayMode>& modes);
// The mode the desktop runs in; false without video.
bool GetPlatformDesktopMode(PlatformDisplayMode& mode);
// The rectangle around every display.
PlatformRect GetPlatformVirtualScreen();
// Whether the display offers exactly this size (the test before a mode joins the list).
bool TestPlatformDisplayMode(const PlatformDisplayMode& mode);
// Puts the window in full screen on the display switched to the mode (refresh 0: any).
bool SetPlatformFullscreenMode(WindowHandle window, const PlatformDisplayMode& mode);
// Leaves full screen: the display returns to the desktop mode.
bool LeavePlatformFullscreen(WindowHandle window);
bool IsPlatformWindowFullscreen(WindowHandle window);
// Frame and sizing: borderless drops the frame, resizable lets the user size the window.
void SetPlatformWindowFrame(WindowHandle window, bool borderless, bool resizable);
// Sets the client size and puts the window's top-left corner at (x, y).
void PlacePlatformWindow(WindowHandle window, int width, int height, int x, int y);
// The smallest client size the user can drag the window to.
void SetPlatformWindowMinimumSize(WindowHandle window, int width, int height);
bool GetPlatformWindowMinimumSize(WindowHandle window, int& width, int& height);
void RaisePlatformWindow(WindowHandle window);
