#pragma once

// A desktop OpenGL context on Mesa without any surface (EGL's surfaceless platform), current on the
// calling thread for the object's lifetime, for tests that draw into their own framebuffers. The test
// executable links EGL and OpenGL.

#include <EGL/egl.h>
#include <EGL/eglext.h>

class SurfacelessGLContext
{
public:
    SurfacelessGLContext()
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return;
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
            return;
        m_Context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
        m_Current = m_Context != EGL_NO_CONTEXT &&
                    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
    }
    ~SurfacelessGLContext()
    {
        if (m_Display == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
        // The display stays initialized (the next context takes it up again): terminating it unloads
        // Mesa's driver, and the blocks the driver keeps after drawing would then show as leaks.
    }
    SurfacelessGLContext(const SurfacelessGLContext&) = delete;
    SurfacelessGLContext& operator=(const SurfacelessGLContext&) = delete;
    bool IsCurrent() const { return m_Current; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    bool m_Current = false;
};
