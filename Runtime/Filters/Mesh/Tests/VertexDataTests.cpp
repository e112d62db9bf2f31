/*
 * Checks the layout, resizing, format conversion, byte swapping and serialisation of vertex data
 * against numbers worked out by hand. Resizing and round trips start from contents written by
 * FillFloats, so a wrong stride or offset shows up as a wrong value. The serialisation tests patch
 * single bytes of a written record, at positions that follow from its field order, and read it
 * back. Half conversion is also compared with the processor's own instruction where there is one.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>
#include <cpuid.h>
#include <cstring>
#include <immintrin.h>

#include <gtest/gtest.h>

namespace
{
// The target attribute lets this one function use the intrinsic without building the whole file
// for F16C. Call it only after ProcessorHasF16C has returned true, as the instruction faults
// elsewhere.
__attribute__((target("f16c"))) float ProcessorHalfToFloat(UInt16 bits)
{
    return _cvtsh_ss(bits);
}

// F16C instructions are VEX-encoded, so they need the system to have enabled the AVX register state
// too. Read from the processor directly: the compilers' built-in feature queries name features apart.
bool ProcessorHasF16C()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_F16C) && (ecx & bit_AVX) && (ecx & bit_OSXSAVE);
}

// Bits 0, 1 and 3: position, normal and the first uv set, which take 12 + 12 + 8 = 32 bytes per
// vertex in the default layout.
const UInt32 kPosNormalUv = 0x0B;

// Gives component d of vertex v the value base + 10 * v + d, so with base 100 the second uv
// component of vertex 2 is 121. The channel must be present and stored as floats, because its
// components are written as consecutive floats.
void FillFloats(const VertexData& data, int channel, float base)
{
    StrideIterator<float> it = data.MakeStrideIterator<float>(channel);
    const int dimension = data.GetChannel(channel).dimension;
    for (UInt32 v = 0; v < data.GetVertexCount(); ++v)
        for (int d = 0; d < dimension; ++d)
            (&it[v])[d] = base + float(v * 10 + d);
}
} // namespace

TEST(VertexDataTests, SingleStreamLayoutOfPositionNormalUv)
{
    VertexData data;
    data.UpdateStreams(kPosNormalUv, 3, kStreamsLayoutSingle, kChannelsLayoutDefault);
    EXPECT_EQ(32, data.GetStream(0).stride);
    EXPECT_EQ(0, data.GetChannel(kVertexChannelPosition).offset);
    EXPECT_EQ(12, data.GetChannel(kVertexChannelNormal).offset);
    EXPECT_EQ(24, data.GetChannel(kVertexChannelUV0).offset);
    EXPECT_EQ(96u, data.GetDataSize());
    EXPECT_EQ(32u, data.GetVertexSize());
    EXPECT_EQ(nullptr, data.GetDataPtr()); // the description alone allocates nothing
    data.Resize(3, kPosNormalUv, kStreamsLayoutSingle, kChannelsLayoutDefault);
    ASSERT_NE(nullptr, data.GetDataPtr());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32);
    MemoryAllocator* allocator = GetMemoryManager().FindAllocatorContaining(data.GetDataPtr());
    ASSERT_NE(nullptr, allocator);
    EXPECT_EQ(112u, allocator->GetAllocationSize(data.GetDataPtr())); // the data and 16 bytes of slack
}

TEST(VertexDataTests, StridesOfEveryLayoutTable)
{
    // Strides summed in channel order: 12 + 12 + 4 + 8 + 8 + 16 = 60 by default, 12 + 8 + 4 + 4 +
    // 4 + 8 = 40 with halves and 12 + 4 + 4 + 4 + 4 + 4 = 32 with bytes.
    struct Case
    {
        const ChannelsLayout* channels;
        int stride;
    } cases[] = {{&kChannelsLayoutDefault, 60}, {&kChannelsLayoutHalf, 40}, {&kChannelsLayoutByte, 32}};
    for (const Case& c : cases)
    {
        VertexData data;
        data.UpdateStreams(kVertexChannelMaskAll, 2, kStreamsLayoutSingle, *c.channels);
        EXPECT_EQ(c.stride, data.GetStream(0).stride);
    }
    VertexData data;
    data.UpdateStreams(kVertexChannelMaskAll, 1, kStreamsLayoutSingle, kChannelsLayoutDefault);
    const int offsets[] = {0, 12, 24, 28, 36, 44};
    for (int c = 0; c < kVertexChannelCount; ++c)
        EXPECT_EQ(offsets[c], data.GetChannel(c).offset) << c;
}

TEST(VertexDataTests, SplitSkinLayoutPlacesSecondStreamOn16Bytes)
{
    VertexData data;
    data.UpdateStreams(kVertexChannelMaskAll, 3, kStreamsLayoutSplitSkin, kChannelsLayoutDefault);
    EXPECT_EQ(0u, data.GetStream(0).offset);
    EXPECT_EQ(40, data.GetStream(0).stride);
    EXPECT_EQ(24, data.GetChannel(kVertexChannelTangent).offset);
    // Three vertices of 40 bytes end stream 0 at 120, which rounds up to 128. The total is 128 + 3
    // * 20 = 188, so the end of the last stream is not padded.
    EXPECT_EQ(128u, data.GetStream(1).offset);
    EXPECT_EQ(20, data.GetStream(1).stride);
    EXPECT_EQ(12, data.GetChannel(kVertexChannelUV1).offset);
    EXPECT_EQ(188u, data.GetDataSize());
}

TEST(VertexDataTests, ChannelNoStreamAdmitsIsDropped)
{
    // Mask 0x03 below asks for normals too, but the only stream accepts position alone.
    const StreamsLayout onlyPosition = {{0x01, 0, 0, 0}};
    VertexData data;
    data.UpdateStreams(0x03, 4, onlyPosition, kChannelsLayoutDefault);
    EXPECT_EQ(0x01u, data.GetChannelMask());
    EXPECT_EQ(0, data.GetChannel(kVertexChannelNormal).dimension);
}

TEST(VertexDataTests, ResizeKeepsSurvivingChannels)
{
    VertexData data;
    data.Resize(3, kPosNormalUv, kStreamsLayoutSingle, kChannelsLayoutDefault);
    FillFloats(data, kVertexChannelPosition, 0);
    FillFloats(data, kVertexChannelUV0, 100);
    // Same description: the block is kept.
    data.Resize(3, kPosNormalUv, kStreamsLayoutSingle, kChannelsLayoutDefault);
    EXPECT_EQ(20.0f, data.MakeStrideIterator<float>(kVertexChannelPosition)[2]);

    // Growing a split layout moves stream 1; the old vertices' values move with it.
    data.Resize(3, kVertexChannelMaskAll, kStreamsLayoutSplitSkin, kChannelsLayoutDefault);
    // Stream 0 now ends at 7 * 40 = 280, so stream 1 starts at 288 instead of 128 and its bytes
    // cannot stay in place.
    data.Resize(7, kVertexChannelMaskAll, kStreamsLayoutSplitSkin, kChannelsLayoutDefault);
    EXPECT_EQ(288u, data.GetStream(1).offset);
    StrideIterator<float> position = data.MakeStrideIterator<float>(kVertexChannelPosition);
    StrideIterator<float> uv = data.MakeStrideIterator<float>(kVertexChannelUV0);
    for (UInt32 v = 0; v < 3; ++v)
    {
        EXPECT_EQ(float(v * 10 + 2), (&position[v])[2]);
        EXPECT_EQ(float(100 + v * 10 + 1), (&uv[v])[1]);
    }
}

TEST(VertexDataTests, HalfToFloatMatchesTheProcessorForEveryInput)
{
    if (!ProcessorHasF16C())
        GTEST_SKIP() << "no F16C on this processor";
    for (UInt32 bits = 0; bits <= 0xFFFF; ++bits)
    {
        const float expected = ProcessorHalfToFloat(UInt16(bits));
        const float actual = HalfToFloat(UInt16(bits));
        // NaNs are compared only as NaNs: the processor turns signalling ones into quiet ones,
        // while HalfToFloat carries the payload over unchanged.
        if (std::isnan(expected))
        {
            ASSERT_TRUE(std::isnan(actual)) << bits;
            continue;
        }
        // Comparing bit patterns also tells -0 from +0, which are equal as numbers.
        UInt32 a, e;
        std::memcpy(&a, &actual, 4);
        std::memcpy(&e, &expected, 4);
        ASSERT_EQ(e, a) << bits;
    }
}

TEST(VertexDataTests, HalfToFloatExamples)
{
    EXPECT_EQ(1.0f, HalfToFloat(0x3C00));
    EXPECT_EQ(-2.0f, HalfToFloat(0xC000));
    EXPECT_EQ(std::ldexp(1.0f, -24), HalfToFloat(0x0001));
    EXPECT_EQ(INFINITY, HalfToFloat(0x7C00));
    EXPECT_EQ(-INFINITY, HalfToFloat(0xFC00));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(0.0f, HalfToFloat(0x8000));
}

TEST(VertexDataTests, ConvertHalfAndByteToWiderFloat)
{
    // Two vertices of two halves, (1, -2) and (0.5, 0), go to four floats each; the components the
    // source lacks are written as zero.
    const UInt16 halves[] = {0x3C00, 0xC000, 0x3800, 0x0000};
    float out[8];
    ConvertVertexFormat(2, kVertexFormatHalf, reinterpret_cast<const UInt8*>(halves), 4, 2,
                        reinterpret_cast<UInt8*>(out), 16, kVertexFormatFloat, 4);
    const float expected[] = {1, -2, 0, 0, 0.5f, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;

    const SInt8 bytes[] = {127, -127, 0, -128};
    float unit[4];
    ConvertVertexFormat(1, kVertexFormatByte, reinterpret_cast<const UInt8*>(bytes), 4, 4,
                        reinterpret_cast<UInt8*>(unit), 16, kVertexFormatFloat, 4);
    EXPECT_EQ(1.0f, unit[0]);
    EXPECT_EQ(-1.0f, unit[1]);
    EXPECT_EQ(0.0f, unit[2]);
    EXPECT_EQ(-1.0f, unit[3]); // -128 stays inside the unit range
}

TEST(VertexDataTests, ConvertToNarrowerFormatIsRefused)
{
    LogListenerCapture log;
    float source[2] = {1, 2};
    UInt16 dest[2] = {0xAAAA, 0xAAAA};
    ConvertVertexFormat(1, kVertexFormatFloat, reinterpret_cast<const UInt8*>(source), 8, 2,
                        reinterpret_cast<UInt8*>(dest), 4, kVertexFormatHalf, 2);
    EXPECT_TRUE(log.Contains("Unsupported conversion of vertex formats"));
    EXPECT_EQ(0xAAAA, dest[0]);
}

TEST(VertexDataTests, SwapEndianessKeepsColourBytes)
{
    VertexData data;
    // Mask 0x07 gives 12 bytes of position, 12 of normal and 4 of colour, 28 in all. Each byte is
    // set to its own index, so a reversed first float reads 3, 2, 1, 0.
    data.Resize(1, 0x07, kStreamsLayoutSingle, kChannelsLayoutDefault);
    UInt8* bytes = data.GetDataPtr();
    for (int i = 0; i < 28; ++i)
        bytes[i] = UInt8(i);
    data.SwapEndianess();
    EXPECT_EQ(3, bytes[0]);
    EXPECT_EQ(0, bytes[3]);
    EXPECT_EQ(15, bytes[12]); // normal x
    EXPECT_EQ(24, bytes[24]); // colour untouched
    EXPECT_EQ(27, bytes[27]);
}

namespace
{
dynamic_array<UInt8> WriteTriangleData(VertexData& data)
{
    data.Resize(3, kPosNormalUv, kStreamsLayoutSingle, kChannelsLayoutDefault);
    FillFloats(data, kVertexChannelPosition, 0);
    FillFloats(data, kVertexChannelNormal, 50);
    FillFloats(data, kVertexChannelUV0, 100);
    return WriteValue<false>(data);
}
} // namespace

TEST(VertexDataTests, TransferRoundTripRecomputesLayout)
{
    VertexData source;
    dynamic_array<UInt8> bytes = WriteTriangleData(source);
    // 8 + (4 + 6*4) + (4 + 4*12) + 4 + 96 bytes
    EXPECT_EQ(188u, bytes.size());
    // A stored offset is never trusted: corrupt uv's and read back.
    bytes[8 + 4 + 3 * 4 + 1] = 200;
    // Byte 25 is the offset in the fourth channel record, after 8 bytes of mask and vertex count
    // and 4 of array length. It changes from 24 to 200, and reading must yield 24 again.
    VertexData read;
    ReadValue<false>(bytes, read);
    EXPECT_EQ(24, read.GetChannel(kVertexChannelUV0).offset);
    EXPECT_TRUE(read.IsConsistent());
    EXPECT_EQ(0, std::memcmp(source.GetDataPtr(), read.GetDataPtr(), 96));
}

TEST(VertexDataTests, ZeroStreamsReadAsSingleDefaultLayout)
{
    VertexData source;
    // An empty mask writes streams without channels, which sends the reader to its fallback
    // layout.
    source.UpdateStreams(0, 0, kStreamsLayoutSingle, kChannelsLayoutDefault);
    dynamic_array<UInt8> bytes = WriteValue<false>(source);
    // m_CurrentChannels 0x0F, 2 vertices, and 72 bytes of data in place of none.
    bytes[0] = 0x0F;
    bytes[4] = 2;
    // With no data, the size field is the last 4 bytes of the record. 72 is 2 vertices of 36
    // bytes: position, normal, colour and one uv set.
    const size_t sizeAt = bytes.size() - 4;
    bytes[sizeAt] = 72;
    bytes.resize(bytes.size() + 72, 0);
    VertexData read;
    ReadValue<false>(bytes, read);
    EXPECT_EQ(36, read.GetStream(0).stride);
    EXPECT_EQ(0x0Fu, read.GetChannelMask());
    EXPECT_TRUE(read.IsConsistent());
}

TEST(VertexDataTests, ReadRecordThatDoesNotFitIsInconsistent)
{
    VertexData source;
    dynamic_array<UInt8> bytes = WriteTriangleData(source);
    bytes[4] = 200; // 200 vertices, but the data holds 3
    VertexData read;
    ReadValue<false>(bytes, read);
    EXPECT_FALSE(read.IsConsistent());
    read.SwapEndianess(); // refuses rather than running past the block

    bytes = WriteTriangleData(source);
    bytes[8 + 4 + 2] = 9; // position format 9
    // An unknown format counts as 0 bytes, so the stride shrinks to 20 and 3 vertices would still
    // fit in 96 bytes; the format check has to catch this record.
    ReadValue<false>(bytes, read);
    EXPECT_FALSE(read.IsConsistent());
}
