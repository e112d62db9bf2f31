/*
 * Holds the CPU-side work that vertex buffers share: the default layout tables, size arithmetic
 * for per-frame chunks, and a buffer kind that packs a mesh's streams into one memory block. An
 * upload lays out the streams whose mode is selected, sizes the block, then copies each stream to
 * its new offset. Mapping and the channel queries read that same layout and block, so stream modes
 * have to be set before the upload, and pointers handed out last only until the block is freed or
 * replaced.
 */
#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Each entry is the default dimension times the size of the default format below, so the tables
// must change together: a tangent is 4 floats of 4 bytes, 16 in all.
const int kVertexChannelByteSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kDefaultVertexChannelFormats[kShaderChannelCount] = {kChannelFormatFloat, kChannelFormatFloat,
                                                               kChannelFormatColor, kChannelFormatFloat,
                                                               kChannelFormatFloat, kChannelFormatFloat};
const int kDefaultVertexChannelDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
const int kChannelFormatSizes[kChannelFormatCount] = {4, 2, 4, 1};

enum
{
    kVertexDataAlignment = 32,
    kVertexStreamAlignment = 16,
    // The block is allocated this much larger than the packed streams.
    kVertexDataPadding = 16
};

// Works only for a power-of-two alignment, since the mask clears the low bits: 440 with 16 gives
// 455 & ~15 = 448, and a multiple of 16 is unchanged.
UInt64 AlignUp64(UInt64 value, UInt64 alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The CPU copy of one buffer is addressed with 32-bit offsets.
const UInt64 kMaxVertexDataSize = 0x7FFFFFFF;
} // namespace

int GetVertexChannelByteSize(int channel)
{
    return kVertexChannelByteSizes[channel];
}
int GetDefaultVertexChannelFormat(int channel)
{
    return kDefaultVertexChannelFormats[channel];
}
int GetDefaultVertexChannelDimension(int channel)
{
    return kDefaultVertexChannelDimensions[channel];
}
int GetChannelFormatSize(int format)
{
    return kChannelFormatSizes[format];
}

int GetDefaultVertexStride(UInt32 channelMask)
{
    int stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (channelMask & (1u << channel))
            stride += kVertexChannelByteSizes[channel];
    }
    return stride;
}

bool DynamicVBO::ComputeChunkBytes(const char* logPrefix, UInt32 maxVertices, UInt32 stride, UInt32 maxIndices,
                                   RenderMode renderMode, UInt32& outVertexBytes, UInt32& outIndexBytes)
{
    // Multiplying in 64 bits keeps the true product for the check: 65536 vertices of 65536 bytes
    // would come out as 0 in 32 bits.
    const UInt64 vertexBytes = UInt64(maxVertices) * stride;
    const UInt64 indexBytes = IsIndexed(renderMode) ? UInt64(maxIndices) * 2 : 0;
    outVertexBytes = 0;
    outIndexBytes = 0;
    if (vertexBytes > 0x7FFFFFFFu || indexBytes > 0x7FFFFFFFu)
    {
        ConsolePrintf("%s: dynamic chunk of %u vertices and %u indices is too large\n", logPrefix,
                      unsigned(maxVertices), unsigned(maxIndices));
        return false;
    }
    outVertexBytes = UInt32(vertexBytes);
    outIndexBytes = UInt32(indexBytes);
    return true;
}

// Reads the render mode and channel mask of the current loan, so both must be stored before the
// call. With nothing to draw, the offsets are left unwritten.
bool DynamicVBO::RecordReleasedChunk(UInt32 actualVertices, UInt32 actualIndices,
                                     UInt32 outChannelOffsets[kShaderChannelCount])
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = IsIndexed(m_LastRenderMode) ? actualIndices : 0;
    if (actualVertices == 0 || (IsIndexed(m_LastRenderMode) && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return false;
    }
    UInt32 offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // Absent channels receive the running offset without advancing it: with position, colour
        // and first texture coordinate present, the six offsets are 0, 12, 12, 16, 24, 24.
        outChannelOffsets[channel] = offset;
        if (m_LastChunkShaderChannelMask & (1u << channel))
            offset += UInt32(kVertexChannelByteSizes[channel]);
    }
    return true;
}

UInt32 GetVertexStreamSize(const StreamInfo& stream, UInt32 vertexCount)
{
    return vertexCount * stream.stride;
}

void CopyVertexStream(const VertexBufferData& data, void* dest, int streamIndex)
{
    if (data.buffer == nullptr)
        return;
    const StreamInfo& stream = data.streams[streamIndex];
    // Only the source range is checked; dest must have room for these bytes. The sum below is
    // 64-bit so that a large offset cannot wrap to a value under bufferSize.
    UInt64 size = UInt64(data.vertexCount) * stream.stride;
    if (UInt64(stream.offset) + size > data.bufferSize)
    {
        ErrorString(
            Format("Vertex stream %d (offset %u, %llu bytes) lies outside the vertex data of %u bytes",
                   streamIndex, stream.offset, (unsigned long long)size, data.bufferSize));
        return;
    }
    std::memcpy(dest, data.buffer + stream.offset, size_t(size));
}

int ConvertQuadIndicesToTriangles(UInt16* dest, int destBytes, const UInt16* quadIndices, int quadCount)
{
    if (quadCount <= 0 || destBytes <= 0)
        return 0;
    // An index is 2 bytes and a quad needs 6 of them: 30 bytes hold 15 indices, hence 2 whole
    // quads, so asking for 3 quads returns 12.
    int fitting = (destBytes / 2) / 6;
    int count = quadCount < fitting ? quadCount : fitting;
    for (int quad = 0; quad < count; ++quad)
    {
        const UInt16* q = quadIndices + quad * 4;
        UInt16* out = dest + quad * 6;
        out[0] = q[0];
        out[1] = q[1];
        out[2] = q[2];
        out[3] = q[0];
        out[4] = q[2];
        out[5] = q[3];
    }
    return count * 6;
}

// ---- VBO -------------------------------------------------------------------------------------------

VBO::VBO() : m_LiveListNode(this)
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    // Zero is kStreamModeNoAccess, so SystemMemoryVBO maps no stream until its mode is set.
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_IsStreamMapped, 0, sizeof(m_IsStreamMapped));
}

VBO::~VBO()
{
    m_LiveListNode.RemoveFromList();
}

bool VBO::HasStreamWithMode(VertexStreamMode mode) const
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        // Unused streams carry a mode too, 0 by default; without the mask test a new buffer would
        // seem to have no-access streams.
        if (m_StreamModes[i] == mode && m_Streams[i].channelMask != 0)
            return true;
    }
    return false;
}

// ---- SystemMemoryVBO -------------------------------------------------------------------------------

SystemMemoryVBO::SystemMemoryVBO()
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
}

SystemMemoryVBO::~SystemMemoryVBO()
{
    FreeVertexData();
}

// Every call replaces the whole layout, even when data has no buffer; a block of unchanged size
// then keeps its old bytes under the new offsets.
void SystemMemoryVBO::UpdateVertexStreams(const VertexBufferData& data,
                                          const bool copyByMode[kStreamModeCount])
{
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    // The vertex count comes from the caller apart from the byte size: a layout whose block would not
    // fit 32 bits is refused whole, so that no mapping ever reports more vertices than the block holds.
    UInt64 total = 0;
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        const StreamInfo& source = data.streams[i];
        UInt8 mode = m_StreamModes[i];
        bool keep = mode < kStreamModeCount && copyByMode[mode] && source.channelMask != 0;
        if (!keep)
        {
            std::memset(&m_Streams[i], 0, sizeof(StreamInfo));
            continue;
        }
        m_Streams[i] = source;
        // The caller's offset gives way to the packed one. For 10 vertices with strides 24 and 20,
        // the streams start at 0 and 240, the packed size is 440 rounded up to 448, and the block
        // takes 464 bytes.
        m_Streams[i].offset = UInt32(total);
        total = AlignUp64(total + UInt64(data.vertexCount) * source.stride, kVertexStreamAlignment);
        if (total + kVertexDataPadding > kMaxVertexDataSize)
        {
            ErrorString(Format("Vertex data of %u vertices does not fit a vertex buffer", data.vertexCount));
            std::memset(m_Streams, 0, sizeof(m_Streams));
            std::memset(m_Channels, 0, sizeof(m_Channels));
            FreeVertexData();
            m_DataSize = 0;
            m_VertexCount = 0;
            return;
        }
    }

    // At least 16 even when no stream is kept, so an m_AllocatedSize of 0 after a free leads to a
    // new block here.
    UInt32 wanted = UInt32(total) + kVertexDataPadding;
    // Only an exact size match reuses the block; growing or shrinking replaces it and ends the
    // pointers from earlier mappings.
    if (wanted != m_AllocatedSize)
    {
        FreeVertexData();
        m_Data = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemVertexData, wanted, kVertexDataAlignment));
        m_AllocatedSize = wanted;
    }
    m_DataSize = UInt32(total);
    m_VertexCount = data.vertexCount;

    // CopyVertexStream reads at the caller's own stream offset, while the destination uses the
    // packed offset from the first pass.
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        if (m_Streams[i].channelMask != 0)
            CopyVertexStream(data, m_Data + m_Streams[i].offset, i);
    }
}

void SystemMemoryVBO::UpdateAllVertexStreams(const VertexBufferData& data)
{
    const bool copyByMode[kStreamModeCount] = {true, true, true};
    UpdateVertexStreams(data, copyByMode);
}

void SystemMemoryVBO::UpdateAccessibleVertexStreams(const VertexBufferData& data)
{
    const bool copyByMode[kStreamModeCount] = {false, true, true};
    UpdateVertexStreams(data, copyByMode);
}

void SystemMemoryVBO::FreeVertexData()
{
    if (m_Data != nullptr)
        ENGINE_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

bool SystemMemoryVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_Data == nullptr)
        return false;
    const StreamInfo& info = m_Streams[stream];
    // Points straight into the block, so writes need no copy back and unmapping only clears the
    // flag.
    outData.buffer = m_Data + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = int(m_VertexCount);
    m_IsStreamMapped[stream] = true;
    return true;
}

void SystemMemoryVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

void SystemMemoryVBO::GetChannelPointers(void* outPointers[kShaderChannelCount],
                                         UInt32 outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        if (info.dimension == 0 || m_Data == nullptr || info.stream >= kMaxVertexStreams)
        {
            outPointers[channel] = nullptr;
            outStrides[channel] = 0;
            continue;
        }
        const StreamInfo& stream = m_Streams[info.stream];
        outPointers[channel] = m_Data + stream.offset + info.offset;
        outStrides[channel] = stream.stride;
    }
}

void SystemMemoryVBO::GetChannelOffsets(UInt32 outOffsets[kShaderChannelCount],
                                        UInt32 outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        // The mask keeps the index in 0 to 3, which works because kMaxVertexStreams is a power of
        // two. Absent channels are not filtered out, and no allocated block is needed.
        const StreamInfo& stream = m_Streams[info.stream & (kMaxVertexStreams - 1)];
        outOffsets[channel] = stream.offset + info.offset;
        outStrides[channel] = stream.stride;
    }
}
