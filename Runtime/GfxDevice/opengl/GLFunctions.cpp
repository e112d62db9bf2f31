/*
 * Holds the table of OpenGL entry points and fills it by name through EGL, then lets an installed
 * patch change entries.
 */
#include "Runtime/GfxDevice/opengl/GLFunctions.h"

#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>

GLFunctionTable gGL;

namespace
{
GLFunctionPatch s_GLFunctionPatch = nullptr;

template <typename Function> bool ResolveGLFunction(Function& slot, const char* name)
{
    slot = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (slot != nullptr)
        return true;
    ConsolePrintf("GL: missing entry point %s\n", name);
    return false;
}
} // namespace

bool LoadGLFunctions()
{
    bool complete = true;
// The lookup stands left of && so that it still runs after a failure, and each missing entry is
// logged.
#define GL_RESOLVE_ENTRY(ret, name, params, args) complete = ResolveGLFunction(gGL.name, "gl" #name) && complete;
    GL_FUNCTION_LIST(GL_RESOLVE_ENTRY)
#undef GL_RESOLVE_ENTRY
    if (s_GLFunctionPatch != nullptr)
        s_GLFunctionPatch(gGL);
    return complete;
}

void SetGLFunctionPatch(GLFunctionPatch patch)
{
    s_GLFunctionPatch = patch;
}
