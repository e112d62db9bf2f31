#pragma once
// The EGL contexts of the OpenGL ES devices, one process-wide record each: on the window's X11 display
// and window surface, or, for a window without one (tests, batch mode), on Mesa's surfaceless platform
// with a pbuffer of the given size. Every EGL call goes through gGLES.
//
// Creation replaces any context made before. It is false, with the failing step or the missing entry
// point on the console (prefixed "GLES11: " or "GLES20: "), when no context is current afterwards. It
// checks first that every entry point the device's code calls is in the table.

#include "Platform/Window/Window.h"

// OpenGL ES 1.1.
bool CreateGLES11WindowContext(WindowHandle window, int width, int height);
void DestroyGLES11Context();
void SwapGLES11Buffers();
bool HasGLES11Context(); // whether the last creation made its context current

// OpenGL ES 2.0.
bool CreateEGLWindowContext(WindowHandle window, int width, int height);
void DestroyEGLContext();
void SwapEGLBuffers();
bool HasEGLContext(); // whether the last creation made its context current
