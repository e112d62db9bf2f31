// The OpenGL capability pass. Sections: driver facts of this platform / version parsing and fix /
// filling the record / workarounds / shader level.

#include "Runtime/GfxDevice/opengl/GLCaps.h"

#include "PlatformDependent/Linux/VideoMemory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ===================================================================================================
// Driver facts of this platform: there is no driver file to read a version from, the PCI ids come from
// the kernel and EGL stands in for the window-system extensions.
namespace
{
// GL_NVX_gpu_memory_info's figures, in kilobytes.
const GLenum kGLDedicatedVideoMemoryNVX = 0x9047;
const GLenum kGLTotalAvailableMemoryNVX = 0x9048;

// Reads one hexadecimal number; %x accepts a leading 0x, so a file holding 0x1002 gives 4098. A
// file that is missing or does not begin with a number gives 0.
int ReadHexFile(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return 0;
    unsigned value = 0;
    if (std::fscanf(file, "%x", &value) != 1)
        value = 0;
    std::fclose(file);
    return int(value);
}

void GetPrimaryDisplayDeviceIDs(int& vendorID, int& deviceID)
{
    vendorID = ReadHexFile("/sys/class/drm/card0/device/vendor");
    deviceID = ReadHexFile("/sys/class/drm/card0/device/device");
}

// Only the word yes, in upper or lower case, switches the workarounds off; a value such as 1 does
// not. Both the version fix and the later workaround pass ask here.
bool GraphicsWorkaroundsDisabled()
{
    const char* value = std::getenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    return value != nullptr && strcasecmp(value, "yes") == 0;
}

// GL returns null when it cannot supply a string; the empty string lets callers assign and search
// the result without a check.
const char* GLString(GLenum name)
{
    const GLubyte* text = gGL.GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool BeginsWith(const std::string& text, const char* part)
{
    return text.compare(0, std::strlen(part), part) == 0;
}

// For names with a single value only, as there is room for one GLint. The start value of 0 is what
// callers see when the driver rejects the name, because GL then leaves the variable untouched.
int GetGLInteger(GLenum name)
{
    GLint value = 0;
    gGL.GetIntegerv(name, &value);
    return value;
}

int GetProgramLimit(GLenum target, GLenum name)
{
    GLint value = 0;
    gGL.GetProgramivARB(target, name, &value);
    return value;
}

// The window-system extension string, logged once.
void LogWindowSystemExtensions()
{
    // EGL answers for the display current on this thread, so without a current context the log
    // says none.
    EGLDisplay display = eglGetCurrentDisplay();
    const char* extensions = display != EGL_NO_DISPLAY ? eglQueryString(display, EGL_EXTENSIONS) : nullptr;
    if (extensions != nullptr && extensions[0] != '\0')
        ConsolePrintf("    WGL extensions: %s\n", extensions);
    else
        ConsolePrintf("    WGL extensions: none!\n");
}

const char* GLExtensionStringFromTable()
{
    const GLubyte* text = gGL.GetString(GL_EXTENSIONS);
    return reinterpret_cast<const char*>(text);
}

const char* const kSystemDRMFolder = "/sys/class/drm";
const char* s_DRMFolder = kSystemDRMFolder;

// The adapter's video memory: from the driver's memory figures where it reports them (what it can use
// beyond its dedicated memory counts as shared), else from the kernel's DRM card, else 64 MB.
int GetGLVideoMemoryMB(const char** source)
{
    AdapterMemory reported;
    const bool hasFigures = QueryGLExtension("GL_NVX_gpu_memory_info");
    if (hasFigures)
    {
        // Negative figures become 0 before the unsigned conversion, which would otherwise turn
        // them into huge sizes. Shifting by 10 makes bytes of kilobytes: 2097152 KB dedicated and
        // 3145728 KB in total give 2 GB dedicated and 1 GB shared.
        const UInt64 dedicatedKB = UInt64(std::max(GetGLInteger(kGLDedicatedVideoMemoryNVX), 0));
        const UInt64 totalKB = UInt64(std::max(GetGLInteger(kGLTotalAvailableMemoryNVX), 0));
        reported.dedicatedVideo = dedicatedKB << 10;
        reported.sharedSystem = totalKB > dedicatedKB ? (totalKB - dedicatedKB) << 10 : 0;
    }
    return GetVideoMemorySizeMB(hasFigures ? &reported : nullptr, s_DRMFolder, source);
}
} // namespace

// The pointer is kept, not the text, so the caller's string must outlive its use here; null brings
// the system folder back. The video memory query reads it, so a call has to come before
// InitializeGLCaps to affect that pass. The PCI ids still come from their fixed paths.
void SetGLCapsDRMFolder(const char* folder)
{
    s_DRMFolder = folder != nullptr ? folder : kSystemDRMFolder;
}

// ===================================================================================================
// Version parsing and fix

int ParseGLVersion(const char* version, int& major, int& minor)
{
    // The result is major * 10 + minor with only the first minor digit read: 2.1 gives 21 and 4.60
    // gives 46. Text that does not begin with a digit gives 0. The version tests in this pass
    // compare such numbers, so 14 means GL 1.4.
    major = minor = 0;
    const char* p = version;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        major = major * 10 + (*p++ - '0');
    if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))
        minor = p[1] - '0';
    return major * 10 + minor;
}

int ParseGLDriverBuild(const char* version)
{
    int major = 0, minor = 0, build = 0;
    // All three numbers must be there: 2.0.5284 gives 5284, while 2.1 followed by a space gives
    // -1, the value for an unknown build.
    return std::sscanf(version, "%i.%i.%i", &major, &minor, &build) == 3 ? build : -1;
}

// Needs the vendor and renderer strings filled in first. The three version values change together,
// since the logged version text uses major and minor while the capability tests use glVersion.
void FixWrongGLVersion(const GraphicsCaps& caps, int& glVersion, int& major, int& minor)
{
    if (GraphicsWorkaroundsDisabled())
    {
        ConsolePrintf("GL: disabling graphics workarounds\n");
        return;
    }
    if (BeginsWith(caps.vendorString, "SiS") &&
        (Contains(caps.rendererString, "Compatible VGA") || Contains(caps.rendererString, "630/730")) &&
        glVersion >= 20)
    {
        ConsolePrintf("GL: Wrong GL version reported, treating as GL 1.1\n");
        glVersion = 11;
        major = 1;
        minor = 1;
    }
}

// ===================================================================================================
// Filling the record

namespace
{
// Beyond the extension, the driver's own list must name all three formats; one missing format is
// enough to report no support.
bool HasS3TCFormats()
{
    if (!QueryGLExtension("GL_EXT_texture_compression_s3tc"))
        return false;
    const int count = GetGLInteger(GL_NUM_COMPRESSED_TEXTURE_FORMATS);
    if (count <= 0)
        return false;
    // GL writes one GLint per listed format and takes no length, so the storage must be sized from
    // the count asked just before.
    std::string formats(size_t(count) * sizeof(GLint), '\0');
    GLint* list = reinterpret_cast<GLint*>(&formats[0]);
    gGL.GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, list);
    const GLint wanted[] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                            GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    for (GLint format : wanted)
        if (std::find(list, list + count, format) == list + count)
            return false;
    return true;
}

// Expects the caller's framebuffer to be bound. Each trial gives the same texture a new 8 by 8
// image, attaches it with the shared depth buffer and asks whether the pair is complete; nothing
// is drawn. Texture 0 is left bound afterwards.
bool TestRenderTextureFormat(GLuint texture, GLuint depthBuffer, GLint internalFormat, GLenum format, GLenum type)
{
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is supplied, and the default minifying filter needs mip levels, which would
    // leave the texture incomplete.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gGL.BindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

// The three 16-bit colour formats, tried by rendering into a frame buffer object.
void TestSixteenBitRenderTextureFormats(GraphicsCaps& caps)
{
    // The renderbuffer binding is saved because it is put back at the end; the framebuffer binding
    // goes to 0 instead.
    const GLint previousRenderbuffer = GetGLInteger(GL_RENDERBUFFER_BINDING);
    GLuint framebuffer = 0, depthBuffer = 0, texture = 0;
    gGL.GenFramebuffers(1, &framebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.GenRenderbuffers(1, &depthBuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, 8, 8);
    gGL.GenTextures(1, &texture);
    caps.supportsRenderTextureFormat[4] =
        TestRenderTextureFormat(texture, depthBuffer, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    caps.supportsRenderTextureFormat[5] =
        TestRenderTextureFormat(texture, depthBuffer, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4);
    caps.supportsRenderTextureFormat[6] =
        TestRenderTextureFormat(texture, depthBuffer, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.DeleteFramebuffers(1, &framebuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    gGL.DeleteRenderbuffers(1, &depthBuffer);
    gGL.DeleteTextures(1, &texture);
}

void FillTextureCaps(GraphicsCaps& caps, int glVersion)
{
    caps.hasMultitexture = QueryGLExtension("GL_ARB_multitexture");
    caps.maxTextureUnits = caps.hasMultitexture ? GetGLInteger(GL_MAX_TEXTURE_UNITS) : 1;
    caps.maxTextureImageUnits = 1;
    caps.maxTextureCoords = 1;
    if (caps.hasMultitexture)
    {
        // A driver that rejects this name leaves 0, and the multitexture unit count stands in. The
        // cap then applies: 32 reported image units become 16, and 0 with 4 units becomes 4.
        const int imageUnits = GetGLInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
        caps.maxTextureImageUnits = std::min(imageUnits != 0 ? imageUnits : caps.maxTextureUnits, 16);
        const int coords = caps.hasFragmentPrograms ? GetGLInteger(GL_MAX_TEXTURE_COORDS) : caps.maxTextureUnits;
        caps.maxTextureCoords = std::min(coords, 8);
    }
    caps.maxTextureUnits = std::min(std::max(caps.maxTextureUnits, 1), 16);
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = caps.maxTextureSize;
    caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    // Some features are accepted either by extension or by the version that made them core: level
    // bias and mipmap generation from 1.4, edge clamping and 3D textures from 1.2.
    caps.hasMipLevelBias = glVersion >= 14 || QueryGLExtension("GL_EXT_texture_lod_bias");
    caps.hasClampTextureAddress = QueryGLExtension("GL_SGIS_texture_edge_clamp") || glVersion >= 12;
    caps.hasDXTCompression = HasS3TCFormats();
    caps.hasProjectedTextures = true;
    caps.hasAutoMipGeneration = glVersion >= 14 || QueryGLExtension("GL_SGIS_generate_mipmap");
    for (int format = 0; format < GraphicsCaps::kTextureFormatCount; ++format)
        caps.supportsTextureFormat[format] = true;
    caps.hasCubeMaps = QueryGLExtension("GL_ARB_texture_cube_map");
    caps.has3DTextures = QueryGLExtension("GL_EXT_texture3D") || glVersion >= 12;
    caps.npotSupport = caps.npotRenderTextures = QueryGLExtension("GL_ARB_texture_non_power_of_two") ? 2 : 0;
    caps.hasSRGBReadWrite = QueryGLExtension("GL_EXT_texture_sRGB") && QueryGLExtension("GL_EXT_framebuffer_sRGB");
    caps.gl.hasTextureEnvCombine3 = QueryGLExtension("GL_ATI_texture_env_combine3");
    caps.gl.hasTextureEnvCombine4 = QueryGLExtension("GL_NV_texture_env_combine4");
    caps.gl.hasDot3 = QueryGLExtension("GL_ARB_texture_env_dot3");
}

void FillProgramCaps(GraphicsCaps& caps)
{
    caps.hasVertexPrograms = QueryGLExtension("GL_ARB_vertex_program");
    caps.hasFragmentPrograms = QueryGLExtension("GL_ARB_fragment_program");
    caps.hasGLSL = QueryGLExtension("GL_ARB_shader_objects") && QueryGLExtension("GL_ARB_vertex_shader") &&
                   QueryGLExtension("GL_ARB_fragment_shader");
    // The limits are read only where the program kind exists, since the query needs that target.
    if (caps.hasVertexPrograms)
    {
        caps.gl.vertexProgramMaxAttribs = std::min(GetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB), 16);
        caps.gl.vertexProgramMaxNativeInstructions =
            GetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    }
    if (caps.hasFragmentPrograms)
    {
        // The native limits tell what the hardware can run without falling back to emulation; the
        // fragment ones help decide the level in ComputeGLShaderLevel.
        caps.gl.fragmentProgramMaxNativeInstructions =
            GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxNativeTexInstructions =
            GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxNativeALUInstructions =
            GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxNativeTemporaries =
            GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
    }
}

void FillBlendAndRenderCaps(GraphicsCaps& caps, int glVersion)
{
    // Both counts are clamped to a range, lights to 0 to 8 and render targets to 1 to 4, so 8
    // reported draw buffers count as 4.
    caps.maxLights = std::min(std::max(GetGLInteger(GL_MAX_LIGHTS), 0), 8);
    caps.maxRenderTargets =
        QueryGLExtension("GL_ARB_draw_buffers") ? std::min(std::max(GetGLInteger(GL_MAX_DRAW_BUFFERS), 1), 4) : 1;
    caps.hasBlendColorFactors = false;
    caps.hasSeparateAlphaBlend = QueryGLExtension("GL_EXT_blend_func_separate");
    // Where the alpha channel can have its own blend factors, it must also be able to have its own
    // blend equation for subtract and min/max to count. A driver with separate factors but no
    // separate equations therefore reports neither; one without separate factors needs only the
    // blend extension itself.
    const bool equationSeparate = !caps.hasSeparateAlphaBlend || QueryGLExtension("GL_EXT_blend_equation_separate");
    caps.hasBlendSub = QueryGLExtension("GL_EXT_blend_subtract") && equationSeparate;
    caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax") && equationSeparate;
    const bool fbo = QueryGLExtension("GL_EXT_framebuffer_object");
    const bool floatTextures = QueryGLExtension("GL_ARB_texture_float") && QueryGLExtension("GL_ARB_half_float_pixel");
    const bool rg = QueryGLExtension("GL_ARB_texture_rg");
    caps.hasRenderToTexture = fbo;
    caps.hasRenderToCubemap = fbo && caps.hasCubeMaps;
    caps.supportsRenderTextureFormat[0] = fbo;
    caps.supportsRenderTextureFormat[1] = QueryGLExtension("GL_ARB_depth_texture");
    caps.supportsRenderTextureFormat[2] = fbo && floatTextures;
    caps.supportsRenderTextureFormat[3] = false;
    caps.supportsRenderTextureFormat[7] = fbo;
    caps.supportsRenderTextureFormat[8] = caps.supportsRenderTextureFormat[10] = false;
    caps.supportsRenderTextureFormat[13] = caps.supportsRenderTextureFormat[15] = fbo && floatTextures && rg;
    caps.supportsRenderTextureFormat[16] = fbo && rg;
    caps.gl.hasPackedDepthStencil = QueryGLExtension("GL_EXT_packed_depth_stencil");
    // Render textures' depth buffers are packed depth-stencil ones where the extension exists.
    caps.hasStencilInRenderTextures = fbo && caps.gl.hasPackedDepthStencil;
    caps.hasNativeDepthTexture = true;
    caps.hasTwoSidedStencil = glVersion >= 20;
    caps.hasHalfVertexFormats = QueryGLExtension("GL_ARB_half_float_vertex");
    caps.usesBGRAVertexColors = false;
    caps.gl.hasSeparateSpecular = glVersion >= 12;
    caps.gl.hasVBO = QueryGLExtension("GL_ARB_vertex_buffer_object");
    caps.gl.hasMapBufferRange = QueryGLExtension("GL_ARB_map_buffer_range");
    caps.gl.hasBGRA = glVersion >= 12;
    caps.gl.hasRescaleNormal = QueryGLExtension("GL_EXT_rescale_normal") || glVersion >= 12;
    caps.gl.hasFrameBufferBlit = QueryGLExtension("GL_EXT_framebuffer_blit");
    // EGL chooses configurations by attributes, sets the swap interval and offers multisampled ones.
    caps.gl.hasWGLPixelFormat = true;
    caps.gl.hasWGLSwapControl = true;
    caps.hasMultiSample = QueryGLExtension("GL_ARB_multisample");
    // The trial uses the framebuffer entry points, so it runs only with the extension; without it
    // entries 4 to 6 are not written here.
    if (fbo)
        TestSixteenBitRenderTextureFormats(caps);
}
} // namespace

// Needs a current GL context. The steps build on each other: extension source, strings, version
// fix, filling, workarounds and last the shader level.
void InitializeGLCaps(GraphicsCaps& caps)
{
    SetGLExtensionStringSource(GLExtensionStringFromTable);
    caps.driverVersionString = GLString(GL_VERSION);
    int major = 0, minor = 0;
    int glVersion = ParseGLVersion(caps.driverVersionString.c_str(), major, minor);
    caps.rendererString = GLString(GL_RENDERER);
    caps.vendorString = GLString(GL_VENDOR);
    FixWrongGLVersion(caps, glVersion, major, minor);
    caps.gl.glVersion = glVersion;

    char fixedVersion[512];
    // The corrected version stands in front and the driver's own text in brackets, for example
    // OpenGL 1.1 [2.0.1]; a very long driver text is cut to fit the 512 bytes.
    std::snprintf(fixedVersion, sizeof(fixedVersion), "OpenGL %d.%d [%s]", major, minor,
                  caps.driverVersionString.c_str());
    caps.fixedVersionString = fixedVersion;
    GetPrimaryDisplayDeviceIDs(caps.vendorID, caps.rendererID);
    caps.driverLibraryString = "n/a";
    ConsolePrintf("OpenGL:\n");
    ConsolePrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
    ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
    const char* videoMemorySource = nullptr;
    caps.videoMemoryMB = float(GetGLVideoMemoryMB(&videoMemorySource));
    ConsolePrintf("    VRAM:     %i MB (via %s)\n", int(caps.videoMemoryMB), videoMemorySource);
    const char* extensions = GLExtensionStringFromTable();
    ConsolePrintf("    Extensions: %s\n", extensions != nullptr ? extensions : "");
    LogWindowSystemExtensions();

    // Programs go first because FillTextureCaps reads hasFragmentPrograms, and
    // FillBlendAndRenderCaps follows because it reads hasCubeMaps.
    FillProgramCaps(caps);
    FillTextureCaps(caps, glVersion);
    FillBlendAndRenderCaps(caps, glVersion);
    // The workarounds clear flags that the filling steps set, so running them earlier would lose
    // their effect.
    ApplyGLDriverWorkarounds(caps, glVersion);
    // A workaround may have taken vertex programs away after their attribute limit was read.
    if (!caps.hasVertexPrograms)
        caps.gl.vertexProgramMaxAttribs = 0;
    // Computed last so that a feature switched off by a workaround can also lower the level.
    caps.shaderLevel = ComputeGLShaderLevel(caps);
}

// ===================================================================================================
// Workarounds

namespace
{
// The general flag, the cube map flag and the format table go together, so no format still reads
// as supported once render textures are off.
void SwitchRenderTexturesOff(GraphicsCaps& caps)
{
    caps.hasRenderToTexture = false;
    caps.hasRenderToCubemap = false;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = false;
    caps.maxRenderTargets = 1;
}

// All three conditions must hold; version 15 stands for GL 1.5, so a 2.0 driver is not caught.
// ApplyGLDriverWorkarounds uses the answer twice, for 3D textures and for vertex programs.
bool IsOldNvidiaWithoutTextureShader(const std::string& vendor, int glVersion)
{
    return Contains(vendor, "NVIDIA") && glVersion <= 15 && !QueryGLExtension("GL_NV_texture_shader");
}

void ApplyIntelWorkarounds(GraphicsCaps& caps, const std::string& version)
{
    int numbers[7] = {};
    // All seven numbers have to match, so a version text without the Build part skips this check.
    if (std::sscanf(version.c_str(), "%i.%i.%i - Build %i.%i.%i.%i", &numbers[0], &numbers[1], &numbers[2],
                    &numbers[3], &numbers[4], &numbers[5], &numbers[6]) == 7)
    {
        // Packs the four build numbers into one that compares in order: 4.14.10.3691 becomes
        // 414103691, the lowest value that passes, and 4.14.10.3690 falls just below it. The
        // 64-bit type is needed because a first number of 22 already exceeds a 32-bit int.
        const long long build =
            ((static_cast<long long>(numbers[3]) * 100 + numbers[4]) * 100 + numbers[5]) * 10000 + numbers[6];
        if (build < 414103691LL)
        {
            ConsolePrintf("GL: Disabling fullscreen and render textures due to old Intel driver\n");
            caps.gl.disableFullscreen = true;
            SwitchRenderTexturesOff(caps);
        }
    }
    if ((Contains(caps.rendererString, "965/963") || Contains(caps.rendererString, "Broadwater")) &&
        caps.hasRenderToTexture)
    {
        ConsolePrintf("GL: Disabling render to texture on Intel card (buggy)\n");
        SwitchRenderTexturesOff(caps);
        caps.hasAutoMipGeneration = false;
    }
    // The test asks for fragment programs, not for a model name, so it reaches any renderer handed
    // to this function that has them.
    if (caps.hasFragmentPrograms)
    {
        ConsolePrintf("GL: disabling shadows on Intel 9xx (buggy)");
        caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] = false;
        caps.hasRenderToCubemap = false;
        caps.hasAutoMipGeneration = false;
    }
}

// No driver file can be read here: the driver-version checks of the ATI driver never match.
void ApplyATIWorkarounds(GraphicsCaps& caps, int glVersion, int buildNumber)
{
    const bool fireGL = Contains(caps.rendererString, "FireGL");
    // A build of -1 means unknown and must not count as an old one, hence the lower bound;
    // 2.0.5284 still matches and 2.0.5285 does not.
    if (buildNumber >= 0 && glVersion <= 20 && buildNumber <= 5284 && fireGL)
    {
        SwitchRenderTexturesOff(caps);
        ConsolePrintf("GL: disabling render textures due to FireGL driver bugs\n");
    }
    if (!caps.hasVertexPrograms)
    {
        ConsolePrintf("GL: disabling VBOs due to Radeon driver bugs\n");
        caps.gl.hasVBO = false;
    }
    ConsolePrintf("GL: disabling render-to-cubemap due to Radeon driver bugs\n");
    caps.hasRenderToCubemap = false;
    // The Windows version counts as 0 here, so only the renderer name decides.
    if (Contains(caps.rendererString, "Radeon HD"))
    {
        ConsolePrintf("GL: disabling mipmapped render textures due to Radeon driver bugs\n");
        caps.hasAutoMipGeneration = false;
    }
}
} // namespace

void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int glVersion)
{
    // These flags get a value before the early return below, so they are defined even when
    // workarounds are disabled.
    caps.gl.depthRTNeedsColorBuffer = false;
    caps.gl.disableFullscreen = false;
    caps.gl.brokenOpenGL = false;
    const std::string& vendor = caps.vendorString;
    const std::string& renderer = caps.rendererString;
    const bool radeon = Contains(renderer, "RADEON") || Contains(renderer, "Radeon");
    const bool intel = Contains(vendor, "INTEL") || Contains(vendor, "Intel") || Contains(renderer, "Intel");
    const int buildNumber = ParseGLDriverBuild(caps.driverVersionString.c_str());
    if (GraphicsWorkaroundsDisabled())
    {
        ConsolePrintf("GL: disabling graphics workarounds\n");
        return;
    }
    if (renderer == "ATI Radeon 7000 OpenGL Engine" || renderer == "ATI Radeon 7500 OpenGL Engine")
    {
        ConsolePrintf("GL: disabling 3D textures due to Radeon driver quirkiness\n");
        caps.has3DTextures = false;
    }
    if (radeon)
        caps.hasHalfVertexFormats = false;
    caps.gl.depthRTNeedsColorBuffer = true;
    if (IsOldNvidiaWithoutTextureShader(vendor, glVersion))
        caps.has3DTextures = false;
    if (intel)
    {
        if (!caps.hasFragmentPrograms)
        {
            ConsolePrintf("GL: disabling 3D textures on Intel 8xx or earlier\n");
            caps.has3DTextures = false;
        }
        // Without fragment programs, vertex programs here are taken to run in software. Clearing
        // the flag holds the shader level at 7 or lower.
        if (caps.hasVertexPrograms && !caps.hasFragmentPrograms)
        {
            ConsolePrintf("GL: Disabling software vertex programs\n");
            caps.hasVertexPrograms = false;
        }
    }
    if (caps.hasVertexPrograms && IsOldNvidiaWithoutTextureShader(vendor, glVersion))
    {
        ConsolePrintf("GL: Disabling software vertex programs\n");
        caps.hasVertexPrograms = false;
    }
    // The check of old NVIDIA driver files needs a driver file version, which this platform lacks.
    if (intel)
        ApplyIntelWorkarounds(caps, caps.driverVersionString);
    // FillTextureCaps accepts 3D textures from the version number alone, so GL 1.2 without the
    // extension had set the flag; here the extension is required.
    if (BeginsWith(vendor, "S3 ") && !QueryGLExtension("GL_EXT_texture3D"))
    {
        ConsolePrintf("GL: Disabling 3D textures because the card does not actually have them\n");
        caps.has3DTextures = false;
    }
    if (vendor == "SiS" && Contains(renderer, "Mirage"))
    {
        ConsolePrintf("GL: SiS Mirage, broken OpenGL\n");
        caps.gl.brokenOpenGL = true;
    }
    // The vendor must match as well, so a renderer with such a name under another vendor's driver
    // is left alone.
    if ((radeon || Contains(renderer, "FIREGL") || Contains(renderer, "FireGL")) && Contains(vendor, "ATI "))
        ApplyATIWorkarounds(caps, glVersion, buildNumber);
    // Mesa's software rasterizer filters anisotropically over a footprint it does not bound: a textured
    // face seen almost edge-on (a turning object passes such angles) keeps one frame on the CPU for
    // seconds to minutes, and the player waits for that frame with its window frozen.
    if (Contains(renderer, "llvmpipe") && caps.hasAnisoFilter)
    {
        ConsolePrintf("GL: disabling anisotropic filtering on llvmpipe (unbounded cost on faces seen edge-on)\n");
        caps.hasAnisoFilter = false;
        caps.maxAnisoLevel = 1;
    }
    // The floor depends on fragment programs: 16 MB becomes 32 with them and stays 16 without,
    // while 4 MB without them becomes 8.
    if (caps.hasFragmentPrograms && caps.videoMemoryMB < 32.0f)
    {
        ConsolePrintf("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
        caps.videoMemoryMB = 32.0f;
    }
    else if (!caps.hasFragmentPrograms && caps.videoMemoryMB < 8.0f)
    {
        ConsolePrintf("GL: VRAM amount suspiciously low (less than 8MB)\n");
        caps.videoMemoryMB = 8.0f;
    }
}

// ===================================================================================================
// Shader level

int ComputeGLShaderLevel(const GraphicsCaps& caps)
{
    // The ladder stops at the first requirement that fails, so later tests can rely on the earlier
    // ones. Three texture units, for example, pass here but go no higher than level 7.
    if (!caps.hasMultitexture || caps.maxTextureUnits < 2)
        return 5;
    if (!caps.hasCubeMaps || !caps.gl.hasDot3)
        return 6;
    if (!caps.hasVertexPrograms || caps.maxTextureUnits < 4 || !caps.has3DTextures || !caps.hasProjectedTextures)
        return 7;
    const GraphicsCaps::OpenGL& gl = caps.gl;
    if (!caps.hasFragmentPrograms || gl.fragmentProgramMaxNativeInstructions < 96 ||
        gl.fragmentProgramMaxNativeTexInstructions < 32 || gl.fragmentProgramMaxNativeALUInstructions < 64 ||
        gl.fragmentProgramMaxNativeTemporaries < 16)
        return 10;
    // The same four limits at a higher bar: 512 instructions pass the test above but fall short of
    // 1024 here, so the result is 20. Only level 30 lets ArbGpuProgramGL load a program marked
    // 3.0-.
    if (gl.fragmentProgramMaxNativeInstructions < 1024 || gl.fragmentProgramMaxNativeTexInstructions < 512 ||
        gl.fragmentProgramMaxNativeALUInstructions < 512 || gl.fragmentProgramMaxNativeTemporaries < 32)
        return 20;
    return 30;
}
