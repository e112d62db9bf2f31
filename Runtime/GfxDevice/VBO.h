#pragma once
// Vertex buffer objects: the device-side copy of one mesh's geometry (up to four vertex streams and a
// 16-bit index buffer), the CPU-side buffer kind that the null and threaded devices use, the per-frame
// chunk buffer (DynamicVBO) and the default vertex layout.
//
// Sections: shader channels and formats / vertex layout records / VBO / SystemMemoryVBO / DynamicVBO.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ChannelAssigns;

// ---- Shader channels and formats -------------------------------------------------------------------

// The vertex components a shader can consume. A channel mask has bit i set for channel i.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount // 6
};

enum ShaderChannelMask
{
    kShaderChannelsHot =
        (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelTangent),
    kShaderChannelsAll = (1 << kShaderChannelCount) - 1
};

enum VertexChannelFormat
{
    kChannelFormatFloat = 0, // 4 bytes a component
    kChannelFormatFloat16,   // 2 bytes
    kChannelFormatColor,     // one packed 4-byte RGBA value is the whole channel
    kChannelFormatByte,      // 1 byte
    kChannelFormatCount
};

// How the CPU uses one stream; set by the owner before the data is uploaded.
enum VertexStreamMode
{
    kStreamModeNoAccess = 0, // uploaded once, never read back or mapped
    kStreamModeWritable,     // static, may be mapped and rewritten
    kStreamModeDynamic,      // rewritten often
    kStreamModeCount
};

enum
{
    kMaxVertexStreams = 4
};

// The default layout (channels 0 to 5 and formats 0 to 3; other values are outside the tables).
int GetVertexChannelByteSize(int channel);
int GetDefaultVertexChannelFormat(int channel);
int GetDefaultVertexChannelDimension(int channel);
int GetChannelFormatSize(int format);
// Bytes of one vertex of the default layout of the channels in mask (channels packed in order).
int GetDefaultVertexStride(UInt32 channelMask);

// ---- Vertex layout records -------------------------------------------------------------------------

struct ChannelInfo
{
    UInt8 stream;    // 0 to 3
    UInt8 offset;    // inside one vertex of that stream
    UInt8 format;    // VertexChannelFormat
    UInt8 dimension; // 0: the channel is absent
};

struct StreamInfo
{
    UInt32 channelMask;
    UInt32 offset; // of the stream inside the data block
    UInt16 frequency;
    UInt8 stride; // bytes a vertex
    UInt8 dividerOp;
};

// What a mesh hands to UpdateVertexData. Owned by the caller; the buffer copies what it keeps.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const UInt8* buffer; // null: only the layout changes, no bytes are copied
    UInt32 bufferSize;
    UInt32 vertexCount;
};

struct IndexBufferData
{
    const UInt16* indices; // null: the mesh has no indices
    int count;
    UInt32 topologyMask; // bit t set when the data holds primitives of topology t
};

// Filled by MapVertexStream.
struct VertexStreamData
{
    UInt8* buffer; // the first vertex of the stream
    UInt32 channelMask;
    int stride;
    int vertexCount;
};

// vertexCount × the stream's stride.
UInt32 GetVertexStreamSize(const StreamInfo& stream, UInt32 vertexCount);
// Copies the stream's bytes (stride × vertexCount from buffer + the stream's offset) to dest; nothing
// when the data has no buffer. A stream that lies outside bufferSize is refused with an error.
void CopyVertexStream(const VertexBufferData& data, void* dest, int streamIndex);

// Each quad (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d). Converts as many quads as fit
// in destBytes; nothing for a count of 0 or less. Returns the number of indices written.
int ConvertQuadIndicesToTriangles(UInt16* dest, int destBytes, const UInt16* quadIndices, int quadCount);

// ---- VBO -------------------------------------------------------------------------------------------

// The interface every device's buffer class implements. Created and destroyed only through the device,
// which links every live buffer into its list (GfxDevice::OnCreateVBO); the destructor unlinks it.
class VBO
{
public:
    VBO();
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    // firstIndexByte is a byte offset into the uploaded indices.
    virtual void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                         GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) = 0;
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                   GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                                   UInt32 drawVertexCount) = 0;
    // Re-creates device resources after the device's context was re-created.
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_IsStreamMapped[stream]; }
    // True when a stream that has channels has no device buffer: the owner then uploads again.
    virtual bool IsVertexBufferLost() const = 0;
    // True while the device draws straight from the caller's memory, which the mesh must then keep.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void SetCPUMirrorDisabled(bool) {}
    virtual void SetVertexStreamMode(unsigned stream, VertexStreamMode mode)
    {
        m_StreamModes[stream] = UInt8(mode);
    }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    // Releases storage of dynamic streams that does not survive a device reset.
    virtual void UnloadDynamicBuffers() {}

    // True when some stream has that mode and channels.
    bool HasStreamWithMode(VertexStreamMode mode) const;
    VertexStreamMode GetVertexStreamMode(unsigned stream) const
    {
        return VertexStreamMode(m_StreamModes[stream]);
    }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }

    // The link in the owning device's list of live buffers.
    ListNode<VBO>& GetLiveListNode() { return m_LiveListNode; }

    // Written and read only by the owning mesh.
    UInt8 m_OwnerFlag = 0;

protected:
    StreamInfo m_Streams[kMaxVertexStreams]; // layout last uploaded
    UInt8 m_StreamModes[kMaxVertexStreams];  // VertexStreamMode
    bool m_IsStreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic = false;

private:
    ListNode<VBO> m_LiveListNode;
};

// ---- SystemMemoryVBO -------------------------------------------------------------------------------

// Keeps every vertex stream in one CPU-side block (null and threaded devices, OpenGL without hardware
// buffers). Kept streams are packed in order, each on a 16-byte boundary, in a block allocated 16
// bytes larger than the packed size.
class SystemMemoryVBO : public VBO
{
public:
    SystemMemoryVBO();
    ~SystemMemoryVBO() override;

    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    int GetRuntimeMemorySize() const override { return int(m_AllocatedSize); }

    // Copies the layout and the streams whose mode is marked in copyByMode (indexed by stream mode);
    // the other streams get an all-zero StreamInfo.
    void UpdateVertexStreams(const VertexBufferData& data, const bool copyByMode[kStreamModeCount]);
    void UpdateAllVertexStreams(const VertexBufferData& data);
    // Leaves the no-access streams out of the block.
    void UpdateAccessibleVertexStreams(const VertexBufferData& data);
    void FreeVertexData();

    // Null while no block is allocated.
    UInt8* GetStreamData(unsigned stream) const
    {
        return m_Data ? m_Data + m_Streams[stream].offset : nullptr;
    }
    // Address of each present channel's first value and its stream's stride; null and 0 for absent ones.
    void GetChannelPointers(void* outPointers[kShaderChannelCount],
                            UInt32 outStrides[kShaderChannelCount]) const;
    // For all six channels: offset of the first value inside the block and its stream's stride.
    void GetChannelOffsets(UInt32 outOffsets[kShaderChannelCount],
                           UInt32 outStrides[kShaderChannelCount]) const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const UInt8* GetData() const { return m_Data; }
    UInt32 GetDataSize() const { return m_DataSize; }
    UInt32 GetVertexCount() const { return m_VertexCount; }
    UInt32 GetAllocatedSize() const { return m_AllocatedSize; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    UInt8* m_Data = nullptr; // 32-byte aligned, label kMemVertexData
    UInt32 m_DataSize = 0;   // bytes of packed streams
    UInt32 m_VertexCount = 0;
    UInt32 m_AllocatedSize = 0;
};

// ---- DynamicVBO ------------------------------------------------------------------------------------

// A device's buffer of write-once chunks for geometry made anew every frame. Calling order: GetChunk,
// write at most maxVertices vertices of the default layout of the mask and at most maxIndices 16-bit
// indices, ReleaseChunk with the counts written, then DrawChunk any number of times until the next
// GetChunk.
class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip,
        kDrawQuads, // four vertices a quad, no indices from the caller
        kDrawIndexedTriangleStrip,
        kDrawModeCount
    };

    DynamicVBO() = default;
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // False when the device has no storage to lend: the caller then writes nothing and does not draw.
    virtual bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                          RenderMode renderMode, void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

    static bool IsIndexed(RenderMode mode)
    {
        return mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip;
    }

    UInt32 GetLastChunkShaderChannelMask() const { return m_LastChunkShaderChannelMask; }
    UInt32 GetLastChunkStride() const { return m_LastChunkStride; }
    UInt32 GetLastChunkVertices() const { return m_LastChunkVertices; }
    UInt32 GetLastChunkIndices() const { return m_LastChunkIndices; }
    RenderMode GetLastRenderMode() const { return m_LastRenderMode; }
    bool IsChunkLent() const { return m_LendedChunk; }

protected:
    // The byte sizes of a chunk of maxVertices vertices of stride bytes and, when the mode is indexed,
    // maxIndices 16-bit indices. The counts come from callers sizing geometry at run time: a chunk
    // whose bytes (or the doubled capacity a device makes for it) do not fit 31 bits would wrap to a
    // small buffer that the caller then writes past, so it is refused with a log line starting with
    // logPrefix, and false.
    static bool ComputeChunkBytes(const char* logPrefix, UInt32 maxVertices, UInt32 stride, UInt32 maxIndices,
                                  RenderMode renderMode, UInt32& outVertexBytes, UInt32& outIndexBytes);

    // The common part of ReleaseChunk: ends the loan and keeps the counts; a chunk with nothing to draw
    // (no vertices, or indexed without indices) gets mask 0 and false. Otherwise outChannelOffsets
    // receives where each channel lies inside a vertex of the default layout (0 for absent ones).
    bool RecordReleasedChunk(UInt32 actualVertices, UInt32 actualIndices,
                             UInt32 outChannelOffsets[kShaderChannelCount]);

    UInt32 m_LastChunkShaderChannelMask = 0; // 0: the last chunk has nothing to draw
    UInt32 m_LastChunkStride = 0;
    UInt32 m_LastChunkVertices = 0;
    UInt32 m_LastChunkIndices = 0;
    RenderMode m_LastRenderMode = kDrawIndexedTriangles;
    bool m_LendedChunk = false;
};
