/*
 * Pins down the bit layout of BitStream, since peers depend on the exact bytes, and the behaviour
 * of reads that run out of data. Most cases write values, compare the bytes used with literal ones
 * and read them back through a second stream made over those bytes. Such a reader knows whole
 * bytes only, so it also sees the padding bits of the last one.
 */
#include "Platform/NetworkKit/BitStream.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<int> StreamBytes(const BitStream& stream)
{
    return std::vector<int>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(BitStreamTest, WholeValuesGoMostSignificantByteFirstFromAnyBit)
{
    // Offset 3 makes every value straddle byte boundaries, while offset 0 starts on one.
    for (int offset : {0, 3})
    {
        BitStream stream;
        stream.WriteBits(0, offset);
        stream.WriteUInt16(0x1234);
        stream.WriteSInt32(-2);
        stream.WriteUInt64(0x0102030405060708ull);
        stream.WriteFloat(1.0f);

        BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
        UInt64 skipped;
        ASSERT_TRUE(reader.ReadBits(skipped, offset));
        UInt16 u16;
        SInt32 s32;
        UInt64 u64;
        float f;
        ASSERT_TRUE(reader.ReadUInt16(u16) && reader.ReadSInt32(s32) && reader.ReadUInt64(u64) &&
                    reader.ReadFloat(f));
        EXPECT_EQ(u16, 0x1234);
        EXPECT_EQ(s32, -2);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        EXPECT_EQ(f, 1.0f);
    }
    BitStream aligned;
    aligned.WriteUInt16(0x1234);
    aligned.WriteFloat(1.0f);
    // 1.0f is 0x3F800000 as an IEEE single.
    EXPECT_EQ(StreamBytes(aligned), (std::vector<int>{0x12, 0x34, 0x3F, 0x80, 0x00, 0x00}));
}

TEST(BitStreamTest, FirstBitWrittenIsTheMostSignificantOfItsByte)
{
    BitStream stream;
    stream.WriteBool(true);
    stream.WriteBool(false);
    stream.WriteBits(0x3, 2);
    // The bits 1, 0 and 11 make 1011, and the unused low half of the byte stays zero: 0xB0.
    EXPECT_EQ(StreamBytes(stream), (std::vector<int>{0xB0}));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 4u);
}

TEST(BitStreamTest, OddWidthFieldsGoLeastSignificantByteFirst)
{
    struct Case
    {
        UInt32 value;
        int bits;
        std::vector<int> bytes;
    };
    // 700 in 10 bits: bits 7..0 (0xBC), then bits 9..8 (10); a 29-bit value: three bytes, then 5 bits.
    const Case cases[] = {{700, 10, {0xBC, 0x80}},
                          {0x1ABCDEF1, 29, {0xF1, 0xDE, 0xBC, 0xD0}},
                          {5, 4, {0x50}},
                          {0xFFFF, 16, {0xFF, 0xFF}}};
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.WriteBitField(c.value, c.bits);
        // A last piece narrower than a byte fills it from the top: 5 in 4 bits is 0101, giving
        // 0x50, and the upper 5 bits of the 29-bit value are 11010, giving 0xD0.
        EXPECT_EQ(StreamBytes(stream), c.bytes) << c.value;
        BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
        UInt32 back = 0;
        ASSERT_TRUE(reader.ReadBitField(back, c.bits));
        EXPECT_EQ(back, c.value);
    }
}

TEST(BitStreamTest, BytesOffAByteBoundaryRoundTrip)
{
    const UInt8 bytes[] = {0x80, 0xFF, 0x01, 0x7E};
    BitStream stream;
    stream.WriteBool(true);
    stream.WriteBytes(bytes, sizeof(bytes));
    // Every byte moves down by one bit: the flag and the top seven bits of 0x80 make 11000000,
    // then the last bit of 0x80 and seven ones of 0xFF make 01111111.
    EXPECT_EQ(StreamBytes(stream), (std::vector<int>{0xC0, 0x7F, 0x80, 0xBF, 0x00}));
    BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
    bool flag;
    UInt8 back[4];
    ASSERT_TRUE(reader.ReadBool(flag) && reader.ReadBytes(back, sizeof(back)));
    EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(bytes, bytes + 4));
}

TEST(BitStreamTest, ReadsBeyondTheWrittenBitsFailAndKeepThePosition)
{
    BitStream stream;
    stream.WriteBits(0x5, 3);
    UInt8 byte;
    UInt32 field;
    UInt8 block[1];
    // Only three bits are written, so each of these requests asks for at least one too many.
    EXPECT_FALSE(stream.ReadUInt8(byte));
    EXPECT_FALSE(stream.ReadBitField(field, 4));
    EXPECT_FALSE(stream.ReadBytes(block, 1));
    EXPECT_FALSE(stream.SkipBits(4));
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    UInt64 bits;
    // The failed reads consumed nothing, so the three bits 101 are still there.
    ASSERT_TRUE(stream.ReadBits(bits, 3));
    EXPECT_EQ(bits, 5u);
    bool flag;
    EXPECT_FALSE(stream.ReadBool(flag));
}

TEST(BitStreamTest, ResetStreamsWriteAfreshOverTheirOldBytes)
{
    BitStream stream;
    stream.WriteUInt32(0xFFFFFFFF);
    stream.Reset();
    stream.WriteBits(0x1, 2);
    stream.WriteBytes("\x81", 1);
    // The bits 01 followed by 10000001 give 01100000 and 01000000. A one left over from the old
    // 0xFF bytes would show in these zeros.
    EXPECT_EQ(StreamBytes(stream), (std::vector<int>{0x60, 0x40}));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 10u);
}
