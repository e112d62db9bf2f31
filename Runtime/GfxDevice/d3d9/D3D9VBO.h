#pragma once
// The Direct3D 9 device's buffers: the per-mesh buffer (up to four vertex streams and a 16-bit index
// buffer), the per-frame chunk buffer, the device-wide shared index buffer that serves caller-supplied
// indices and quads, the buffer of default white vertex colours, and the cache of vertex declarations
// keyed by vertex layout.
//
//   [Draw client]   what the buffers ask of the device object when they draw
//   [Shared]        shared index buffer, default colours, vertex declarations
//   [VBOD3D9]       the mesh buffer
//   [DynamicVBOD3D9] the chunk buffer

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"

struct GfxDeviceStats;

// ===================================================================================================
// [Draw client]

// The device object the buffers draw for: the draw setup before each non-immediate draw, the
// fixed-function key of the bound channels, and the frame statistics. Without a client the buffers
// draw with none of these.
class D3D9DrawClient
{
public:
    virtual ~D3D9DrawClient() = default;
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void UpdateFFKeyForChannels(const ChannelAssigns& channels) = 0;
    // Null, or the statistics to count into (only while they are active).
    virtual GfxDeviceStats* GetDrawStats() = 0;
};
void SetD3D9DrawClient(D3D9DrawClient* client);

// ===================================================================================================
// [Shared]

enum
{
    // One shared index request holds at most this many indices.
    kD3D9MaxSharedIndices = 64000,
    // Whole quads (six indices each once converted) that fit in one request.
    kD3D9MaxQuadsPerDraw = kD3D9MaxSharedIndices / 6,
    kD3D9DefaultColorBufferBytes = 262144,
    kD3D9QuadsIndexBufferQuads = 16380
};

// A write pointer into the shared index buffer for min(indexCount, 64,000) indices (outByteCount bytes;
// never more), or null with a log line. The caller unlocks it with UnlockSharedIndexBuffer and then
// draws from the offset GetSharedIndexBufferOffset had before the call.
void* GetSharedIndexBufferSpace(UInt32 indexCount, UInt32& outByteCount);
void UnlockSharedIndexBuffer(UInt32 bytesWritten);
IDirect3DIndexBuffer9* GetSharedIndexBuffer();
UInt32 GetSharedIndexBufferSize();
UInt32 GetSharedIndexBufferOffset();
// Before a reset and at device destruction.
void ReleaseSharedIndexBuffer();

// 65,536 opaque white colours, or null.
IDirect3DVertexBuffer9* GetDefaultColorBuffer();
void ReleaseDefaultColorBuffer();

IDirect3DVertexDeclaration9* GetVertexDeclaration(const ChannelInfo channels[kShaderChannelCount]);
// The default single-stream layout of the mask.
IDirect3DVertexDeclaration9* GetVertexDeclarationForMask(UInt32 channelMask);
void ReleaseVertexDeclarations();
size_t GetVertexDeclarationCount();

// Primitives that n indices of the topology make, and the Direct3D primitive type of the topology.
UInt32 GetD3D9PrimitiveCount(GfxPrimitiveType topology, UInt32 indexCount);
D3DPRIMITIVETYPE GetD3D9PrimitiveType(GfxPrimitiveType topology);

// ===================================================================================================
// [VBOD3D9]

class VBOD3D9 : public VBO
{
public:
    VBOD3D9();
    ~VBOD3D9() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    // Draws above 64,000 indices go in pieces of whole primitives (triangles, quads, lines, points); strips
    // that long are refused with an error.
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    int GetRuntimeMemorySize() const override { return 0; }
    void UnloadDynamicBuffers() override;

    // Binds the streams and the declaration for a draw (default colours on a free stream when the
    // channels read colours the layout lacks).
    void SetupVertexStreams(IDirect3DDevice9* device, const ChannelAssigns& channels);

    IDirect3DVertexBuffer9* GetVertexBuffer(unsigned stream) const { return m_VertexBuffers[stream]; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_IndexBuffer; }
    UInt32 GetIndexBufferSize() const { return m_IndexBufferSize; }
    IDirect3DVertexDeclaration9* GetDeclaration() const { return m_Declaration; }
    IDirect3DVertexDeclaration9* GetDeclarationWithColor() const { return m_DeclarationWithColor; }

private:
    void ReleaseStream(unsigned stream);
    // Draws count indices from the shared buffer at its offset before the indices were written.
    void DrawShared(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UInt32 startByte, UInt32 minIndex,
                    UInt32 vertexCount, UInt32 primitiveCount);

    UInt32 m_VertexCount = 0;
    IDirect3DVertexBuffer9* m_VertexBuffers[kMaxVertexStreams] = {};
    IDirect3DIndexBuffer9* m_IndexBuffer = nullptr;
    UInt32 m_IndexBufferSize = 0;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    IDirect3DVertexDeclaration9* m_DeclarationWithColor = nullptr;
    ChannelInfo m_Channels[kShaderChannelCount] = {};
};

// ===================================================================================================
// [DynamicVBOD3D9]

class DynamicVBOD3D9 : public DynamicVBO
{
public:
    DynamicVBOD3D9(UInt32 vertexBufferSize = 1024 * 1024, UInt32 indexBufferSize = 64 * 1024);
    ~DynamicVBOD3D9() override;

    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    UInt32 GetVertexBufferSize() const { return m_VertexBufferSize; }
    UInt32 GetVertexBytesUsed() const { return m_VertexBytesUsed; }
    UInt32 GetIndexBufferSize() const { return m_IndexBufferSize; }
    UInt32 GetChunkFirstVertex() const { return m_ChunkFirstVertex; }
    UInt32 GetChunkFirstIndex() const { return m_ChunkFirstIndex; }

private:
    IDirect3DIndexBuffer9* GetQuadsIndexBuffer();

    UInt32 m_VertexBufferSize;
    UInt32 m_VertexBytesUsed = 0;
    UInt32 m_IndexBufferSize;
    UInt32 m_IndexBytesUsed = 0;
    IDirect3DVertexBuffer9* m_VertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_IndexBuffer = nullptr;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    UInt32 m_DeclarationMask = 0xFFFFFFFF;
    UInt32 m_ChunkFirstVertex = 0;
    UInt32 m_ChunkFirstIndex = 0;
    IDirect3DIndexBuffer9* m_QuadsIndexBuffer = nullptr;
    bool m_QuadsIndexBufferFailed = false;
};
