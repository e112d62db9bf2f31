// OpenGL contexts on EGL. Contents:
//   - state and the display
//   - configurations (pixel formats)
//   - the master context
//   - window contexts
#include "PlatformDependent/Linux/GLContext.h"

#include "Platform/Window/WindowNative.h"
#include "PlatformDependent/Linux/ProcessEntry.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#ifndef GL_MULTISAMPLE
// These names are newer than OpenGL 1.1, and some gl.h headers stop there.
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_SAMPLES
#define GL_SAMPLES 0x80A9
#endif

// =====================================================================================================
// state and the display
// =====================================================================================================
namespace
{
EGLDisplay s_Display = EGL_NO_DISPLAY;
// Set when the display came from the windows' X11 connection. Only then can a surface be made on a
// real window; otherwise windows get pbuffers.
bool s_DisplayOnX11 = false;
// Also a member of s_Contexts; DestroyGLContext resets this pointer when it deletes the record.
GLContextRecord* s_Master = nullptr;
WindowHandle s_HiddenWindow = nullptr;
// The live records, owned here. Membership is how DestroyGLContext tells a live record from one
// already deleted.
std::set<GLContextRecord*> s_Contexts;
std::map<WindowHandle, EGLConfig> s_PixelFormats; // one configuration per window, chosen once
// Only stored by SetGLContextSwapInterval and applied when a window context is created, so
// contexts that already exist keep their interval.
int s_SwapInterval = 0;

const char kHiddenWindowClassName[] = "WindowGLClassName";
const int kMaxConfigs = 256;

// eglGetError reports the thread's latest EGL call and resets the error, so this must run before
// another EGL call follows the failed one.
std::string EglErrorText()
{
    char text[32];
    std::snprintf(text, sizeof(text), "EGL error 0x%04x", unsigned(eglGetError()));
    return text;
}

intptr_t HiddenWindowProc(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    // Answering 1 reports the background as already erased, so the default procedure does not
    // handle the message.
    if (message == kWindowMessageEraseBackground)
        return 1;
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

// The X11 connection of the windows when they have one, else Mesa's surfaceless platform.
bool OpenDisplay(WindowHandle window)
{
    // The first successful call fixes the platform until ShutdownGLContexts; windows passed later
    // do not change it.
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    PlatformNativeWindow native;
    if (GetPlatformNativeWindow(window, native) && native.x11Display != nullptr)
    {
        s_Display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, native.x11Display, nullptr);
        s_DisplayOnX11 = s_Display != EGL_NO_DISPLAY;
    }
    // Reached without an X11 connection, and also when EGL gives no display for the one there is.
    if (s_Display == EGL_NO_DISPLAY)
        s_Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s_Display == EGL_NO_DISPLAY)
        return false;
    // EGL's default API is OpenGL ES, so without the bind eglCreateContext would not make desktop
    // OpenGL contexts. The binding belongs to the calling thread.
    if (!eglInitialize(s_Display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
    {
        // Forgetting the display lets a later call try again instead of taking the early return
        // above.
        s_Display = EGL_NO_DISPLAY;
        return false;
    }
    return true;
}

// =====================================================================================================
// configurations
// =====================================================================================================
int ConfigSamples(EGLConfig config)
{
    // Stays 0 if the query fails, which then counts as no multisampling.
    EGLint samples = 0;
    eglGetConfigAttrib(s_Display, config, EGL_SAMPLES, &samples);
    return samples;
}

// The configuration whose sample count is nearest the target (the first on ties); 0 samples when
// multisampling is off.
bool ChooseConfig(EGLint surfaceType, bool multisample, int targetSamples, EGLConfig& chosen)
{
    // The sizes are minimums, and the surface type is a mask of required bits. A mask of 0
    // requires none, whereas leaving the attribute out would make EGL ask for window support.
    const EGLint attributes[] = {EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                                 EGL_DEPTH_SIZE,   24,          EGL_STENCIL_SIZE,    8,
                                 EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLConfig configs[kMaxConfigs];
    EGLint count = 0;
    if (!eglChooseConfig(s_Display, attributes, configs, kMaxConfigs, &count) || count < 1)
        return false;
    chosen = configs[0];
    // The strict comparison below keeps the earlier configuration on a tie. For a target of 6 and
    // configurations with 0, 4 and 8 samples, the distances are 6, 2 and 2, and the one with 4 is
    // chosen.
    int bestDistance = 65535;
    for (EGLint i = 0; i < count; ++i)
    {
        const int samples = ConfigSamples(configs[i]);
        const int distance = std::abs(samples - (multisample ? targetSamples : 0));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            chosen = configs[i];
        }
    }
    return true;
}

// Must make the same decision as CreateWindowSurface: a configuration chosen for pbuffers need not
// support a window surface, and the reverse.
EGLint WindowSurfaceType(WindowHandle window)
{
    PlatformNativeWindow native;
    return s_DisplayOnX11 && GetPlatformNativeWindow(window, native) && native.x11Window != 0
               ? EGL_WINDOW_BIT
               : EGL_PBUFFER_BIT;
}
} // namespace

// Chooses and remembers the window's configuration; the two unnamed parameters play no part in it.
// A window that already has one keeps it whatever is requested now, and actualSamples is then left
// as the caller set it.
bool SetupPixelFormat(int, int, WindowHandle window, bool noMultisampling, int requestedSamples,
                      int& actualSamples)
{
    if (s_PixelFormats.count(window))
        return true;
    actualSamples = 0;
    EGLConfig config;
    if (!ChooseConfig(WindowSurfaceType(window), !noMultisampling, requestedSamples, config))
    {
        AppendErrorMessage("GL: failed to choose pixel format for dc %p", static_cast<void*>(window));
        return false;
    }
    actualSamples = noMultisampling ? 0 : ConfigSamples(config);
    s_PixelFormats[window] = config;
    return true;
}

// =====================================================================================================
// the master context
// =====================================================================================================
bool CreateMasterGLContext()
{
    if (s_Master != nullptr)
        return true;
    // The display can still be open after the master alone was destroyed, so whatever context this
    // thread has current is released first.
    if (s_Display != EGL_NO_DISPLAY)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    RegisterPlatformWindowClass(kHiddenWindowClassName, HiddenWindowProc, 0);
    s_HiddenWindow =
        CreatePlatformWindow(kHiddenWindowClassName, "ZeltaHiddenWindow", kWindowStyleNone, 32, 32, nullptr);
    // Reported but not fatal: the master needs no surface, and OpenDisplay has a platform that
    // works without windows.
    if (s_HiddenWindow == nullptr)
        AppendErrorMessage("GLContext: failed to create offscreen window: %s", "no window could be made");
    if (!OpenDisplay(s_HiddenWindow))
    {
        AppendErrorMessage("GLContext: failed to create offscreen context: %s", EglErrorText().c_str());
        return false;
    }
    EGLConfig config;
    // The master is made current without a surface, so no surface type is required, and
    // multisampling would have no use.
    if (!ChooseConfig(0, false, 0, config))
    {
        AppendErrorMessage("GLContext warn: failed to setup offscreen pixel format: %s",
                           EglErrorText().c_str());
        return false;
    }
    EGLContext context = eglCreateContext(s_Display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        AppendErrorMessage("GLContext: failed to create offscreen context: %s", EglErrorText().c_str());
        // The test above also fails when the context exists but could not be made current; only
        // then is there something to destroy.
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(s_Display, context);
        DestroyPlatformWindow(s_HiddenWindow);
        s_HiddenWindow = nullptr;
        return false;
    }
    // The null surface marks a context without one: PresentGLContext skips it and
    // MakeGLContextCurrent binds it surfaceless. The master is left current on this thread.
    s_Master = new GLContextRecord{nullptr, context, s_HiddenWindow};
    s_Contexts.insert(s_Master);
    return true;
}

GLContextRecord* GetMasterGLContext()
{
    return s_Master;
}

const std::set<GLContextRecord*>& GetGLContexts()
{
    return s_Contexts;
}

void SetGLContextSwapInterval(int interval)
{
    s_SwapInterval = interval;
}

// =====================================================================================================
// window contexts
// =====================================================================================================
namespace
{
EGLSurface CreateWindowSurface(WindowHandle window, EGLConfig config, int width, int height)
{
    PlatformNativeWindow native;
    // The same test as in WindowSurfaceType, so the surface fits the configuration chosen there.
    if (s_DisplayOnX11 && GetPlatformNativeWindow(window, native) && native.x11Window != 0)
        return eglCreateWindowSurface(s_Display, config, EGLNativeWindowType(native.x11Window), nullptr);
    // Sizes of 0 or less become 1, so a window of 0 by 600 gets a pbuffer of 1 by 600.
    const EGLint pbuffer[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1,
                              EGL_NONE};
    return eglCreatePbufferSurface(s_Display, config, pbuffer);
}
} // namespace

GLContextRecord* CreateGLContextForWindow(WindowHandle window, int width, int height, int requestedSamples,
                                          int& actualSamples)
{
    actualSamples = 0;
    // The master comes first: creating it opens the display, and its context is the one that new
    // contexts share with.
    if (s_Master == nullptr)
    {
        AppendErrorMessage("GLContext: failed to get DC for %p: %s", static_cast<void*>(window),
                           "no master context");
        return nullptr;
    }
    if (!SetupPixelFormat(width, height, window, false, requestedSamples, actualSamples))
    {
        AppendErrorMessage("GLContext: failed to setup pixel format for window %p: %s",
                           static_cast<void*>(window), EglErrorText().c_str());
        return nullptr;
    }
    const EGLConfig config = s_PixelFormats[window];
    // Read from the configuration again, because SetupPixelFormat does not set the count for a
    // window that already had one.
    actualSamples = ConfigSamples(config);
    EGLSurface surface = CreateWindowSurface(window, config, width, height);
    if (surface == EGL_NO_SURFACE)
    {
        AppendErrorMessage("GLContext: failed to get DC for %p: %s", static_cast<void*>(window),
                           EglErrorText().c_str());
        return nullptr;
    }
    // Sharing with the master puts the window contexts into one group, so textures and buffers
    // made in one are usable in the others. Container objects such as framebuffers and vertex
    // arrays are not shared.
    EGLContext context =
        eglCreateContext(s_Display, config, static_cast<EGLContext>(s_Master->context), nullptr);
    if (context == EGL_NO_CONTEXT)
    {
        AppendErrorMessage("GLContext: failed to create context for %p: %s", static_cast<void*>(window),
                           EglErrorText().c_str());
        eglDestroySurface(s_Display, surface);
        return nullptr;
    }
    if (!eglMakeCurrent(s_Display, surface, surface, context))
    {
        AppendErrorMessage("GLContext: failed to activate context %p: %s", context, EglErrorText().c_str());
        eglDestroyContext(s_Display, context);
        eglDestroySurface(s_Display, surface);
        return nullptr;
    }
    // The interval applies to the surface current on this thread, so this has to follow
    // eglMakeCurrent.
    eglSwapInterval(s_Display, s_SwapInterval);
    // A new surface's buffers hold whatever the driver left (Mesa: a depth of 0, which every fragment
    // fails): a camera that clears nothing must still see what it draws. The context is new, so the
    // clear values are the defaults (black, far depth) and no mask or scissor is set.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLContextRecord* record = new GLContextRecord{surface, context, window};
    if (actualSamples > 0)
    {
        glEnable(GL_MULTISAMPLE);
        // The count reported to the caller is the one OpenGL gives for the surface now current,
        // replacing the configuration's value.
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        actualSamples = samples;
    }
    // The new context stays current when this returns, so a caller that was drawing with another
    // one must make that current again.
    s_Contexts.insert(record);
    return record;
}

// Binds the record's context to the calling thread; null releases the current one. False before a
// display has been opened.
bool MakeGLContextCurrent(const GLContextRecord* record)
{
    if (s_Display == EGL_NO_DISPLAY)
        return false;
    if (record == nullptr)
        return eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    EGLSurface surface =
        record->surface != nullptr ? static_cast<EGLSurface>(record->surface) : EGL_NO_SURFACE;
    return eglMakeCurrent(s_Display, surface, surface, static_cast<EGLContext>(record->context)) == EGL_TRUE;
}

void PresentGLContext(const GLContextRecord* record)
{
    // EGL expects the surface to be current on the calling thread, so the context should be made
    // current before it is presented.
    if (record != nullptr && record->surface != nullptr)
        eglSwapBuffers(s_Display, static_cast<EGLSurface>(record->surface));
}

void DestroyGLContext(GLContextRecord* record)
{
    // The set is searched by pointer value before the record is read, so null and records no
    // longer in the set are ignored without being dereferenced.
    if (record == nullptr || s_Contexts.erase(record) == 0)
        return;
    // EGL puts off destroying a context or surface that is still current, so it is released first
    // and the calls below take effect at once.
    if (eglGetCurrentContext() == static_cast<EGLContext>(record->context))
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s_Display, static_cast<EGLContext>(record->context));
    if (record->surface != nullptr)
        eglDestroySurface(s_Display, static_cast<EGLSurface>(record->surface));
    // The window's next context chooses a configuration anew, possibly with another sample count.
    s_PixelFormats.erase(record->window);
    // With the pointer cleared, CreateMasterGLContext can build a new master.
    if (record == s_Master)
        s_Master = nullptr;
    delete record;
}

void ShutdownGLContexts()
{
    // DestroyGLContext erases the record from the set, so the loop takes the first element afresh
    // each time; an iterator kept across the call would be invalid.
    while (!s_Contexts.empty())
        DestroyGLContext(*s_Contexts.begin());
    s_PixelFormats.clear();
    // The contexts and their surfaces are gone by now, so no EGL surface outlives its window here.
    if (s_HiddenWindow != nullptr)
        DestroyPlatformWindow(s_HiddenWindow);
    s_HiddenWindow = nullptr;
    UnregisterPlatformWindowClass(kHiddenWindowClassName);
    // An X11 display uses the windows' connection, so this has to run before that connection is
    // closed.
    if (s_Display != EGL_NO_DISPLAY)
        eglTerminate(s_Display);
    // The thread's EGL state (its current API, Mesa's per-thread data) goes with the display.
    eglReleaseThread();
    // Back to the starting state, so that a later CreateMasterGLContext opens a display and picks
    // the platform again.
    s_Display = EGL_NO_DISPLAY;
    s_DisplayOnX11 = false;
}
