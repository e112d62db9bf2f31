/*
 * Creates, clears, presents and tears down the ES 1.1 device. Creation runs in a fixed order: the
 * context first, then the capabilities, then the device itself. Clearing changes GL write masks
 * behind the state objects, so it also corrects the mirror that the state setters rely on.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES11.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/VBOGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

GfxDeviceGLES11::GfxDeviceGLES11()
{
    ConsolePrintf("Creating OpenGLES1.x graphics device\n");
    m_Renderer = kGfxRendererOpenGLES;
    m_UsesReverseY = true; // OpenGL texture coordinates
    // Starts the state mirror as unknown; called from a constructor, this runs the class's own
    // version, not an override further down.
    InvalidateState();
}

GfxDeviceGLES11::~GfxDeviceGLES11()
{
    // The dynamic buffer and the frame buffer object go before the context, as deleting GL objects
    // needs a current context.
    ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    if (m_Framebuffer != 0)
        gGLES.glDeleteFramebuffersOES(1, &m_Framebuffer);
    DestroyGLES11Context();
}

VBO* GfxDeviceGLES11::CreateVBO()
{
    VBO* vbo = ENGINE_NEW(VBOGLES11, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES11::GetDynamicVBO()
{
    // Made on the first request and then reused; the device owns it and deletes it in its
    // destructor.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(DynamicVBOGLES11, kMemGfxDevice)(*this);
    return *m_DynamicVBO;
}

void GfxDeviceGLES11::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    EnsureWindowFramebufferKnown();
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // Every channel is cleared: the blend state's mask goes with it.
        gGLES.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // 15 is all four channel bits. The current blend state no longer describes GL's mask, so
        // it is forgotten along with it.
        m_ColorMask = 15;
        m_CurrentBlendState = nullptr;
        gGLES.glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // glClear obeys the depth write mask: with writes off, the depth buffer would keep its old
        // contents.
        gGLES.glDepthMask(GL_TRUE);
        m_DepthWrite = 1;
        m_CurrentDepthState = nullptr;
        gGLES.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gGLES.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gGLES.glClear(bits);
}

void GfxDeviceGLES11::PresentFrame()
{
    SwapGLES11Buffers();
}

GfxDevice* CreateGLES11GfxDevice(WindowHandle window, int width, int height)
{
    // On failure the global capabilities are left as they were.
    if (!CreateGLES11WindowContext(window, width, height))
        return nullptr;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Resetting to defaults first keeps values of an earlier device from surviving where the ES
    // 1.1 setup assigns none.
    caps = GraphicsCaps();
    InitializeGLES11Caps(caps);
    return ENGINE_NEW(GfxDeviceGLES11, kMemGfxDevice)();
}
