#pragma once
// The system objects behind a window, for the graphics contexts that draw into it.

#include "Platform/Window/Window.h"

struct PlatformNativeWindow
{
    void* x11Display;        // the X11 connection, null when the window is not an X11 window
    unsigned long x11Window; // the X11 window, 0 when none
};

// False when the window does not exist. A window of a headless driver has neither.
bool GetPlatformNativeWindow(WindowHandle window, PlatformNativeWindow& native);
