/*
 * Keeps two shared handles, the master context and the one rendered into, and moves the calling
 * thread and the device between them. A switch runs from ActivateGraphicsContext, which handles
 * thread ownership and forwarding, into MakeContextCurrent, which does the EGL switch and resets
 * device state around it. A resolution change goes back to the master, destroys the old window
 * context, and only then creates and activates the new one. The master must therefore be
 * registered before SetupGLContextForWindow can succeed.
 */
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>

namespace
{
// Used only by the main thread or the device's owner thread under the ownership rule.
GraphicsContextHandle s_MasterContext = nullptr;
// The switching functions do not update this handle: whoever activates a different context has to
// record it here as well.
GraphicsContextHandle s_CurrentContext = nullptr;

void ResetGLBindingsForContextSwitch()
{
    if (GfxDeviceGL* device = GetLiveGLDevice())
        device->ResetBindingsForContextSwitch();
}
} // namespace

GraphicsContextHandle GetMasterGraphicsContext()
{
    return s_MasterContext;
}

void SetMasterGraphicsContext(GraphicsContextHandle context)
{
    s_MasterContext = context;
}

GraphicsContextHandle GetCurrentGraphicsContext()
{
    return s_CurrentContext;
}

void SetCurrentGraphicsContext(GraphicsContextHandle context)
{
    s_CurrentContext = context;
}

// The bindings are reset twice because each reset acts on whichever context is current: first the
// one being left, then the one just entered. The second reset and the state invalidation also run
// after a failed switch.
bool MakeContextCurrent(GraphicsContextHandle context, int flags)
{
    const bool resetBindings = (flags & kGLContextKeepBindings) == 0;
    if (resetBindings)
        ResetGLBindingsForContextSwitch();
    const bool made = MakeGLContextCurrent(context);
    if (!made)
        ConsolePrintf("GLContext: failed to activate %p: EGL error 0x%04x\n", context != nullptr ? context->context : nullptr,
                      unsigned(eglGetError()));
    if (resetBindings)
        ResetGLBindingsForContextSwitch();
    GfxDeviceGL* device = GetLiveGLDevice();
    if ((flags & kGLContextKeepState) == 0 && device != nullptr)
        device->InvalidateState();
    return made;
}

bool ActivateGraphicsContext(GraphicsContextHandle context, bool dontForwardToDevice, int flags)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    const bool hasDevice = IsGfxDevice();
    bool made;
    // Only the main thread takes ownership and forwards the switch; a call from another thread
    // just makes the context current on that thread.
    if (mainThread && hasDevice)
    {
        GetGfxDevice().AcquireThreadOwnership();
        made = MakeContextCurrent(context, flags);
        GetGfxDevice().ReleaseThreadOwnership();
    }
    else
        made = MakeContextCurrent(context, flags);
    if (!dontForwardToDevice && mainThread && hasDevice)
        GetGfxDevice().SetActiveContext(context);
    return made;
}

bool ActivateMasterContext()
{
    if (s_MasterContext == nullptr)
    {
        DebugStringToFile("!ctx.IsValid()", 0, __FILE__, __LINE__, kError);
        return false;
    }
    return ActivateGraphicsContext(s_MasterContext, false, 0);
}

void PresentContext(GraphicsContextHandle context)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    if (context != nullptr)
        PresentGLContext(context);
}

void DestroyGraphicsContext(GraphicsContextHandle& context)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    if (context != nullptr && context == s_MasterContext)
    {
        // The master goes only with DestroyMasterContext; deleting it here would leave it registered.
        DebugStringToFile("GetMasterGraphicsContext () == contextHandle", 0, __FILE__, __LINE__, kError);
        return;
    }
    if (context == nullptr)
        return;
    // The registry must not keep a pointer to a record about to be deleted, so the master takes
    // its place.
    if (context == s_CurrentContext)
        s_CurrentContext = s_MasterContext;
    if (GetLiveGLDevice() != nullptr)
    {
        // Leave nothing bound in the doomed context, then come back.
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
        const EGLSurface read = eglGetCurrentSurface(EGL_READ);
        const EGLContext previous = eglGetCurrentContext();
        if (MakeGLContextCurrent(context))
        {
            ResetGLBindingsForContextSwitch();
            // Restores the caller's context, except when nothing was current before or the
            // caller's context is the one being destroyed.
            if (display != EGL_NO_DISPLAY && previous != context->context)
                eglMakeCurrent(display, draw, read, previous);
        }
    }
    DestroyGLContext(context);
    context = nullptr;
}

void ReturnToMasterContext()
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    // This has to be a copy. DestroyGraphicsContext takes its handle by reference and sets
    // s_CurrentContext to the master, so passing s_CurrentContext itself would turn its argument
    // into the master and delete that.
    GraphicsContextHandle current = s_CurrentContext;
    if (current != s_MasterContext && current != nullptr)
    {
        // Waits for the old context's commands to complete while it can still be current, before
        // it is left and deleted.
        gGL.Finish();
        ActivateGraphicsContext(s_MasterContext, false, 0);
        DestroyGraphicsContext(current);
    }
    s_CurrentContext = s_MasterContext;
}

void DestroyMasterContext()
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    // The platform layer deletes the master with its hidden window, the window class and the display.
    ShutdownGLContexts();
    s_MasterContext = nullptr;
    s_CurrentContext = nullptr;
}

bool SetupGLContextForWindow(WindowHandle window, int width, int height, int antiAliasing)
{
    if (GetLiveGLDevice() == nullptr)
        return true;
    ReturnToMasterContext();
    if (!ActivateMasterContext())
        return false;
    int samples = 0;
    GraphicsContextHandle context;
    {
        // The inner scope gives ownership back before ActivateGraphicsContext takes it for its own
        // switch.
        AutoGfxDeviceAcquireThreadOwnership ownership;
        context = CreateGLContextForWindow(window, width, height, antiAliasing, samples);
    }
    // On failure the master stays both active and registered as current, since the old window
    // context is already gone.
    if (context == nullptr)
        return false;
    s_CurrentContext = context;
    return ActivateGraphicsContext(context, false, 0);
}
