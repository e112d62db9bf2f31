#pragma once
// Vertex buffers of the threaded device.
//
// ThreadedVBO: the main-thread representative of a real VBO. It keeps a CPU copy of its vertex streams
// so that the main thread maps and fills streams without waiting for the worker, and forwards every
// change to the real VBO through the command stream (or calls it directly when the client does not
// record commands).
//
// ThreadedDynamicVBO: the client's stand-in for the real device's dynamic VBO. It lends client memory
// for each chunk and ships the filled chunk to the worker, which copies it into a chunk of the real
// dynamic VBO and draws it.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class CrossThreadStreamBuffer;
class GfxDeviceClient;
class GfxDeviceWorker;
class GfxThreadableDevice;

// The real VBO behind a ThreadedVBO; written by the worker (threaded mode) or at construction.
struct ClientVBOHandle
{
    VBO* realVBO;
};

class ThreadedVBO : public SystemMemoryVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& device);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsUsingSourceVertices() const override { return false; }
    bool IsUsingSourceIndices() const override { return false; }
    void SetCPUMirrorDisabled(bool disabled) override { m_CPUMirrorDisabled = disabled; }
    void SetVertexStreamMode(unsigned stream, VertexStreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int GetRuntimeMemorySize() const override;
    void UnloadDynamicBuffers() override;

    ClientVBOHandle* GetClientHandle() const { return m_ClientVBO; }
    UInt32 GetVertexDataSize() const { return m_VertexDataSize; }
    UInt32 GetIndexDataSize() const { return m_IndexDataSize; }

private:
    VBO* GetRealVBO() const { return m_ClientVBO->realVBO; }

    GfxDeviceClient& m_ClientDevice;
    ClientVBOHandle* m_ClientVBO; // freed by the worker (threaded) or by this buffer (direct)
    bool m_NonThreaded;           // no worker thread: the real VBO is made here and called directly
    bool m_CPUMirrorDisabled;     // keep no vertex data on the client
    bool m_VertexBufferLost;
    UInt32 m_VertexDataSize; // bytes of the last vertex data
    UInt32 m_IndexDataSize;  // bytes of the last index data (count × 2)
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& device);

    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override {}

    bool IsChunkValid() const { return m_ChunkValid; }

private:
    GfxDeviceClient& m_ClientDevice;
    dynamic_array<UInt8> m_ChunkVertices;
    dynamic_array<UInt16> m_ChunkIndices;
    bool m_ChunkValid; // the last released chunk can be drawn
};

// Worker side: replays the buffer commands (creation, updates, draws, stream uploads, dynamic chunks).
// False for an identifier that is not one of them.
bool ReplayThreadedVBOCommand(GfxDeviceWorker& worker, GfxThreadableDevice& device,
                              CrossThreadStreamBuffer& stream, UInt32 command);
