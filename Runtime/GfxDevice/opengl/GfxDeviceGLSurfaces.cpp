// [Render surfaces] of GfxDeviceGL: colour and depth surfaces of render textures on frame buffer
// objects, switching render targets, depth resolves and grabbing the screen into a texture.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>
#include <limits>

namespace
{
// Gives render textures their GL storage and points drawing at them. The create methods return a
// RenderSurfaceGL as a handle, and SwitchRenderTargets attaches the chosen handles to the one
// shared frame buffer object, m_Framebuffer. It also records them in the m_Active fields, which
// the queries read and the next switch compares against. A depth resolve reads m_Framebuffer, so
// its source is whatever the last switch attached there. Both frame buffer objects are made on
// first use, and a surface lives until DestroyRenderSurface frees it.
struct RenderSurfaceGL : RenderSurfaceBase
{
    // 0 means no texture. The caller supplies the name, but the surface takes it over:
    // DestroyRenderSurface deletes it.
    TextureID texture;
    int width, height;
    bool color;
    // 0 means none. The surface then uses its texture, or has no storage at all.
    unsigned renderBuffer;
    int format;    // colour: render-texture format; depth: DepthBufferFormat
    int dimension; // colour surfaces: 2D or cube
    UInt32 flags;
};

enum
{
    kSurfaceFlagMipMaps = 2,
    // Changes the storage of format 0 only; the other rows below have the same value in both
    // columns.
    kSurfaceFlagSRGB = 4
};

// What TexImage2D is given to allocate one colour format. No pixels are sent, but GL still wants a
// legal pixelFormat and pixelType pair.
struct GLRenderTextureFormat
{
    int format;
    GLint internalFormat;
    GLint srgbInternalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
};
// Formats 1 and 3 have no row because they are depth formats, which CreateRenderColorSurface
// handles before it reads one. A colour format without a row cannot be created.
const GLRenderTextureFormat kGLRenderTextureFormats[] = {
    {0, GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_BGRA, GL_UNSIGNED_BYTE},
    {2, GL_RGBA16F_ARB, GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB},
    {4, GL_RGB5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {5, GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4},
    {6, GL_RGB5_A1, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1},
    {13, GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB},
    {15, GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT_ARB},
    {16, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
};
const float kGLSurfaceNoMipBias = std::numeric_limits<float>::infinity();

// Takes render-texture format numbers. The format field of a depth surface holds a
// DepthBufferFormat instead and must not be passed in.
bool IsDepthRenderTextureFormat(int format)
{
    return format == 1 || format == 3;
}

// Null for depth formats as well as for unknown ones, so a caller has to tell the two apart
// itself.
const GLRenderTextureFormat* FindRenderTextureFormat(int format)
{
    for (const GLRenderTextureFormat& entry : kGLRenderTextureFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// An unchecked downcast: the handle must come from one of the two create methods here. Null stays
// null.
RenderSurfaceGL* AsSurface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGL*>(handle);
}

// RenderbufferStorage acts on the bound buffer, not on a name, so the bind has to come first. The
// buffer stays bound, and the caller owns the returned name.
GLuint MakeRenderBuffer(GLenum storage, int width, int height)
{
    GLuint buffer = 0;
    gGL.GenRenderbuffers(1, &buffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, buffer);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    return buffer;
}
} // namespace

RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID textureID, int width, int height, int,
                                                          int dimension, int format, UInt32 createFlags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range test stands before the array access, so a bad format number is never used as an
    // index.
    if (!caps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    const GLRenderTextureFormat* entry = FindRenderTextureFormat(format);
    // Past this point entry is null only for a depth format.
    if (!IsDepthRenderTextureFormat(format) && entry == nullptr)
        return nullptr;
    RenderSurfaceGL* surface = ENGINE_NEW(RenderSurfaceGL, kMemGfxDevice)();
    *surface = RenderSurfaceGL{{}, textureID, width, height, true, 0, format, dimension, createFlags};
    if (IsDepthRenderTextureFormat(format))
    {
        // Some drivers refuse a frame buffer without colour: a depth texture gets a colour companion.
        if (caps.gl.depthRTNeedsColorBuffer)
            surface->renderBuffer = MakeRenderBuffer(GL_RGBA8, width, height);
        // Has to return before entry is used below. The depth texture gets no storage here;
        // CreateRenderDepthSurface allocates it when given the name.
        return surface;
    }
    const GLint internalFormat = (createFlags & kSurfaceFlagSRGB) ? entry->srgbInternalFormat : entry->internalFormat;
    SetTexture(kShaderFragment, 0, 0, textureID, dimension, kGLSurfaceNoMipBias);
    // TexImage2D needs each cube face named, while GenerateMipmap takes the cube map as a whole;
    // in the cube case target serves only the latter.
    const GLenum target = dimension == kGLTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (dimension == kGLTexDimCube)
        for (int face = 0; face < 6; ++face)
            gGL.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internalFormat, width, height, 0,
                           entry->pixelFormat, entry->pixelType, nullptr);
    else
        gGL.TexImage2D(target, 0, internalFormat, width, height, 0, entry->pixelFormat, entry->pixelType, nullptr);
    // Only level 0 exists so far; this makes GL allocate the smaller levels.
    if (createFlags & kSurfaceFlagMipMaps)
        gGL.GenerateMipmap(target);
    return surface;
}

// Makes a depth texture when given a name, else a render buffer. With kDepthFormatNone and no
// texture the surface is empty but not null, which matters: SwitchRenderTargets leaves the window
// only if both the first colour and the depth handle are non-null.
RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID textureID, int width, int height, int,
                                                          int depthFormat, UInt32 createFlags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGL* surface = ENGINE_NEW(RenderSurfaceGL, kMemGfxDevice)();
    *surface = RenderSurfaceGL{{}, textureID, width, height, false, 0, depthFormat, kGLTexDim2D, createFlags};
    // Stencil exists only in packed storage. SwitchRenderTargets repeats this test before
    // attaching stencil, so the two must agree. For example, kDepthFormat24 without packed support
    // becomes GL_DEPTH_COMPONENT24 and gets no stencil attachment.
    const bool packed = depthFormat == kDepthFormat24 && caps.gl.hasPackedDepthStencil;
    const GLenum storage = depthFormat == kDepthFormat16 ? GL_DEPTH_COMPONENT16
                           : packed                      ? GL_DEPTH24_STENCIL8
                                                         : GL_DEPTH_COMPONENT24;
    if (textureID != 0)
    {
        SetTexture(kShaderFragment, 0, 0, textureID, kGLTexDim2D, kGLSurfaceNoMipBias);
        // Although no pixels are sent, GL rejects a format pair that does not suit the storage:
        // packed storage needs GL_DEPTH_STENCIL with the 24_8 type.
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(storage), width, height, 0,
                       packed ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
                       packed ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_BYTE, nullptr);
    }
    else if (depthFormat != kDepthFormatNone)
        surface->renderBuffer = MakeRenderBuffer(storage, width, height);
    return surface;
}

void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGL* surface = AsSurface(handle);
    if (surface == nullptr)
        return;
    if (surface->texture != 0)
        DeleteTexture(surface->texture);
    // The active slots hold plain pointers. A freed surface left in one would be dereferenced by
    // the next switch, which reads the previous first colour.
    bool active = handle == m_ActiveDepth;
    for (RenderSurfaceHandle color : m_ActiveColor)
        active = active || handle == color;
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // One null colour, not a count of 0, is what selects the window: SwitchRenderTargets
        // returns early on 0 and would keep the old handles.
        RenderSurfaceHandle window = nullptr;
        SwitchRenderTargets(1, &window, nullptr, -1);
    }
    if (surface->renderBuffer != 0)
        gGL.DeleteRenderbuffers(1, &surface->renderBuffer);
    ENGINE_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
    ActivateGraphicsContext(GetCurrentGraphicsContext(), false, kGLContextKeepState);
}

void GfxDeviceGL::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                   int cubeFace)
{
    SwitchRenderTargets(count, colorHandles, depthHandle, cubeFace);
}

// Returns true only if the targets changed. The attachments are set again on each change to a
// render texture, since all of them share one frame buffer object.
bool GfxDeviceGL::SwitchRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                      int cubeFace)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Framebuffer == 0 && caps.hasRenderToTexture)
        gGL.GenFramebuffers(1, &m_Framebuffer);
    // The next blend state re-applies the colour mask for the new target.
    struct ForgetBlend
    {
        GLStateCache& cache;
        // A destructor covers the early return too, so the cached blend state is dropped even when
        // the targets stay the same.
        ~ForgetBlend() { cache.blendState = nullptr; }
    } forgetBlend{m_Cache};

    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (master != nullptr && eglGetCurrentContext() == master->context && GetCurrentGraphicsContext() != master)
        MakeContextCurrent(GetCurrentGraphicsContext(), 0);
    // Four is the size of m_ActiveColor and drawBuffers; a count of 6 becomes 4.
    count = count < 0 ? 0 : count > 4 ? 4 : count;
    // The cube face is part of the target: the same handles with face 2 instead of 1 need a new
    // attachment.
    bool same = count == m_ActiveColorCount && depthHandle == m_ActiveDepth && cubeFace == m_ActiveCubeFace;
    for (int i = 0; i < count && same; ++i)
        same = colorHandles[i] == m_ActiveColor[i];
    // A count of 0 keeps the present targets, and returning here also guards the read of
    // colorHandles[0] below.
    if (same || count == 0)
        return false;
    if (m_Stats.active)
        ++m_Stats.renderTargetChanges;

    RenderSurfaceGL* first = AsSurface(colorHandles[0]);
    RenderSurfaceGL* depth = AsSurface(depthHandle);
    // If either handle is null, frame buffer 0 is bound and m_Framebuffer keeps its old
    // attachments. That is why m_AttachedColorCount is kept apart from m_ActiveColorCount.
    if (first != nullptr && depth != nullptr)
    {
        gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
        for (int i = 0; i < count; ++i)
        {
            RenderSurfaceGL* color = AsSurface(colorHandles[i]);
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
            // The texture of a depth-format surface does not belong on a colour attachment. Its
            // companion render buffer is used instead, or the slot is cleared if it has none.
            const bool textured = color != nullptr && color->texture != 0 && !IsDepthRenderTextureFormat(color->format);
            // A negative face, such as the -1 used for the window, falls back to the first face.
            if (textured && color->dimension == kGLTexDimCube)
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + (cubeFace < 0 ? 0 : cubeFace),
                                         color->texture, 0);
            else if (textured)
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, color->texture, 0);
            else if (color != nullptr && color->renderBuffer != 0)
                gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderBuffer);
            else
            {
                // Attaching texture 0 detaches what an earlier switch left here; the slot's draw
                // buffer stays GL_NONE.
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
                continue;
            }
            drawBuffers[i] = attachment;
        }
        // Going from three colours to one clears attachments 1 and 2. Left in place, they would
        // still count when GL judges whether the frame buffer is complete.
        for (int i = count; i < m_AttachedColorCount; ++i)
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        m_AttachedColorCount = count;
        if (count < 2 || caps.maxRenderTargets < 2)
            gGL.DrawBuffer(drawBuffers[0]);
        else
            gGL.DrawBuffers(count, drawBuffers);
        // Without a colour attachment the read buffer must be none, or GL may call a depth-only
        // frame buffer incomplete.
        gGL.ReadBuffer(drawBuffers[0] != GL_NONE ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        const bool packed = caps.gl.hasPackedDepthStencil && depth->format == kDepthFormat24;
        if (depth->texture != 0)
        {
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->texture, 0);
            // Without packed storage this attaches 0, which removes the stencil of an earlier
            // target.
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, packed ? depth->texture : 0, 0);
        }
        else
        {
            // For a kDepthFormatNone surface the render buffer is 0, so this detaches depth.
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderBuffer);
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        packed ? depth->renderBuffer : 0);
        }
    }
    else
        gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);

    // Has to read m_ActiveColor before the loop below overwrites it. The smaller levels are
    // refreshed here, at the switch, and not after each draw.
    RenderSurfaceGL* previous = AsSurface(m_ActiveColor[0]);
    if (previous != nullptr && (previous->flags & kSurfaceFlagMipMaps) && previous->texture != 0)
    {
        SetTexture(kShaderFragment, 0, 0, previous->texture, kGLTexDim2D, kGLSurfaceNoMipBias);
        gGL.GenerateMipmap(GL_TEXTURE_2D);
    }
    // Slots past count become null, so no stale handle is returned by a query or matched in
    // DestroyRenderSurface.
    for (int i = 0; i < 4; ++i)
        m_ActiveColor[i] = i < count ? colorHandles[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = depthHandle;
    m_ActiveCubeFace = cubeFace;
    return true;
}

// Null stands for the window, an unused slot or an index outside 0 to 3.
RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? m_ActiveColor[index] : nullptr;
}

bool GfxDeviceGL::IsActiveColorDepthOnly() const
{
    const RenderSurfaceGL* color = static_cast<const RenderSurfaceGL*>(m_ActiveColor[0]);
    return color != nullptr && IsDepthRenderTextureFormat(color->format);
}

// A null handle leaves both outputs as they were, so the caller should set them beforehand. Either
// pointer may be null.
void GfxDeviceGL::GetRenderSurfaceSize(RenderSurfaceHandle handle, int* outWidth, int* outHeight)
{
    const RenderSurfaceGL* surface = AsSurface(handle);
    if (surface == nullptr)
        return;
    if (outWidth != nullptr)
        *outWidth = surface->width;
    if (outHeight != nullptr)
        *outHeight = surface->height;
}

void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    RenderSurfaceGL* source = AsSurface(srcHandle);
    RenderSurfaceGL* dest = AsSurface(dstHandle);
    if (source == nullptr || dest == nullptr || dest->texture == 0)
        return;
    if (m_Framebuffer == 0)
        gGL.GenFramebuffers(1, &m_Framebuffer);
    if (m_ResolveFramebuffer == 0)
        gGL.GenFramebuffers(1, &m_ResolveFramebuffer);
    if (!GetGraphicsCaps().gl.hasFrameBufferBlit)
    {
        SetTexture(kShaderFragment, 0, 0, dest->texture, kGLTexDim2D, kGLSurfaceNoMipBias);
        gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, source->width, source->height);
        return;
    }
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_ResolveFramebuffer);
    if (source->texture == 0 && source->renderBuffer != 0)
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, source->renderBuffer);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, dest->texture, 0);
    gGL.DrawBuffer(GL_NONE);
    gGL.ReadBuffer(GL_NONE);
    if (gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        ErrorString("Depth resolve target is incomplete");
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ResolveFramebuffer);
    gGL.BlitFramebuffer(0, 0, source->width, source->height, 0, 0, source->width, source->height,
                        GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
}

// Copies the depth last attached to m_Framebuffer into the texture of depthHandle. The first
// parameter is ignored, and without frame buffer blits nothing happens.
void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depthHandle)
{
    RenderSurfaceGL* dest = AsSurface(depthHandle);
    if (dest == nullptr || dest->texture == 0 || m_Framebuffer == 0 || !GetGraphicsCaps().gl.hasFrameBufferBlit)
        return;
    if (m_ResolveFramebuffer == 0)
        gGL.GenFramebuffers(1, &m_ResolveFramebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_ResolveFramebuffer);
    // ResolveColorSurface uses the same frame buffer object and may have left a colour render
    // buffer on it.
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, dest->texture, 0);
    // Draw and read buffers belong to the bound frame buffer object, so setting them to none here
    // does not disturb those of m_Framebuffer.
    gGL.DrawBuffer(GL_NONE);
    gGL.ReadBuffer(GL_NONE);
    const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // The depth formats match: the texture was made with the target's depth format.
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
        gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ResolveFramebuffer);
        // Both rectangles are equal, so nothing is scaled; GL accepts only GL_NEAREST for depth.
        gGL.BlitFramebuffer(0, 0, dest->width, dest->height, 0, 0, dest->width, dest->height, GL_DEPTH_BUFFER_BIT,
                            GL_NEAREST);
    }
    else
        ErrorString("Depth resolve target is incomplete");
    // Runs on the failure path too, so later drawing does not land in m_ResolveFramebuffer.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
}

// Copies the rectangle at x, y of the bound read frame buffer to the corner of the texture's level
// 0. The copy allocates nothing, so the texture must already be at least width by height. The
// second handle is ignored.
void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                        int height)
{
    if (m_Framebuffer == 0 && GetGraphicsCaps().hasRenderToTexture)
        gGL.GenFramebuffers(1, &m_Framebuffer);
    RenderSurfaceGL* surface = AsSurface(color);
    if (surface == nullptr || surface->texture == 0)
        return;
    SetTexture(kShaderFragment, 0, 0, surface->texture, kGLTexDim2D, kGLSurfaceNoMipBias);
    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
