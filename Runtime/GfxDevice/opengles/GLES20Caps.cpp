#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace
{
// The driver's answer, or fallback when the query writes nothing (no context, an unknown name).
int GetGLESInteger(GLenum name, int fallback)
{
    GLint value = fallback;
    gGLES.glGetIntegerv(name, &value);
    return value;
}

// The extension text is read once for the whole pass.
class ExtensionText
{
public:
    ExtensionText() : m_Text(reinterpret_cast<const char*>(gGLES.glGetString(GL_EXTENSIONS))) {}
    bool Has(const char* name) const { return FindGLExtension(m_Text, name); }

private:
    const char* m_Text;
};

void FillRendererFlags(GraphicsCaps& caps)
{
    auto rendererHas = [&](const char* word) { return caps.rendererString.find(word) != std::string::npos; };
    GraphicsCaps::OpenGLES& gles = caps.gles;
    gles.rendererIsAdreno = rendererHas("Adreno");
    gles.rendererIsMali = rendererHas("Mali");
    gles.rendererIsPowerVR = rendererHas("PowerVR");
    gles.rendererIsTegra = rendererHas("Tegra");
    gles.needsAlphaTestWorkaround = gles.rendererIsPowerVR || gles.rendererIsAdreno;
    gles.rendererIsPowerVRAdrenoOrMali = gles.needsAlphaTestWorkaround || gles.rendererIsMali;
}

void FillTextureFormats(GraphicsCaps& caps, const ExtensionText& extensions)
{
    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
    caps.supportsTextureFormat[kTexFormatARGB32] = false;
    caps.supportsTextureFormat[kTexFormatRGB24Alt] = false;
    caps.supportsTextureFormat[kTexFormatLum16] = false;
    const bool s3tc = extensions.Has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[kTexFormatDXT1] = s3tc || extensions.Has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[kTexFormatDXT3] = s3tc || extensions.Has("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[kTexFormatDXT5] = s3tc || extensions.Has("GL_CHROMIUM_texture_compression_dxt5");
}

void FillRenderTextureFormats(GraphicsCaps& caps, const ExtensionText& extensions)
{
    bool* formats = caps.supportsRenderTextureFormat;
    const bool halfFloat = extensions.Has("GL_EXT_color_buffer_half_float") &&
                           extensions.Has("GL_OES_texture_half_float");
    const bool rg = extensions.Has("GL_EXT_texture_rg");
    formats[0] = true;
    formats[1] = caps.hasNativeDepthTexture;
    formats[2] = halfFloat;
    formats[3] = caps.hasNativeShadowMap;
    formats[4] = TestGLES20RenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    formats[5] = TestGLES20RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    formats[6] = TestGLES20RenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    formats[8] = formats[10] = false;
    formats[13] = formats[15] = halfFloat && rg;
    formats[16] = rg;
}
} // namespace

void InitializeGLES20Caps(GraphicsCaps& caps)
{
    ReadGLESDriverStrings(caps);
    const ExtensionText extensions;
    GraphicsCaps::OpenGLES& gles = caps.gles;

    caps.shaderLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisoFilter = extensions.Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLESInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    const int units = std::clamp(GetGLESInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    caps.maxTextureImageUnits = caps.maxTextureCoords = caps.maxTextureUnits = units;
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
    caps.npotSupport = caps.npotRenderTextures =
        extensions.Has("GL_OES_texture_npot") || extensions.Has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.hasTwoSidedStencil = caps.hasStencilInRenderTextures = extensions.Has("GL_OES_packed_depth_stencil");
    caps.hasSRGBReadWrite = extensions.Has("GL_EXT_sRGB") && extensions.Has("GL_NV_sRGB_formats");
    caps.hasHalfVertexFormats = extensions.Has("GL_OES_vertex_half_float");
    caps.hasNativeDepthTexture =
        extensions.Has("GL_OES_depth_texture") || extensions.Has("GL_GOOGLE_depth_texture");
    caps.hasReadableDepthBuffer = caps.hasStencilInRenderTextures && caps.hasNativeDepthTexture;
    gles.has24BitDepth = extensions.Has("GL_OES_depth24");
    caps.hasNativeShadowMap = extensions.Has("GL_EXT_shadow_samplers");
    gles.hasVertexArrayObjects = extensions.Has("GL_OES_vertex_array_object");
    gles.hasMapBuffer = extensions.Has("GL_OES_mapbuffer");
    gles.hasNonLinearDepth = extensions.Has("GL_NV_depth_nonlinear");
    // The QCOM alpha test needs an entry point the loader's name list does not carry.
    gles.hasHardwareAlphaTest = false;
    if (extensions.Has("GL_NV_draw_buffers") && extensions.Has("GL_NV_fbo_color_attachments"))
        caps.maxRenderTargets = std::clamp(GetGLESInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);
    gles.hasDebugMarkers = extensions.Has("GL_EXT_debug_marker");
    gles.hasDiscardFramebuffer = extensions.Has("GL_EXT_discard_framebuffer");
    gles.hasHalfFloatLinearFilter = extensions.Has("GL_OES_texture_half_float_linear");
    gles.maxVertexAttribs = GetGLESInteger(GL_MAX_VERTEX_ATTRIBS, 16);
    gles.maxVaryingVectors = GetGLESInteger(GL_MAX_VARYING_VECTORS, gles.maxVaryingVectors);
    gles.hasGLSLPrograms = true;
    gles.hasProgramBinaries = false;
    caps.hasGLSL = true;
    caps.gl.disableFullscreen = caps.gl.brokenOpenGL = false;
    FillRendererFlags(caps);
    FillTextureFormats(caps, extensions);
    FillRenderTextureFormats(caps, extensions);
}

bool TestGLES20RenderTextureFormat(int internalFormat, int format, int type)
{
    GLuint framebuffer = 0, depth = 0, texture = 0;
    gGLES.glGenFramebuffers(1, &framebuffer);
    gGLES.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGLES.glGenRenderbuffers(1, &depth);
    gGLES.glBindRenderbuffer(GL_RENDERBUFFER, depth);
    gGLES.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    gGLES.glGenTextures(1, &texture);

    gGLES.glBindTexture(GL_TEXTURE_2D, texture);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, GLenum(format), GLenum(type), nullptr);
    gGLES.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gGLES.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = gGLES.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gGLES.glBindTexture(GL_TEXTURE_2D, 0);

    gGLES.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGLES.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGLES.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGLES.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gGLES.glDeleteFramebuffers(1, &framebuffer);
    gGLES.glDeleteRenderbuffers(1, &depth);
    gGLES.glDeleteTextures(1, &texture);
    return complete;
}
