/*
 * Turns program text into Direct3D 11 shader objects and hands their parameter values to the
 * device at draw time. CreateD3D11GpuProgram picks a class by the kind of source; its constructor
 * runs Create, which decodes the text and makes the shader without fog, while GetFogVariant adds
 * the fogged ones when first asked. ApplyGpuProgram walks a packed value buffer and passes what it
 * finds to the current shader target. Vertex programs fetch their input signature from that target
 * while being built, so it should be set before they are created.
 */
#include "Runtime/GfxDevice/d3d11/D3D11GpuProgram.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ===================================================================================================
// [Target]

namespace
{
// Lets programs be made and applied with no device object present. FindAndBindConstantBuffer
// answers -1, which makes ApplyGpuProgram read past the values without writing them.
class NoShaderTarget : public D3D11ShaderTarget
{
public:
    const void* GetInputSignatureID(const UInt8*, size_t) override { return nullptr; }
    void SetCurrentInputSignature(const void*) override {}
    void UnbindConstantBuffers(ShaderType) override {}
    int FindAndBindConstantBuffer(int, ShaderType, int, int) override { return -1; }
    void SetConstantBufferBytes(int, int, const void*, int) override {}
    void SetTexture(ShaderType, int, int, TextureID, int, float) override {}
    void ApplyPixelTexture(int, int, const TexEnvUnitData&) override {}
    void SetComputeBuffer(ShaderType, int, ComputeBufferID) override {}
};

NoShaderTarget s_NoTarget;
// Kept non-null by SetD3D11ShaderTarget, which is why the calls through it need no check.
D3D11ShaderTarget* s_Target = &s_NoTarget;
} // namespace

// The target is borrowed, not owned: it must outlive its use here, and passing null before it is
// destroyed puts the empty target back.
void SetD3D11ShaderTarget(D3D11ShaderTarget* target)
{
    s_Target = target != nullptr ? target : &s_NoTarget;
}

// Reports the empty target as null, so a caller can tell whether a real one is set.
D3D11ShaderTarget* GetD3D11ShaderTarget()
{
    return s_Target == &s_NoTarget ? nullptr : s_Target;
}

// ===================================================================================================
// [Programs]

namespace
{
// The short names of the debug names and the fog messages, by stage.
const char* GetStagePrefix(ShaderType stage)
{
    switch (stage)
    {
    case kShaderVertex: return "VS";
    case kShaderFragment: return "PS";
    case kShaderGeometry: return "GS";
    case kShaderHull: return "HS";
    case kShaderDomain: return "DS";
    default: return "??";
    }
}

// Needs a device; the caller checks for null.
bool IsFeatureLevel9(ID3D11Device* device)
{
    return device->GetFeatureLevel() < D3D_FEATURE_LEVEL_10_0;
}

// Steps over one value of the value buffer (as PrepareValues wrote it) and returns where the next
// starts; a matrix or array is a float count and that many floats (read into matrix, zero-padded to 16),
// any other value four floats.
const UInt8* ReadValue(const GpuProgramParameters::ValueParameter& param, const UInt8* buffer, bool& isMatrix,
                       float (&values)[16])
{
    // A plain vector takes 16 bytes. A 4x4 matrix takes 68: the count 16 in 4 bytes, then 64 bytes
    // of floats.
    isMatrix = param.m_RowCount != 1 || param.m_ArraySize > 1;
    std::fill(values, values + 16, 0.0f);
    if (!isMatrix)
    {
        std::memcpy(values, buffer, 4 * sizeof(float));
        return buffer + 4 * sizeof(float);
    }
    SInt32 count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    // A negative count is taken as none, so the cursor can never move backwards.
    count = std::max(count, SInt32(0));
    // The copy stops at 16 floats but the step does not: an array of 20 floats fills the 16 values
    // and still moves the cursor by 84 bytes, to where the next value starts.
    std::memcpy(values, buffer + sizeof(count), sizeof(float) * size_t(std::min(count, SInt32(16))));
    return buffer + sizeof(count) + sizeof(float) * size_t(count);
}
// One of the device's Create*Shader methods, without class linkage; null on failure.
template <typename Shader>
ID3D11DeviceChild* MakeDeviceShader(ID3D11Device* device,
                                    HRESULT (STDMETHODCALLTYPE ID3D11Device::*create)(const void*, SIZE_T,
                                                                                      ID3D11ClassLinkage*, Shader**),
                                    const UInt8* bytecode, size_t size)
{
    Shader* shader = nullptr;
    if (SUCCEEDED((device->*create)(bytecode, size, nullptr, &shader)))
        return shader;
    if (shader != nullptr)
        shader->Release();
    return nullptr;
}
} // namespace

D3D11CommonShader::D3D11CommonShader(ShaderType stage, GpuProgramType kind) : m_Stage(stage), m_Bytecode(kMemGfxDevice)
{
    m_GpuProgramType = kind;
}

// Every filled entry owns one reference, shared ones included (see ShareFogVariant), so releasing
// them one by one comes out even.
D3D11CommonShader::~D3D11CommonShader()
{
    for (ID3D11DeviceChild*& variant : m_FogVariants)
    {
        if (variant != nullptr)
            variant->Release();
        variant = nullptr;
    }
}

// Returns null without a device or with empty bytecode, and otherwise a shader whose one reference
// belongs to the caller. The stage decides which creation method runs.
ID3D11DeviceChild* D3D11CommonShader::CreateDeviceShader(const UInt8* bytecode, size_t size) const
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || size == 0)
        return nullptr;
    switch (m_Stage)
    {
    case kShaderVertex: return MakeDeviceShader(device, &ID3D11Device::CreateVertexShader, bytecode, size);
    case kShaderFragment: return MakeDeviceShader(device, &ID3D11Device::CreatePixelShader, bytecode, size);
    case kShaderGeometry: return MakeDeviceShader(device, &ID3D11Device::CreateGeometryShader, bytecode, size);
    case kShaderHull: return MakeDeviceShader(device, &ID3D11Device::CreateHullShader, bytecode, size);
    case kShaderDomain: return MakeDeviceShader(device, &ID3D11Device::CreateDomainShader, bytecode, size);
    default: return nullptr;
    }
}

bool D3D11CommonShader::Create(const std::string& source)
{
    ID3D11Device* device = GetD3D11Device();
    // A 9.x device needs the level-9 form of the program, so the decoder is told which one to
    // pick. Without a device the text is still decoded, but no shader comes of it.
    const bool level9 = device != nullptr && IsFeatureLevel9(device);
    m_ProgramLevel = DecodeShaderText(source.data(), source.size(), level9, m_Bytecode);
    // Only vertex programs are matched against a vertex layout, so the other stages have no use
    // for a signature.
    if (m_Stage == kShaderVertex)
        m_InputSignature = s_Target->GetInputSignatureID(m_Bytecode.data(), m_Bytecode.size());
    // Entry 0 is the program without fog. Every other entry is made from the same bytecode, which
    // is why m_Bytecode is kept.
    m_FogVariants[0] = CreateDeviceShader(m_Bytecode.data(), m_Bytecode.size());
    if (m_FogVariants[0] == nullptr)
    {
        ConsolePrintf("D3D shader create error for shader %s\n", source.c_str());
        return false;
    }
    char name[32];
    // The number is the length of the program's text; the names of fog variants carry the patched
    // bytecode's size instead.
    std::snprintf(name, sizeof(name), "%s-%d", GetStagePrefix(m_Stage), int(source.size()));
    SetDebugObjectName(m_FogVariants[0], name);
    return true;
}

bool D3D11CommonShader::CreateFogVariant(int fogMode)
{
    // Vertex, domain and pixel programs: a patched copy (never for level-9 programs).
    dynamic_array<UInt8> patched(kMemGfxDevice);
    // No patch could be made, for instance for a level-9 program. GetFogVariant notes the failure
    // and draws with entry 0.
    if (!MakeFogVariantBytecode(m_Stage, m_ProgramLevel, m_Bytecode, fogMode, patched))
        return false;
    m_FogVariants[fogMode] = CreateDeviceShader(patched.data(), patched.size());
    if (m_FogVariants[fogMode] == nullptr)
    {
        ConsolePrintf("D3D11 shader create error for %s with fog mode %i\n", GetStagePrefix(m_Stage), fogMode);
        return false;
    }
    char name[48];
    std::snprintf(name, sizeof(name), "%s-%d-fog-%d", GetStagePrefix(m_Stage), int(patched.size()), fogMode);
    SetDebugObjectName(m_FogVariants[fogMode], name);
    return true;
}

// Geometry and hull programs do not see fog: every fog mode draws with the one shader, one reference
// per entry.
bool D3D11CommonShader::ShareFogVariant(int fogMode)
{
    // Entry 0 must exist, which GetFogVariant checks before coming here. The extra reference is
    // the one the destructor releases for this entry.
    m_FogVariants[0]->AddRef();
    m_FogVariants[fogMode] = m_FogVariants[0];
    return true;
}

// Returns the shader to draw with for a fog mode, making it on first use and keeping it. The
// pointer is borrowed from the table, and it is null only when the program itself could not be
// created. The checks go from cheapest to dearest, so a mode already made costs one lookup.
ID3D11DeviceChild* D3D11CommonShader::GetFogVariant(int fogMode, bool domainShaderBound, bool& failed)
{
    failed = false;
    if (fogMode <= kFogDisabled)
        return m_FogVariants[0];
    if (fogMode >= kD3D11FogVariantCount)
    {
        failed = true; // no such fog mode: draw without fog
        return m_FogVariants[0];
    }
    if (m_FogVariants[fogMode] != nullptr)
        return m_FogVariants[fogMode];
    // One bit for each mode: a failure with mode 2 sets the value 4, and later requests for that
    // mode stop here and do not patch and compile again at every draw.
    if ((m_FailedFogModes & (1u << fogMode)) != 0)
    {
        failed = true;
        return m_FogVariants[0];
    }
    // With a domain program bound, its outputs and not the vertex program's reach the rasterizer,
    // so fog belongs there. This is not recorded as a failure, so the vertex program can still get
    // its variant for a draw without tessellation.
    if (m_Stage == kShaderVertex && domainShaderBound)
        return m_FogVariants[0];
    if (m_FogVariants[0] != nullptr && CreateFogVariant(fogMode))
        return m_FogVariants[fogMode];
    m_FailedFogModes |= 1u << fogMode;
    return m_FogVariants[0];
}

// The buffer has no index of its own: loose values, constant buffers, textures and compute buffers
// follow each other in the order of the parameter lists. Each loop therefore has to move the
// cursor over everything it meets, used or not, or all later reads would be off.
void D3D11CommonShader::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    D3D11ShaderTarget& target = *s_Target;
    // Comes before the binding below, so that buffers of the stage's previous program do not
    // linger in slots this one leaves alone.
    target.UnbindConstantBuffers(m_Stage);
    bool isMatrix = false;
    float values[16];
    // Values outside constant buffers have no place on this device; they are stepped over.
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
        buffer = ReadValue(param, buffer, isMatrix, values);
    for (const GpuProgramParameters::ConstantBuffer& constantBuffer : params.GetConstantBuffers())
    {
        const int index = target.FindAndBindConstantBuffer(constantBuffer.m_Name.index, m_Stage,
                                                           constantBuffer.m_BindIndex, constantBuffer.m_Size);
        for (const GpuProgramParameters::ValueParameter& param : constantBuffer.m_ValueParams)
        {
            // Read before the index is tested, because the values of a buffer that could not be
            // bound still take up room in the stream.
            buffer = ReadValue(param, buffer, isMatrix, values);
            if (index < 0)
                continue;
            // A vector writes only its own columns: one of three columns writes 12 bytes, so a
            // float packed into the remaining 4 bytes of that register is not overwritten.
            const int size = isMatrix ? 16 * int(sizeof(float)) : 4 * int(param.m_ColCount);
            target.SetConstantBufferBytes(index, param.m_Index, values, std::min(size, 16 * int(sizeof(float))));
        }
    }
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        // Copied out because the packed stream promises no alignment. The cursor moves by the
        // fixed slot size that the buffer's layout uses.
        std::memcpy(&data, buffer, sizeof(data));
        buffer += GpuProgramParameters::kTextureValueSize;
        // Pixel programs pass on the whole unit data; the other stages need just the texture and
        // its dimension, taken from the low flag bits by the mask.
        if (m_Stage == kShaderFragment)
            target.ApplyPixelTexture(texture.m_Index, texture.m_SamplerIndex, data);
        else
            target.SetTexture(m_Stage, texture.m_Index, texture.m_SamplerIndex, data.textureID,
                              int(data.flags & TexEnvUnitData::kDimensionMask), 0.0f);
    }
    for (const GpuProgramParameters::BufferParameter& bufferParam : params.GetBufferParams())
    {
        ComputeBufferID id = 0;
        std::memcpy(&id, buffer, sizeof(id));
        buffer += GpuProgramParameters::kBufferValueSize;
        target.SetComputeBuffer(m_Stage, bufferParam.m_Index, id);
    }
}

// A constructor cannot return the failure of Create, so it is left in m_NotSupported, and the
// object stays valid to hold and delete. The other stages do the same.
D3D11VertexShader::D3D11VertexShader(const std::string& source)
    : D3D11CommonShader(kShaderVertex, kGpuProgramVertex)
{
    if (!Create(source))
        m_NotSupported = true;
}

void D3D11VertexShader::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    // Set ahead of the shared part so that the target knows the signature of the vertex program
    // whose values follow.
    s_Target->SetCurrentInputSignature(m_InputSignature);
    D3D11CommonShader::ApplyGpuProgram(params, buffer);
}

D3D11PixelShader::D3D11PixelShader(const std::string& source)
    : D3D11CommonShader(kShaderFragment, kGpuProgramFragment)
{
    if (!Create(source))
        m_NotSupported = true;
}

D3D11GeometryShader::D3D11GeometryShader(const std::string& source)
    : D3D11CommonShader(kShaderGeometry, kGpuProgramGeometry)
{
    if (!Create(source))
        m_NotSupported = true;
}

bool D3D11GeometryShader::CreateFogVariant(int fogMode)
{
    return ShareFogVariant(fogMode);
}

D3D11HullShader::D3D11HullShader(const std::string& source) : D3D11CommonShader(kShaderHull, kGpuProgramHull)
{
    if (!Create(source))
        m_NotSupported = true;
}

bool D3D11HullShader::CreateFogVariant(int fogMode)
{
    return ShareFogVariant(fogMode);
}

// Has no fog override, unlike geometry and hull programs: with tessellation on, this is the stage
// whose output is patched for fog.
D3D11DomainShader::D3D11DomainShader(const std::string& source)
    : D3D11CommonShader(kShaderDomain, kGpuProgramDomain)
{
    if (!Create(source))
        m_NotSupported = true;
}

// ===================================================================================================
// [Factory]

GpuProgram* CreateD3D11GpuProgram(const std::string& source)
{
    // Null comes back without a device, or when the source is not meant for this renderer and
    // feature level. Otherwise the caller owns the new object, which may still be marked as not
    // supported if its shader could not be made.
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return nullptr;
    const GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    const int rank = GetFeatureLevelIndex(UInt32(device->GetFeatureLevel()));
    if (!IsGpuProgramSourceForDevice(kind, kGfxRendererD3D11, rank, false))
        return nullptr;
    // The level-9 kinds share the classes of the full ones, since Create picks the bytecode form
    // from the device's own level.
    switch (kind)
    {
    case kProgramSourceD3D11Level9Vertex:
    case kProgramSourceD3D11Vertex: return new D3D11VertexShader(source);
    case kProgramSourceD3D11Level9Pixel:
    case kProgramSourceD3D11Pixel: return new D3D11PixelShader(source);
    case kProgramSourceD3D11Geometry: return new D3D11GeometryShader(source);
    case kProgramSourceD3D11Hull: return new D3D11HullShader(source);
    case kProgramSourceD3D11Domain: return new D3D11DomainShader(source);
    default: return nullptr;
    }
}
