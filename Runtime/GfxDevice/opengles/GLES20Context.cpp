/*
 * Creates, swaps and destroys the one EGL context behind the ES 2.0 device, with its handles kept
 * in a single static record. Creation goes from display to configuration, surface and context,
 * then makes the context current; each step needs the one before. An X11 window gets a window
 * surface on its own display, and other cases get an offscreen pbuffer on Mesa's surfaceless
 * display. A failed step leaves its partial record behind, which the next creation or an explicit
 * destroy releases.
 */
#include "Runtime/GfxDevice/opengles/GLES20Context.h"

#include "Platform/Window/WindowNative.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/eglext.h>

namespace
{
// The defaults are EGL's empty handles, so teardown can tell which steps were reached and release
// just those.
struct EGLRecord
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Chosen once in OpenDisplay; it then decides the surface type and whether the display is
    // terminated at the end.
    bool onX11 = false;
    bool current = false;
};
EGLRecord s_EGL;

// The entry points the context and the capability pass call; a library that lacks one gives no context
// rather than a call through an empty slot.
bool HasNeededEntryPoints()
{
    // The macro supplies the trailing comma of each entry, so the rows are written without
    // separators. An entry point newly called during context creation or the capability pass
    // belongs in this list too.
    const struct
    {
        const void* slot;
        const char* name;
    } needed[] = {
        {reinterpret_cast<const void*>(gGLESGetPlatformDisplay), "eglGetPlatformDisplay"},
#define GLES20_NEEDED(name) {reinterpret_cast<const void*>(gGLES.name), #name},
        GLES20_NEEDED(eglInitialize) GLES20_NEEDED(eglTerminate) GLES20_NEEDED(eglBindAPI) GLES20_NEEDED(eglQueryAPI)
        GLES20_NEEDED(eglChooseConfig) GLES20_NEEDED(eglCreateWindowSurface) GLES20_NEEDED(eglCreatePbufferSurface)
        GLES20_NEEDED(eglDestroySurface) GLES20_NEEDED(eglCreateContext) GLES20_NEEDED(eglDestroyContext)
        GLES20_NEEDED(eglMakeCurrent) GLES20_NEEDED(eglSwapBuffers)
        GLES20_NEEDED(glGetString) GLES20_NEEDED(glGetIntegerv) GLES20_NEEDED(glGenTextures)
        GLES20_NEEDED(glBindTexture) GLES20_NEEDED(glTexParameteri) GLES20_NEEDED(glTexImage2D)
        GLES20_NEEDED(glDeleteTextures) GLES20_NEEDED(glGenFramebuffers) GLES20_NEEDED(glBindFramebuffer)
        GLES20_NEEDED(glDeleteFramebuffers) GLES20_NEEDED(glGenRenderbuffers) GLES20_NEEDED(glBindRenderbuffer)
        GLES20_NEEDED(glRenderbufferStorage) GLES20_NEEDED(glDeleteRenderbuffers)
        GLES20_NEEDED(glFramebufferTexture2D) GLES20_NEEDED(glFramebufferRenderbuffer)
        GLES20_NEEDED(glCheckFramebufferStatus)
#undef GLES20_NEEDED
    };
    for (const auto& entry : needed)
    {
        // Stops at the first empty slot, so the log names one missing function at a time.
        if (entry.slot == nullptr)
        {
            ConsolePrintf("GLES20: %s is missing from the OpenGL ES libraries\n", entry.name);
            return false;
        }
    }
    return true;
}

EGLDisplay OpenDisplay(const PlatformNativeWindow& native)
{
    // Both the display and the window are needed. With either absent, as when no window handle was
    // given and the struct stayed zeroed, the surfaceless platform is used.
    s_EGL.onX11 = native.x11Display != nullptr && native.x11Window != 0;
    if (s_EGL.onX11)
        return gGLESGetPlatformDisplay(EGL_PLATFORM_X11_KHR, native.x11Display, nullptr);
    return gGLESGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Returns false so a step can log and leave in one statement. It releases nothing.
bool Fail(const char* step)
{
    ConsolePrintf("GLES20: %s failed\n", step);
    return false;
}
} // namespace

bool CreateEGLWindowContext(WindowHandle window, int width, int height)
{
    // Drops a previous or half-built context first, so the record starts empty and no handle is
    // overwritten while still owned.
    DestroyEGLContext();
    if (!HasNeededEntryPoints())
        return false;
    PlatformNativeWindow native = {};
    if (window != nullptr)
        GetPlatformNativeWindow(window, native);
    s_EGL.display = OpenDisplay(native);
    if (s_EGL.display == EGL_NO_DISPLAY)
        return Fail("eglGetDisplay");
    if (!gGLES.eglInitialize(s_EGL.display, nullptr, nullptr))
        return Fail("eglInitialize");

    // Mesa lists a 16-bit colour configuration first and marks every configuration native-renderable:
    // 8 bits a channel are asked for so frames match the OpenGL device's, and native rendering is left
    // open, which would otherwise match nothing.
    const EGLint configAttributes[] = {EGL_LEVEL, 0,
                                       EGL_SURFACE_TYPE, s_EGL.onX11 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 16,
                                       EGL_NONE};
    // eglChooseConfig can succeed with no match, so the count is checked as well. Room is given
    // for one result, which takes the first in EGL's sort order.
    EGLint configCount = 0;
    if (!gGLES.eglChooseConfig(s_EGL.display, configAttributes, &s_EGL.config, 1, &configCount) ||
        configCount < 1)
        return Fail("eglChooseConfig");

    if (s_EGL.onX11)
    {
        s_EGL.surface = gGLES.eglCreateWindowSurface(s_EGL.display, s_EGL.config,
                                                     EGLNativeWindowType(native.x11Window), nullptr);
        if (s_EGL.surface == EGL_NO_SURFACE)
            return Fail("eglCreateWindowSurface");
    }
    else
    {
        // The size matters only offscreen, as a window surface follows its window. Zero or
        // negative sizes become 1: a request of 0 by 600 makes a 1 by 600 buffer.
        const EGLint pbuffer[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1,
                                  EGL_NONE};
        s_EGL.surface = gGLES.eglCreatePbufferSurface(s_EGL.display, s_EGL.config, pbuffer);
        if (s_EGL.surface == EGL_NO_SURFACE)
            return Fail("eglCreatePbufferSurface");
    }

    // The bound API is the thread's, and the desktop OpenGL contexts on the same display rely on theirs.
    const EGLenum previousAPI = gGLES.eglQueryAPI();
    gGLES.eglBindAPI(EGL_OPENGL_ES_API);
    // Without this attribute EGL would create an ES 1 context. EGL_NO_CONTEXT in the call below
    // means no objects are shared with another context.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    s_EGL.context = gGLES.eglCreateContext(s_EGL.display, s_EGL.config, EGL_NO_CONTEXT, contextAttributes);
    // Restored before the result is checked, so the failure path leaves the thread's API as it was
    // too.
    gGLES.eglBindAPI(previousAPI);
    if (s_EGL.context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext");
    if (!gGLES.eglMakeCurrent(s_EGL.display, s_EGL.surface, s_EGL.surface, s_EGL.context))
        return Fail("eglMakeCurrent");
    // Set after the last step has succeeded, so HasEGLContext stays false for a partly built
    // context.
    s_EGL.current = true;
    return true;
}

void DestroyEGLContext()
{
    if (s_EGL.display != EGL_NO_DISPLAY)
    {
        // Released first: EGL puts off destroying a context or surface that is still current.
        gGLES.eglMakeCurrent(s_EGL.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (s_EGL.context != EGL_NO_CONTEXT)
            gGLES.eglDestroyContext(s_EGL.display, s_EGL.context);
        if (s_EGL.surface != EGL_NO_SURFACE)
            gGLES.eglDestroySurface(s_EGL.display, s_EGL.surface);
        // The surfaceless display is one per process, shared with the desktop OpenGL contexts: it stays
        // initialized, as terminating it would end theirs too.
        if (s_EGL.onX11)
            gGLES.eglTerminate(s_EGL.display);
    }
    // With the record empty again, a second call finds no display and does nothing.
    s_EGL = EGLRecord();
}

void SwapEGLBuffers()
{
    // Without a surface this is a no-op. On a pbuffer eglSwapBuffers has no effect, so offscreen
    // use may call it as well.
    if (s_EGL.surface != EGL_NO_SURFACE)
        gGLES.eglSwapBuffers(s_EGL.display, s_EGL.surface);
}

bool HasEGLContext()
{
    // Answers from the record without asking EGL, so a context switch made elsewhere on the thread
    // does not show here.
    return s_EGL.current;
}
