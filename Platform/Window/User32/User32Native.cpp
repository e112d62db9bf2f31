#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/WindowNative.h"

// A Win32 window has no X11 window of ours: the Direct3D devices draw into it through its HWND.
bool GetPlatformNativeWindow(WindowHandle window, PlatformNativeWindow& native)
{
    native = PlatformNativeWindow{nullptr, 0};
    return IsPlatformWindow(window);
}
