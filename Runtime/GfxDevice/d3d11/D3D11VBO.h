#pragma once
// The Direct3D 11 device's buffers: the per-mesh buffer (four vertex streams written through staging
// copies and a 16-bit index buffer), the chunk buffer for geometry made anew every frame with its
// shared quad index buffer, the immediate-mode vertex buffer, and what the whole device shares: the
// custom index buffer for caller-supplied indices, the buffer of default white vertex colours and the
// caches of the input layout and topology set last. Every draw of the device ends here.
//
//   [Draw client]      what the buffers ask of the device object when they draw
//   [Shared]           topology, input layout, custom index buffer, default colours, counting
//   [D3D11VBO]         the mesh buffer
//   [DynamicD3D11VBO]  the chunk buffer
//   [Immediate]        the immediate-mode vertex buffer

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

#include <vector>

struct GfxDeviceStats;
struct FixedFunctionStateD3D11;

// ===================================================================================================
// [Draw client]

// The device object the buffers draw for. Without a client the buffers draw with no draw-time state,
// no input layout, no statistics and as if no shader were active.
class D3D11DrawClient
{
public:
    virtual ~D3D11DrawClient() = default;
    // Applies the draw-time state (constant buffers, textures, state objects) before a draw.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    // Whether a shader of that stage (ShaderType) is bound.
    virtual bool IsShaderActive(int shaderType) = 0;
    // The current fixed-function state that texture-coordinate sources and the vertex-colour flag go
    // into; null when the device has none.
    virtual FixedFunctionStateD3D11* GetFixedFunctionState() = 0;
    // The input layout of the vertex layout against the current vertex shader's input signature (null
    // without one: the draw then goes on without a layout).
    virtual ID3D11InputLayout* GetInputLayout(const ChannelInfo channels[kShaderChannelCount]) = 0;
    // Null, or the statistics to count into (counted only while they are active).
    virtual GfxDeviceStats* GetDrawStats() = 0;
};
void SetD3D11DrawClient(D3D11DrawClient* client);

// ===================================================================================================
// [Shared]

enum
{
    // One reservation in the custom index buffer holds at most this many indices; longer draws go in
    // pieces of whole primitives.
    kD3D11MaxCustomIndices = 64000,
    kD3D11MinCustomIndexBufferBytes = 32768,
    kD3D11DefaultColorBufferBytes = 262144,
    kD3D11QuadIndexBufferQuads = 16380,
    kD3D11DynamicVertexCapacity = 1048576,
    kD3D11DynamicIndexCapacity = 65536,
    kD3D11ImmediateVertexBytes = 124,
    kD3D11ImmediateBufferBytes = 1015808 // 8,192 immediate vertices
};

// The Direct3D topology of a primitive type, in its column for an active hull or domain shader; 0
// when the type cannot be drawn that way (strips under tessellation) or is outside 0-5.
D3D11_PRIMITIVE_TOPOLOGY GetD3D11Topology(GfxPrimitiveType type, bool tessellation);
// Primitives that n indices of the type make (0 outside 0-5); quads count as two triangles each
// unless asQuads.
UInt32 GetD3D11PrimitiveCount(GfxPrimitiveType type, UInt32 indexCount, bool asQuads = false);

// Sets the topology of the type (asking the client whether a hull or domain shader is active),
// calling the context only when it differs from the one set last. False when the type cannot be
// drawn in the current state: the caller skips the draw.
bool SetPrimitiveTopology(GfxPrimitiveType type);
// Sets the input layout unless it is the one set last.
void SetInputLayoutD3D11(ID3D11InputLayout* layout);
// After the context's state was reset behind the caches' back (InvalidateState forgets the layout).
void ForgetLastInputLayoutD3D11();
void ForgetLastTopologyD3D11();

// Room for min(count, 64,000) indices in the custom index buffer, mapped for writing: the pointer
// (at the buffer's write offset) and outBytes, the bytes reserved. Null with a log line on failure.
// The caller writes at most outBytes, unmaps (UnmapCustomIndices), draws from first index = write
// offset / 2 and then advances the offset by the bytes (AdvanceCustomIndices).
void* ReserveCustomIndices(UInt32 count, UInt32& outBytes);
void UnmapCustomIndices();
void AdvanceCustomIndices(UInt32 bytes);
ID3D11Buffer* GetCustomIndexBuffer();
UInt32 GetCustomIndexBufferSize();
UInt32 GetCustomIndexWriteOffset();

// Draws indices from memory through the custom index buffer with the topology already set, in pieces
// of at most 64,000 indices that end on whole primitives (strips go on from their last one or two
// indices, a triangle strip's pieces starting on even indices so that winding is kept). drawnType
// is the type whose primitives the indices hold. Counts each piece into the statistics.
void DrawIndicesThroughCustomBuffer(const UInt16* indices, UInt32 count, GfxPrimitiveType drawnType,
                                    bool asQuads, UInt32 statsVertices);

// 65,536 opaque white colours (immutable), made on first use; null when it cannot be made.
ID3D11Buffer* GetDefaultColorBufferD3D11();

// Releases the custom index buffer (forgetting its size and write offset) and the default colours;
// the device object calls it when it is destroyed.
void ReleaseSharedIndexBuffers();

// The default single-stream layout of a channel mask: channels packed in order with their default
// formats and dimensions.
void GetDefaultChannelLayout(UInt32 channelMask, ChannelInfo outChannels[kShaderChannelCount]);

// Makes the fixed-function state read the channels present: when no vertex shader is active, every
// stage whose coordinates come from a UV set reads set 0 or 1 as the channels feed it from the first
// or second UV channel; the no-vertex-colour flag follows the channels' colour.
void UpdateFixedFunctionTexCoordSources(const ChannelAssigns& channels);

// Counts one draw into the client's statistics when they are active.
void CountD3D11Draw(UInt32 primitives, UInt32 vertices);

// ===================================================================================================
// [D3D11VBO]

class D3D11VBO : public VBO
{
public:
    D3D11VBO();
    ~D3D11VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    int GetRuntimeMemorySize() const override;

    // Binds the streams (default colours on a free stream when the channels read colours the mesh
    // lacks), updates the fixed-function sources, applies the draw-time state and sets the layout.
    void BindVertexStreams(const ChannelAssigns& channels);

    ID3D11Buffer* GetVertexBuffer(unsigned stream) const { return m_VertexBuffers[stream]; }
    ID3D11Buffer* GetStagingBuffer(unsigned stream) const { return m_StagingBuffers[stream]; }
    ID3D11Buffer* GetIndexBuffer() const { return m_IndexBuffer; }
    UInt32 GetIndexBufferSize() const { return m_IndexBufferSize; }
    const std::vector<UInt16>& GetCPUIndices() const { return m_CPUIndices; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

private:
    void ReleaseStream(unsigned stream);

    UInt32 m_VertexCount = 0;
    ID3D11Buffer* m_VertexBuffers[kMaxVertexStreams] = {};
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    ID3D11Buffer* m_StagingBuffers[kMaxVertexStreams] = {};
    ID3D11Buffer* m_IndexBuffer = nullptr;
    std::vector<UInt16> m_CPUIndices; // strip and quad meshes only: converted when drawn
    UInt32 m_IndexBufferSize = 0;
};

// ===================================================================================================
// [DynamicD3D11VBO]

class DynamicD3D11VBO : public DynamicVBO
{
public:
    DynamicD3D11VBO(UInt32 vertexCapacity = kD3D11DynamicVertexCapacity,
                    UInt32 indexCapacity = kD3D11DynamicIndexCapacity);
    ~DynamicD3D11VBO() override;

    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    // 16,380 quads as triangles (immutable), made on first use; immediate quads use it too.
    ID3D11Buffer* GetQuadIndexBuffer();
    // Draws vertices / 4 quads of the bound vertex buffer from firstVertex on through the quad index
    // buffer, with the triangle-list topology already set: in pieces of at most the buffer's 16,380
    // quads, each going on from the vertex where the last stopped. Counts nothing into the
    // statistics. False when the index buffer cannot be made.
    bool DrawQuadsThroughIndexBuffer(UInt32 vertices, UInt32 firstVertex);

    ID3D11Buffer* GetVertexBuffer() const { return m_VertexBuffer; }
    ID3D11Buffer* GetIndexBuffer() const { return m_IndexBuffer; }
    UInt32 GetVertexCapacity() const { return m_VertexCapacity; }
    UInt32 GetIndexCapacity() const { return m_IndexCapacity; }
    UInt32 GetVertexWriteOffset() const { return m_VertexWriteOffset; }
    UInt32 GetIndexWriteOffset() const { return m_IndexWriteOffset; }
    UInt32 GetChunkFirstVertex() const { return m_FirstVertex; }
    UInt32 GetChunkFirstIndex() const { return m_FirstIndex; }

private:
    UInt32 m_VertexCapacity;
    UInt32 m_VertexWriteOffset = 0;
    UInt32 m_IndexCapacity;
    UInt32 m_IndexWriteOffset = 0;
    ID3D11Buffer* m_VertexBuffer = nullptr;
    ID3D11Buffer* m_IndexBuffer = nullptr;
    UInt32 m_FirstVertex = 0;
    UInt32 m_FirstIndex = 0;
    bool m_IndicesMapped = false;
    ID3D11Buffer* m_QuadIndexBuffer = nullptr;
};

// ===================================================================================================
// [Immediate]

// The device object's immediate-mode vertex buffer ("VertexBufferImmediate", 8,192 vertices of 124
// bytes), made on the first upload.
struct D3D11ImmediateBuffer
{
    ID3D11Buffer* buffer = nullptr;
    UInt32 writeOffset = 0;
    UInt32 firstVertex = 0; // of the last upload

    void Release();
};

// Uploads count gathered 124-byte vertices (at most 8,192) behind what the buffer holds or, when they
// do not fit, from its start with a discard map; binds it at stream 0, sets the fixed-function sources
// of immediate geometry (hasColor: a colour was given) and applies the draw-time state. False when
// nothing was gathered or the buffer cannot be made or mapped.
bool UploadImmediateVertices(D3D11ImmediateBuffer& immediate, const void* vertices, UInt32 count,
                             bool hasColor);
