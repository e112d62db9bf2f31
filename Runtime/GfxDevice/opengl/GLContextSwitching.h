#pragma once
// The registry of live OpenGL contexts and the switches between them: which context the device renders
// into, making a context current on a thread (with the device's bindings reset around it), presenting,
// and destroying window contexts and the master. The contexts themselves are made by the platform
// layer (PlatformDependent/Linux/GLContext.h).

#include "PlatformDependent/Linux/GLContext.h"

typedef GLContextRecord* GraphicsContextHandle;

GraphicsContextHandle GetMasterGraphicsContext();
void SetMasterGraphicsContext(GraphicsContextHandle context);
GraphicsContextHandle GetCurrentGraphicsContext();
void SetCurrentGraphicsContext(GraphicsContextHandle context);

// Flags of MakeContextCurrent and ActivateGraphicsContext.
enum
{
    kGLContextKeepState = 1,   // the device state is not invalidated afterwards
    kGLContextKeepBindings = 2 // the device bindings are not reset around the switch
};
// Makes the context current on the calling thread; false (logged) when that fails.
bool MakeContextCurrent(GraphicsContextHandle context, int flags);
// The main thread's switch: takes device ownership around it and, unless dontForwardToDevice, has the
// device (the worker, when threaded) make the same context current.
bool ActivateGraphicsContext(GraphicsContextHandle context, bool dontForwardToDevice, int flags);
bool ActivateMasterContext();
void PresentContext(GraphicsContextHandle context);
// Deletes one window context (never the master) and clears the handle.
void DestroyGraphicsContext(GraphicsContextHandle& context);
// Leaves the current window context for the master and deletes it.
void ReturnToMasterContext();
// Deletes the master, its hidden window and the window class.
void DestroyMasterContext();

// The player's resolution switch: a new context for the window, sharing the master's objects, becomes
// the one the device renders into. True without doing anything when no OpenGL device exists.
bool SetupGLContextForWindow(WindowHandle window, int width, int height, int antiAliasing);
