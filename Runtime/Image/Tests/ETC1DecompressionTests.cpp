// The software ETC1 decoder on blocks worked out by hand; its agreement with a real driver is checked by
// the OpenGL ES 2.0 device's tests against Mesa's own ETC1.

#include "Runtime/Image/ETC1Decompression.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Individual base colours (R 0xA|0x3, G 0x5|0xC, B 0x1|0xF), tables 2 and 6, left and right halves.
const UInt8 kIndividualBlock[8] = {0xA3, 0x5C, 0x1F, 0x58, 0x5A, 0x3C, 0x96, 0xE1};
} // namespace

TEST(ETC1Decompression, DecodesByHandAndClipsToTheImage)
{
    // 5 x 3 pixels take 2 x 1 blocks; the second block repeats the first.
    std::vector<UInt8> blocks(kIndividualBlock, kIndividualBlock + 8);
    blocks.insert(blocks.end(), kIndividualBlock, kIndividualBlock + 8);
    std::vector<UInt8> rgba(5 * 3 * 4, 7);
    ASSERT_TRUE(DecodeETC1Image(blocks.data(), blocks.size(), 5, 3, rgba.data()));
    // Pixel (0, 0): left half, base (170, 85, 17), index 1 of table 2: +29.
    EXPECT_EQ((std::vector<UInt8>{199, 114, 46, 255}), std::vector<UInt8>(rgba.begin(), rgba.begin() + 4));
    // Pixel (4, 0) is the second block's (0, 0).
    EXPECT_EQ((std::vector<UInt8>{199, 114, 46, 255}),
              std::vector<UInt8>(rgba.begin() + 16, rgba.begin() + 20));
    // Pixel (3, 2): right half, base (51, 204, 255), pixel 14: index 2 of table 6: -33.
    const size_t at = (2 * 5 + 3) * 4;
    EXPECT_EQ((std::vector<UInt8>{18, 171, 222, 255}),
              std::vector<UInt8>(rgba.begin() + at, rgba.begin() + at + 4));
}

TEST(ETC1Decompression, RefusesShortDataAndEmptySides)
{
    std::vector<UInt8> rgba(8 * 4 * 4, 7);
    EXPECT_FALSE(DecodeETC1Image(kIndividualBlock, 8, 8, 4, rgba.data())); // two blocks needed
    EXPECT_FALSE(DecodeETC1Image(kIndividualBlock, 8, 0, 4, rgba.data()));
    EXPECT_EQ(std::vector<UInt8>(rgba.size(), 7), rgba);
}
