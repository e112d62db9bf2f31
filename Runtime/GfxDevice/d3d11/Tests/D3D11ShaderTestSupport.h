#pragma once
// What the shader-object and input-layout tests share: small programs made with the DXBC builder, their
// program text as shader assets carry it, a shader target that records what the programs bind and
// interns signatures in a real input-layout cache, and one quad drawn into a small target and read back.

#include "Runtime/GfxDevice/d3d11/D3D11GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/InputLayoutCacheD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <functional>
#include <string>
#include <vector>

class DXBCBuilder;

// The container the builder made (ending the level-9 program), freeing the builder.
dynamic_array<UInt8> FinishTestProgram(DXBCBuilder* builder);

// Program text: the profile, a line break, then the bytes as letters, a line break every 64 letters.
std::string MakeD3D11ProgramText(const char* profile, const dynamic_array<UInt8>& bytes);

struct TestVertexProgramOptions
{
    const char* colourSemantic = "COLOR"; // the input copied to the COLOR output (v1), null for none
    const char* positionName = "SV_POSITION";
    bool temporaries = false; // copy the position through r0 (dcl_temps 1)
};
// POSITION (v0) to the position output (o1), the colour input (v1, four components) to COLOR (o0).
dynamic_array<UInt8> BuildTestVertexProgram(const TestVertexProgramOptions& options = {});
// COLOR (v0) to SV_Target; declares constant buffer constantBufferSlot when it is 0 or above.
dynamic_array<UInt8> BuildTestPixelProgram(int constantBufferSlot = -1);

// Records the calls of the programs and interns input signatures in its own cache.
class RecordingShaderTarget : public D3D11ShaderTarget
{
public:
    const void* GetInputSignatureID(const UInt8* bytecode, size_t size) override
    {
        return cache.GetInputSignatureID(bytecode, size);
    }
    void SetCurrentInputSignature(const void* signature) override
    {
        cache.SetCurrentInputSignature(signature);
        calls.push_back("signature");
    }
    void UnbindConstantBuffers(ShaderType stage) override;
    int FindAndBindConstantBuffer(int nameID, ShaderType stage, int slot, int size) override;
    void SetConstantBufferBytes(int bufferIndex, int offset, const void* data, int size) override;
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension,
                    float bias) override;
    void ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data) override;
    void SetComputeBuffer(ShaderType stage, int bindPoint, ComputeBufferID buffer) override;

    InputLayoutCacheD3D11 cache;
    std::vector<std::string> calls;
    std::vector<float> written; // the floats of every SetConstantBufferBytes, in order
};

// Sets the target for the scope of a test.
class ScopedShaderTarget
{
public:
    explicit ScopedShaderTarget(D3D11ShaderTarget& target) { SetD3D11ShaderTarget(&target); }
    ~ScopedShaderTarget() { SetD3D11ShaderTarget(nullptr); }
};

// Draws a four-vertex strip of vertices (stride bytes each) with the two shaders and the layout into an
// 8x8 RGBA8 target and returns the centre pixel (4, 4) as 0xAABBGGRR; bind runs before the draw, for
// constant buffers. The context is left with the back buffer bound.
UInt32 DrawTestQuad(ID3D11VertexShader* vertexShader, ID3D11PixelShader* pixelShader, ID3D11InputLayout* layout,
                    const void* vertices, UINT stride, const std::function<void(ID3D11DeviceContext*)>& bind = {});

// A constant buffer of size bytes holding data (one reference for the caller).
ID3D11Buffer* CreateTestConstantBuffer(const void* data, UINT size);

inline int Red(UInt32 pixel) { return int(pixel & 0xFF); }
inline int Green(UInt32 pixel) { return int((pixel >> 8) & 0xFF); }
inline int Blue(UInt32 pixel) { return int((pixel >> 16) & 0xFF); }
