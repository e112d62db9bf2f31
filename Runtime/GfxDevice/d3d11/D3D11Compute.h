#pragma once
// Compute on the Direct3D 11 device: compute programs, their constant buffers, compute buffers
// (structured, raw, append, counter and indirect-argument) with their views, binding a kernel's
// resources, dispatching, moving buffer contents in and out, and draws without vertex buffers whose
// vertices come from a program or from an argument buffer. Compute needs feature level 11.0; below it
// buffers get no views and indirect draws do nothing.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

#include <map>

// A compute buffer's device objects; each may be null.
struct D3D11ComputeBuffer
{
    ID3D11Buffer* buffer = nullptr;
    ID3D11ShaderResourceView* shaderResourceView = nullptr;
    ID3D11UnorderedAccessView* unorderedAccessView = nullptr;

    void Release();
};

// What compute and the null-geometry draws take from the device object: its texture table, its
// render targets and its draw-time state.
class D3D11ComputeHost
{
public:
    virtual ~D3D11ComputeHost() = default;
    // The texture's views and the sampler matching its settings; null for an unknown texture.
    virtual ID3D11ShaderResourceView* GetTextureShaderResourceView(TextureID texture) = 0;
    virtual ID3D11UnorderedAccessView* GetTextureUnorderedAccessView(TextureID texture) = 0;
    virtual ID3D11SamplerState* GetTextureSampler(TextureID texture) = 0;
    // The device's built-in sampler of that kind.
    virtual ID3D11SamplerState* GetBuiltinSampler(int kind) = 0;
    // When the texture is the active colour or depth target, binds one empty colour surface and no depth
    // so that it can be read.
    virtual void UnbindTargetsUsing(TextureID texture) = 0;
    // Draw preparation of a non-immediate draw.
    virtual void BeforeDrawCall() = 0;
    // Sets "no input layout" through the layout cache.
    virtual void SetNullInputLayout() = 0;
    // Sets the primitive topology; false when the device cannot draw that type.
    virtual bool SetTopology(GfxPrimitiveType type) = 0;
    // Forgets the texture the stage's unit had, so that the next texture bound there is not skipped.
    virtual void ForgetStageTexture(ShaderType stage, int unit) = 0;
};

// Sets one shader-resource view on a graphics stage (1-5) at a unit; false for another stage or without
// a context.
bool SetStageShaderResourceD3D11(ShaderType stage, int unit, ID3D11ShaderResourceView* view);

class D3D11Compute
{
public:
    explicit D3D11Compute(D3D11ComputeHost& host) : m_Host(host) {}
    ~D3D11Compute() { ReleaseComputeBuffers(); }
    D3D11Compute(const D3D11Compute&) = delete;
    D3D11Compute& operator=(const D3D11Compute&) = delete;

    // Buffer contents: size bytes from the start; nothing for a missing buffer, no data or no size.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, int size);
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, int size);
    // The hidden counter of an append or counter buffer written into dest at its byte offset.
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID dest, UInt32 destOffset);

    // A compute program from compiled bytecode; null when the device refuses it.
    ComputeProgramHandle CreateComputeProgram(const UInt8* code, int codeSize);
    void DestroyComputeProgram(ComputeProgramHandle& program);
    // Dynamic constant buffers of the given byte sizes; a buffer the device refuses stays null.
    void CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outBuffers);
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers);

    // count elements of stride bytes with the engine's buffer flags (ComputeBufferType). An identifier
    // already in use is released first. A buffer the device refuses is not kept.
    void CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags);
    void DestroyComputeBuffer(ComputeBufferID id);
    void ReleaseComputeBuffers();
    // Null for an unknown identifier.
    const D3D11ComputeBuffer* FindComputeBuffer(ComputeBufferID id) const;

    // Uploads the dirty constant buffers (bit i of dirtyMask) among those the kernel binds (bind point
    // not negative) from data at their offsets, and binds them.
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, UInt32 dirtyMask, int dataSize,
                                      const UInt8* data, const UInt32* sizes, const UInt32* offsets,
                                      const int* bindPoints);
    // Binds a kernel's textures (texture slot in the low 16 bits of the bind point, sampler slot in the
    // high 16, 0xFFFF for none), built-in samplers (kind << 16 | slot), input buffers and output targets
    // (bit 31 of the bind point: a texture rather than a buffer).
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                int samplerCount, const UInt32* samplers, int inBufferCount,
                                const ComputeBufferID* inBuffers, const int* inBufferBindPoints, int outCount,
                                const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                const UInt32* outBindPoints);
    // Runs the program over x * y * z thread groups and unbinds the compute targets afterwards.
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z);

    // Draws without vertex buffers: vertexCount vertices (times instanceCount when two or more).
    void DrawNullGeometry(GfxPrimitiveType type, int vertexCount, int instanceCount);
    // The same with the counts in an argument buffer at a byte offset; feature level 11.0 only.
    void DrawNullGeometryIndirect(GfxPrimitiveType type, ComputeBufferID argumentBuffer, UInt32 argumentOffset);

    // Binds the buffer's shader view (null for an unknown buffer) on a graphics stage at a unit.
    void SetStageComputeBuffer(ShaderType stage, int unit, ComputeBufferID buffer);

private:
    bool PrepareNullGeometry(GfxPrimitiveType type);

    D3D11ComputeHost& m_Host;
    std::map<ComputeBufferID, D3D11ComputeBuffer> m_Buffers;
};
