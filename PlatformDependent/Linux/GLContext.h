#pragma once
// OpenGL contexts on EGL: the master context every later context shares its objects with, and the
// contexts of the player's windows. The master has no surface; a window context draws into an EGL
// surface on the window (X11), or into a window-sized pbuffer where the window has no system window
// (the headless drivers). Multisampling is the sample count of the chosen EGL configuration.
//
// The display is the X11 connection of the windows when there is one, else Mesa's surfaceless
// platform. Failures are appended to the player's error text; the OpenGL device decides whether to
// fall back.

#include "Platform/Window/Window.h"

#include <set>

struct GLContextRecord
{
    void* surface; // EGLSurface; none for the master
    void* context; // EGLContext
    WindowHandle window;
};

// The master context, made current without a surface. False with the reason in the error text.
bool CreateMasterGLContext();
// A context for the window (sharing the master's objects), made current. Null on failure.
GLContextRecord* CreateGLContextForWindow(WindowHandle window, int width, int height, int requestedSamples,
                                          int& actualSamples);
// Chooses the window's configuration once: the one whose sample count is nearest the request.
bool SetupPixelFormat(int width, int height, WindowHandle window, bool noMultisampling, int requestedSamples,
                      int& actualSamples);
bool MakeGLContextCurrent(const GLContextRecord* record); // null: no context current
void PresentGLContext(const GLContextRecord* record);
void DestroyGLContext(GLContextRecord* record);
GLContextRecord* GetMasterGLContext();
const std::set<GLContextRecord*>& GetGLContexts();
// Vertical-sync count for new window contexts (the current quality level's).
void SetGLContextSwapInterval(int interval);
// Destroys every context and releases the display.
void ShutdownGLContexts();
