// [Frames, read-back, contexts] of GfxDeviceGL: construction and destruction, creation of the device,
// state invalidation, binding resets around context switches, presenting, read-back and screenshots.

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ReadbackTarget.h"
#include "Runtime/GfxDevice/opengl/DynamicVBOGL.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Set by the constructor and cleared at the end of the destructor, so it follows the most recently
// built device.
GfxDeviceGL* s_LiveGLDevice = nullptr;
} // namespace

GfxDeviceGL* GetLiveGLDevice()
{
    return s_LiveGLDevice;
}

// ===================================================================================================
// Construction

GfxDeviceGL::GfxDeviceGL()
{
    m_Renderer = kGfxRendererOpenGL;
    m_UsesReverseY = true;
    // InvalidateState resets the world matrix again but leaves the projection alone, so the
    // projection has to get its first value here.
    std::memcpy(m_WorldMatrix, Matrix4x4f::identity.m_Data, sizeof(m_WorldMatrix));
    std::memcpy(m_ProjectionMatrix, Matrix4x4f::identity.m_Data, sizeof(m_ProjectionMatrix));
    s_LiveGLDevice = this;
    InvalidateState();
}

// Teardown runs from the users of the context to the context itself. Plugins hear of the shutdown
// while the device still works, then the buffers and framebuffers go, because their names can only
// be deleted while their context exists. DestroyMasterContext must therefore stay after every
// OpenGL call.
GfxDeviceGL::~GfxDeviceGL()
{
    PluginsSetGraphicsDevice(nullptr, kGfxRendererOpenGL, kGfxDeviceEventShutdown);
    ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    const unsigned framebuffers[2] = {m_Framebuffer, m_ResolveFramebuffer};
    // A name of 0 means the framebuffer was never made.
    for (unsigned name : framebuffers)
        if (name != 0)
            gGL.DeleteFramebuffers(1, &name);
    DestroyMasterContext();
    s_LiveGLDevice = nullptr;
}

// Forgets the cached state, then sends a small baseline directly. It issues OpenGL calls and reads
// the capabilities, so both the function pointers and the capabilities must be ready before the
// constructor calls it. LoadIdentity works on whichever matrix mode is current, which the other
// matrix code keeps at modelview.
void GfxDeviceGL::InvalidateState()
{
    m_Cache.Invalidate();
    const GraphicsCaps& caps = GetGraphicsCaps();
    SetShaders(nullptr, nullptr);
    gGL.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gGL.LightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    gGL.LoadIdentity();
    std::memcpy(m_WorldMatrix, Matrix4x4f::identity.m_Data, sizeof(m_WorldMatrix));
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(0), Matrix4x4f::identity.m_Data, sizeof(m_WorldMatrix));
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(2), Matrix4x4f::identity.m_Data, sizeof(m_WorldMatrix));
    // Eye-linear generation of the third coordinate (cube reflection) reads this plane.
    const float eyePlaneR[4] = {0, 0, 1, 0};
    const int units = std::min(caps.maxTextureUnits, int(GLStateCache::kMaxUnits));
    // Texture generation planes belong to a unit, so each one has to be selected in turn. The unit
    // count is capped by the size of the cache's array, and with a single unit there is nothing to
    // select.
    for (int unit = 0; unit < units; ++unit)
    {
        if (units > 1)
            ActivateTextureUnit(unit);
        gGL.TexGenfv(GL_R, GL_EYE_PLANE, eyePlaneR);
    }
    ApplyFrontFace();
    BindArrayBuffer(0);
    BindElementBuffer(0);
    // Fog is switched off with direct calls because DisableFog would trust a cached mode, and that
    // was just forgotten. Cache and fog parameters are then both set to disabled so that they
    // agree with OpenGL.
    gGL.Fogf(GL_FOG_DENSITY, 0.0f);
    gGL.Disable(GL_FOG);
    m_Cache.fogMode = kFogDisabled;
    m_FogParams.mode = kFogDisabled;
}

// The unknown value -1 equals no real unit, so the first call after a reset reaches OpenGL.
void GfxDeviceGL::ActivateTextureUnit(int unit)
{
    if (unit == m_Cache.activeUnit)
        return;
    gGL.ActiveTexture(GL_TEXTURE0 + unit);
    m_Cache.activeUnit = unit;
}

void GfxDeviceGL::ResetBindingsForContextSwitch()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The unit selected in the context being entered or left is not known.
    m_Cache.activeUnit = -1;
    const int units = std::min(caps.maxTextureUnits, int(GLStateCache::kMaxUnits));
    for (int unit = 0; unit < units; ++unit)
        DisableTextureUnit(unit);
    SetShaders(nullptr, nullptr);
    if (caps.gl.hasVBO)
    {
        // Sent without comparing against the cache, which may still describe the buffers of
        // another context; a skipped call would leave a buffer bound here.
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_Cache.arrayBuffer = m_Cache.elementBuffer = 0;
    }
}

// ===================================================================================================
// Frames and contexts

void GfxDeviceGL::PresentFrame()
{
    PresentContext(GetCurrentGraphicsContext());
}

void GfxDeviceGL::FinishRendering()
{
    // Blocks until OpenGL has completed the commands issued so far.
    gGL.Finish();
}

bool GfxDeviceGL::SetActiveContext(void* context)
{
    return MakeContextCurrent(static_cast<GraphicsContextHandle>(context),
                              kGLContextKeepState | kGLContextKeepBindings);
}

void GfxDeviceGL::OnDeviceCreated(bool)
{
    ActivateGraphicsContext(GetCurrentGraphicsContext(), true, 0);
}

// Behind the threaded client the context moves with the device: whoever owns the device has it current.
// Used directly the device never changes threads, so ownership is not the context's business.
void GfxDeviceGL::AcquireThreadOwnership()
{
    if (GetGfxThreadingMode() == kGfxThreadingModeThreaded)
        MakeGLContextCurrent(GetCurrentGraphicsContext());
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    if (GetGfxThreadingMode() == kGfxThreadingModeThreaded)
    {
        // Pushes the pending commands to the driver before this thread gives up the context, so
        // the next owner does not wait on work still queued here.
        gGL.Flush();
        MakeGLContextCurrent(nullptr);
    }
}

void GfxDeviceGL::SetCurrentTargetSize(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
}

// ===================================================================================================
// Read-back

bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    // The caller's buffer must hold width * height * 4 bytes, so 640 x 480 needs 1,228,800. Rows
    // arrive bottom first and without padding.
    if (width <= 0 || height <= 0 || rgba32 == nullptr)
        return false;
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return gGL.GetError() == GL_NO_ERROR;
}

namespace
{
// How OpenGL packs each format the read-back writes into.
struct GLReadbackFormat
{
    int format;
    GLenum glFormat;
    GLenum glType;
};
const GLReadbackFormat kGLReadbackFormats[] = {
    {kTexFormatAlpha8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {kTexFormatRGB24, GL_RGB, GL_UNSIGNED_BYTE},
    // Little-endian bytes A, R, G, B.
    {kTexFormatARGB32, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
};
} // namespace

bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                int destY)
{
    // Stays null for a format outside the table. The check below is told so and has to refuse that
    // case, since the read loop dereferences the pointer.
    const GLReadbackFormat* readFormat = nullptr;
    for (const GLReadbackFormat& entry : kGLReadbackFormats)
        if (entry.format == image.GetFormat())
            readFormat = &entry;
    if (!IsValidReadbackTarget(image, readFormat != nullptr, width, height, destX, destY))
        return false;
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Turns destX into a byte offset within a row: for RGB24 at 3 bytes per pixel, destX 10 starts
    // writing 30 bytes in.
    const int pixelBytes = GetBytesFromTextureFormat(image.GetFormat());
    // Both run bottom row first; one row at a time keeps any row pitch of the image.
    for (int row = 0; row < height; ++row)
        gGL.ReadPixels(left, bottom + row, width, 1, readFormat->glFormat, readFormat->glType,
                       image.GetRowPtr(destY + row) + destX * pixelBytes);
    return gGL.GetError() == GL_NO_ERROR;
}

// ===================================================================================================
// Creation

GfxDevice* CreateGLGfxDevice()
{
    // The steps depend on each other: function pointers are loaded with a context current,
    // capabilities are queried through those functions, and the device constructor uses both. Once
    // the master context is active, each failure path destroys it before returning null; on
    // success the device's destructor does that.
    if (!CreateMasterGLContext())
        return nullptr;
    GraphicsContextHandle master = GetMasterGLContext();
    if (master == nullptr)
        return nullptr;
    SetMasterGraphicsContext(master);
    SetCurrentGraphicsContext(master);
    ActivateGraphicsContext(master, true, 0);
    if (!LoadGLFunctions())
    {
        DestroyMasterContext();
        return nullptr;
    }
    GraphicsCaps& caps = GetGraphicsCaps();
    // Capabilities are a shared object, so they go back to their defaults first and no value from
    // an earlier device survives where InitializeGLCaps sets nothing.
    caps = GraphicsCaps();
    InitializeGLCaps(caps);
    if (caps.gl.brokenOpenGL)
    {
        ConsolePrintf("GL: OpenGL implementation totally broken, disable\n");
        DestroyMasterContext();
        return nullptr;
    }
    return ENGINE_NEW(GfxDeviceGL, kMemGfxDevice)();
}

void RegisterGLGfxDevice()
{
    // The creator's argument is ignored; the OpenGL device is made the same way whatever is
    // passed.
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGL, [](UInt32) { return CreateGLGfxDevice(); });
}
