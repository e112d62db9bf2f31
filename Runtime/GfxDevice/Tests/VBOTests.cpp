/*
 * Checks vertex data handling on the CPU: default channel sizes, turning quad indices into
 * triangles, the memory block that holds the vertex streams, and the list that links live buffers.
 * Most block tests build a two-stream source, upload it through a stub subclass, then compare
 * offsets, sizes and bytes of the block with the source. Stream modes are set before the upload,
 * because the upload decides which streams enter the block. Mapping and channel pointers are read
 * only after that.
 */
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The CPU-side buffer with the device-specific operations stubbed out.
class TestSystemMemoryVBO : public SystemMemoryVBO
{
public:
    // Forwards to the base class copy of all streams, so tests calling this exercise the real
    // packing code. The stream mode test calls UpdateAccessibleVertexStreams directly instead.
    void UpdateVertexData(const VertexBufferData& data) override { UpdateAllVertexStreams(data); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32,
                           UInt32) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
};

// Two streams: stream 0 with stride 20 (position + colour + uv), stream 1 with stride 7.
struct TwoStreamData
{
    std::vector<UInt8> bytes;
    // Its buffer pointer refers to the storage of bytes, so a copy of this struct would still
    // point into the original's vector. Keep the source alive until the upload is done.
    VertexBufferData data;

    explicit TwoStreamData(UInt32 vertexCount, UInt8 stride1 = 7)
    {
        std::memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        data.channels[kShaderChannelTexCoord0] = ChannelInfo{1, 0, kChannelFormatFloat16, 2};
        // Position takes bytes 0 to 11 and colour 12 to 15, so a stride of 20 leaves four bytes
        // per vertex that no channel names.
        data.streams[0] = StreamInfo{(1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 0, 0, 20, 0};
        // Stream 1 follows stream 0 with no padding, at byte 20 for one vertex. The block aligns
        // its streams, so source and block offsets differ.
        data.streams[1] = StreamInfo{1 << kShaderChannelTexCoord0, 20 * vertexCount, 0, stride1, 0};
        bytes.resize(20 * vertexCount + stride1 * vertexCount);
        // Values start at 1 and wrap at 256, so neighbouring bytes differ and a copy from a wrong
        // offset shows up in the comparisons.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = UInt8(i + 1);
        data.buffer = bytes.data();
        data.bufferSize = UInt32(bytes.size());
        data.vertexCount = vertexCount;
    }
};
} // namespace

TEST(VBOLayout, DefaultChannelLayoutAndFormatSizes)
{
    // The three tables are indexed by channel. Each byte size is the dimension times the format
    // size: three floats give 12, one colour gives 4.
    const int bytes[] = {12, 12, 4, 8, 8, 16};
    const int formats[] = {kChannelFormatFloat, kChannelFormatFloat, kChannelFormatColor,
                           kChannelFormatFloat, kChannelFormatFloat, kChannelFormatFloat};
    const int dimensions[] = {3, 3, 1, 2, 2, 4};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        EXPECT_EQ(bytes[channel], GetVertexChannelByteSize(channel));
        EXPECT_EQ(formats[channel], GetDefaultVertexChannelFormat(channel));
        EXPECT_EQ(dimensions[channel], GetDefaultVertexChannelDimension(channel));
    }
    EXPECT_EQ(4, GetChannelFormatSize(kChannelFormatFloat));
    EXPECT_EQ(2, GetChannelFormatSize(kChannelFormatFloat16));
    EXPECT_EQ(4, GetChannelFormatSize(kChannelFormatColor));
    EXPECT_EQ(1, GetChannelFormatSize(kChannelFormatByte));
    EXPECT_EQ(12 + 4 + 8, GetDefaultVertexStride((1 << kShaderChannelVertex) | (1 << kShaderChannelColor) |
                                                 (1 << kShaderChannelTexCoord0)));
    // The sum of the table above: 12 + 12 + 4 + 8 + 8 + 16.
    EXPECT_EQ(60, GetDefaultVertexStride(kShaderChannelsAll));
}

TEST(VBOLayout, QuadsBecomeTwoTrianglesAsFarAsTheDestinationHasRoom)
{
    const UInt16 quads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The 13th element is a guard: it must keep 0xFFFF, which shows that nothing is written past
    // the 12 indices allowed.
    UInt16 dest[13];
    std::fill(dest, dest + 13, UInt16(0xFFFF));
    // Room for 12 indices and 3 quads: only the first two quads fit.
    EXPECT_EQ(12, ConvertQuadIndicesToTriangles(dest, 12 * 2, quads, 3));
    // A quad a, b, c, d becomes a, b, c and a, c, d, so both triangles share the diagonal from a
    // to c and keep the winding.
    const UInt16 expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], dest[i]) << i;
    EXPECT_EQ(0xFFFF, dest[12]);
    EXPECT_EQ(0, ConvertQuadIndicesToTriangles(dest, 12 * 2, quads, 0));
    EXPECT_EQ(0, ConvertQuadIndicesToTriangles(dest, 12 * 2, quads, -3));
    // The size is in bytes: 10 bytes hold five indices, one fewer than a single quad needs, so
    // nothing is converted.
    EXPECT_EQ(0, ConvertQuadIndicesToTriangles(dest, 11 * 2 - 12, quads, 3));
}

TEST(SystemMemoryVBO, StreamsPackOnSixteenByteBoundaries)
{
    TestSystemMemoryVBO vbo;
    TwoStreamData source(1); // streams of 20 and 7 bytes
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(0u, vbo.GetStream(0).offset);
    // The 20 bytes of stream 0 round up to 32, and the 7 of stream 1 to 16, which gives 48 in
    // total. The allocation is 16 bytes larger than that.
    EXPECT_EQ(32u, vbo.GetStream(1).offset);
    EXPECT_EQ(48u, vbo.GetDataSize());
    EXPECT_EQ(64u, vbo.GetAllocatedSize());
    EXPECT_EQ(64, vbo.GetRuntimeMemorySize());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vbo.GetData()) % 32);
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamData(0), source.bytes.data(), 20));
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamData(1), source.bytes.data() + 20, 7));

    void* pointers[kShaderChannelCount];
    UInt32 strides[kShaderChannelCount];
    vbo.GetChannelPointers(pointers, strides);
    // A channel pointer is the block start plus the stream offset plus the channel offset, here 0
    // + 12.
    EXPECT_EQ(vbo.GetData() + 12, pointers[kShaderChannelColor]);
    EXPECT_EQ(20u, strides[kShaderChannelColor]);
    EXPECT_EQ(vbo.GetData() + 32, pointers[kShaderChannelTexCoord0]);
    // No stream carries normals, so the pointer is null and the stride 0.
    EXPECT_EQ(nullptr, pointers[kShaderChannelNormal]);
    EXPECT_EQ(0u, strides[kShaderChannelNormal]);
    UInt32 offsets[kShaderChannelCount];
    vbo.GetChannelOffsets(offsets, strides);
    EXPECT_EQ(12u, offsets[kShaderChannelColor]);
    EXPECT_EQ(32u, offsets[kShaderChannelTexCoord0]);
    EXPECT_EQ(7u, strides[kShaderChannelTexCoord0]);
}

TEST(SystemMemoryVBO, SameSizeKeepsTheBlockAndAnotherSizeReallocates)
{
    TestSystemMemoryVBO vbo;
    TwoStreamData first(4);
    vbo.UpdateVertexData(first.data);
    const UInt8* block = vbo.GetData();
    const UInt32 allocated = vbo.GetAllocatedSize();
    TwoStreamData same(4);
    same.bytes[0] = 99;
    vbo.UpdateVertexData(same.data);
    EXPECT_EQ(block, vbo.GetData());
    EXPECT_EQ(99, vbo.GetData()[0]);
    TwoStreamData bigger(40);
    vbo.UpdateVertexData(bigger.data);
    // Compares sizes rather than addresses, since an allocator may hand the same address out
    // again.
    EXPECT_NE(allocated, vbo.GetAllocatedSize());
    EXPECT_EQ(40u, vbo.GetVertexCount());
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamData(1), bigger.bytes.data() + 800, 7 * 40));
}

TEST(SystemMemoryVBO, NoAccessStreamsStayOutOfTheBlockAndAreNeverMapped)
{
    TestSystemMemoryVBO vbo;
    vbo.SetVertexStreamMode(0, kStreamModeNoAccess);
    vbo.SetVertexStreamMode(1, kStreamModeDynamic);
    TwoStreamData source(1);
    vbo.UpdateAccessibleVertexStreams(source.data);
    const StreamInfo& left = vbo.GetStream(0);
    EXPECT_EQ(0u, left.channelMask);
    EXPECT_EQ(0u, left.offset);
    EXPECT_EQ(0, left.stride);
    EXPECT_EQ(0u, vbo.GetStream(1).offset); // the first kept stream starts the block
    EXPECT_EQ(16u, vbo.GetDataSize());
    EXPECT_TRUE(vbo.HasStreamWithMode(kStreamModeDynamic));
    EXPECT_FALSE(vbo.HasStreamWithMode(kStreamModeNoAccess)); // mode 0 but no channels

    VertexStreamData mapped;
    // A stream left out of the block has no data to map, so the call fails and the stream does not
    // count as mapped.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    // Mapping hands out a pointer into the block itself, not a copy.
    EXPECT_EQ(vbo.GetStreamData(1), mapped.buffer);
    EXPECT_EQ(7, mapped.stride);
    EXPECT_EQ(1, mapped.vertexCount);
    EXPECT_EQ(UInt32(1 << kShaderChannelTexCoord0), mapped.channelMask);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
}

TEST(SystemMemoryVBO, LayoutOnlyUploadSizesTheBlockWithoutCopying)
{
    TestSystemMemoryVBO vbo;
    VertexStreamData mapped;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)); // no block yet
    vbo.SetVertexStreamMode(1, kStreamModeWritable);
    TwoStreamData source(2);
    source.data.buffer = nullptr;
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(48u + 16u, vbo.GetDataSize()); // 40 → 48, 14 → 16
    EXPECT_EQ(80u, vbo.GetAllocatedSize());
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    // Frees the block while stream 1 is still mapped; afterwards the size is 0 and mapping fails
    // again.
    vbo.FreeVertexData();
    EXPECT_EQ(0u, vbo.GetAllocatedSize());
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1));
}

TEST(SystemMemoryVBO, StreamOutsideTheSourceBytesIsRefused)
{
    LogListenerCapture log;
    TestSystemMemoryVBO vbo;
    TwoStreamData source(4);
    source.data.bufferSize = 90; // stream 1 needs bytes 80 to 108
    vbo.UpdateVertexData(source.data);
    EXPECT_TRUE(log.Contains("Vertex stream 1"));
    // Streams are checked one by one: stream 0 ends at byte 80, inside the 90 available, and is
    // still copied.
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamData(0), source.bytes.data(), 80));
}

// The vertex count is the caller's, apart from the byte size: a count whose block would not fit 32 bits
// (here 2^28 vertices of 16 bytes, which wraps to 0) is refused whole instead of mapping a stream that
// claims more vertices than its block holds. A channel naming a stream that does not exist has no data.
TEST(SystemMemoryVBO, VertexCountBeyondAddressableSizeIsRefused)
{
    LogListenerCapture log;
    TestSystemMemoryVBO vbo;
    TwoStreamData fits(4);
    // A valid upload comes first, so the failed map below also shows that the refusal does not
    // leave the earlier block mappable.
    vbo.UpdateVertexData(fits.data);

    VertexBufferData huge = fits.data;
    huge.buffer = nullptr; // layout only: nothing to copy from
    huge.streams[0].stride = 16;
    // Takes stream 1 out, so the size depends on stream 0 alone.
    huge.streams[1].channelMask = 0;
    huge.vertexCount = 0x10000000u;
    vbo.UpdateVertexData(huge);
    EXPECT_TRUE(log.Contains("does not fit a vertex buffer"));
    VertexStreamData mapped = {};
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));

    TwoStreamData badChannel(4);
    badChannel.data.channels[kShaderChannelTexCoord0].stream = 9;
    vbo.UpdateVertexData(badChannel.data);
    void* pointers[kShaderChannelCount];
    UInt32 strides[kShaderChannelCount];
    vbo.GetChannelPointers(pointers, strides);
    // One bad channel does not spoil the others: position still resolves.
    EXPECT_NE(nullptr, pointers[kShaderChannelVertex]);
    EXPECT_EQ(nullptr, pointers[kShaderChannelTexCoord0]);
    EXPECT_EQ(0u, strides[kShaderChannelTexCoord0]);
}

TEST(VBO, DestructionUnlinksFromTheLiveList)
{
    // Declared before b, so the list outlives it. The other buffer is on the heap so that it can
    // be destroyed midway.
    List<VBO> live;
    TestSystemMemoryVBO* a = new TestSystemMemoryVBO();
    TestSystemMemoryVBO b;
    live.push_front(a->GetLiveListNode());
    live.push_front(b.GetLiveListNode());
    EXPECT_EQ(&b, live.begin()->GetData());
    delete a;
    // With b at the front, its next node being the end shows that deleting a removed its node.
    EXPECT_EQ(live.end(), live.begin()->GetNext());
    b.GetLiveListNode().RemoveFromList();
    EXPECT_TRUE(live.empty());
}
