#pragma once
// The plain types that cross the graphics device interface: device kinds, handles, the render-state
// descriptions with their enumerations, fog and light records, primitive topologies. Every device, the
// threaded client's command stream and shader data use these exact values, so none may be renumbered.

#include "Runtime/Utilities/BaseTypes.h"

// ---------------------------------------------------------------------------------------------------
// Device kinds (32-bit, handed to native plug-ins as they are).
// Texture dimensions a shader property declares or a texture has (device bindings carry them too).
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
    kTexDimCount = 6
};

enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0,
    kGfxRendererD3D9 = 1,
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES = 7,
    kGfxRendererOpenGLES20 = 8,
};

// ---------------------------------------------------------------------------------------------------
// Handles.

// A device texture name from the process-wide counter; 0 means no texture.
typedef UInt32 TextureID;
// The name of a compute buffer, from its own process-wide counter; 0 means none.
typedef UInt32 ComputeBufferID;
// The kinds a compute buffer is made as (ORed; the device makes its views and flags from them).
enum ComputeBufferType : UInt32
{
    kComputeBufferRaw = 1,
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferDrawIndirect = 0x100,
};

// A device colour or depth surface of a render texture or of the back buffer; null means none. Each
// device derives its own surface record from this empty base.
struct RenderSurfaceBase
{
};
typedef RenderSurfaceBase* RenderSurfaceHandle;

// The fixed-function texture stage set of one pass; null means the pass cannot run on this device.
typedef void* TextureCombinersHandle;

// A compute program or compute constant buffer of the device; null means none.
typedef void* ComputeProgramHandle;
typedef void* ConstantBufferHandle;

// ---------------------------------------------------------------------------------------------------
// Enumerations of the state descriptions. Their numeric values are stored in shader data.

enum CompareFunction
{
    kFuncDisabled = 0, // the test is off
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack,
    kCullCount
};

// Bits of ColorWriteMask (15 writes all four).
enum ColorWriteMaskBits
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15
};
typedef UInt8 ColorWriteMask;

// Argument of Clear, combined by OR.
enum ClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil
};

enum FogMode
{
    kFogUnknown = -1, // "use the global fog mode" in pass data
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
    kFogModeCount
};

// Topologies of the draw, batching and immediate operations. The type is int: a topology read from a
// file may be out of range, and the draw paths must still see the value to refuse it.
enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip,
    kPrimitiveQuads,
    kPrimitiveLines,
    kPrimitiveLineStrip,
    kPrimitivePoints,
    kPrimitiveTypeCount
};

// The built-in immediate shapes of GfxDevice::ImmediateShape.
enum ImmediateShapeType
{
    kImmediateShapeCube = 0,
    kImmediateShapeDodecahedron = 1
};

// ---------------------------------------------------------------------------------------------------
// Render-state descriptions. Devices share one state object per distinct description, keyed by the
// description's whole byte image; so a description must start from a zero-filled record (these
// constructors memset first) to keep the padding after its 8-bit fields zero.

struct GfxBlendState
{
    BlendMode srcBlend;
    BlendMode dstBlend;
    BlendMode srcBlendAlpha;
    BlendMode dstBlendAlpha;
    BlendOp blendOp;
    BlendOp blendOpAlpha;
    ColorWriteMask renderTargetWriteMask;
    CompareFunction alphaTest;
    bool alphaToMask;

    GfxBlendState();
    // Blending is off for one/zero on colour with the alpha pair equal to the colour pair.
    bool IsBlendingOff() const;
};

struct GfxDepthState
{
    bool depthWrite;
    CompareFunction depthFunc;

    GfxDepthState();
};

struct GfxStencilState
{
    bool stencilEnable;
    UInt8 readMask;
    UInt8 writeMask;
    CompareFunction stencilFuncFront;
    StencilOp stencilPassOpFront;
    StencilOp stencilFailOpFront;
    StencilOp stencilZFailOpFront;
    CompareFunction stencilFuncBack;
    StencilOp stencilPassOpBack;
    StencilOp stencilFailOpBack;
    StencilOp stencilZFailOpBack;

    GfxStencilState();
};

struct GfxRasterState
{
    CullMode cullMode;
    SInt32 depthBias; // whole units
    float slopeScaledDepthBias;

    GfxRasterState();
};

// Device state objects begin with a copy of their description; devices derive and add their data.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// ---------------------------------------------------------------------------------------------------
// Fog and lights.

struct GfxFogParams
{
    FogMode mode;
    float color[4]; // RGBA
    float start;
    float end;
    float density;
};

// One fixed-function light (64 bytes).
struct GfxVertexLight
{
    float position[4]; // directional lights: the direction towards the light, w 0
    float spotDirection[4];
    float color[4];
    float range;
    float quadAtten; // quadratic attenuation
    float spotAngle; // degrees; -1 for lights that are not spot lights
    SInt32 type;     // kLightDirectional for directional lights
};
static_assert(sizeof(GfxVertexLight) == 64, "fixed-function light records are 64 bytes");

enum
{
    kLightDirectional = 1
};

// Depth formats of render surfaces.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2 // 24-bit depth with stencil
};

// Program types: the index of a program in a pass and in SetShaders.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};
