/*
 * Fills the capability record for an OpenGL ES 1.1 context from the driver's strings, extension
 * list and integer limits. Features outside the fixed-function pipeline are set to constants,
 * while formats that a driver may name without accepting are tried on the live context. The
 * context must therefore be current. Order matters inside the pass: driver strings come before the
 * renderer tests, and frame buffer support before the render texture formats.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCapsQueries.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <algorithm>

namespace
{
// Returns 2 for full support of sizes that are not powers of two, 1 for limited support and 0 for
// none. Full support is tested first, so a driver that names both kinds gets 2.
int GLES11NpotSupport(const GraphicsCaps& caps, const GLESExtensionText& extensions)
{
    if (extensions.Has("GL_OES_texture_npot") || extensions.Has("GL_ARB_texture_non_power_of_two"))
        return 2;
    if (extensions.Has("GL_APPLE_texture_2D_limited_npot") || extensions.Has("GL_IMG_texture_npot") ||
        RendererHas(caps, "Host GL:"))
        return 1;
    return 0;
}

// Mesa's ES 1 names GL_EXT_texture_compression_dxt1 but refuses its format in glCompressedTexImage2D:
// the extension alone counts once the driver takes a block. Otherwise DXT1 textures are decompressed.
bool TakesDXT1()
{
    // DXT1 packs 4 by 4 texels into 8 bytes, so this array is exactly one block, the smallest
    // upload that can test the format.
    const UInt8 black[8] = {};
    return TestGLESCompressedTextureFormat(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, black, sizeof(black));
}

// Without frame buffer objects no format renders and none is tried.
void FillGLES11RenderTextureFormats(GraphicsCaps& caps)
{
    bool* formats = caps.supportsRenderTextureFormat;
    const bool render = caps.hasRenderToTexture;
    // Entry 0 follows from frame buffer support alone; the three 16-bit formats below must also
    // pass a trial. The && skips the trial, and with it the OES entry points, when the extension
    // is absent.
    formats[0] = render;
    formats[4] = render && TestGLES11RenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    formats[5] = render && TestGLES11RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    formats[6] = render && TestGLES11RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    formats[1] = formats[2] = formats[3] = formats[8] = formats[10] = false;
}
} // namespace

void InitializeGLES11Caps(GraphicsCaps& caps)
{
    ReadGLESDriverStrings(caps);
    const GLESExtensionText extensions;
    GraphicsCaps::OpenGLES& gles = caps.gles;

    caps.shaderLevel = 6;
    caps.maxLights = 8;
    caps.hasAnisoFilter = extensions.Has("GL_EXT_texture_filter_anisotropic");
    // The limit is queried only when the extension is named, because its enum is unknown to a
    // driver without it; the level is then 1.
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLESInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    caps.maxTextureImageUnits = 0;
    caps.maxTextureCoords = 2;
    // Kept within 1 to 8: a driver that reports 12 units gives 8. The vertex array code has bits
    // for 8 coordinate arrays.
    caps.maxTextureUnits = std::clamp(GetGLESInteger(GL_MAX_TEXTURE_UNITS, 2), 1, 8);
    caps.maxTextureSize = GetGLESInteger(GL_MAX_TEXTURE_SIZE, 1024);
    caps.maxCubeMapSize = 0;
    caps.maxRenderTextureSize = GetGLESInteger(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
    caps.hasMipLevelBias = extensions.Has("GL_EXT_texture_lod_bias");
    gles.hasMaxLevelControl = extensions.Has("GL_APPLE_texture_max_level");
    caps.npotSupport = caps.npotRenderTextures = GLES11NpotSupport(caps, extensions);
    // Must be set before FillGLES11RenderTextureFormats below, which reads it to decide whether
    // trials may run.
    caps.hasRenderToTexture = extensions.Has("GL_OES_framebuffer_object");
    caps.hasRenderToCubemap = false;
    gles.es11HasVertexArrayObjects = extensions.Has("GL_OES_vertex_array_object");
    gles.es11Has24BitDepth = extensions.Has("GL_OES_depth24");
    gles.es11RendererIsMali = RendererHas(caps, "Mali");
    gles.es11RendererIsPowerVR = RendererHas(caps, "PowerVR");
    gles.es11RendererIsAdreno = RendererHas(caps, "Adreno");

    // Fixed function only: no programs, cube maps, volume textures or depth textures.
    caps.hasVertexPrograms = caps.hasFragmentPrograms = caps.hasMultiSample = false;
    caps.hasSeparateAlphaBlend = caps.hasDXTCompression = caps.hasAutoMipGeneration = false;
    caps.hasCubeMaps = caps.has3DTextures = caps.vertexColorsSwizzled = false;
    caps.gl.disableFullscreen = caps.gl.brokenOpenGL = false;
    caps.hasStencilInRenderTextures = caps.hasTwoSidedStencil = caps.hasNativeDepthTexture = false;
    caps.hasReadableDepthBuffer = caps.hasNativeShadowMap = false;
    caps.hasBlendColorFactors = caps.hasClampTextureAddress = caps.hasProjectedTextures = true;
    caps.hasMultitexture = true;
    const bool s3tc = extensions.Has("GL_EXT_texture_compression_s3tc");
    // The s3tc extension covers the three DXT formats at once. Without it DXT1 can still be
    // granted by its own extension, and the test upload runs just in that case.
    FillGLESTextureFormats(caps, s3tc || (extensions.Has("GL_EXT_texture_compression_dxt1") && TakesDXT1()),
                           s3tc, s3tc);
    FillGLES11RenderTextureFormats(caps);
}

bool TestGLES11RenderTextureFormat(int internalFormat, int format, int type)
{
    // The table is filled by position, so its order must match the members of
    // GLESFramebufferCalls. These are the OES-suffixed calls, as frame buffer objects are an
    // extension in ES 1.1; callers check for it first.
    const GLESFramebufferCalls calls = {gGLES.glGenFramebuffersOES,
                                        gGLES.glBindFramebufferOES,
                                        gGLES.glDeleteFramebuffersOES,
                                        gGLES.glGenRenderbuffersOES,
                                        gGLES.glBindRenderbufferOES,
                                        gGLES.glRenderbufferStorageOES,
                                        gGLES.glDeleteRenderbuffersOES,
                                        gGLES.glFramebufferTexture2DOES,
                                        gGLES.glFramebufferRenderbufferOES,
                                        gGLES.glCheckFramebufferStatusOES,
                                        true};
    return TestGLESRenderTextureFormat(calls, internalFormat, format, type);
}
