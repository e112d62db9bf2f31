#pragma once
// The one process-wide table through which the OpenGL ES devices call EGL and OpenGL ES. Nothing links
// against an ES library: the emulation loader fills the slots from the libraries it opens, and a slot a
// library does not export stays null. Tests may patch slots (a recorder, injected strings).

#include "Runtime/GfxDevice/opengles/GLESEntryPointList.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1 // only for the slots' types: nothing calls the declared functions
#endif
#include <GLES/glext.h>
#include <GLES2/gl2.h>

struct GLESEntryPointTable
{
#define GLES_TABLE_SLOT(name) decltype(&::name) name = nullptr;
    GLES_ENTRY_POINT_LIST(GLES_TABLE_SLOT)
#undef GLES_TABLE_SLOT
};

// The table the ES devices call through; all slots null until a loader runs.
extern GLESEntryPointTable gGLES;

// EGL 1.5's platform display, resolved from the EGL library beside the table: the devices need it for
// the X11 and surfaceless displays, and it is no slot of the table.
extern decltype(&::eglGetPlatformDisplay) gGLESGetPlatformDisplay;
