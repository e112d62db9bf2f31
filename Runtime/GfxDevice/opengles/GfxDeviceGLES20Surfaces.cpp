// [Render surfaces] of GfxDeviceGLES20: colour and depth surfaces of render textures (textures, or render
// buffers where no texture is wanted), switching render targets through one frame buffer object per size,
// and grabbing the frame into a texture.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Creates the storage behind render textures, attaches it to frame buffer objects and keeps track
// of the targets in use. Each surface holds a texture name, a render buffer or both, and
// SetRenderTargets attaches these to a frame buffer looked up by size. The active handles serve to
// skip repeated switches, to build mip maps once a target is left, and to notice when a surface
// being destroyed is still in use. Discarding is merely noted on the surface and takes effect at a
// later switch.
struct RenderSurfaceGLES20 : RenderSurfaceGLES
{
    // Set by DiscardContents and taken back by SetRenderTargets when the surface is next attached.
    bool discardPending = false;
    // Tells SetRenderTargets whether to attach a cube face; depth surfaces keep the 2D default.
    int dimension = kTexDim2D;
};

// Bits of createFlags, tested next to kGLESSurfaceMipMaps, so none of them may overlap.
enum
{
    kSurfaceSRGB = 4,
    kSurfaceDepthCompare = 8
};

// The cast is unchecked: the handle must come from the two create functions here. Null stays null,
// which callers test for.
RenderSurfaceGLES20* AsSurface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES20*>(handle);
}

// Leaves no render buffer bound. The caller owns the returned name; for surfaces it is deleted in
// DestroyRenderSurface.
unsigned MakeRenderBuffer(GLenum storage, int width, int height)
{
    GLuint buffer = 0;
    gGLES.glGenRenderbuffers(1, &buffer);
    gGLES.glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    gGLES.glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    gGLES.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return buffer;
}
} // namespace

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height, int,
                                                              int dimension, int format, UInt32 createFlags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLESColorSurfaceFormat* entry = FindGLESColorSurfaceFormat(format);
    // The range test stands before the array lookup it protects. A missing table entry is accepted
    // for depth formats alone, and those return before entry is read.
    if (!caps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format] || (!IsGLESDepthSurfaceFormat(format) && entry == nullptr))
        return nullptr;
    RenderSurfaceGLES20* surface = ENGINE_NEW(RenderSurfaceGLES20, kMemGfxDevice)();
    // The surface takes over the texture: DestroyRenderSurface deletes it along with the surface.
    surface->texture = textureID;
    surface->width = width;
    surface->height = height;
    surface->flags = createFlags;
    surface->color = true;
    surface->format = format;
    surface->dimension = dimension;
    // A depth render texture still needs a colour attachment for the frame buffer to be complete.
    if (IsGLESDepthSurfaceFormat(format))
    {
        // The texture name stays set beside this render buffer, which is why SetRenderTargets
        // looks at the format too before it attaches a texture.
        surface->renderBuffer = MakeRenderBuffer(GL_RGBA4, width, height);
        return surface;
    }
    const GLenum glFormat = GLenum(entry->glFormat), glType = GLenum(entry->type);
    const GLenum internalFormat = format == 0 && (createFlags & kSurfaceSRGB) ? GL_SRGB_ALPHA_EXT : glFormat;
    SetTexture(kShaderFragment, 0, 0, textureID, dimension, 0.0f);
    if (dimension == kTexDimCube)
    {
        // The face targets are consecutive enum values. A null pointer reserves storage and leaves
        // the contents undefined.
        for (int face = 0; face < 6; ++face)
            gGLES.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(internalFormat), width,
                               height, 0, glFormat, glType, nullptr);
        return surface;
    }
    // GL's default minification filter expects mip maps, and a texture with level 0 alone would
    // count as incomplete under it.
    SetGLESSurfaceSampling(GL_NEAREST);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, glFormat, glType, nullptr);
    if (createFlags & kGLESSurfaceMipMaps)
    {
        ConsolePrintf("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
        // Gives the texture its full set of levels now; SetRenderTargets refills them from level 0
        // after rendering.
        gGLES.glGenerateMipmap(GL_TEXTURE_2D);
    }
    return surface;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height, int,
                                                              int depthFormat, UInt32 createFlags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES20* surface = ENGINE_NEW(RenderSurfaceGLES20, kMemGfxDevice)();
    surface->texture = textureID;
    surface->width = width;
    surface->height = height;
    surface->flags = createFlags;
    surface->format = depthFormat;
    // 16 bits are the fallback. Format 2 asks for more: packed 24-bit depth with 8-bit stencil if
    // the driver has it, else 24-bit depth without stencil, else it stays at 16.
    GLenum textureFormat = GL_DEPTH_COMPONENT, textureType = GL_UNSIGNED_SHORT,
           storage = GL_DEPTH_COMPONENT16;
    if (depthFormat == 2 && caps.gl.hasPackedDepthStencil)
        textureFormat = GL_DEPTH_STENCIL_OES, textureType = GL_UNSIGNED_INT_24_8_OES,
        storage = GL_DEPTH24_STENCIL8_OES;
    else if (depthFormat == 2 && caps.gles.has24BitDepth)
        textureType = GL_UNSIGNED_INT, storage = GL_DEPTH_COMPONENT24_OES;
    // Depth that is not wanted as a texture lives in a render buffer, and the sampling setup below
    // does not apply to it.
    if (textureID == 0)
    {
        // A surface without depth needs no storage.
        if (depthFormat != 0)
            surface->renderBuffer = MakeRenderBuffer(storage, width, height);
        return surface;
    }
    SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, 0.0f);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GLint(textureFormat), width, height, 0, textureFormat, textureType,
                       nullptr);
    SetGLESSurfaceSampling(GL_LINEAR);
    if (createFlags & kSurfaceDepthCompare)
    {
        // Sampling now yields the result of a comparison instead of the depth: with GL_LEQUAL, a
        // reference of 0.4 against a stored 0.5 passes and gives 1.
        gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
        gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
    }
    return surface;
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES20* surface = AsSurface(handle);
    if (surface == nullptr)
        return;
    if (surface->texture != 0)
        DeleteTexture(surface->texture);
    // Checked before the surface is freed, since the active lists would otherwise keep a dangling
    // pointer.
    bool active = handle == m_ActiveDepth;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        active = active || handle == m_ActiveColors[i];
    if (active)
    {
        ConsolePrintf(
            "RenderTexture warning: Destroying active render texture. Switching to main context.\n");
        RenderSurfaceHandle window = nullptr;
        // A null colour handle selects the window. The surface must still exist here, because
        // SetRenderTargets reads the previous first colour target.
        SetRenderTargets(1, &window, nullptr, -1);
    }
    if (surface->renderBuffer != 0)
        gGLES.glDeleteRenderbuffers(1, &surface->renderBuffer);
    ENGINE_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
    // The cached GL state is forgotten, but not the matrices: they are the caller's, not GL's, and a render
    // loop releasing a temporary texture between its passes draws the next ones with them.
    const Matrix4x4f world = m_WorldMatrix, projection = m_ProjectionMatrix;
    Matrix4x4f view;
    // The contents are copied, not the pointer, because InvalidateState may change the matrix
    // behind it.
    std::memcpy(view.m_Data, GetViewMatrix(), sizeof(view.m_Data));
    InvalidateState();
    SetProjectionMatrix(projection.m_Data);
    SetViewMatrix(view.m_Data);
    SetWorldMatrix(world.m_Data);
}

void GfxDeviceGLES20::DeleteRenderTargetFramebuffers()
{
    for (auto& entry : m_Framebuffers)
        gGLES.glDeleteFramebuffers(1, &entry.second);
    m_Framebuffers.clear();
}

// Surfaces of equal size share one frame buffer, whose attachments SetRenderTargets replaces on
// each switch.
unsigned GfxDeviceGLES20::FramebufferForSize(int width, int height)
{
    // A size seen for the first time is inserted with 0, a name glGenFramebuffers does not hand
    // out. Through the reference, the new name lands directly in the map.
    unsigned& framebuffer = m_Framebuffers[std::make_pair(width, height)];
    if (framebuffer == 0)
        gGLES.glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int cubeFace)
{
    // At least one target is read in any case, so colorHandles must have an entry even if count is
    // 0.
    count = std::clamp(count, 1, int(kMaxColorTargets));
    // Nothing happens if count, handles and face all match; a discard noted on such targets stays
    // pending until a real switch.
    bool same = count == m_ActiveColorCount && depthHandle == m_ActiveDepth && cubeFace == m_ActiveFace;
    for (int i = 0; same && i < count; ++i)
        same = colorHandles[i] == m_ActiveColors[i];
    if (same)
        return;
    // A negative value means not asked yet. The window's frame buffer is not 0 on every platform,
    // so its name is read before the first bind below replaces it.
    if (m_WindowFramebuffer < 0)
    {
        GLint window = 0;
        gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
        m_WindowFramebuffer = window;
    }
    RenderSurfaceGLES20* color = AsSurface(colorHandles[0]);
    RenderSurfaceGLES20* depth = AsSurface(depthHandle);
    // Rendering off screen takes both handles; a target without depth passes a depth surface
    // created with format 0.
    if (color == nullptr || depth == nullptr)
    {
        GLint bound = 0;
        gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (bound != m_WindowFramebuffer)
        {
            // Detaching acts on the bound frame buffer, so it precedes the bind of the window. The
            // object itself stays in m_Framebuffers for reuse.
            gGLES.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            gGLES.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        gGLES.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_WindowFramebuffer));
    }
    else
    {
        gGLES.glBindFramebuffer(GL_FRAMEBUFFER, FramebufferForSize(color->width, color->height));
        for (int i = 0; i < count; ++i)
        {
            RenderSurfaceGLES20* target = AsSurface(colorHandles[i]);
            if (target == nullptr)
                continue;
            const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
            if (target->texture != 0 && !IsGLESDepthSurfaceFormat(target->format))
            {
                // A face of -1 is treated as 0. The enum runs +X, -X, +Y, so cubeFace 2 attaches
                // the +Y side.
                const GLenum face = target->dimension == kTexDimCube
                                        ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::max(cubeFace, 0))
                                        : GLenum(GL_TEXTURE_2D);
                gGLES.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, face, target->texture, 0);
            }
            else
                gGLES.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER,
                                                target->renderBuffer);
        }
        if (depth->texture != 0)
            gGLES.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->texture,
                                         0);
        else
            gGLES.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                            depth->renderBuffer);
        // Tile-based renderers would reload discarded contents: they are cleared instead.
        const bool clearsDiscards = GetGraphicsCaps().gles.rendererIsPowerVRAdrenoOrMali;
        UInt32 clearFlags = 0;
        if (color->discardPending)
            clearFlags |= kGfxClearColor;
        if (depth->discardPending)
            clearFlags |= kGfxClearDepth | kGfxClearStencil;
        // Reset even where no clear follows, so that a discard counts for a single switch.
        color->discardPending = depth->discardPending = false;
        if (clearsDiscards && clearFlags != 0)
        {
            const float none[4] = {0, 0, 0, 0};
            Clear(clearFlags, none, 0.0f, 0);
        }
        gGLES.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    // A render texture with mip maps gets them when rendering into it ends.
    RenderSurfaceGLES20* previous = AsSurface(m_ActiveColors[0]);
    // m_ActiveColors still holds the old targets at this point, so this must stay ahead of the
    // loop that overwrites it. The window is null and is skipped.
    if (previous != nullptr && previous->texture != 0 && (previous->flags & kGLESSurfaceMipMaps))
    {
        SetTexture(kShaderFragment, 0, 0, previous->texture, kTexDim2D, 0.0f);
        gGLES.glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Slots past count become null, so that lookups and DestroyRenderSurface find no leftovers.
    for (int i = 0; i < kMaxColorTargets; ++i)
        m_ActiveColors[i] = i < count ? colorHandles[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = depthHandle;
    m_ActiveFace = cubeFace;
    m_CurrentBlendState = nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int index)
{
    // Null means the window, an unused slot or an index out of range.
    return index >= 0 && index < kMaxColorTargets ? m_ActiveColors[index] : nullptr;
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& handle)
{
    if (RenderSurfaceGLES20* surface = AsSurface(handle))
        surface->discardPending = true;
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x,
                                            int y, int width, int height)
{
    RenderSurfaceGLES20* surface = AsSurface(colorHandle);
    // The copy needs a texture to write to; a surface with a render buffer alone is ignored.
    if (surface == nullptr || surface->texture == 0)
        return;
    FramebufferForSize(surface->width, surface->height);
    SetTexture(kShaderFragment, 0, 0, surface->texture, kTexDim2D, 0.0f);
    GrabFrameIntoBoundGLESTexture(surface->width, surface->height, surface->format, x, y, width, height);
}
