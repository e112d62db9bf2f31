#pragma once
// The one table through which the OpenGL device calls OpenGL. It is filled from eglGetProcAddress once a
// context is current; a test may then patch entries (a recorder, injected driver strings) before the
// device makes its first call, which is why nothing in the device calls OpenGL directly.

#include "Runtime/GfxDevice/opengl/GLFunctionList.h"

#include <GL/gl.h>
#include <GL/glext.h>

struct GLFunctionTable
{
#define GL_TABLE_ENTRY(ret, name, params, args) ret(APIENTRY* name) params;
    GL_FUNCTION_LIST(GL_TABLE_ENTRY)
#undef GL_TABLE_ENTRY
};

// The table the device calls through.
extern GLFunctionTable gGL;

// Fills gGL from the current context's implementation, then runs the installed patch. False (with the
// first missing name logged) when an entry point cannot be found.
bool LoadGLFunctions();

// A function run on the table right after every LoadGLFunctions; null removes it.
typedef void (*GLFunctionPatch)(GLFunctionTable& table);
void SetGLFunctionPatch(GLFunctionPatch patch);
