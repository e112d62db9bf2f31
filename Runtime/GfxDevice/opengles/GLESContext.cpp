/*
 * Creates, presents and tears down the EGL contexts behind the two OpenGL ES devices. Both
 * versions run through the same code: a ContextKind holds what differs between them, an EGLRecord
 * what has been made so far, and the public functions only pair the two. Creation goes from
 * display to configuration, surface and context, and ends by making the context current. A step
 * that fails returns at once and leaves the earlier handles in the record, where the next creation
 * or a destroy call releases them. The entry point table has to be filled first, or creation stops
 * at its check.
 */
#include "Runtime/GfxDevice/opengles/GLESContext.h"

#include "Platform/Window/WindowNative.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/eglext.h>
#include <vector>

namespace
{
// The default values mean "not made", and DestroyContext tests against them to release just what a
// creation got as far as making.
struct EGLRecord
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Decides the surface type at creation and, at destruction, whether the display is terminated,
    // so it has to stay as it was when the display was opened.
    bool onX11 = false;
    // Set by the last step of a creation alone, so a half-made record still reads false.
    bool current = false;
};

// An entry point a device calls, with its slot.
struct NeededEntryPoint
{
    // The function pointer's value at the moment the list is built, not the address of its place
    // in the table. A list built before the libraries are loaded would hold nulls for good, which
    // is why the lists come from functions.
    const void* slot;
    const char* name;
};
// clang-format off
#define GLES_NEEDED(name) NeededEntryPoint{reinterpret_cast<const void*>(gGLES.name), #name},
// Each entry brings its own trailing comma, so entries are chained without separators and this
// block can open either list. eglGetPlatformDisplay is written out because its pointer lives
// outside gGLES. A new call in the shared context code belongs here; one made by a single device
// belongs in that device's list.
#define GLES_CONTEXT_NEEDED                                                                                  \
    NeededEntryPoint{reinterpret_cast<const void*>(gGLESGetPlatformDisplay), "eglGetPlatformDisplay"},       \
        GLES_NEEDED(eglInitialize) GLES_NEEDED(eglTerminate) GLES_NEEDED(eglBindAPI) GLES_NEEDED(eglQueryAPI)  \
        GLES_NEEDED(eglChooseConfig) GLES_NEEDED(eglCreateWindowSurface) GLES_NEEDED(eglCreatePbufferSurface) \
        GLES_NEEDED(eglDestroySurface) GLES_NEEDED(eglCreateContext) GLES_NEEDED(eglDestroyContext)         \
        GLES_NEEDED(eglMakeCurrent) GLES_NEEDED(eglSwapBuffers) GLES_NEEDED(glGetString)                      \
        GLES_NEEDED(glGetIntegerv) GLES_NEEDED(glGenTextures) GLES_NEEDED(glBindTexture)                      \
        GLES_NEEDED(glTexParameteri) GLES_NEEDED(glTexImage2D) GLES_NEEDED(glDeleteTextures)

// What the ES 1.1 context, capability pass and device call (frame buffers through the OES extension).
std::vector<NeededEntryPoint> GLES11NeededEntryPoints()
{
    // Frame buffer names carry the OES suffix here. The plain names belong to ES 2.0, and listing
    // them would refuse a library that has just the extension.
    return {GLES_CONTEXT_NEEDED
            GLES_NEEDED(glEnable) GLES_NEEDED(glGenFramebuffersOES) GLES_NEEDED(glBindFramebufferOES)
            GLES_NEEDED(glDeleteFramebuffersOES) GLES_NEEDED(glGenRenderbuffersOES)
            GLES_NEEDED(glBindRenderbufferOES) GLES_NEEDED(glRenderbufferStorageOES)
            GLES_NEEDED(glDeleteRenderbuffersOES) GLES_NEEDED(glFramebufferTexture2DOES)
            GLES_NEEDED(glFramebufferRenderbufferOES) GLES_NEEDED(glCheckFramebufferStatusOES)
            GLES_NEEDED(glClear) GLES_NEEDED(glClearColor) GLES_NEEDED(glClearDepthf) GLES_NEEDED(glClearStencil)
            GLES_NEEDED(glColorMask) GLES_NEEDED(glDepthMask) GLES_NEEDED(glViewport) GLES_NEEDED(glFinish)
            GLES_NEEDED(glPixelStorei) GLES_NEEDED(glReadPixels) GLES_NEEDED(glGetError) GLES_NEEDED(glDisable)
            GLES_NEEDED(glBlendFunc) GLES_NEEDED(glAlphaFunc) GLES_NEEDED(glDepthFunc) GLES_NEEDED(glMatrixMode)
            GLES_NEEDED(glLoadMatrixf) GLES_NEEDED(glGetFloatv) GLES_NEEDED(glLightfv) GLES_NEEDED(glLightf)
            GLES_NEEDED(glLightModelfv) GLES_NEEDED(glColor4f)};
}

// What the ES 2.0 context, capability pass and device call.
std::vector<NeededEntryPoint> GLES20NeededEntryPoints()
{
    return {GLES_CONTEXT_NEEDED
            GLES_NEEDED(glGenFramebuffers) GLES_NEEDED(glBindFramebuffer) GLES_NEEDED(glDeleteFramebuffers)
            GLES_NEEDED(glGenRenderbuffers) GLES_NEEDED(glBindRenderbuffer) GLES_NEEDED(glRenderbufferStorage)
            GLES_NEEDED(glDeleteRenderbuffers) GLES_NEEDED(glFramebufferTexture2D)
            GLES_NEEDED(glFramebufferRenderbuffer) GLES_NEEDED(glCheckFramebufferStatus)
            GLES_NEEDED(glClear) GLES_NEEDED(glClearColor) GLES_NEEDED(glClearDepthf) GLES_NEEDED(glClearStencil)
            GLES_NEEDED(glColorMask) GLES_NEEDED(glDepthMask) GLES_NEEDED(glFrontFace) GLES_NEEDED(glViewport)
            GLES_NEEDED(glUseProgram) GLES_NEEDED(glFinish) GLES_NEEDED(glPixelStorei) GLES_NEEDED(glReadPixels)
            GLES_NEEDED(glGetError) GLES_NEEDED(glCreateShader) GLES_NEEDED(glShaderSource)
            GLES_NEEDED(glCompileShader) GLES_NEEDED(glGetShaderiv) GLES_NEEDED(glGetShaderInfoLog)
            GLES_NEEDED(glBindAttribLocation) GLES_NEEDED(glAttachShader) GLES_NEEDED(glLinkProgram)
            GLES_NEEDED(glGetProgramiv) GLES_NEEDED(glDisable) GLES_NEEDED(glEnable) GLES_NEEDED(glDepthFunc)
            GLES_NEEDED(glCullFace) GLES_NEEDED(glPolygonOffset) GLES_NEEDED(glBlendFuncSeparate)
            GLES_NEEDED(glBlendEquationSeparate) GLES_NEEDED(glScissor)
            GLES_NEEDED(glStencilFunc) GLES_NEEDED(glStencilOp) GLES_NEEDED(glStencilFuncSeparate)
            GLES_NEEDED(glStencilOpSeparate) GLES_NEEDED(glStencilMask) GLES_NEEDED(glCreateProgram)
            GLES_NEEDED(glDeleteProgram) GLES_NEEDED(glDeleteShader) GLES_NEEDED(glGetProgramInfoLog)
            GLES_NEEDED(glGetActiveUniform) GLES_NEEDED(glGetActiveAttrib) GLES_NEEDED(glGetAttribLocation)
            GLES_NEEDED(glGetUniformLocation) GLES_NEEDED(glUniform1i) GLES_NEEDED(glUniform1fv)
            GLES_NEEDED(glUniform2fv) GLES_NEEDED(glUniform3fv) GLES_NEEDED(glUniform4fv)
            GLES_NEEDED(glUniformMatrix3fv) GLES_NEEDED(glUniformMatrix4fv) GLES_NEEDED(glGenBuffers)
            GLES_NEEDED(glDeleteBuffers) GLES_NEEDED(glBindBuffer) GLES_NEEDED(glBufferData)
            GLES_NEEDED(glBufferSubData) GLES_NEEDED(glVertexAttribPointer) GLES_NEEDED(glEnableVertexAttribArray)
            GLES_NEEDED(glDisableVertexAttribArray) GLES_NEEDED(glDrawElements) GLES_NEEDED(glDrawArrays)
            GLES_NEEDED(glActiveTexture) GLES_NEEDED(glTexParameterf) GLES_NEEDED(glCompressedTexImage2D)
            GLES_NEEDED(glTexSubImage2D) GLES_NEEDED(glCopyTexSubImage2D) GLES_NEEDED(glGenerateMipmap)};
}
#undef GLES_CONTEXT_NEEDED
#undef GLES_NEEDED
// clang-format on

// How the two devices' contexts differ.
struct ContextKind
{
    // The renderable bit filters the configurations and the client version goes into the context
    // attributes. The two have to name the same ES version, since a context can't be made from a
    // configuration that doesn't support it.
    const char* logPrefix;
    EGLint renderableBit;
    EGLint clientVersion;
    std::vector<NeededEntryPoint> (*neededEntryPoints)();
};
const ContextKind kGLES11 = {"GLES11", EGL_OPENGL_ES_BIT, 1, GLES11NeededEntryPoints};
const ContextKind kGLES20 = {"GLES20", EGL_OPENGL_ES2_BIT, 2, GLES20NeededEntryPoints};
// One record for each version, so creating or destroying one device's context leaves the other's
// handles alone.
EGLRecord s_GLES11;
EGLRecord s_GLES20;

// Stops at the first null slot, so the console names one missing function even when several are
// absent.
bool HasNeededEntryPoints(const ContextKind& kind)
{
    for (const NeededEntryPoint& entry : kind.neededEntryPoints())
    {
        if (entry.slot == nullptr)
        {
            ConsolePrintf("%s: %s is missing from the OpenGL ES libraries\n", kind.logPrefix, entry.name);
            return false;
        }
    }
    return true;
}

// Also settles record.onX11, which the configuration, the surface and the later teardown depend
// on. Both the X11 display and the window must be present; a zeroed native window, as for a null
// handle, leads to the surfaceless platform.
EGLDisplay OpenDisplay(EGLRecord& record, const PlatformNativeWindow& native)
{
    record.onX11 = native.x11Display != nullptr && native.x11Window != 0;
    if (record.onX11)
        return gGLESGetPlatformDisplay(EGL_PLATFORM_X11_KHR, native.x11Display, nullptr);
    return gGLESGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Returns false so that a caller can log and leave in one statement. It releases nothing: the
// record keeps its handles for DestroyContext.
bool Fail(const ContextKind& kind, const char* step)
{
    ConsolePrintf("%s: %s failed\n", kind.logPrefix, step);
    return false;
}

// Works on a record at any stage of creation. One without a display makes no EGL call, so
// destroying twice does nothing the second time.
void DestroyContext(EGLRecord& record)
{
    if (record.display != EGL_NO_DISPLAY)
    {
        // EGL puts off destroying a context or surface while it is current, so both are unbound
        // before they are destroyed.
        gGLES.eglMakeCurrent(record.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (record.context != EGL_NO_CONTEXT)
            gGLES.eglDestroyContext(record.display, record.context);
        if (record.surface != EGL_NO_SURFACE)
            gGLES.eglDestroySurface(record.display, record.surface);
        // The surfaceless display is one per process, shared with the desktop OpenGL contexts: it stays
        // initialized, as terminating it would end theirs too.
        if (record.onX11)
            gGLES.eglTerminate(record.display);
    }
    // Clears the stale handles along with the current flag, so neither a swap nor a second destroy
    // can use them.
    record = EGLRecord();
}

// Does nothing before a surface exists. On a pbuffer EGL defines the swap to have no effect, so
// windowless devices may call it too.
void SwapBuffers(const EGLRecord& record)
{
    if (record.surface != EGL_NO_SURFACE)
        gGLES.eglSwapBuffers(record.display, record.surface);
}

bool CreateContext(EGLRecord& record, const ContextKind& kind, WindowHandle window, int width, int height)
{
    // Also clears what an earlier failed attempt left behind, so each creation starts from an
    // empty record.
    DestroyContext(record);
    // The calls below go through the table without null tests, so this has to come before them.
    if (!HasNeededEntryPoints(kind))
        return false;
    // Zeroed so that a null window reads as having no X11 display or window.
    PlatformNativeWindow native = {};
    if (window != nullptr)
        GetPlatformNativeWindow(window, native);
    record.display = OpenDisplay(record, native);
    if (record.display == EGL_NO_DISPLAY)
        return Fail(kind, "eglGetDisplay");
    // Initializing a display that is already initialized succeeds and changes nothing, which lets
    // this run on the shared surfaceless display. The nulls skip the EGL version numbers.
    if (!gGLES.eglInitialize(record.display, nullptr, nullptr))
        return Fail(kind, "eglInitialize");

    // Mesa lists a 16-bit colour configuration first and marks every configuration native-renderable:
    // 8 bits a channel are asked for so frames match the OpenGL device's, and native rendering is left
    // open, which would otherwise match nothing.
    const EGLint configAttributes[] = {EGL_LEVEL,
                                       0,
                                       EGL_SURFACE_TYPE,
                                       record.onX11 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       kind.renderableBit,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_NONE};
    // eglChooseConfig succeeds even when nothing matches, so the count is tested as well as the
    // result. At most one configuration is taken, the first in EGL's sorting order.
    EGLint configCount = 0;
    if (!gGLES.eglChooseConfig(record.display, configAttributes, &record.config, 1, &configCount) ||
        configCount < 1)
        return Fail(kind, "eglChooseConfig");

    // The surface made here has to agree with the surface type bit asked of the configuration
    // above; both follow record.onX11.
    if (record.onX11)
    {
        record.surface = gGLES.eglCreateWindowSurface(record.display, record.config,
                                                      EGLNativeWindowType(native.x11Window), nullptr);
        if (record.surface == EGL_NO_SURFACE)
            return Fail(kind, "eglCreateWindowSurface");
    }
    else
    {
        // The given size matters just here, as a window surface takes its size from the window.
        // Zero or negative sides become 1: 0 x 240 gives a 1 x 240 pbuffer.
        const EGLint pbuffer[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1,
                                  EGL_NONE};
        record.surface = gGLES.eglCreatePbufferSurface(record.display, record.config, pbuffer);
        if (record.surface == EGL_NO_SURFACE)
            return Fail(kind, "eglCreatePbufferSurface");
    }

    // The bound API is the thread's, and the desktop OpenGL contexts on the same display rely on theirs.
    const EGLenum previousAPI = gGLES.eglQueryAPI();
    gGLES.eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, kind.clientVersion, EGL_NONE};
    // EGL_NO_CONTEXT as the share context means that textures, buffers and programs made in this
    // context are not visible in another.
    record.context = gGLES.eglCreateContext(record.display, record.config, EGL_NO_CONTEXT, contextAttributes);
    // Restored before the result is tested, so a failed creation also leaves the thread's API as
    // it was.
    gGLES.eglBindAPI(previousAPI);
    if (record.context == EGL_NO_CONTEXT)
        return Fail(kind, "eglCreateContext");
    // One surface serves for both drawing and reading, so pixels are read back from where they
    // were drawn.
    if (!gGLES.eglMakeCurrent(record.display, record.surface, record.surface, record.context))
        return Fail(kind, "eglMakeCurrent");
    record.current = true;
    return true;
}
} // namespace

bool CreateGLES11WindowContext(WindowHandle window, int width, int height)
{
    return CreateContext(s_GLES11, kGLES11, window, width, height);
}

void DestroyGLES11Context()
{
    DestroyContext(s_GLES11);
}

void SwapGLES11Buffers()
{
    SwapBuffers(s_GLES11);
}

// Reports the record's own flag without asking EGL. Destroying the context turns it false; making
// the ES 2.0 context current on the same thread does not.
bool HasGLES11Context()
{
    return s_GLES11.current;
}

// Replaces an earlier ES 2.0 context but leaves the ES 1.1 record as it is.
bool CreateEGLWindowContext(WindowHandle window, int width, int height)
{
    return CreateContext(s_GLES20, kGLES20, window, width, height);
}

void DestroyEGLContext()
{
    DestroyContext(s_GLES20);
}

void SwapEGLBuffers()
{
    SwapBuffers(s_GLES20);
}

bool HasEGLContext()
{
    return s_GLES20.current;
}
