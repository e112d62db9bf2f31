#pragma once
// The one EGL context of the OpenGL ES 2.0 device: on the window's X11 display and window surface, or,
// for a window without one (tests, batch mode), on Mesa's surfaceless platform with a pbuffer of the
// given size. Every EGL call goes through gGLES.

#include "Platform/Window/Window.h"

// Replaces any context made before. False, with the failing step or the missing entry point on the
// console, when no context is current afterwards. Checks first that every entry point the ES 2.0 code
// calls is in the table.
bool CreateEGLWindowContext(WindowHandle window, int width, int height);
void DestroyEGLContext();
void SwapEGLBuffers();
// Whether the last creation made its context current.
bool HasEGLContext();
