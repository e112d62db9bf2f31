/*
 * Checks the string compressor by round trips, by size and by damaged input. The round trips start
 * at different bit offsets, because encoded text may follow any other field in a stream. For
 * failures both promises are tested: an empty output string and an unmoved read position.
 */
#include "Platform/NetworkKit/StringCompressor.h"

#include <string>

#include <gtest/gtest.h>

namespace
{
std::string RoundTrip(const std::string& text, size_t limit, int offsetBits)
{
    BitStream stream;
    stream.WriteBits(0, offsetBits);
    EncodeString(text, limit, stream);
    BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
    reader.SkipBits(size_t(offsetBits));
    // Filled with x, so a missing terminator would show up as extra text.
    std::string output(limit, 'x');
    EXPECT_TRUE(DecodeString(output.data(), limit, reader));
    return output.c_str();
}
} // namespace

TEST(StringCompressorTest, TextRoundTripsAndIsCutAtTheLimit)
{
    // Starts at 1 because RoundTrip returns a C string, which would end at a zero byte.
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte.push_back(char(b));
    EXPECT_EQ(RoundTrip("", 4096, 0), "");
    EXPECT_EQ(RoundTrip("Hello, networked world: 42", 4096, 5), "Hello, networked world: 42");
    EXPECT_EQ(RoundTrip(everyByte, 4096, 1), everyByte);
    // The limit of 4096 counts the terminator, which leaves 4095 characters.
    EXPECT_EQ(RoundTrip(std::string(5000, 'a'), 4096, 0), std::string(4095, 'a'));
}

TEST(StringCompressorTest, CommonTextTakesFewerBitsThanItsBytes)
{
    BitStream stream;
    const std::string text = "the quick brown fox jumps over the lazy dog";
    EncodeString(text, 4096, stream);
    // The 32 bits of the count are allowed on top, so the codes alone must beat 8 bits a
    // character.
    EXPECT_LT(stream.GetNumberOfBitsUsed(), 32 + text.size() * 8);
}

TEST(StringCompressorTest, BadEncodingsFailWithoutMovingTheReadPosition)
{
    BitStream valid;
    EncodeString("network", 4096, valid);

    // A bit count beyond the bits left, a stream cut inside the codes, a count that ends mid-code, and
    // text longer than the caller's buffer.
    BitStream huge;
    huge.WriteUInt32(0xFFFFFFFF);
    huge.WriteUInt32(0);
    // Padding is at most 7 bits, so dropping two bytes is sure to remove code bits.
    BitStream truncated(valid.GetData(), valid.GetNumberOfBytesUsed() - 2);
    BitStream midCode;
    // No code is a single bit long, so a count of 1 stops at an inner node.
    midCode.WriteUInt32(1);
    midCode.WriteBits(0, 8);

    for (BitStream* stream : {&huge, &truncated, &midCode})
    {
        char output[64] = "stale";
        EXPECT_FALSE(DecodeString(output, sizeof(output), *stream));
        EXPECT_STREQ(output, "");
        EXPECT_EQ(stream->GetReadOffset(), 0u);
    }
    BitStream tooLong(valid.GetData(), valid.GetNumberOfBytesUsed());
    // Room for three characters and the terminator, while "network" needs eight bytes.
    char small[4];
    EXPECT_FALSE(DecodeString(small, sizeof(small), tooLong));
    EXPECT_STREQ(small, "");
}
