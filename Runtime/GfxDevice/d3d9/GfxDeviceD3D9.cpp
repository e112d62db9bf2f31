/*
 * Implements the engine's graphics device on Direct3D 9. Some calls reach Direct3D at once, while
 * shader constants, matrices and per-renderer properties are collected in memory. Just before a
 * draw, BeforeDrawCall settles the fixed-function state, writes matrices and properties into the
 * two constant caches and sends the queued registers. Shader programs and texture combiners share
 * one record of the bound pixel shader, so a pass binds its programs first and its combiners
 * second. A lost device is noted when presenting; HandleInvalidState then resets it and forgets
 * the cached state, because a cache must not claim what the device no longer holds.
 */
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"

#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/SharedSetShaders.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Readback.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ===================================================================================================
// [Constants]

namespace
{
// The register states work as bits, so that AND-ing them over a range describes the whole range.
// The bit of value 2 survives only if all registers are queued (3 & 3 = 3, but 3 & 1 = 1), and one
// unknown register turns the result into 0.
const UInt8 kConstantStateUnknown = 0;
const UInt8 kConstantStateValid = 1;
const UInt8 kConstantStateQueued = 3;
} // namespace

ShaderConstantCacheD3D9::ShaderConstantCacheD3D9()
{
    std::memset(m_State, kConstantStateUnknown, sizeof(m_State));
    std::memset(m_Values, 0, sizeof(m_Values));
}

// Stores count registers of four floats each and queues them for the next commit; nothing goes to
// the device here. An empty range, or one that leaves the register file, is dropped whole rather
// than clipped.
void ShaderConstantCacheD3D9::SetValues(int first, const float* values, int count)
{
    if (first < 0 || count <= 0 || first + count > kRegisterCount)
        return;
    UInt8 combined = 0xFF;
    for (int reg = first; reg < first + count; ++reg)
        combined &= m_State[reg];
    // Only a single register is compared with what was last sent. Longer ranges, such as matrices,
    // are queued even when unchanged. The count test comes with the state test because a mix of
    // valid and queued registers also combines to 1.
    if (count == 1 && combined == kConstantStateValid &&
        std::memcmp(m_Values[first], values, sizeof(float) * 4) == 0)
        return;
    std::memcpy(m_Values[first], values, sizeof(float) * 4 * size_t(count));
    // If the whole range is queued already, earlier entries in m_Ranges cover it. Commit reads
    // m_Values only when it sends, so the values just copied go out without a new entry.
    if ((combined & 2) != 0)
        return;
    std::memset(m_State + first, kConstantStateQueued, size_t(count));
    // A range that starts where the last one ended extends it and saves a device call: registers 4
    // to 7 followed by register 8 become the one range (4, 9), sent as five registers. A range
    // that was only partly queued may overlap an older entry; both then send the same current
    // values.
    if (!m_Ranges.empty() && m_Ranges.back().second == first)
        m_Ranges.back().second += count;
    else
        m_Ranges.emplace_back(first, first + count);
}

// Hands each queued range to send as first register, values and count, then marks it valid so that
// SetValues can compare against it from now on. The vertex and pixel versions share this walk and
// differ only in the device call.
template <typename Send> void ShaderConstantCacheD3D9::Commit(Send send)
{
    for (const std::pair<int, int>& range : m_Ranges)
    {
        send(range.first, m_Values[range.first], range.second - range.first);
        std::memset(m_State + range.first, kConstantStateValid, size_t(range.second - range.first));
    }
    m_Ranges.clear();
}

void ShaderConstantCacheD3D9::CommitVertexConstants(IDirect3DDevice9* device)
{
    Commit(
        [device](int first, const float* values, int count)
        {
            if (device != nullptr)
                device->SetVertexShaderConstantF(UINT(first), values, UINT(count));
        });
}

void ShaderConstantCacheD3D9::CommitPixelConstants(IDirect3DDevice9* device)
{
    Commit(
        [device](int first, const float* values, int count)
        {
            if (device != nullptr)
                device->SetPixelShaderConstantF(UINT(first), values, UINT(count));
        });
}

// After this no register counts as known, so the next SetValues queues its values even if they
// equal the stored ones. The stored values and the ranges already queued are kept, so those ranges
// still go out with the next commit.
void ShaderConstantCacheD3D9::Invalidate()
{
    std::memset(m_State, kConstantStateUnknown, sizeof(m_State));
}

// ===================================================================================================
// [Device]

namespace
{
const int kDeviceMaxColorTargets = 4;
const GpuProgramParameters s_DeviceNoParameters;

RenderSurfaceD3D9* AsD3D9Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceD3D9*>(handle);
}
} // namespace

GfxDeviceD3D9::GfxDeviceD3D9() : m_RenderState(*this)
{
    InvalidateState();
    BeginFrameStats();
    m_Renderer = kGfxRendererD3D9;
    m_UsesReverseY = false;
    m_UsesHalfTexelOffset = true;
    m_MaxBufferedFrames = 1;
    SetD3D9DrawClient(this);
    SetD3D9ProgramTarget(this);
    SetD3D9RenderSurfaceHost(this);
}

GfxDeviceD3D9::~GfxDeviceD3D9()
{
    // Native plug-ins let go of the Direct3D device while it still exists.
    PluginsSetGraphicsDevice(GetD3DDevice(), kGfxRendererD3D9, kGfxDeviceEventShutdown);
    // The chunk buffer, the frame queries and the shared index buffer go as before a reset.
    GfxDeviceD3D9::ResetDynamicResources();
    // Both shader caches hold Direct3D objects, so they are emptied here, ahead of
    // DestroyD3DDevice.
    m_FixedFunctionShaders.Release([](IDirect3DVertexShader9* shader) { shader->Release(); });
    m_CombinerShaders.Release([](IDirect3DPixelShader9* shader) { shader->Release(); });
    ReleaseDefaultColorBuffer();
    ReleaseVertexDeclarations();
    m_Immediate.Release();
    // The textures go while Direct3D does: releasing them after the library is unloaded would crash.
    m_Textures.DeleteAllTextures();
    // Wine's Direct3D keeps a worker thread while a device exists: the device and the library go here,
    // at shutdown, not with the process.
    ResetD3D9RenderTargetState();
    DestroyD3DDevice();
    CleanupDirect3D9();
    // The hooks are cleared last, since the teardown above may still call back through them. Left
    // set, they would point at a deleted object.
    SetD3D9DrawClient(nullptr);
    SetD3D9ProgramTarget(nullptr);
    SetD3D9RenderSurfaceHost(nullptr);
}

// Forgets what is believed about the device, for use after creation and after a reset, when
// Direct3D is back at its defaults. A new member that filters redundant calls has to be cleared
// here too; otherwise it would suppress a call that the device needs.
void GfxDeviceD3D9::InvalidateState()
{
    m_FogParams.mode = FogMode(-1);
    std::fill(m_FogParams.color, m_FogParams.color + 4, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    m_RenderState.Invalidate();
    m_TextureBindings.Invalidate();
    for (GpuProgram*& program : m_BoundPrograms)
        program = nullptr;
    for (int type = 0; type < kShaderTypeCount; ++type)
        SetBuiltinParamIndices(type, nullptr);
    // The render-state reset turns software vertex processing off on mixed devices.
    m_SoftwareVertexProcessing = false;
    // The render-state reset unbinds both shaders on the device.
    m_PixelShader = nullptr;
    m_BoundCombinerId = 0;
    m_ProgramVertexShader = nullptr;
    m_VertexConstants.Invalidate();
    m_PixelConstants.Invalidate();
    m_FixedFunction.Reset();
    m_FixedFunction.ResetShaderPath();
    m_Immediate.Reset();
}

void GfxDeviceD3D9::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    m_RenderState.Clear(clearFlags, color, depth, stencil);
}

// Direct3D 9 has no blend-state object to create, so the callback passed along does nothing and
// the record is plain description. The depth, stencil and raster versions below work the same way.
const DeviceBlendState* GfxDeviceD3D9::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateDeviceState(m_BlendStates, state, [](DeviceBlendState&) {});
}

const DeviceDepthState* GfxDeviceD3D9::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateDeviceState(m_DepthStates, state, [](DeviceDepthState&) {});
}

const DeviceStencilState* GfxDeviceD3D9::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateDeviceState(m_StencilStates, state, [](DeviceStencilState&) {});
}

const DeviceRasterState* GfxDeviceD3D9::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateDeviceState(m_RasterStates, state, [](DeviceRasterState&) {});
}

void GfxDeviceD3D9::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_RenderState.SetBlendState(state, alphaRef);
}

void GfxDeviceD3D9::SetRasterState(const DeviceRasterState* state)
{
    m_RenderState.SetRasterState(state);
}

void GfxDeviceD3D9::SetDepthState(const DeviceDepthState* state)
{
    m_RenderState.SetDepthState(state);
}

void GfxDeviceD3D9::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    m_RenderState.SetStencilState(state, stencilRef);
}

// The combined view-projection matrix is computed here, from the device projection in force at
// this moment. SetProjectionMatrix does not refresh it, so the projection has to be set before the
// view for kShaderMatViewProj to match both.
void GfxDeviceD3D9::SetViewMatrix(const float matrix[16])
{
    m_FixedFunction.SetViewMatrix(matrix);
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), matrix, sizeof(float) * 16);
    MultiplyFF(m_FixedFunction.GetDeviceProjectionMatrix(), matrix,
               m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj));
}

void GfxDeviceD3D9::SetProjectionMatrix(const float matrix[16])
{
    m_FixedFunction.SetProjectionMatrix(GetD3DDevice(), matrix, m_RenderState.GetInvertProjectionMatrix());
}

void GfxDeviceD3D9::GetWorldViewMatrix(float outMatrix[16]) const
{
    // The product is cached inside the fixed-function state; computing it changes nothing visible.
    const float* worldView = const_cast<FixedFunctionStateD3D9&>(m_FixedFunction).GetWorldViewMatrix();
    std::memcpy(outMatrix, worldView, sizeof(float) * 16);
}

// A normalization of 1 is what ApplyBuiltinMatrices later takes as uniform scale, and it corrects
// the inverse matrices accordingly.
void GfxDeviceD3D9::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    m_FixedFunction.SetNormalization(normalization);
    m_RenderState.SetBackfaceReversed(flipBackface);
}

void GfxDeviceD3D9::SetColor(const float color[4])
{
    IDirect3DDevice9* device = GetD3DDevice();
    // While a fragment program is bound the colour is dropped, not remembered. A pass without one
    // therefore has to set its colour after its programs.
    if (device == nullptr || m_BoundPrograms[kShaderFragment] != nullptr)
        return;
    // Clamps to the range 0 to 1 and rounds to the nearest byte: 0.5 gives 0.5 * 255 + 0.5 = 128,
    // and 1.7 gives 255.
    auto channel = [color](int i) { return DWORD(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f); };
    device->SetRenderState(D3DRS_TEXTUREFACTOR,
                           D3DCOLOR_ARGB(channel(3), channel(0), channel(1), channel(2)));
    // A pixel shader cannot read the texture factor, so the colour is also queued for pixel
    // register 4, unclamped. It reaches the device with the commit of the next draw.
    if (GetGraphicsCaps().hasPixelShaders11)
        m_PixelConstants.SetValues(4, color, 1);
}

// The unit alone decides where the texture goes; the sampler unit and the dimension are not used.
// Mip bias is passed with the capability flag, so the binding code knows whether the hardware
// takes it.
void GfxDeviceD3D9::SetTexture(int shaderType, int unit, int /*samplerUnit*/, TextureID texture,
                               int /*dimension*/, float mipBias)
{
    m_TextureBindings.SetTexture(GetD3DDevice(), m_Textures, shaderType, unit, texture, mipBias,
                                 GetGraphicsCaps().hasMipLevelBias);
}

void GfxDeviceD3D9::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                     int anisoLevel, bool hasMipMaps, int colorSpace)
{
    m_Textures.SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMaps, colorSpace);
    // The sampler states go with the next binding, even of the texture bound now.
    m_TextureBindings.Forget(texture);
}

GpuProgram* GfxDeviceD3D9::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                            ShaderErrorList& errors)
{
    switch (GetGpuProgramSourceKind(source))
    {
    case kProgramSourceD3D9Vertex:
        return new D3D9VertexShader(source, owner);
    case kProgramSourceD3D9Pixel:
        return new D3D9PixelShader(source, owner);
    default:
        return GfxThreadableDevice::CreateGpuProgram(owner, source, errors);
    }
}

void GfxDeviceD3D9::SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                               const ShaderPropertySheet* properties)
{
    SetShadersWithPreparedValues(*this, programs, properties, 0);
}

bool GfxDeviceD3D9::IsShaderActive(int shaderType) const
{
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_BoundPrograms[shaderType] != nullptr;
}

// Unbinds the program from each type it is bound to, then deletes it. The records are cleared even
// without a Direct3D device, because they would point at freed memory. Resetting the shader
// pointers matters as well: a later shader created at the same address would otherwise look as if
// it were bound already.
void GfxDeviceD3D9::DestroySubProgram(GpuProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    IDirect3DDevice9* device = GetD3DDevice();
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        if (m_BoundPrograms[type] != subprogram)
            continue;
        // A program about to be released must not stay bound.
        if (device != nullptr && type == kShaderVertex)
        {
            device->SetVertexShader(nullptr);
            m_ProgramVertexShader = nullptr;
            m_FixedFunction.ResetShaderPath();
        }
        else if (device != nullptr && type == kShaderFragment)
        {
            device->SetPixelShader(nullptr);
            m_PixelShader = nullptr;
        }
        m_BoundPrograms[type] = nullptr;
        // The built-in table lives in the program's owner, which goes with it.
        SetBuiltinParamIndices(type, nullptr);
    }
    delete subprogram;
}

namespace
{
// The parameters a program's value buffer was prepared for; none when no buffer came (nothing to read).
template <typename Program>
const GpuProgramParameters& PreparedParameters(const Program& program, const UInt8* buffer)
{
    const GpuProgramParameters& params = program.GetParameters();
    // A program with neither values nor textures to read needs no buffer and keeps its own
    // parameter set. In the other case of a null buffer, the empty set keeps ApplyGpuProgram from
    // reading through the null pointer.
    return buffer != nullptr || (params.GetValueParams().empty() && params.GetTextureParams().empty())
               ? params
               : s_DeviceNoParameters;
}
} // namespace

// Binds a pair of programs together with values that were prepared beforehand. Either array may be
// null, and a null entry means no program of that type. The casts rely on each slot holding a
// program of its own type. The tests against m_BoundPrograms need the previous pair, so the new
// pair is recorded only after both shaders have been dealt with.
void GfxDeviceD3D9::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const UInt8* const paramsBuffer[kShaderTypeCount])
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr)
        return;
    D3D9VertexShader* vertex =
        programs != nullptr ? static_cast<D3D9VertexShader*>(programs[kShaderVertex]) : nullptr;
    D3D9PixelShader* fragment =
        programs != nullptr ? static_cast<D3D9PixelShader*>(programs[kShaderFragment]) : nullptr;
    // An unsupported program is treated as absent, so the pass falls back to fixed-function
    // processing for that type.
    if (vertex != nullptr && !vertex->IsSupported())
        vertex = nullptr;
    if (fragment != nullptr && !fragment->IsSupported())
        fragment = nullptr;
    const UInt8* vertexValues = paramsBuffer != nullptr ? paramsBuffer[kShaderVertex] : nullptr;
    const UInt8* fragmentValues = paramsBuffer != nullptr ? paramsBuffer[kShaderFragment] : nullptr;

    if (vertex != nullptr && m_BoundPrograms[kShaderVertex] == nullptr)
    {
        // Coming from fixed-function vertex processing: texture stages read their own coordinates
        // untransformed (shader-model 1 pixel shaders still honour the transform flags), and the
        // fixed-function state is sent whole again on its next draw.
        for (DWORD unit = 0; unit < FixedFunctionStateD3D9::kMaxTextureUnits; ++unit)
        {
            device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
            device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        }
        m_FixedFunction.Reset();
    }
    if (vertex != nullptr)
    {
        bool fogFailed = false;
        IDirect3DVertexShader9* shader = vertex->GetShader(GetFogMode(), fogFailed);
        // Without its fog variant the program draws without fog, and the pixel program unpatched.
        if (fogFailed)
            m_FogParams.mode = kFogDisabled;
        // Comparing pointers is not enough when no program was bound before: a generated
        // fixed-function shader may be on the device, and m_ProgramVertexShader does not track it.
        // In that case the shader is sent regardless.
        if (shader != m_ProgramVertexShader || m_BoundPrograms[kShaderVertex] == nullptr)
            device->SetVertexShader(shader);
        m_ProgramVertexShader = shader;
    }
    else if (m_BoundPrograms[kShaderVertex] != nullptr)
    {
        device->SetVertexShader(nullptr);
        m_ProgramVertexShader = nullptr;
    }
    // The generated fixed-function shader, if any was bound, is no longer on the device.
    if (vertex != nullptr || m_BoundPrograms[kShaderVertex] != nullptr)
        m_FixedFunction.ResetShaderPath();

    IDirect3DPixelShader9* pixelShader =
        fragment != nullptr ? fragment->GetShader(GetFogMode(), PreparedParameters(*fragment, fragmentValues))
                            : nullptr;
    // m_PixelShader may also hold a combiner's shader. Without a fragment program, pixelShader is
    // null and this branch takes the combiner's shader off the device, which is why combiners have
    // to be set after the programs. Clearing the combiner id makes the next combiner pass bind its
    // shader again.
    if (pixelShader != m_PixelShader)
    {
        device->SetPixelShader(pixelShader);
        m_PixelShader = pixelShader;
        m_BoundCombinerId = 0;
    }
    m_BoundPrograms[kShaderVertex] = vertex;
    m_BoundPrograms[kShaderFragment] = fragment;
    // Per-object matrices go where these programs read them (BeforeDrawCall); none without a program.
    SetBuiltinParamIndices(kShaderVertex,
                           vertex != nullptr ? &vertex->GetParameters().GetBuiltinParams() : nullptr);
    SetBuiltinParamIndices(kShaderFragment,
                           fragment != nullptr ? &fragment->GetParameters().GetBuiltinParams() : nullptr);
    // Mixed devices run a vertex program in software where the hardware cannot.
    m_FixedFunction.SetVertexShaderNeedsSoftware(vertex != nullptr);
    if (vertex != nullptr)
        vertex->ApplyGpuProgram(PreparedParameters(*vertex, vertexValues), vertexValues);
    if (fragment != nullptr)
        fragment->ApplyGpuProgram(PreparedParameters(*fragment, fragmentValues), fragmentValues);
}

// The fog mode selects the shader variants in SetShadersThreadable, so fog has to be set before
// the programs of a pass for them to follow it.
void GfxDeviceD3D9::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    m_RenderState.SetFog(fog);
}

void GfxDeviceD3D9::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    m_RenderState.DisableFog();
}

VBO* GfxDeviceD3D9::CreateVBO()
{
    VBO* vbo = ENGINE_NEW(VBOD3D9, kMemGfxDevice)();
    OnCreateVBO(vbo);
    return vbo;
}

// The chunk buffer is made on first use. ResetDynamicResources deletes it, so a reference obtained
// here must not be kept across a device reset; ask again instead.
DynamicVBO& GfxDeviceD3D9::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(DynamicVBOD3D9, kMemGfxDevice)();
    return *m_DynamicVBO;
}

// The sample count is ignored. The helper takes the flags before the format, the reverse of this
// signature, and since both are integers a mix-up would still compile.
RenderSurfaceHandle GfxDeviceD3D9::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                            int /*samples*/, int dimension, int format,
                                                            UInt32 createFlags)
{
    return CreateD3D9ColorSurface(textureID, width, height, dimension, createFlags, format);
}

RenderSurfaceHandle GfxDeviceD3D9::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                            int /*dimension*/, int depthFormat,
                                                            UInt32 createFlags)
{
    return CreateD3D9DepthSurface(textureID, width, height, depthFormat, createFlags);
}

// The caller's handle is taken by reference and nulled, so it cannot be used again by accident
// after the surface is gone.
void GfxDeviceD3D9::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceD3D9* record = AsD3D9Surface(surface);
    DestroyD3D9RenderSurface(record);
    surface = nullptr;
}

// Takes up to four colour surfaces; a larger count is cut to 4 and a negative one to 0. Slots past
// the count stay null.
void GfxDeviceD3D9::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                     RenderSurfaceHandle depthHandle, int cubeFace)
{
    D3D9RenderSurface* colors[kDeviceMaxColorTargets] = {};
    count = std::clamp(count, 0, int(kDeviceMaxColorTargets));
    for (int i = 0; i < count; ++i)
        colors[i] = AsD3D9Surface(colorHandles[i]);
    // The back buffer's size is the starting value, which SetD3D9RenderTargets can replace with
    // that of the new target. The current size is updated only if that call returns true;
    // otherwise the recorded size stays as it was.
    int width = GetD3D9BackBufferColor().width, height = GetD3D9BackBufferColor().height;
    bool isBackBuffer = false;
    if (SetD3D9RenderTargets(count, colors, AsD3D9Surface(depthHandle), cubeFace, width, height,
                             isBackBuffer))
    {
        currentTargetWidth = width;
        currentTargetHeight = height;
        // Whether the new target takes colour decides the write mask of the same blend state.
        m_RenderState.ForgetBlendState();
    }
}

// Works on depth only, and the colour surface is ignored. Without a device, a depth surface or a
// texture behind that surface, nothing happens.
void GfxDeviceD3D9::ResolveColorSurface(RenderSurfaceHandle /*colorHandle*/, RenderSurfaceHandle depthHandle)
{
    IDirect3DDevice9* device = GetD3DDevice();
    const RenderSurfaceD3D9* depth = AsD3D9Surface(depthHandle);
    if (device == nullptr || depth == nullptr || depth->textureID == 0)
        return;
    // Drivers with the resolve code copy the depth buffer into the texture of sampler 0 when the point
    // size receives it; the point drawn first makes sure the texture is on the sampler.
    device->SetRenderState(D3DRS_POINTSIZE, 0);
    SetTexture(kShaderFragment, 0, 0, depth->textureID, kTexDim2D, 0.0f);
    const float point[3] = {0.0f, 0.0f, 0.0f};
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof(point));
    const DWORD kResolveDepthCode = 0x7FA05000;
    device->SetRenderState(D3DRS_POINTSIZE, kResolveDepthCode);
}

// The back buffer is reported as null, as is an index without a surface. The flag is tested before
// the cast, so only surfaces other than the back buffer are handed out as RenderSurfaceD3D9.
RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderColorSurface(int index)
{
    D3D9RenderSurface* surface = GetActiveD3D9ColorSurface(index);
    return surface != nullptr && !surface->backBuffer ? static_cast<RenderSurfaceD3D9*>(surface) : nullptr;
}

RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderDepthSurface()
{
    D3D9RenderSurface* surface = GetActiveD3D9DepthSurface();
    return surface != nullptr && !surface->backBuffer ? static_cast<RenderSurfaceD3D9*>(surface) : nullptr;
}

// Either output pointer may be null if the caller wants only one of the sizes.
void GfxDeviceD3D9::GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight)
{
    int width = 0, height = 0;
    GetD3D9RenderSurfaceSize(AsD3D9Surface(surface), width, height);
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
}

// A full upload first takes the texture off the device, so that no stage keeps an object the
// upload may replace; the caller has to bind it again before drawing. The cube and 3D uploads do
// the same, while UploadTextureSubData2D leaves the bindings alone.
void GfxDeviceD3D9::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                    int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                    int skipMipLevels, int usageMode, int colorSpace)
{
    UnbindTexture(texture);
    m_Textures.UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount,
                               uploadFlags, skipMipLevels, usageMode, colorSpace);
}

void GfxDeviceD3D9::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel,
                                           int x, int y, int width, int height, int format, int colorSpace)
{
    m_Textures.UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format,
                                      colorSpace);
}

void GfxDeviceD3D9::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize,
                                      int size, int format, int mipCount, UInt32 uploadFlags, int colorSpace)
{
    UnbindTexture(texture);
    m_Textures.UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags,
                                 colorSpace);
}

void GfxDeviceD3D9::UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width,
                                    int height, int depth, int format, int mipCount, UInt32 uploadFlags)
{
    UnbindTexture(texture);
    m_Textures.UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount,
                               uploadFlags);
}

void GfxDeviceD3D9::DeleteTexture(TextureID texture)
{
    UnbindTexture(texture);
    m_Textures.DeleteTexture(texture);
}

// Direct3D does not allow nested scenes, so BeginScene is skipped when one is open already.
// insideScene is set only if the call succeeds, which keeps EndFrame from closing a scene that
// never began. On a lost device neither flag is set.
void GfxDeviceD3D9::BeginFrame()
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr || deviceLost)
        return;
    if (!insideScene && SUCCEEDED(device->BeginScene()))
        insideScene = true;
    m_InsideFrame = true;
}

// Both flags are cleared even if there is no device or no open scene, so the next BeginFrame
// starts from a known state.
void GfxDeviceD3D9::EndFrame()
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (device != nullptr && insideScene)
        device->EndScene();
    insideScene = false;
    m_InsideFrame = false;
}

// Shows the back buffer, then holds the CPU back if it is too far ahead. The result of Present is
// kept until the end, so the pacing step runs even when the device has just been lost.
void GfxDeviceD3D9::PresentFrame()
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr || deviceLost)
        return;
    const HRESULT result = D3D9CallResult("Present", device->Present(nullptr, nullptr, nullptr, nullptr));
    // Frame pacing: the CPU runs at most the maximum of buffered frames ahead of the GPU.
    if (m_MaxBufferedFrames >= 0)
    {
        // An event query issued after the present is passed by the GPU once it has finished the
        // work before it, so each entry in m_FrameQueries marks one presented frame. If the query
        // cannot be created or issued, this frame simply goes without a marker.
        IDirect3DQuery9* query = nullptr;
        if (SUCCEEDED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) && query != nullptr)
        {
            if (FAILED(query->Issue(D3DISSUE_END)))
                query->Release();
            else
                m_FrameQueries.push_back(query);
        }
        // With a maximum of 1, the first present leaves one query and does not wait; the second
        // makes two, so the CPU waits for the first frame to finish. A maximum of 0 waits for the
        // frame just presented, and a negative one turns pacing off.
        while (!m_FrameQueries.empty() && int(m_FrameQueries.size()) > m_MaxBufferedFrames)
        {
            IDirect3DQuery9* oldest = m_FrameQueries.front();
            // The flush flag pushes pending commands to the GPU; without it the query might never
            // be reached and the loop would not end. Only S_FALSE means not finished yet, so an
            // error such as a lost device also ends the wait.
            while (oldest->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
                Sleep(1);
            oldest->Release();
            m_FrameQueries.pop_front();
        }
    }
    // From here on BeginFrame and PresentFrame do nothing for as long as the flag stays set. An
    // internal driver error is handled like a lost device, since it too needs a reset.
    if (result == D3DERR_DEVICELOST || result == D3DERR_DRIVERINTERNALERROR)
        deviceLost = true;
}

// Returns true if the device can be used, and false if it is still lost, in which case the caller
// has to try again later. The cached state is invalidated only after a successful recovery,
// because that is when the device is back at its defaults.
bool GfxDeviceD3D9::HandleInvalidState()
{
    if (!deviceLost)
        return true;
    // Render textures live in the default pool, which must be empty for the reset: their surfaces go
    // first, and are made again when next used.
    ReloadGfxResources(kReleaseRenderTextures);
    if (!HandleD3DDeviceLost())
        return false;
    InvalidateState();
    return true;
}

// Direct3D 9 refuses a reset while default-pool resources are alive, so the buffers and queries
// that can be made again are dropped here. The chunk buffer returns with the next GetDynamicVBO.
void GfxDeviceD3D9::ResetDynamicResources()
{
    if (m_DynamicVBO != nullptr)
        ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    ReleaseFrameQueries();
    UnloadAllDynamicVBOBuffers();
    ReleaseSharedIndexBuffer();
}

// Releases the markers without waiting for the GPU, so frame pacing starts over from an empty
// queue.
void GfxDeviceD3D9::ReleaseFrameQueries()
{
    for (IDirect3DQuery9* query : m_FrameQueries)
        query->Release();
    m_FrameQueries.clear();
}

// Brings the device up to date right before a draw. Fixed-function state goes first, then the
// built-in matrices, then the renderer's own properties, all writing into the constant caches. A
// register holds one pending value, so the last writer wins, and the commits must follow every one
// of these steps.
void GfxDeviceD3D9::BeforeDrawCall(bool immediateMode)
{
    IDirect3DDevice9* device = GetD3DDevice();
    const bool vertexShaderActive = IsShaderActive(kShaderVertex);
    // Fixed-function passes go through the generated vertex shaders where the caps ask for it; immediate
    // geometry always uses Direct3D's own vertex processing.
    const bool shaderPath = GetGraphicsCaps().fixedFunctionViaShaders && !immediateMode;
    // Switching between generated shaders and Direct3D's own vertex processing makes the record of
    // the path just left worthless. Going back to Direct3D's own processing also resets the
    // fixed-function state, so that it is sent in full. Immediate geometry drawn between meshes
    // triggers this in both directions when the caps ask for generated shaders.
    if (shaderPath != m_FixedFunctionShaderPath)
    {
        m_FixedFunction.ResetShaderPath();
        if (!shaderPath)
            m_FixedFunction.Reset();
        m_FixedFunctionShaderPath = shaderPath;
    }
    if (device != nullptr && shaderPath)
        m_FixedFunction.ApplyWithShader(
            device, vertexShaderActive, m_FixedFunctionShaders,
            [](void* target, int first, const float* values, int count)
            { static_cast<ShaderConstantCacheD3D9*>(target)->SetValues(first, values, count); },
            &m_VertexConstants);
    else if (device != nullptr)
        m_FixedFunction.Apply(device, vertexShaderActive, false);
    ApplyBuiltinMatrices();
    ApplySoftwareVertexProcessing(device);
    // Runs after the matrices, so a property that names the same register as an earlier value
    // replaces it for this draw.
    ApplyPendingProperties();
    m_VertexConstants.CommitVertexConstants(device);
    m_PixelConstants.CommitPixelConstants(device);
    // A renderer's own values belong to its draw alone.
    m_PendingProperties.Clear();
}

namespace
{
// Register k receives row k of the column-major matrix (the transpose of what is stored).
void SetMatrixByRows(ShaderConstantCacheD3D9& cache, int reg, const float* matrix)
{
    // For a translation, the x offset is stored at matrix[12] (column 3, row 0) and lands in
    // rows[3], the w part of the first register. A dot product of that register with a position
    // whose w is 1 then yields the transformed x.
    float rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = matrix[column * 4 + row];
    cache.SetValues(reg, rows, 4);
}

// Scales the rotation and scale part only; the translation column and the bottom row keep their
// values.
void ScaleUpperLeft3x3(float* matrix, float scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix[column * 4 + row] *= scale;
}
} // namespace

// Writes the per-object matrices and scale into the registers where the bound programs read them.
// A negative gpuIndex means that a program does not read the value, and a matrix that neither
// program wants is not computed. The values only enter the caches here; BeforeDrawCall commits
// them afterwards.
void GfxDeviceD3D9::ApplyBuiltinMatrices()
{
    const BuiltinShaderParamIndices& vertex = GetBuiltinParamIndices(kShaderVertex);
    const BuiltinShaderParamIndices& fragment = GetBuiltinParamIndices(kShaderFragment);
    auto wanted = [&](int index)
    { return vertex.mat[index].gpuIndex >= 0 || fragment.mat[index].gpuIndex >= 0; };
    // Computed once, written to each program that reads it.
    auto send = [&](int index, const float* matrix, bool byRows)
    {
        const std::pair<const BuiltinShaderParamIndices*, ShaderConstantCacheD3D9*> targets[] = {
            {&vertex, &m_VertexConstants}, {&fragment, &m_PixelConstants}};
        for (const auto& [table, cache] : targets)
        {
            const int reg = table->mat[index].gpuIndex;
            if (reg < 0)
                continue;
            if (byRows)
                SetMatrixByRows(*cache, reg, matrix);
            else
                cache->SetValues(reg, matrix, 4);
        }
    };

    const float* world = m_FixedFunction.GetWorldMatrix();
    const float* modelView = m_FixedFunction.GetWorldViewMatrix();
    const bool uniformScale = m_FixedFunction.GetNormalization() == 1;
    const float* instanceScale = GetBuiltinParamValues().instanceScale;
    if (wanted(kShaderInstanceMatMVP))
    {
        float mvp[16];
        MultiplyFF(m_FixedFunction.GetDeviceProjectionMatrix(), modelView, mvp);
        send(kShaderInstanceMatMVP, mvp, true);
    }
    if (wanted(kShaderInstanceMatMV))
        send(kShaderInstanceMatMV, modelView, true);
    // Sent without the row conversion on purpose: register k then receives column k of the
    // model-view matrix, which is row k of its transpose. The inverse transpose further down uses
    // the same shortcut on the inverse.
    if (wanted(kShaderInstanceMatTransMV))
        send(kShaderInstanceMatTransMV, modelView, false);
    if (wanted(kShaderInstanceMatInvTransMV))
    {
        float inverse[16];
        // The copy gives inverse defined contents whatever the inversion does with a matrix that
        // has no inverse.
        std::memcpy(inverse, modelView, sizeof(inverse));
        InvertMatrix4x4(modelView, inverse);
        // Normals of a uniformly scaled object come pre-scaled: the scale goes back in.
        if (uniformScale)
            ScaleUpperLeft3x3(inverse,
                              std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]));
        send(kShaderInstanceMatInvTransMV, inverse, false);
    }
    if (wanted(kShaderInstanceMatM))
        send(kShaderInstanceMatM, world, true);
    if (wanted(kShaderInstanceMatInvM))
    {
        float scaled[16], inverse[16];
        std::memcpy(scaled, world, sizeof(scaled));
        // Scaling before the inversion divides the 3x3 part of the result by the same factor. With
        // a world scale of 2 and instanceScale[3] at 0.5, the scaled matrix has unit scale and so
        // does its inverse. World itself must stay untouched, hence the copy.
        if (uniformScale)
            ScaleUpperLeft3x3(scaled, instanceScale[3]);
        InvertAffineMatrix4x4(scaled, inverse);
        send(kShaderInstanceMatInvM, inverse, true);
    }
    const int vertexScale = vertex.vec[kShaderInstanceVecScale].gpuIndex;
    const int fragmentScale = fragment.vec[kShaderInstanceVecScale].gpuIndex;
    if (vertexScale >= 0)
        m_VertexConstants.SetValues(vertexScale, instanceScale, 1);
    if (fragmentScale >= 0)
        m_PixelConstants.SetValues(fragmentScale, instanceScale, 1);
    // Texture matrices go to the vertex program only. The indexing relies on the enum values after
    // kShaderInstanceMatTexture0 being consecutive, one for each texture unit.
    for (int unit = 0; unit < FixedFunctionStateD3D9::kMaxTextureUnits; ++unit)
    {
        const int reg = vertex.mat[kShaderInstanceMatTexture0 + unit].gpuIndex;
        if (reg >= 0)
            SetMatrixByRows(m_VertexConstants, reg, m_FixedFunction.GetTextureMatrix(unit));
    }
}

// Switches a mixed device between hardware and software vertex processing, which Direct3D permits
// only on devices created for both. The call is made only on a change, so
// m_SoftwareVertexProcessing has to mirror the device; InvalidateState brings it back in step
// after a reset.
void GfxDeviceD3D9::ApplySoftwareVertexProcessing(IDirect3DDevice9* device)
{
    if (device == nullptr || !GetD3D9MixedVertexProcessing())
        return;
    const bool needed = m_FixedFunction.GetSoftwareFlags() != 0;
    if (needed == m_SoftwareVertexProcessing)
        return;
    device->SetSoftwareVertexProcessing(needed ? TRUE : FALSE);
    m_SoftwareVertexProcessing = needed;
}

// Expects a shader type within the range of m_BoundPrograms, since it does not check the index.
// Returns null if nothing is bound for the type, or if the type is neither vertex nor fragment,
// which lets ApplyPendingProperties loop over all types.
GpuProgramParameters* GfxDeviceD3D9::GetBoundParameters(int shaderType) const
{
    // The parameters belong to the program's owner; the lookup only readies its index.
    const GpuProgram* program = m_BoundPrograms[shaderType];
    if (program == nullptr)
        return nullptr;
    if (shaderType == kShaderVertex)
        return &const_cast<GpuProgramParameters&>(
            static_cast<const D3D9VertexShader*>(program)->GetParameters());
    if (shaderType == kShaderFragment)
        return &const_cast<GpuProgramParameters&>(
            static_cast<const D3D9PixelShader*>(program)->GetParameters());
    return nullptr;
}

// Writes the renderer's property values over those of the material, matching them by name against
// the parameters of the bound programs. Names that no bound program has are skipped.
void GfxDeviceD3D9::ApplyPendingProperties()
{
    const PropertyBlockArray<MaterialPropertyBlockEntry>& entries = m_PendingProperties.GetProperties();
    if (entries.size() == 0)
        return;
    const float* values = m_PendingProperties.GetBuffer().data();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const MaterialPropertyBlockEntry& entry = entries[i];
        const float* value = values + entry.firstFloat;
        // An entry is read only as far as it holds values (a matrix needs 16, a vector 4 or its first).
        const long long held = (long long)entry.rows * entry.cols * std::max(entry.arraySize, SInt32(0));
        // Entries that are too short are skipped. A 4 by 4 entry with one element holds 16 values
        // and passes; a 4 by 1 entry holds only 4 of the 16 needed and does not. The product is
        // formed in 64 bits so that large sizes cannot overflow, and a negative array size counts
        // as 0.
        const int needed = entry.rows == 4 ? 16 : entry.cols == 4 ? 4 : 1;
        if ((entry.rows != 1 && entry.rows != 4) || held < needed)
            continue;
        // A name can occur in both programs at different registers, so each program is looked up
        // on its own and written through its own cache.
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            GpuProgramParameters* params = GetBoundParameters(type);
            const GpuProgramParameters::ValueParameter* param =
                params != nullptr ? params->FindParam(entry.name) : nullptr;
            if (param == nullptr)
                continue;
            ShaderConstantCacheD3D9& cache = type == kShaderVertex ? m_VertexConstants : m_PixelConstants;
            if (entry.rows == 1)
            {
                // An entry that is not four columns wide supplies only its first value; the other
                // three components become 0, so a single float v is sent as (v, 0, 0, 0).
                const float vector[4] = {value[0], entry.cols == 4 ? value[1] : 0.0f,
                                         entry.cols == 4 ? value[2] : 0.0f,
                                         entry.cols == 4 ? value[3] : 0.0f};
                cache.SetValues(param->m_Index, vector, 1);
            }
            else if (entry.rows == 4)
                SetMatrixByRows(cache, param->m_Index, value);
        }
    }
}

// The block is copied because it is read only at the next draw. BeforeDrawCall clears the copy
// afterwards, so each draw that needs properties has to set them again.
void GfxDeviceD3D9::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    m_PendingProperties.CopyFrom(block);
}

void GfxDeviceD3D9::UpdateFFKeyForChannels(const ChannelAssigns& channels)
{
    m_FixedFunction.UpdateKeyForChannels(channels, IsShaderActive(kShaderVertex));
}

void GfxDeviceD3D9::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                        const float matrix[16])
{
    m_FixedFunction.NoteTextureUnitUsed(unit);
    m_FixedFunction.SetTextureTransform(unit, dimension, texGenMode, identity, matrix,
                                        IsShaderActive(kShaderVertex));
}

// Gathers what the combiner builder needs to know about the hardware: whether pixel shaders are
// usable, how many blend stages there are and which texture operations they support. Shaders made
// along the way go through m_CombinerShaders, which the destructor releases.
TextureCombinersHandle GfxDeviceD3D9::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                             const ShaderPropertySheet* properties,
                                                             bool hasVertexColor, bool addSpecular)
{
    CombinerDeviceD3D9 combinerDevice;
    combinerDevice.pixelShadersUsable = GetGraphicsCaps().hasPixelShaders11;
    combinerDevice.maxTextureBlendStages = int(GetD3D9Caps().MaxTextureBlendStages);
    combinerDevice.textureOpCaps = UInt32(GetD3D9Caps().TextureOpCaps);
    combinerDevice.cache = &m_CombinerShaders;
    // Assembles the shader text and creates the shader from the resulting tokens. It returns null
    // if there is no device, or if the assembly or the creation fails. The token buffer is
    // released in either outcome of the creation, since the device does not need it afterwards.
    combinerDevice.createPixelShader = [](const std::string& text) -> IDirect3DPixelShader9*
    {
        IDirect3DDevice9* device = GetD3DDevice();
        ID3DXBuffer* tokens = device != nullptr ? AssembleD3DShader(text) : nullptr;
        if (tokens == nullptr)
            return nullptr;
        IDirect3DPixelShader9* shader = nullptr;
        if (FAILED(device->CreatePixelShader(GetD3DXBufferTokens(tokens), &shader)))
            shader = nullptr;
        ReleaseD3DXBuffer(tokens);
        return shader;
    };
    return CreateD3D9TextureCombiners(count, texEnvs, properties, hasVertexColor, addSpecular,
                                      combinerDevice);
}

void GfxDeviceD3D9::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    DeleteD3D9TextureCombiners(static_cast<TextureCombinersD3D9*>(textureCombiners));
    textureCombiners = nullptr;
}

// Evaluates textures and constant colours from the property sheet into local arrays, then passes
// these on. SetTextureCombinersThreadable therefore works from prepared values and never touches
// the sheet itself.
void GfxDeviceD3D9::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                        const ShaderPropertySheet* properties)
{
    const TextureCombinersD3D9* combiners = static_cast<const TextureCombinersD3D9*>(textureCombiners);
    if (combiners == nullptr)
        return;
    // The stage count is capped to the size of the two arrays below.
    const int count = std::min(combiners->stageCount, int(kCombinerMaxStagesD3D9));
    TexEnvUnitData data[kCombinerMaxStagesD3D9];
    float colors[kCombinerMaxStagesD3D9][4] = {};
    for (int unit = 0; unit < count; ++unit)
    {
        const TextureBinding& binding = combiners->bindings[unit];
        FindTexEnvForBinding(binding, properties)->PrepareData(-1, properties, data[unit]);
        binding.constantColor.Evaluate(properties, colors[unit]);
    }
    SetTextureCombinersThreadable(textureCombiners, data, colors);
}

// Binds the textures, transforms and constant colours of a pass, using either a pixel shader or
// the texture stages. The data and colour arrays must cover the pass's stages, up to
// kCombinerMaxStagesD3D9.
void GfxDeviceD3D9::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                  const TexEnvUnitData* texUnitData, const float colors[][4])
{
    const TextureCombinersD3D9* combiners = static_cast<const TextureCombinersD3D9*>(textureCombiners);
    IDirect3DDevice9* device = GetD3DDevice();
    if (combiners == nullptr || device == nullptr)
        return;
    const int stages = std::min(combiners->stageCount, int(kCombinerMaxStagesD3D9));
    const int units =
        std::clamp(GetGraphicsCaps().maxTextureUnits, 0, int(TextureBindingsD3D9::kFragmentSlots));
    // Walks all fragment units the hardware offers, not just those in use, so that textures of an
    // earlier pass do not linger. With 2 stages and 8 units, units 0 and 1 are set up and units 2
    // to 7 are cleared.
    for (int unit = 0; unit < units; ++unit)
    {
        if (unit < stages)
        {
            const TexEnvUnitData& data = texUnitData[unit];
            SetTexture(kShaderFragment, unit, unit, data.textureID, data.GetDimension(), data.mipBias);
            if (unit < kCombinerMaxStagesD3D9)
                SetTextureTransform(unit, data.GetDimension(), data.GetTexGen(), data.IsIdentity(),
                                    data.matrix);
            continue;
        }
        // Units past the pass's stages: no coordinates generated for them, no texture left bound.
        if (unit < kCombinerMaxStagesD3D9)
            m_FixedFunction.LimitTextureUnits(unit);
        m_TextureBindings.UnbindFragmentStage(device, unit);
    }
    if (combiners->pixelShader == nullptr)
    {
        // This path does without a pixel shader, and the record is cleared to match. The next pass
        // that has one will then see a difference and bind it.
        ApplyCombinerStagesD3D9(device, *combiners, colors);
        m_PixelShader = nullptr;
        m_BoundCombinerId = 0;
        return;
    }
    // The shader reads stage s's constant colour from c<s>.
    for (int s = 0; s < stages; ++s)
        m_PixelConstants.SetValues(s, colors[s], 1);
    // Both the id and the pointer have to match before the bind is skipped, because programs
    // change m_PixelShader too, and DestroySubProgram clears the pointer without touching the id.
    if (m_BoundCombinerId != combiners->uniqueId || m_PixelShader != combiners->pixelShader)
    {
        device->SetPixelShader(combiners->pixelShader);
        m_PixelShader = combiners->pixelShader;
        m_BoundCombinerId = combiners->uniqueId;
    }
}

void GfxDeviceD3D9::ImmediateVertex(float x, float y, float z)
{
    m_Immediate.AddVertex(x, y, z,
                          [this]
                          {
                              // The callback splits a running batch: it draws what has been
                              // collected and goes on in the same primitive mode. The mode is read
                              // first, since ending the batch may clear it.
                              const GfxPrimitiveType mode = m_Immediate.GetMode();
                              ImmediateEnd();
                              ImmediateBegin(mode);
                          });
}

// Without a device the collected vertices are discarded, so they cannot leak into a later batch.
// Otherwise the draw setup is passed as a callback with the immediate flag, which keeps the
// generated fixed-function shaders out of this draw.
void GfxDeviceD3D9::ImmediateEnd()
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr)
    {
        m_Immediate.Reset();
        return;
    }
    m_Immediate.Draw(
        device, [this] { BeforeDrawCall(true); }, GetDrawStats());
}

// Returns false without touching the output when there is no device; ReadbackImage behaves the
// same way.
bool GfxDeviceD3D9::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    IDirect3DDevice9* device = GetD3DDevice();
    return device != nullptr && CaptureScreenshotD3D9(device, left, bottom, width, height, rgba32);
}

bool GfxDeviceD3D9::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                  int destX, int destY)
{
    IDirect3DDevice9* device = GetD3DDevice();
    return device != nullptr && ReadbackImageD3D9(device, image, left, bottom, width, height, destX, destY);
}

void GfxDeviceD3D9::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle /*depth*/, int x,
                                          int y, int width, int height)
{
    IDirect3DDevice9* device = GetD3DDevice();
    const RenderSurfaceD3D9* surface = AsD3D9Surface(color);
    if (device == nullptr || surface == nullptr || surface->textureID == 0)
        return;
    const TexturesD3D9::Entry* entry = m_Textures.FindTexture(surface->textureID);
    // Only plain 2D textures are accepted; cube and volume textures, or an ID without an object,
    // end the call silently. The type test is also what makes the cast below valid.
    if (entry == nullptr || entry->texture == nullptr || entry->texture->GetType() != D3DRTYPE_TEXTURE)
        return;
    GrabIntoRenderTextureD3D9(device, static_cast<IDirect3DTexture9*>(entry->texture), x, y, width, height);
}

void GfxDeviceD3D9::SetCurrentTargetSize(int width, int height)
{
    currentTargetWidth = width;
    currentTargetHeight = height;
}

// Updates the current target size along with the records of the back buffer's colour and depth
// surfaces. SetRenderTargets takes its starting size from the colour record, so the records have
// to follow each size change.
void GfxDeviceD3D9::SetBackBufferSize(int width, int height)
{
    SetCurrentTargetSize(width, height);
    for (D3D9RenderSurface* record : {&GetD3D9BackBufferColor(), &GetD3D9BackBufferDepth()})
    {
        record->width = width;
        record->height = height;
    }
}

// Returns null for an unknown ID. No reference is added, so the caller borrows the pointer and
// must not release it.
void* GfxDeviceD3D9::GetNativeTexturePointer(TextureID texture)
{
    const TexturesD3D9::Entry* entry = m_Textures.FindTexture(texture);
    return entry != nullptr ? entry->texture : nullptr;
}

// Only queues the values; they reach the device with the next BeforeDrawCall. The same holds for
// SetPixelConstants.
void GfxDeviceD3D9::SetVertexConstants(int reg, const float* values, int count)
{
    m_VertexConstants.SetValues(reg, values, count);
}

void GfxDeviceD3D9::SetPixelConstants(int reg, const float* values, int count)
{
    m_PixelConstants.SetValues(reg, values, count);
}

void GfxDeviceD3D9::SetVertexTexture(int unit, const TexEnvUnitData& data)
{
    SetTexture(kShaderVertex, unit, unit, data.textureID, data.GetDimension(), data.mipBias);
}

void GfxDeviceD3D9::ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data)
{
    SetTexture(kShaderFragment, unit, samplerUnit, data.textureID, data.GetDimension(), data.mipBias);
}

void GfxDeviceD3D9::RegisterTexture(TextureID id, IDirect3DBaseTexture9* texture)
{
    m_Textures.AddTexture(id, texture);
    // A new object under an ID that may be bound still: the next binding sends it.
    m_TextureBindings.Forget(id);
}

void GfxDeviceD3D9::UnregisterTexture(TextureID id)
{
    m_Textures.DeleteTexture(id);
    m_TextureBindings.Forget(id);
}

void GfxDeviceD3D9::UnbindTexture(TextureID id)
{
    m_TextureBindings.UnbindEverywhere(GetD3DDevice(), id);
}

void GfxDeviceD3D9::CountRenderTargetChange()
{
    if (m_Stats.active)
        ++m_Stats.renderTargetChanges;
}

// Loads Direct3D, reads the caps and creates the device, in that order, and returns null if a step
// fails. On success the caller owns the result, which was allocated with ENGINE_NEW under
// kMemGfxDevice and has to be freed to match.
GfxDeviceD3D9* CreateD3D9GfxDevice(bool reference, HWND window, int width, int height)
{
    if (!LoadDirect3D9(reference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL))
        return nullptr;
    if (!FillD3D9Caps())
    {
        CleanupDirect3D9();
        return nullptr;
    }
    GfxDeviceD3D9* device = ENGINE_NEW(GfxDeviceD3D9, kMemGfxDevice)();
    D3D9InitializeResult result;
    if (!InitializeD3D9(*device, window, width, height, 0, false, 0, 0, result))
    {
        // No separate cleanup is needed here, because the destructor also unloads Direct3D. The
        // caps failure above has to do it by hand, as no object exists at that point.
        ENGINE_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    device->SetCurrentTargetSize(width, height);
    device->GetFixedFunctionState().SetCaps(GetFixedFunctionCapsD3D9());
    // The threaded client's worker, started after this, calls Direct3D: it must be a thread Wine knows.
    UseWin32ThreadsForEngineThreads();
    // The render state reaches the new Direct3D device (construction had none to send it to).
    device->InvalidateState();
    return device;
}
