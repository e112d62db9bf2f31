#pragma once
// Shader objects of the Direct3D 11 device: the five program classes made from the program text of a
// shader asset (a profile name, then the DXBC container written as letters), each keeping its bytecode
// and its device shader, plus per fog mode a variant with the fixed-function fog patched in (vertex,
// domain and pixel programs; geometry and hull ones share their one shader).
//
//   [Target]    D3D11ShaderTarget: what the programs reach of the device object
//   [Programs]  D3D11CommonShader and its five classes
//   [Factory]   CreateD3D11GpuProgram: which texts make which class on the current device

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>

struct TexEnvUnitData;

// ===================================================================================================
// [Target]

// What the programs call on the device object (its constant buffers, texture and buffer bindings, its
// input layouts). Without a target set nothing is bound and no input signature is interned.
class D3D11ShaderTarget
{
public:
    virtual ~D3D11ShaderTarget() = default;
    // The identifier of the bytecode's input signature (the device's input-layout cache); null when it
    // has none.
    virtual const void* GetInputSignatureID(const UInt8* bytecode, size_t size) = 0;
    // The applied vertex program's input signature becomes the device's current one.
    virtual void SetCurrentInputSignature(const void* signature) = 0;
    // Constant buffers: every binding of the stage forgotten; the buffer of (name, size) bound at slot for
    // the stage, returning its index (-1 when the device has no such buffer); bytes written into it.
    virtual void UnbindConstantBuffers(ShaderType stage) = 0;
    virtual int FindAndBindConstantBuffer(int nameID, ShaderType stage, int slot, int size) = 0;
    virtual void SetConstantBufferBytes(int bufferIndex, int offset, const void* data, int size) = 0;
    // A texture of a vertex, geometry, hull or domain program.
    virtual void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension,
                            float bias) = 0;
    // A texture of a pixel program, through the texture environment of that unit.
    virtual void ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data) = 0;
    // A compute buffer bound at bindPoint for the stage.
    virtual void SetComputeBuffer(ShaderType stage, int bindPoint, ComputeBufferID buffer) = 0;
};
// Null: no target.
void SetD3D11ShaderTarget(D3D11ShaderTarget* target);
D3D11ShaderTarget* GetD3D11ShaderTarget();

// ===================================================================================================
// [Programs]

const int kD3D11FogVariantCount = 4; // fog mode 0 (the shader as decoded), linear, exponential, squared

class D3D11CommonShader : public GpuProgram
{
public:
    ~D3D11CommonShader() override;
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;

    // The device shader to draw with under fogMode: the variant of that mode, made on first request; the
    // plain shader when fogMode is 0 or the variant is not made (failed is set when it could not be
    // made before, so that the draw runs with fog off). A vertex program with a domain program bound
    // stays plain: the domain program carries the fog.
    ID3D11DeviceChild* GetFogVariant(int fogMode, bool domainShaderBound, bool& failed);

    ShaderType GetStage() const { return m_Stage; }
    // 3 for a feature-level-9 profile, 4 for dx11 and 4.0 profiles, 5 for 5.0 profiles, 0 for none.
    int GetProgramLevel() const { return m_ProgramLevel; }
    const dynamic_array<UInt8>& GetBytecode() const { return m_Bytecode; }
    UInt32 GetFailedFogModes() const { return m_FailedFogModes; }
    // The entry of a fog mode, null when not made (no reference taken).
    ID3D11DeviceChild* GetFogVariantEntry(int fogMode) const { return m_FogVariants[fogMode]; }

protected:
    D3D11CommonShader(ShaderType stage, GpuProgramType kind);
    // Decodes the text and creates the plain shader; false (printing the create error) when that fails.
    bool Create(const std::string& source);
    virtual bool CreateFogVariant(int fogMode);
    // The variant of the geometry and hull classes: the plain shader with one more reference.
    bool ShareFogVariant(int fogMode);
    // The device shader of this class from bytecode, or null.
    ID3D11DeviceChild* CreateDeviceShader(const UInt8* bytecode, size_t size) const;

    ShaderType m_Stage;
    int m_ProgramLevel = 0;
    ID3D11DeviceChild* m_FogVariants[kD3D11FogVariantCount] = {}; // one reference each
    dynamic_array<UInt8> m_Bytecode;
    UInt32 m_FailedFogModes = 0; // bit m: the variant of fog mode m could not be made
    const void* m_InputSignature = nullptr; // vertex programs: the identifier of their input signature
};

class D3D11VertexShader : public D3D11CommonShader
{
public:
    explicit D3D11VertexShader(const std::string& source);
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;
    // The identifier of its input signature (0 until created, or when it has none).
    const void* GetInputSignature() const { return m_InputSignature; }
};

class D3D11PixelShader : public D3D11CommonShader
{
public:
    explicit D3D11PixelShader(const std::string& source);
};

class D3D11GeometryShader : public D3D11CommonShader
{
public:
    explicit D3D11GeometryShader(const std::string& source);

private:
    bool CreateFogVariant(int fogMode) override;
};

class D3D11HullShader : public D3D11CommonShader
{
public:
    explicit D3D11HullShader(const std::string& source);

private:
    bool CreateFogVariant(int fogMode) override;
};

class D3D11DomainShader : public D3D11CommonShader
{
public:
    explicit D3D11DomainShader(const std::string& source);
};

// ===================================================================================================
// [Factory]

// The program of source's class on the current device: "vs_4_0_level_9"/"ps_4_0_level_9" only at the
// 9.x feature levels, the dx11, 4.0 and 5.0 vertex and pixel profiles only at 10.0 and above, geometry,
// hull and domain profiles at any level; null for any other text or without a device. A program whose
// creation failed is still returned, marked not supported.
GpuProgram* CreateD3D11GpuProgram(const std::string& source);
