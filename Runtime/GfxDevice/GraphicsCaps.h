#pragma once
// GraphicsCaps: the one process-wide record of what the current graphics device can do. It holds the
// starting values below from static initialisation on; the device fills it when it is created, and
// the rest of the engine only reads it.
//
// Also the two helpers with which the OpenGL devices test for an extension name.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

struct GraphicsCaps
{
    enum
    {
        kTextureFormatCount = 14,
        kRenderTextureFormatCount = 20,
        kRenderTextureFormatDepth = 1,
        kRenderTextureFormatDefaultHDR = 9
    };

    // Identity (written to the log at creation, read by scripts' system information).
    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    std::string fixedVersionString;  // the device version, e.g. "NULL 1.0 [1.0]"
    std::string driverLibraryString; // a further driver text
    float videoMemoryMB = 16.0f;
    int vendorID = 0;
    int rendererID = 0;

    // Limits.
    int shaderLevel = 5;
    int maxLights = 8;
    int maxTextureUnits = 1;
    int maxTextureImageUnits = 1;
    int maxTextureCoords = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxRenderTargets = 0;
    int maxAnisoLevel = 0;
    int maxPresentInterval = 0;
    int npotSupport = 0;        // 0 none, 1 restricted, 2 full
    int npotRenderTextures = 0; // as npotSupport
    int fallbackTextureFormat = 0;

    // Programs and fixed function.
    bool vertexColorsSwizzled = false; // 32-bit vertex colours are taken as b, g, r, a
    bool hasMultitexture = false;
    bool hasVertexPrograms = false;
    bool hasFragmentPrograms = false;
    bool hasPixelShaders11 = false;
    bool hasGLSL = false;
    bool fixedFunctionViaShaders = false;
    bool hasVertexTextures = false;
    bool hasComputeShaders = false;
    bool supportsInstancing = false;

    // Textures.
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasCubeMaps = false;
    bool has3DTextures = false;
    bool hasProjectedTextures = false;
    bool hasDXTCompression = false;
    bool hasA8 = false;
    bool hasL8 = false;
    bool hasA8L8 = false;
    bool hasL16 = false;
    bool hasSRGBReadWrite = false;
    bool hasAutoMipGeneration = false;
    bool hasClampTextureAddress = false;
    bool hasHalfVertexFormats = false;
    bool supportsTextureFormat[kTextureFormatCount] = {};

    // Blending and stencil.
    bool hasBlendColorFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasTwoSidedStencil = false;

    // Render textures.
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3DTexture = false;   // volume render textures
    bool hasReadableDepthBuffer = false; // a 2D render texture's depth buffer can be a texture of its own
    bool hasReadableDepthStencil = false; // depth-stencil surfaces can be sampled as textures
    bool hasReadablePrePassDepth = false; // the deferred base pass's depth buffer can be sampled
    bool hasMultiSample = false;
    bool hasStencilInRenderTextures = false;
    bool hasNativeDepthTexture = false;
    bool nativeDepthIsINTZ = false;
    bool hasNativeShadowMap = false;
    bool hasShadowMapFiltering = false; // native shadow maps are always filtered bilinearly by the hardware
    bool hasDF16 = false;
    bool hasDF24 = false;
    bool hasINTZ = false;
    bool hasRAWZ = false;
    bool hasNULLTarget = false;
    bool hasRESZ = false;
    bool usesBGRAVertexColors = false; // vertex colours stored blue, green, red, alpha
    // Set by a device whose dynamic batching cannot carry tangents: passes reading them draw singly.
    bool disableDynamicBatchingWithTangents = false;
    // Every format starts unsupported but the default high-dynamic-range one, which no device tests.
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {false, false, false, false, false,
                                                                   false, false, false, false, true};

    // Flags that start true; a device that finds the feature missing lowers them.
    bool hasFixedFunction = true;        // passes without programs can be drawn
    bool canClearPartialViewport = true; // the device's own clear works on a partial viewport
    bool hasGrabPass = true;
    bool hasRGBMLightmaps = true;
    bool hasShadowCollectorPass = true; // read only by the shadow-map rendering code
    // Value parameters one program may declare; no limit unless a device sets one.
    int maxProgramConstants = 0x7FFFFFFF;

    // Direct3D 11 only (filled from the device's feature level and its answers).
    int featureLevelIndex = 0;      // 0 for level 9.1 up to 5 for 11.0
    UInt32 msaaSampleMaskRGBA8 = 0; // bit n: n samples of 8-bit RGBA can be drawn into
    UInt32 msaaSampleMaskSRGB = 0;  // the same for its sRGB form
    bool hasTimerQuery = false;
    bool hasPackedDepthStencil = false;

    // Driver workarounds (Direct3D 9).
    bool oldRadeonTransformFlags = false;
    bool slowINTZ = false;
    bool oldGeForceTransformFlags = false;
    bool buggyRenderToCubemap = false;
    bool buggyFullscreenAA = false;

    // Desktop OpenGL only (filled by the OpenGL device's capability pass).
    struct OpenGL
    {
        int glVersion = 0; // major x 10 + minor, after the wrong-version fix
        int vertexProgramMaxAttribs = 0;
        int vertexProgramMaxNativeInstructions = 0;
        int fragmentProgramMaxNativeInstructions = 0;
        int fragmentProgramMaxNativeTexInstructions = 0;
        int fragmentProgramMaxNativeALUInstructions = 0;
        int fragmentProgramMaxNativeTemporaries = 0;
        bool hasTextureEnvCombine3 = false;
        bool hasTextureEnvCombine4 = false;
        bool hasDot3 = false;
        bool hasSeparateSpecular = false;
        bool hasWGLPixelFormat = false; // answered by EGL here
        bool hasWGLSwapControl = false;
        bool hasVBO = false;
        bool hasMapBufferRange = false;
        bool hasBGRA = false;
        bool hasRescaleNormal = false;
        bool hasFrameBufferBlit = false;
        bool hasPackedDepthStencil = false;
        bool depthRTNeedsColorBuffer = false;
        bool disableFullscreen = false; // read by the player's resolution switch
        bool brokenOpenGL = false;      // no device is made
    } gl;

    // OpenGL ES only (filled by the ES devices' capability passes).
    struct OpenGLES
    {
        bool hasMaxLevelControl = false; // GL_APPLE_texture_max_level, both ES devices
        // The ES 2.0 device's own.
        bool hasVertexArrayObjects = false;
        bool has24BitDepth = false;
        bool hasMapBuffer = false;
        bool hasNonLinearDepth = false;
        bool hasHardwareAlphaTest = false;
        bool hasDebugMarkers = false;
        bool hasDiscardFramebuffer = false;
        bool hasHalfFloatLinearFilter = false;
        bool hasGLSLPrograms = false;
        bool hasProgramBinaries = false;
        // Texture formats beyond the supportsTextureFormat rows, by their extensions.
        bool hasETC1 = false;
        bool hasPVRTC = false;
        bool hasATC = false;
        bool hasBGRATextures = false;
        int maxVertexAttribs = 16;
        int maxVaryingVectors = 0;
        bool rendererIsAdreno = false;
        bool rendererIsMali = false;
        bool rendererIsPowerVR = false;
        bool rendererIsTegra = false;         // also asks for high fragment precision
        bool needsAlphaTestWorkaround = false; // PowerVR or Adreno
        bool rendererIsPowerVRAdrenoOrMali = false;
        // The ES 1.1 device's own.
        bool es11HasVertexArrayObjects = false;
        bool es11Has24BitDepth = false;
        bool es11RendererIsMali = false;
        bool es11RendererIsPowerVR = false; // drives its alpha-test rule
        bool es11RendererIsAdreno = false;  // drives its vertex-buffer rule
    } gles;
};

// The process-wide record; constructed on first use, so it is valid during static initialisation too.
GraphicsCaps& GetGraphicsCaps();

// Whether the current device can blend with the operation (a BlendOp): subtraction needs hasBlendSub,
// minimum and maximum need hasBlendMinMax, addition always works.
bool IsBlendOpSupported(int op);

// The vendor's name for a PCI vendor identifier, or "Unknown (ID=%x)" for one the table does not know.
std::string GetPCIVendorString(int vendorID);

// Whether name is one blank-separated entry of extensions. False for a null or empty name, a name
// holding a blank, or null extensions.
bool FindGLExtension(const char* extensions, const char* name);

// FindGLExtension against the current OpenGL context's extension string, fetched once through the
// function installed with SetGLExtensionStringSource and kept for the rest of the process; a null
// string is not kept, so the next query asks again.
bool QueryGLExtension(const char* name);
typedef const char* (*GLExtensionStringSource)();
void SetGLExtensionStringSource(GLExtensionStringSource source);
