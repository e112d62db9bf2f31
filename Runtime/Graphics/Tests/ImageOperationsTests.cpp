/*
 * Checks the image operations on small byte buffers whose results can be worked out by hand. Each
 * test builds its own input, makes its calls and compares bytes, so the tests share no state and
 * need no order. Several buffers start filled with a marker such as 0xEE or 0xAA, which reveals a
 * write to bytes that should have been left alone. Some buffer sizes come from
 * CalculateFullMipChainSize and CalculateImageSize, so those must agree with the layouts the
 * operations write.
 */
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ImageOperations, MipChainBoxFiltersEachLevelFromTheOneBefore)
{
    // 4x2 Alpha8: level 1 is 2x1, level 2 1x1.
    std::vector<UInt8> chain(CalculateFullMipChainSize(4, 2, kTexFormatAlpha8), 0xEE);
    const UInt8 level0[8] = {0, 4, 8, 12, 16, 20, 24, 28};
    std::copy(level0, level0 + 8, chain.begin());
    BuildMipMapChain(chain.data(), 4, 2, 1, kTexFormatAlpha8);
    // Level 1 is (0 + 4 + 16 + 20) / 4 = 10 and (8 + 12 + 24 + 28) / 4 = 18. It has a single row,
    // so level 2 averages just two values: (10 + 18) / 2 = 14.
    EXPECT_EQ(chain, (std::vector<UInt8>{0, 4, 8, 12, 16, 20, 24, 28, 10, 18, 14}));

    // Formats without pixel access are left alone, as is a chain of one level.
    std::vector<UInt8> blocks(CalculateFullMipChainSize(8, 8, kTexFormatDXT1), 0xEE);
    BuildMipMapChain(blocks.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(blocks, std::vector<UInt8>(blocks.size(), 0xEE));
    // One RGBA32 pixel takes four bytes, so the fifth is a guard that any further level would
    // overwrite.
    UInt8 single[5] = {1, 2, 3, 4, 0xEE};
    BuildMipMapChain(single, 1, 1, 1, kTexFormatRGBA32);
    EXPECT_EQ(single[4], 0xEE);
}

TEST(ImageOperations, VolumeMipLevelsAverageTwoFilteredSlices)
{
    // 4x4x4 RGBA32 voxels whose bytes all hold 10 * z + (x + y) (distinct per slice and position).
    const int levelBytes[3] = {4 * 4 * 4 * 4, 2 * 2 * 2 * 4, 4};
    std::vector<UInt8> chain(levelBytes[0] + levelBytes[1] + levelBytes[2] + 4, 0xEE);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int b = 0; b < 4; ++b)
                    chain[((z * 4 + y) * 4 + x) * 4 + b] = static_cast<UInt8>(10 * z + x + y);
    BuildMipMapChain(chain.data(), 4, 4, 4, kTexFormatRGBA32);

    // Voxel (x, y, k) of level 1: slices 2k and 2k+1 each box-filtered, then (a + b) >> 1.
    const UInt8* level1 = chain.data() + levelBytes[0];
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const int box = 2 * x + 2 * y + 1; // mean of x + y over the 2x2 box
                // The sum is even, so the shift drops nothing: voxel (0, 0, 0) averages 1 and 11
                // to 6, voxel (1, 1, 1) averages 25 and 35 to 30.
                const int expected = ((10 * 2 * k + box) + (10 * (2 * k + 1) + box)) >> 1;
                EXPECT_EQ(level1[((k * 2 + y) * 2 + x) * 4], expected) << x << y << k;
            }
    const UInt8* level2 = level1 + levelBytes[1];
    // Adding 2 before dividing by 4 rounds to nearest. Slice 0 holds 6, 8, 8, 10 and gives 8;
    // slice 1 holds 26, 28, 28, 30 and gives 28; the level 2 voxel is then 18.
    const int slice0 = (level1[0] + level1[4] + level1[8] + level1[12] + 2) / 4;
    const int slice1 = (level1[16] + level1[20] + level1[24] + level1[28] + 2) / 4;
    EXPECT_EQ(level2[0], (slice0 + slice1) >> 1);
    EXPECT_EQ(level2[4], 0xEE); // nothing past the chain
}

TEST(ImageOperations, CompressedBlockCopiesIntoALargerImage)
{
    const std::vector<UInt8> source(8, 0x11); // one DXT1 block
    std::vector<UInt8> kept(CalculateImageSize(12, 8, kTexFormatDXT1), 0xAA);
    // The last argument decides the fate of blocks the source does not cover: false keeps them,
    // true (below) zeroes them. The target is 3x2 blocks of 8 bytes, so that concerns 40 of its 48
    // bytes.
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 4, 4, kept.data(), 12, 8, false);
    EXPECT_EQ(std::vector<UInt8>(kept.begin(), kept.begin() + 8), source);
    EXPECT_EQ(std::vector<UInt8>(kept.begin() + 8, kept.end()), std::vector<UInt8>(kept.size() - 8, 0xAA));

    std::vector<UInt8> cleared(kept.size(), 0xAA);
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 4, 4, cleared.data(), 12, 8, true);
    EXPECT_EQ(std::vector<UInt8>(cleared.begin() + 8, cleared.end()),
              std::vector<UInt8>(cleared.size() - 8, 0));

    // 16-byte blocks: two source block rows land 3 blocks apart.
    std::vector<UInt8> wide(16 * 2, 0x22);
    std::vector<UInt8> target(CalculateImageSize(12, 8, kTexFormatDXT5), 0xAA);
    CopyCompressedImageBlocks(kTexFormatDXT5, wide.data(), 4, 8, target.data(), 12, 8, true);
    // A block row of the target is 3 * 16 = 48 bytes, so the second source block starts at 48.
    // Byte 47 ends the first row and byte 64 starts the block right of the copied one.
    EXPECT_EQ(target[48], 0x22);
    EXPECT_EQ(target[47], 0);
    EXPECT_EQ(target[64], 0);
}

TEST(ImageOperations, DXT1BecomesOpaqueDXT5)
{
    const UInt8 block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<UInt8> converted(16, 0);
    EXPECT_EQ(ConvertDXT1ToDXT5(block, 4, 4, converted.data(), 4), 16);
    // The first eight bytes are the alpha half: both end points 255 and every index 7, which
    // decodes to 255 when the end points are equal. The colour half is the DXT1 block unchanged.
    EXPECT_EQ(converted,
              (std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Rows of a wider destination: 8 pixels wide is 32 bytes per block row.
    std::vector<UInt8> rows(64, 0);
    const UInt8 blocks[16] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(ConvertDXT1ToDXT5(blocks, 4, 8, rows.data(), 8), 32);
    // Byte 8 is the first block's colour half. Byte 16 lies in a destination block that has no
    // source and keeps its 0.
    EXPECT_EQ(rows[8], 1);
    EXPECT_EQ(rows[16], 0);
    EXPECT_EQ(rows[32], 0xFF);
    EXPECT_EQ(rows[40], 2);
}

TEST(ImageOperations, PadImageEdgesRepeatsTheLastUsedColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    const UInt8 used[] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    std::copy(used, used + 12, image.GetImageData());
    PadImageEdges(image, 2, 2);
    const std::vector<UInt8> padded(image.GetImageData(), image.GetImageData() + 12);
    // Row 2 repeats row 1 as already widened, so the corner outside both used ranges holds 4 too.
    EXPECT_EQ(padded, (std::vector<UInt8>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));

    PadImageEdges(image, 0, 2); // nothing used: nothing to repeat
    EXPECT_EQ(std::vector<UInt8>(image.GetImageData(), image.GetImageData() + 12), padded);
}

TEST(ImageOperations, ScaleColorsByAlphaPremultipliesFourTimes)
{
    UInt8 rgba[8] = {200, 100, 10, 128, 50, 60, 70, 0};
    ScaleColorsByAlpha(2, 1, rgba, 8, GetBlitPixelFormat(kTexFormatRGBA32));
    // Alpha 128 is about a half, so four times the premultiplied colour is about double: 100
    // becomes 200, 10 becomes 20, and 200 clamps at 255. Alpha ends at 255 even where it was 0.
    EXPECT_EQ(std::vector<UInt8>(rgba, rgba + 8), (std::vector<UInt8>{255, 200, 20, 255, 0, 0, 0, 255}));

    // The same pixel with alpha in byte 0: the channel positions must come from the pixel format
    // passed in.
    UInt8 argb[4] = {128, 200, 100, 10};
    ScaleColorsByAlpha(1, 1, argb, 4, GetBlitPixelFormat(kTexFormatARGB32));
    EXPECT_EQ(std::vector<UInt8>(argb, argb + 4), (std::vector<UInt8>{255, 255, 200, 20}));
}
