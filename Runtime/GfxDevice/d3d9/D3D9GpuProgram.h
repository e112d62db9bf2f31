#pragma once
// Vertex and pixel programs of the Direct3D 9 device, made from shader-model assembly text through the
// D3DX9 assembler (Wine's d3dx9, loaded on first use). A shader-model 3.0 program keeps its text and
// makes, on demand, a variant for each fog mode with the fog patched in (D3D9ShaderFog.h); a variant
// that cannot be made is remembered and the program then draws without fog.
//
//   [Assembler]   AssembleD3DShader, the one entry point for every assembly text of the device
//   [Constants]   D3D9ProgramTarget: where ApplyGpuProgram writes constants and textures
//   [Programs]    D3D9VertexShader, D3D9PixelShader

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"

#include <string>
#include <string_view>

struct ID3DXBuffer;
struct TexEnvUnitData;
class GpuProgramParameters;
class ShaderProgram;

// ===================================================================================================
// [Assembler]

// The assembled token stream of text, or null. An assembly error is logged with the current shader's
// name, the assembler's messages and the text; a missing assembler library logs once.
ID3DXBuffer* AssembleD3DShader(std::string_view text);
// The assembled bytes of a buffer from AssembleD3DShader, and its release.
const DWORD* GetD3DXBufferTokens(ID3DXBuffer* buffer);
void ReleaseD3DXBuffer(ID3DXBuffer* buffer);

// ===================================================================================================
// [Constants]

// What a program's ApplyGpuProgram writes through: the device object's constant caches, the current fog
// and the texture units. Without one set, constants go to the Direct3D device directly and the fog mode
// is 0.
class D3D9ProgramTarget
{
public:
    virtual ~D3D9ProgramTarget() = default;
    // count registers of four floats from register on.
    virtual void SetVertexConstants(int reg, const float* values, int count) = 0;
    virtual void SetPixelConstants(int reg, const float* values, int count) = 0;
    // The device's current fog (mode 0 none).
    virtual int GetFogMode() = 0;
    virtual const GfxFogParams& GetFog() = 0;
    // A texture of a vertex program (unit = the parameter's register).
    virtual void SetVertexTexture(int unit, const TexEnvUnitData& data) = 0;
    // A texture of a pixel program, through the texture environment of that unit and sampler.
    virtual void ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data) = 0;
};
// Null goes back to the Direct3D device.
void SetD3D9ProgramTarget(D3D9ProgramTarget* target);

// ===================================================================================================
// [Programs]

const int kD3D9FogVariantCount = 4; // fog mode 0 (as written) and kFogLinear, kFogExp, kFogExp2

// The parameters a program's values were prepared for: those of its owning shader program (the set of
// fog mode 0, as the device's SetShaders prepares them), or an empty set for a program made on its own.
const GpuProgramParameters& GetD3D9ProgramParameters(const ShaderProgram* owner);

class D3D9VertexShader : public GpuProgram
{
public:
    explicit D3D9VertexShader(std::string_view source, ShaderProgram* owner = nullptr);
    ~D3D9VertexShader() override;
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;

    // The shader for fogMode; the program as written, with fogFailed set, when that variant cannot be
    // made (the caller then draws without fog).
    IDirect3DVertexShader9* GetShader(int fogMode, bool& fogFailed);

    int GetShaderModel() const { return m_ShaderModel; }
    const std::string& GetSource() const { return m_Source; }
    UInt32 GetFailedFogModes() const { return m_FailedFogModes; }
    const GpuProgramParameters& GetParameters() const { return GetD3D9ProgramParameters(m_Owner); }

private:
    bool Create(std::string_view source);

    ShaderProgram* m_Owner = nullptr;
    int m_ShaderModel = 2;
    std::string m_Source; // shader-model 3.0 programs only
    IDirect3DVertexShader9* m_Shaders[kD3D9FogVariantCount] = {};
    UInt32 m_FailedFogModes = 0;
};

class D3D9PixelShader : public GpuProgram
{
public:
    explicit D3D9PixelShader(std::string_view source, ShaderProgram* owner = nullptr);
    ~D3D9PixelShader() override;
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;

    // The shader for fogMode; the program as written when that variant cannot be made.
    IDirect3DPixelShader9* GetShader(int fogMode, const GpuProgramParameters& params);

    int GetShaderModel() const { return m_ShaderModel; }
    const std::string& GetSource() const { return m_Source; }
    UInt32 GetFailedFogModes() const { return m_FailedFogModes; }
    // The fog colour register of a fog mode's variant (its parameters are in the next one).
    int GetFogRegister(int fogMode) const { return m_FogRegister[fogMode]; }
    const GpuProgramParameters& GetParameters() const { return GetD3D9ProgramParameters(m_Owner); }

private:
    bool Create(std::string_view source);

    ShaderProgram* m_Owner = nullptr;
    int m_ShaderModel = 2;
    std::string m_Source;
    IDirect3DPixelShader9* m_Shaders[kD3D9FogVariantCount] = {};
    int m_FogRegister[kD3D9FogVariantCount] = {};
    UInt32 m_FailedFogModes = 0;
};
