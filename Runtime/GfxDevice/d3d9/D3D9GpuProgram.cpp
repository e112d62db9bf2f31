/*
 * Turns shader-model assembly text into Direct3D 9 shaders and supplies them with constants and
 * textures. A constructor classifies, assembles and creates the program as written into slot 0,
 * and GetShader fills the other slots with fog variants when a mode is first asked for.
 * ApplyGpuProgram then reads a packed buffer in the order of the parameter lists and writes
 * through the shared s_Target. For a pixel program, GetShader has to run for a fog mode before
 * ApplyGpuProgram can write that mode's constants, because it picks their registers.
 */
#include "Runtime/GfxDevice/d3d9/D3D9GpuProgram.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderFog.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderText.h"
#include "Runtime/Utilities/LogAssert.h"

#include <d3dx9shader.h>

#include <cstring>

// ===================================================================================================
// [Assembler]

namespace
{
// Has to match the exported D3DXAssembleShader exactly: the function is looked up by name at run
// time, so the compiler cannot check the signature or calling convention.
typedef HRESULT(WINAPI* AssembleShaderFunction)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                                ID3DXBuffer**, ID3DXBuffer**);

// D3DXSHADER_SKIPVALIDATION: the texts come from the offline compiler, which validated them.
const DWORD kAssembleFlags = 2;

// The static's initialiser runs once and its result is kept even when null, so a failed lookup is
// neither retried nor logged again.
AssembleShaderFunction GetAssembler()
{
    // Loaded like d3d9.dll, once for the process; it stays loaded for the programs' lifetime.
    static AssembleShaderFunction s_Assemble = []
    {
        HMODULE library = LoadLibraryA("d3dx9_43.dll");
        AssembleShaderFunction function = nullptr;
        if (library != nullptr)
            function = reinterpret_cast<AssembleShaderFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "D3DXAssembleShader")));
        if (function == nullptr)
            ErrorString("D3D shader assembler (d3dx9_43.dll) not found: shader programs are not supported");
        return function;
    }();
    return s_Assemble;
}
} // namespace

// The caller owns the returned buffer and gives it back with ReleaseD3DXBuffer. Each path that
// returns null has already released whatever the assembler handed out.
ID3DXBuffer* AssembleD3DShader(std::string_view text)
{
    AssembleShaderFunction assemble = GetAssembler();
    if (assemble == nullptr)
        return nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    // The length is passed explicitly, so text needs no terminating zero. The two nulls mean no
    // macros and no include handler: the text has to be self-contained.
    HRESULT result =
        assemble(text.data(), UINT(text.size()), nullptr, nullptr, kAssembleFlags, &shader, &errors);
    if (SUCCEEDED(result) && shader != nullptr)
    {
        // A successful assembly can still come with a message buffer; it is released unread.
        if (errors != nullptr)
            errors->Release();
        return shader;
    }
    if (errors != nullptr)
    {
        if (errors->GetBufferSize() != 0)
        {
            const char* messages = static_cast<const char*>(errors->GetBufferPointer());
            // strnlen stops at the terminator if there is one and at the buffer's end otherwise,
            // so the message neither contains the zero nor reads past the buffer.
            std::string_view errorText(messages, strnlen(messages, errors->GetBufferSize()));
            ErrorString(FormatD3DShaderAssemblyError(GetCurrentShaderName(), errorText, text));
        }
        errors->Release();
    }
    if (shader != nullptr)
        shader->Release();
    return nullptr;
}

// The pointer leads into the buffer's own memory and is valid only until the buffer is released.
const DWORD* GetD3DXBufferTokens(ID3DXBuffer* buffer)
{
    return static_cast<const DWORD*>(buffer->GetBufferPointer());
}

void ReleaseD3DXBuffer(ID3DXBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->Release();
}

// ===================================================================================================
// [Constants]

namespace
{
// Without the device object: constants straight to the device, no fog, no textures.
class DirectProgramTarget : public D3D9ProgramTarget
{
public:
    void SetVertexConstants(int reg, const float* values, int count) override
    {
        // Without a device the write is dropped.
        if (IDirect3DDevice9* device = GetD3DDevice())
            device->SetVertexShaderConstantF(reg, values, count);
    }
    void SetPixelConstants(int reg, const float* values, int count) override
    {
        if (IDirect3DDevice9* device = GetD3DDevice())
            device->SetPixelShaderConstantF(reg, values, count);
    }
    // This mode makes D3D9PixelShader::ApplyGpuProgram return before it asks for the fog, so the
    // zeroed m_Fog is not turned into constants.
    int GetFogMode() override { return kFogDisabled; }
    const GfxFogParams& GetFog() override { return m_Fog; }
    void SetVertexTexture(int, const TexEnvUnitData&) override {}
    void ApplyPixelTexture(int, int, const TexEnvUnitData&) override {}

private:
    GfxFogParams m_Fog = {};
};

DirectProgramTarget s_DirectTarget;
// Never null, which is why the code below uses it unchecked. It is not owned: a target that was
// set has to live until another one, or null, replaces it.
D3D9ProgramTarget* s_Target = &s_DirectTarget;

// Writes the value parameters of the buffer (laid out as SetShaders prepared it) and returns the end of
// what it read: a vector is four floats, anything else a float count and that many floats, of which a
// matrix's first 16 (column-major) go transposed into four registers.
const UInt8* ApplyValueParameters(const GpuProgramParameters& params, const UInt8* buffer, bool vertex)
{
    // The buffer carries no tags or register numbers, so params has to be the same set, in the
    // same order, that the buffer was written for. One mismatch shifts everything read after it.
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.m_ArraySize == 1 && param.m_RowCount == 1)
        {
            float values[4];
            std::memcpy(values, buffer, sizeof(values));
            buffer += sizeof(values);
            if (vertex)
                s_Target->SetVertexConstants(param.m_Index, values, 1);
            else
                s_Target->SetPixelConstants(param.m_Index, values, 1);
            continue;
        }
        SInt32 count = 0;
        // Copied out rather than read through a cast pointer, since nothing here guarantees the
        // buffer's alignment.
        std::memcpy(&count, buffer, sizeof(count));
        buffer += sizeof(count);
        float matrix[16] = {};
        // The copy is clamped to 0 to 16 floats, but the step at the loop's end uses the full
        // count. A count of 20 copies 16 floats and skips 80 bytes; a count of 6 leaves the last
        // ten elements zero.
        std::memcpy(matrix, buffer, sizeof(float) * size_t(count < 16 ? (count > 0 ? count : 0) : 16));
        float rows[16];
        // Each register receives one matrix row. For a column-major translation, matrix[12] lands
        // in rows[3], the w of the first register, so a four-component dot product per register
        // transforms a position.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                rows[row * 4 + column] = matrix[column * 4 + row];
        if (vertex)
            s_Target->SetVertexConstants(param.m_Index, rows, 4);
        else
            s_Target->SetPixelConstants(param.m_Index, rows, 4);
        buffer += sizeof(float) * size_t(count > 0 ? count : 0);
    }
    return buffer;
}

// Guards the per-mode arrays and the failure bits: a mode has to pass here before it is used as an
// index or a shift count.
bool IsFogVariantMode(int fogMode)
{
    return fogMode > kFogDisabled && fogMode < kD3D9FogVariantCount;
}
} // namespace

void SetD3D9ProgramTarget(D3D9ProgramTarget* target)
{
    s_Target = target != nullptr ? target : &s_DirectTarget;
}

// ===================================================================================================
// [Programs]

const GpuProgramParameters& GetD3D9ProgramParameters(const ShaderProgram* owner)
{
    // Static, so the reference returned for a program without an owner stays valid.
    static const GpuProgramParameters s_NoParameters;
    return owner != nullptr ? const_cast<ShaderProgram*>(owner)->GetParams() : s_NoParameters;
}

namespace
{
// Slots of variants that were not made are null and are skipped. Each slot is taken by reference
// so that it can be cleared after its release.
template <typename Shader> void ReleaseVariants(Shader* (&shaders)[kD3D9FogVariantCount])
{
    for (Shader*& shader : shaders)
    {
        if (shader != nullptr)
            shader->Release();
        shader = nullptr;
    }
}

// Failure is split in two because callers report only kNotCreated. AssembleD3DShader logs assembly
// errors itself; kNotAssembled also covers a missing device and, in GetShader, a fog patch that
// did not apply.
enum MakeResult
{
    kMade,
    kNotAssembled,
    kNotCreated
};

// Assembles text and creates the Direct3D shader from it with create(device, tokens, out).
template <typename Shader, typename Create>
MakeResult AssembleAndCreate(std::string_view text, Shader*& outShader, Create create)
{
    IDirect3DDevice9* device = GetD3DDevice();
    ID3DXBuffer* tokens = device != nullptr ? AssembleD3DShader(text) : nullptr;
    if (tokens == nullptr)
        return kNotAssembled;
    const HRESULT result = create(device, GetD3DXBufferTokens(tokens), &outShader);
    // Direct3D keeps its own copy of the tokens, so the buffer can go right after the call,
    // whether creation succeeded or not.
    ReleaseD3DXBuffer(tokens);
    if (SUCCEEDED(result))
        return kMade;
    // A null slot is how GetShader and ApplyGpuProgram recognise a variant that does not exist.
    outShader = nullptr;
    return kNotCreated;
}

// Creating either kind: the capability, the shader model and refusal, the fog-mode-0 shader, and the
// text kept for the fog variants of shader-model 3.0 programs.
template <typename Shader, typename Create>
bool CreateProgram(std::string_view source, bool vertex, int& outShaderModel, std::string& outSource,
                   Shader*& outShader, Create create)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!(vertex ? caps.hasVertexPrograms : caps.hasFragmentPrograms))
        return false;
    const D3D9ShaderTextKind kind = ClassifyD3D9ShaderText(source, vertex, caps.shaderLevel);
    if (kind.refused)
        return false;
    // Stored before assembly, so the shader model is known even for a program that then fails to
    // assemble.
    outShaderModel = kind.shaderModel;
    const MakeResult made = AssembleAndCreate(source, outShader, create);
    if (made == kNotCreated)
        ConsolePrintf("D3D shader create error for shader %s\n", std::string(source).c_str());
    if (made != kMade)
        return false;
    // An empty kept text marks a program without fog variants, and GetShader and ApplyGpuProgram
    // test for just that. Direct3D 9 leaves fog blending to the shader itself from pixel shader
    // 3.0 on.
    if (kind.isShaderModel3)
        outSource = source;
    return true;
}

HRESULT CreateVertex(IDirect3DDevice9* device, const DWORD* tokens, IDirect3DVertexShader9** out)
{
    return device->CreateVertexShader(tokens, out);
}

HRESULT CreatePixel(IDirect3DDevice9* device, const DWORD* tokens, IDirect3DPixelShader9** out)
{
    return device->CreatePixelShader(tokens, out);
}
} // namespace

// Failure shows only in m_NotSupported, with slot 0 left null. The owner is kept as a plain
// pointer and is used again by GetParameters.
D3D9VertexShader::D3D9VertexShader(std::string_view source, ShaderProgram* owner) : m_Owner(owner)
{
    m_GpuProgramType = kGpuProgramVertex;
    if (!Create(source))
        m_NotSupported = true;
}

D3D9VertexShader::~D3D9VertexShader()
{
    ReleaseVariants(m_Shaders);
}

bool D3D9VertexShader::Create(std::string_view source)
{
    return CreateProgram(source, true, m_ShaderModel, m_Source, m_Shaders[0], CreateVertex);
}

// The returned pointer is still owned by this object; no reference is added for the caller.
IDirect3DVertexShader9* D3D9VertexShader::GetShader(int fogMode, bool& fogFailed)
{
    fogFailed = false;
    // A program without kept text comes back as written with fogFailed false, so the caller does
    // not turn fog off for it.
    if (fogMode <= kFogDisabled || m_Source.empty())
        return m_Shaders[0];
    if (!IsFogVariantMode(fogMode))
    {
        fogFailed = true;
        return m_Shaders[0];
    }
    if (m_Shaders[fogMode] != nullptr)
        return m_Shaders[fogMode];
    // One bit per mode: a failure in mode 2 sets bit value 4. Later calls skip the patching and
    // its log message and go straight to the fallback below.
    if ((m_FailedFogModes & (1u << fogMode)) == 0)
    {
        // The patch edits a copy, because m_Source has to stay as written for the remaining modes.
        std::string patched = m_Source;
        const MakeResult made = PatchVertexShaderFog(patched)
                                    ? AssembleAndCreate(patched, m_Shaders[fogMode], CreateVertex)
                                    : kNotAssembled;
        if (made == kMade)
            return m_Shaders[fogMode];
        if (made == kNotCreated)
            ConsolePrintf("D3D vertex shader create error for patched fog mode %d shader %s\n", fogMode,
                          patched.c_str());
    }
    fogFailed = true;
    m_FailedFogModes |= 1u << fogMode;
    return m_Shaders[0];
}

void D3D9VertexShader::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    buffer = ApplyValueParameters(params, buffer, true);
    // The texture blocks come last in the buffer, so they can be left unread here.
    if (!GetGraphicsCaps().hasVertexTextures)
        return;
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        std::memcpy(&data, buffer, sizeof(data));
        buffer += sizeof(data);
        s_Target->SetVertexTexture(texture.m_Index, data);
    }
}

D3D9PixelShader::D3D9PixelShader(std::string_view source, ShaderProgram* owner) : m_Owner(owner)
{
    m_GpuProgramType = kGpuProgramFragment;
    if (!Create(source))
        m_NotSupported = true;
}

D3D9PixelShader::~D3D9PixelShader()
{
    ReleaseVariants(m_Shaders);
}

bool D3D9PixelShader::Create(std::string_view source)
{
    return CreateProgram(source, false, m_ShaderModel, m_Source, m_Shaders[0], CreatePixel);
}

// Unlike the vertex version, this gives no sign of a fallback: the caller just receives the
// program as written.
IDirect3DPixelShader9* D3D9PixelShader::GetShader(int fogMode, const GpuProgramParameters& params)
{
    if (fogMode <= kFogDisabled || m_Source.empty() || !IsFogVariantMode(fogMode))
        return m_Shaders[0];
    if (m_Shaders[fogMode] != nullptr)
        return m_Shaders[fogMode];
    if ((m_FailedFogModes & (1u << fogMode)) != 0)
        return m_Shaders[0];
    std::string patched = m_Source;
    // The count becomes the first fog register. With a count of 10, the patched text gets 10 for
    // the colour and 11 for the parameters, and ApplyGpuProgram later writes to the same two.
    int reg = CountConstantRegisters(params, patched);
    m_FogRegister[fogMode] = reg;
    const MakeResult made = PatchPixelShaderFog(patched, fogMode, reg, reg + 1)
                                ? AssembleAndCreate(patched, m_Shaders[fogMode], CreatePixel)
                                : kNotAssembled;
    if (made == kMade)
        return m_Shaders[fogMode];
    if (made == kNotCreated)
        ConsolePrintf("D3D pixel shader create error for patched fog mode %d shader %s\n", fogMode,
                      patched.c_str());
    m_FailedFogModes |= 1u << fogMode;
    return m_Shaders[0];
}

void D3D9PixelShader::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    buffer = ApplyValueParameters(params, buffer, false);
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        std::memcpy(&data, buffer, sizeof(data));
        buffer += sizeof(data);
        s_Target->ApplyPixelTexture(texture.m_Index, texture.m_SamplerIndex, data);
    }
    // The mode comes from the target, not from the last GetShader call, so both have to agree for
    // the bound variant to get its constants.
    int fogMode = s_Target->GetFogMode();
    // Only a variant that exists has its fog registers counted; writing them before would hit the
    // program's own constants.
    if (m_Source.empty() || !IsFogVariantMode(fogMode) || m_Shaders[fogMode] == nullptr)
        return;
    float color[4];
    float fogParams[4];
    // Fog values are not in the buffer but are computed from the target's current fog, so a fog
    // change reaches the shader at the next ApplyGpuProgram.
    ComputeD3D9PixelFogConstants(s_Target->GetFog(), fogMode, color, fogParams);
    s_Target->SetPixelConstants(m_FogRegister[fogMode], color, 1);
    s_Target->SetPixelConstants(m_FogRegister[fogMode] + 1, fogParams, 1);
}
