#pragma once
// The Win32 window behind a window of the layer's user32 backend, for the Direct3D devices that draw
// into it. Compiled with wineg++ after windows.h.
#include "Platform/Window/Window.h"

#include <windows.h>

// Null for a handle that names no window.
HWND GetPlatformWindowHWND(WindowHandle window);
