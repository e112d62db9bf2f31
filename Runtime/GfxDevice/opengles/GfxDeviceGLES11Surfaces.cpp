// [Render surfaces] of GfxDeviceGLES11: colour and depth surfaces of render textures on the OES frame
// buffer object extension, switching the render target between them and the window through the device's
// one frame buffer object, and grabbing the frame into a texture. Without the extension no surface is made
// and everything renders into the window.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Handles given to this device must come from its own create methods, as the cast has no check.
// Null stays null and stands for the window.
RenderSurfaceGLES* AsSurfaceGLES11(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES*>(handle);
}
} // namespace

// Finds the frame buffer object the window is drawn through, once; a negative m_WindowFramebuffer
// means not yet known. It is not 0 on every platform, so it is asked for. SetRenderTargets calls
// this before its first bind, since afterwards the query would return the device's own object.
void GfxDeviceGLES11::EnsureWindowFramebufferKnown()
{
    if (m_WindowFramebuffer >= 0)
        return;
    // Old errors are drained first. Otherwise the check after the query could pick up an earlier
    // failure and throw away a good answer.
    while (gGLES.glGetError() != GL_NO_ERROR)
    {
    }
    GLint window = 0;
    if (GetGraphicsCaps().hasRenderToTexture)
    {
        gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &window);
        if (gGLES.glGetError() != GL_NO_ERROR)
            window = 0;
    }
    m_WindowFramebuffer = window;
}

// Returns null when the extension or the format is not available. On success the texture is given
// storage without contents and the surface remembers its size, format and flags for later use by
// SetRenderTargets and GrabIntoRenderTexture.
RenderSurfaceHandle GfxDeviceGLES11::CreateRenderColorSurface(TextureID textureID, int width, int height, int,
                                                              int dimension, int format, UInt32 createFlags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    const GLESColorSurfaceFormat* entry = FindGLESColorSurfaceFormat(format);
    // Depth formats pass without a table entry. They must then leave at the test below, before
    // entry is used.
    if (!IsGLESDepthSurfaceFormat(format) && entry == nullptr)
        return nullptr;
    RenderSurfaceGLES* surface = ENGINE_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    surface->texture = textureID;
    surface->width = width;
    surface->height = height;
    surface->color = true;
    surface->format = format;
    surface->flags = createFlags;
    if (IsGLESDepthSurfaceFormat(format))
        return surface;
    // Binds the texture so that the sampling, image and mip map calls below act on it.
    SetTexture(kShaderFragment, 0, 0, textureID, dimension, 0.0f);
    SetGLESSurfaceSampling(GL_NEAREST);
    // ES 1.1 wants the internal format and the pixel format to be equal, so the one table value
    // serves for both. The null pointer reserves memory without filling it.
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GLint(entry->glFormat), width, height, 0, GLenum(entry->glFormat),
                       GLenum(entry->type), nullptr);
    // Allocates the smaller levels now, though the image is still undefined; SetRenderTargets
    // fills them again when rendering into the surface ends.
    if (createFlags & kGLESSurfaceMipMaps)
        gGLES.glGenerateMipmapOES(GL_TEXTURE_2D);
    return surface;
}

// Has three outcomes: a plain record when there is neither texture nor depth, a render buffer when
// there is depth but no texture, and otherwise a depth texture.
RenderSurfaceHandle GfxDeviceGLES11::CreateRenderDepthSurface(TextureID textureID, int width, int height, int,
                                                              int depthFormat, UInt32)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES* surface = ENGINE_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    surface->texture = textureID;
    surface->width = width;
    surface->height = height;
    surface->format = depthFormat;
    if (textureID == 0)
    {
        // A surface without depth needs no storage.
        if (depthFormat == 0)
            return surface;
        // Format 1 asks for 16 bits. Other formats get 24 where the device has them and fall back
        // to 16 where it does not.
        const GLenum storage = depthFormat != 1 && caps.gles.es11Has24BitDepth ? GL_DEPTH_COMPONENT24_OES
                                                                               : GL_DEPTH_COMPONENT16_OES;
        gGLES.glGenRenderbuffersOES(1, &surface->renderBuffer);
        gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->renderBuffer);
        gGLES.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, storage, width, height);
        gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
        return surface;
    }
    SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, 0.0f);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_BYTE, nullptr);
    return surface;
}

// Frees the surface with its texture and render buffer and clears the caller's handle. A null
// handle is ignored.
void GfxDeviceGLES11::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES* surface = AsSurfaceGLES11(handle);
    if (surface == nullptr)
        return;
    if (surface->texture != 0)
        DeleteTexture(surface->texture);
    // An active surface is first replaced by the window, so that m_ActiveColor and m_ActiveDepth
    // do not keep pointing at freed memory.
    if (handle == m_ActiveColor || handle == m_ActiveDepth)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RenderSurfaceHandle window = nullptr;
        SetRenderTargets(1, &window, nullptr, m_ActiveFace);
    }
    if (surface->renderBuffer != 0)
        gGLES.glDeleteRenderbuffersOES(1, &surface->renderBuffer);
    ENGINE_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
    // Resets the mirrored state after the GL objects are gone, so nothing is skipped on the
    // strength of a binding that no longer exists.
    InvalidateState();
}

void GfxDeviceGLES11::SetRenderTargets(int, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int face)
{
    // The device's single frame buffer object is made at the first call and then reused for each
    // render texture.
    if (GetGraphicsCaps().hasRenderToTexture && m_Framebuffer == 0)
        gGLES.glGenFramebuffersOES(1, &m_Framebuffer);
    // Only the first colour surface is used; faces do not matter (no cube render textures here).
    const RenderSurfaceHandle colorHandle = colorHandles != nullptr ? colorHandles[0] : nullptr;
    // All three values count. A call with the same surfaces but another face goes through and
    // attaches them again.
    if (colorHandle == m_ActiveColor && depthHandle == m_ActiveDepth && face == m_ActiveFace)
        return;
    EnsureWindowFramebufferKnown();
    GfxDeviceStats& stats = GetFrameStats();
    if (stats.active)
        ++stats.renderTargetChanges;
    RenderSurfaceGLES* color = AsSurfaceGLES11(colorHandle);
    RenderSurfaceGLES* depth = AsSurfaceGLES11(depthHandle);
    // Both surfaces are needed to leave the window. A render texture without depth still passes a
    // depth surface, the plain record from CreateRenderDepthSurface.
    if (color == nullptr || depth == nullptr)
        gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_WindowFramebuffer));
    else
    {
        gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        const RenderSurfaceGLES* attached[2] = {color, depth};
        const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES};
        // Both attachments are set each time because the one frame buffer object still holds those
        // of the surfaces before. A depth surface without storage has render buffer 0, and
        // attaching 0 removes the old depth buffer.
        for (int i = 0; i < 2; ++i)
        {
            if (attached[i]->texture != 0)
                gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, attachments[i], GL_TEXTURE_2D,
                                                attached[i]->texture, 0);
            else
                gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachments[i], GL_RENDERBUFFER_OES,
                                                   attached[i]->renderBuffer);
        }
    }
    // A render texture with mip maps gets them when rendering into it ends.
    const RenderSurfaceGLES* previous = AsSurfaceGLES11(m_ActiveColor);
    // m_ActiveColor still names the old surface here, so this must run before the members are
    // updated. It comes after the new target is bound, when the old texture is normally no longer
    // being drawn into.
    if (previous != nullptr && previous->texture != 0 && (previous->flags & kGLESSurfaceMipMaps))
    {
        SetTexture(kShaderFragment, 0, 0, previous->texture, kTexDim2D, 0.0f);
        gGLES.glGenerateMipmapOES(GL_TEXTURE_2D);
    }
    m_ActiveColor = colorHandle;
    m_ActiveDepth = depthHandle;
    m_ActiveFace = face;
    // Makes the next SetBlendState see a change, even when it is given the state used with the
    // previous target.
    m_CurrentBlendState = nullptr;
}

// Copies a rectangle of the current frame into the colour surface's texture. A surface without a
// texture is ignored, and so is the depth handle.
void GfxDeviceGLES11::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x,
                                            int y, int width, int height)
{
    if (GetGraphicsCaps().hasRenderToTexture && m_Framebuffer == 0)
        gGLES.glGenFramebuffersOES(1, &m_Framebuffer);
    const RenderSurfaceGLES* surface = AsSurfaceGLES11(colorHandle);
    if (surface == nullptr || surface->texture == 0)
        return;
    SetTexture(kShaderFragment, 0, 0, surface->texture, kTexDim2D, 0.0f);
    GrabFrameIntoBoundGLESTexture(surface->width, surface->height, surface->format, x, y, width, height);
}

// Reports the format of the active colour surface, or works out the window's from its channel
// sizes: 5, 6, 5 and 0 bits give 4. Combinations that are not listed, such as 8 bits each, give 0.
int GfxDeviceGLES11::GetDefaultRTFormat() const
{
    if (const RenderSurfaceGLES* color = AsSurfaceGLES11(m_ActiveColor))
        return color->format;
    // Starts at zero, so a query that fails leaves 0 bits and the result falls through to ARGB32.
    GLint bits[4] = {};
    const GLenum names[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    for (int i = 0; i < 4; ++i)
        gGLES.glGetIntegerv(names[i], &bits[i]);
    if (bits[0] == 4 && bits[1] == 4 && bits[2] == 4 && bits[3] == 4)
        return 5; // ARGB4444
    if (bits[0] == 5 && bits[1] == 5 && bits[2] == 5 && bits[3] == 1)
        return 6; // ARGB1555
    if (bits[0] == 5 && bits[1] == 6 && bits[2] == 5 && bits[3] == 0)
        return 4; // RGB565
    return 0;     // ARGB32
}
