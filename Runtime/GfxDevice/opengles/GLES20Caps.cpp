/*
 * Fills the capability record for an OpenGL ES 2.0 context, mixing what the core version
 * guarantees, what the extension list adds and what the driver reports as limits. Render texture
 * formats that cannot be read off the extension list are tried with a real frame buffer, so the
 * context must be current. Several fields are built from ones set earlier in the same pass, and
 * the helper for render texture formats reads the finished depth and shadow flags. Moving lines
 * can therefore change results without an error.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCapsQueries.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace
{
// Sets flags from substrings of the renderer name. The alpha test workaround is for PowerVR and
// Adreno; the combined flag adds Mali, so a Mali renderer has the combined flag set and the
// workaround off. Tegra is in neither.
void FillGLES20RendererFlags(GraphicsCaps& caps)
{
    GraphicsCaps::OpenGLES& gles = caps.gles;
    gles.rendererIsAdreno = RendererHas(caps, "Adreno");
    gles.rendererIsMali = RendererHas(caps, "Mali");
    gles.rendererIsPowerVR = RendererHas(caps, "PowerVR");
    gles.rendererIsTegra = RendererHas(caps, "Tegra");
    gles.needsAlphaTestWorkaround = gles.rendererIsPowerVR || gles.rendererIsAdreno;
    gles.rendererIsPowerVRAdrenoOrMali = gles.needsAlphaTestWorkaround || gles.rendererIsMali;
}

// Needs hasNativeDepthTexture and hasNativeShadowMap already decided, since entries 1 and 3 copy
// them.
void FillGLES20RenderTextureFormats(GraphicsCaps& caps, const GLESExtensionText& extensions)
{
    bool* formats = caps.supportsRenderTextureFormat;
    // Both are needed: one extension lets half-float textures exist, the other lets them be
    // rendered to.
    const bool halfFloat =
        extensions.Has("GL_EXT_color_buffer_half_float") && extensions.Has("GL_OES_texture_half_float");
    const bool rg = extensions.Has("GL_EXT_texture_rg");
    formats[0] = true;
    formats[1] = caps.hasNativeDepthTexture;
    formats[2] = halfFloat;
    formats[3] = caps.hasNativeShadowMap;
    // ES 2.0 promises these 16-bit layouts for renderbuffers, but whether a texture of that layout
    // makes a complete frame buffer is up to the driver, so each is tried.
    formats[4] = TestGLES20RenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    formats[5] = TestGLES20RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    formats[6] = TestGLES20RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    formats[8] = formats[10] = false;
    // These two entries need half-float rendering and GL_EXT_texture_rg together, while entry 16
    // needs the latter alone.
    formats[13] = formats[15] = halfFloat && rg;
    formats[16] = rg;
}
} // namespace

void InitializeGLES20Caps(GraphicsCaps& caps)
{
    // Comes first because the renderer flags further down are found by searching the driver's
    // strings.
    ReadGLESDriverStrings(caps);
    const GLESExtensionText extensions;
    GraphicsCaps::OpenGLES& gles = caps.gles;

    caps.shaderLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisoFilter = extensions.Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLESInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // One figure serves the three unit fields, held within 1 to 8: a driver with 32 combined units
    // gives 8, which is also the number of units a fixed-function key can describe.
    const int units = std::clamp(GetGLESInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    caps.maxTextureImageUnits = caps.maxTextureCoords = caps.maxTextureUnits = units;
    // The value already in caps is handed to the query here and for the next two limits, so these
    // fields should hold sensible defaults before the pass.
    caps.maxTextureSize = GetGLESInteger(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = GetGLESInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    caps.maxRenderTextureSize = GetGLESInteger(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
    caps.hasMipLevelBias = extensions.Has("GL_EXT_texture_lod_bias");
    gles.hasMaxLevelControl = extensions.Has("GL_APPLE_texture_max_level");
    caps.hasVertexPrograms = caps.hasFragmentPrograms = true;
    caps.hasMultiSample = extensions.Has("GL_APPLE_framebuffer_multisample");
    caps.hasBlendColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
    caps.hasBlendMinMax = extensions.Has("GL_EXT_blend_minmax");
    caps.hasClampTextureAddress = caps.hasProjectedTextures = caps.hasCubeMaps = true;
    caps.hasDXTCompression = caps.hasAutoMipGeneration = caps.has3DTextures = false;
    caps.vertexColorsSwizzled = false;
    caps.hasMultitexture = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    // The choice applies to both fields. Core ES 2.0 already allows such sizes with clamped
    // addressing and no mipmaps, so the lowest value is 1, where ES 1.1 can give 0.
    caps.npotSupport = caps.npotRenderTextures =
        extensions.Has("GL_OES_texture_npot") || extensions.Has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.hasTwoSidedStencil = caps.hasStencilInRenderTextures = extensions.Has("GL_OES_packed_depth_stencil");
    // Asks for both extensions: the EXT one brings the sRGB formats and the NV one extends them.
    caps.hasSRGBReadWrite = extensions.Has("GL_EXT_sRGB") && extensions.Has("GL_NV_sRGB_formats");
    caps.hasHalfVertexFormats = extensions.Has("GL_OES_vertex_half_float");
    caps.hasNativeDepthTexture =
        extensions.Has("GL_OES_depth_texture") || extensions.Has("GL_GOOGLE_depth_texture");
    // Depends on the stencil and depth texture flags set just above, so it must stay after them.
    caps.hasReadableDepthBuffer = caps.hasStencilInRenderTextures && caps.hasNativeDepthTexture;
    gles.has24BitDepth = extensions.Has("GL_OES_depth24");
    caps.hasNativeShadowMap = extensions.Has("GL_EXT_shadow_samplers");
    gles.hasVertexArrayObjects = extensions.Has("GL_OES_vertex_array_object");
    gles.hasMapBuffer = extensions.Has("GL_OES_mapbuffer");
    gles.hasNonLinearDepth = extensions.Has("GL_NV_depth_nonlinear");
    // The QCOM alpha test needs an entry point the loader's name list does not carry.
    gles.hasHardwareAlphaTest = false;
    // Multiple targets need the call that selects draw buffers and the extra attachment points,
    // hence both names. The count is held to 4, so a driver that reports 8 gives 4; without the
    // pair the field keeps its earlier value.
    if (extensions.Has("GL_NV_draw_buffers") && extensions.Has("GL_NV_fbo_color_attachments"))
        caps.maxRenderTargets = std::clamp(GetGLESInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);
    gles.hasDebugMarkers = extensions.Has("GL_EXT_debug_marker");
    gles.hasDiscardFramebuffer = extensions.Has("GL_EXT_discard_framebuffer");
    gles.hasHalfFloatLinearFilter = extensions.Has("GL_OES_texture_half_float_linear");
    // LinkFixedFunctionProgram reads this limit and binds no attribute location at or above it.
    gles.maxVertexAttribs = GetGLESInteger(GL_MAX_VERTEX_ATTRIBS, 16);
    gles.maxVaryingVectors = GetGLESInteger(GL_MAX_VARYING_VECTORS, gles.maxVaryingVectors);
    gles.hasGLSLPrograms = true;
    gles.hasProgramBinaries = false;
    gles.hasETC1 = extensions.Has("GL_OES_compressed_ETC1_RGB8_texture");
    gles.hasPVRTC = extensions.Has("GL_IMG_texture_compression_pvrtc");
    gles.hasATC = extensions.Has("GL_AMD_compressed_ATC_texture");
    gles.hasBGRATextures = extensions.Has("GL_EXT_texture_format_BGRA8888");
    caps.hasGLSL = true;
    caps.gl.disableFullscreen = caps.gl.brokenOpenGL = false;
    FillGLES20RendererFlags(caps);
    const bool s3tc = extensions.Has("GL_EXT_texture_compression_s3tc");
    // GL_EXT_texture_compression_s3tc grants the three formats together; otherwise each is granted
    // by its own extension. Unlike the ES 1.1 pass, DXT1 is taken at its word with no trial
    // upload.
    FillGLESTextureFormats(caps, s3tc || extensions.Has("GL_EXT_texture_compression_dxt1"),
                           s3tc || extensions.Has("GL_CHROMIUM_texture_compression_dxt3"),
                           s3tc || extensions.Has("GL_CHROMIUM_texture_compression_dxt5"));
    // Stays last, after the depth and shadow flags it copies.
    FillGLES20RenderTextureFormats(caps, extensions);
}

bool TestGLES20RenderTextureFormat(int internalFormat, int format, int type)
{
    // Filled by position, so the order must match GLESFramebufferCalls. Frame buffer objects are
    // core in ES 2.0, so the calls carry no suffix, and the closing flag is the opposite of the ES
    // 1.1 table's.
    const GLESFramebufferCalls calls = {gGLES.glGenFramebuffers,
                                        gGLES.glBindFramebuffer,
                                        gGLES.glDeleteFramebuffers,
                                        gGLES.glGenRenderbuffers,
                                        gGLES.glBindRenderbuffer,
                                        gGLES.glRenderbufferStorage,
                                        gGLES.glDeleteRenderbuffers,
                                        gGLES.glFramebufferTexture2D,
                                        gGLES.glFramebufferRenderbuffer,
                                        gGLES.glCheckFramebufferStatus,
                                        false};
    return TestGLESRenderTextureFormat(calls, internalFormat, format, type);
}
