/*
 * Checks that integers, floats and quaternions survive being packed into a bit stream and read
 * back. The tests pack a small array, look at the stored bit size, range or raw bytes, then unpack
 * into a plain buffer and compare. Integers must return exactly, while floats and quaternions
 * return within a quantisation step. Unpacking reports failure through its result, and one test
 * alters the public fields to provoke that.
 */
#include "Runtime/Math/PackedBitVector.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

TEST(PackedBitVectorTests, IntegersUseTheFewestBits)
{
    PackedBitVector vector;
    const UInt32 zeros[] = {0, 0, 0};
    vector.PackInts(zeros, 3);
    EXPECT_EQ(0, vector.m_BitSize);
    EXPECT_TRUE(vector.m_Data.empty());
    // The nines show that the zeros read back were written by UnpackInts and not left over.
    UInt32 out[3] = {9, 9, 9};
    ASSERT_TRUE(vector.UnpackInts(out));
    EXPECT_EQ(0u, out[0] + out[1] + out[2]);

    const UInt32 values[] = {5, 1, 7};
    vector.PackInts(values, 3);
    EXPECT_EQ(3, vector.m_BitSize);
    // Items are laid low bits first: 5 at bit 0, 1 at bit 3 and 7 at bit 6 give 5 + 8 + 448 =
    // 0x1CD, nine bits in two bytes, low byte first.
    EXPECT_EQ((std::vector<UInt8>{0xCD, 0x01}), vector.m_Data);
    ASSERT_TRUE(vector.UnpackInts(out));
    EXPECT_EQ(5u, out[0]);
    EXPECT_EQ(1u, out[1]);
    EXPECT_EQ(7u, out[2]);
}

TEST(PackedBitVectorTests, RandomIntegersOfEveryWidthRoundTrip)
{
    std::mt19937 random(20);
    for (int bits = 1; bits <= 32; ++bits)
    {
        std::vector<UInt32> values(37);
        for (UInt32& v : values)
            v = UInt32(random()) >> (32 - bits);
        // Shifting a 32-bit value by 32 is undefined in C++, so the full width is written out.
        values[5] = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; // the widest value fixes the size
        PackedBitVector vector;
        vector.PackInts(values.data(), UInt32(values.size()));
        EXPECT_EQ(bits, vector.m_BitSize);
        std::vector<UInt32> out(values.size());
        ASSERT_TRUE(vector.UnpackInts(out.data()));
        EXPECT_EQ(values, out) << bits;
    }
}

TEST(PackedBitVectorTests, InconsistentDataIsRefused)
{
    PackedBitVector vector;
    const UInt32 values[] = {5, 1, 7};
    vector.PackInts(values, 3);
    // Room for the count of 40 set below, whose 120 bits would need 15 bytes.
    UInt32 out[40] = {};
    vector.m_NumItems = 40; // more items than the two bytes hold
    EXPECT_FALSE(vector.UnpackInts(out));
    vector.m_NumItems = 3;
    vector.m_BitSize = 33;
    EXPECT_FALSE(vector.UnpackInts(out));

    PackedBitVectorFloat floats;
    const float data[] = {1, 2, 3};
    floats.PackFloats(data, 1, 4, 3, 8, false);
    floats.m_Data.pop_back();
    float floatOut[3];
    EXPECT_FALSE(floats.UnpackFloats(floatOut, 1, 4));
    PackedQuatVector quats;
    // A packed quaternion takes four bytes, so two of them need eight.
    quats.m_NumItems = 2;
    quats.m_Data.resize(4);
    Quaternionf q[2];
    EXPECT_FALSE(quats.UnpackQuats(q));
}

TEST(PackedBitVectorTests, FloatsQuantiseOverTheirRange)
{
    PackedBitVectorFloat vector;
    const float data[] = {1, 2, 3};
    // Two bits give steps 0 to 3: the value 2 lies at (2 - 1) / 2 * 3 = 1.5, is stored as 1 and
    // returns as 1 + 2 / 3.
    vector.PackFloats(data, 1, sizeof(float), 3, 2, false);
    EXPECT_EQ(1.0f, vector.m_Start);
    EXPECT_EQ(2.0f, vector.m_Range);
    EXPECT_EQ(0x34, vector.m_Data[0]); // items 0, 1, 3
    float out[3];
    ASSERT_TRUE(vector.UnpackFloats(out, 1, sizeof(float)));
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_NEAR(1.6667f, out[1], 1e-4f);
    EXPECT_EQ(3.0f, out[2]);

    const float wide[] = {0, 4};
    // With the last argument true the range adjusts the size: a range of 4 turns the requested 16
    // bits into 18.
    vector.PackFloats(wide, 2, 8, 1, 16, true);
    EXPECT_EQ(18, vector.m_BitSize);
    const float same[] = {0.5f, 0.5f};
    vector.PackFloats(same, 1, 4, 2, 8, true);
    EXPECT_EQ(8, vector.m_BitSize); // a zero range keeps the requested size
    ASSERT_TRUE(vector.UnpackFloats(out, 1, 4));
    EXPECT_EQ(0.5f, out[1]);
}

TEST(PackedBitVectorTests, FloatChunksAreStridedAndStartAnywhere)
{
    // Two floats of every 12-byte record, as a channel inside interleaved vertices.
    const float records[] = {0, 10, -1, 1, 11, -1, 2, 12, -1};
    PackedBitVectorFloat vector;
    vector.PackFloats(records, 2, 12, 3, 16, false);
    EXPECT_EQ(6u, vector.m_NumItems);
    float out[4];
    // Start and count skip the first record: items 2 to 5 are 1, 11, 2 and 12.
    ASSERT_TRUE(vector.UnpackFloats(out, 2, 8, 2, 2));
    EXPECT_NEAR(1.0f, out[0], 1e-3f);
    EXPECT_NEAR(11.0f, out[1], 1e-3f);
    EXPECT_NEAR(12.0f, out[3], 1e-3f);
    EXPECT_FALSE(vector.UnpackFloats(out, 2, 8, 4, 2)); // past the items
}

TEST(PackedBitVectorTests, QuaternionsKeepTheirLargestComponentImplicit)
{
    const Quaternionf q[] = {Quaternionf(0, 0, 0, -1), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f)};
    PackedQuatVector vector;
    vector.PackQuats(q, 2);
    ASSERT_EQ(8u, vector.m_Data.size());
    // The cast keeps a top byte above 127 from overflowing a signed int when shifted by 24.
    UInt32 word = vector.m_Data[0] | vector.m_Data[1] << 8 | vector.m_Data[2] << 16 | UInt32(vector.m_Data[3]) << 24;
    // Three flag bits, 7 for a dropped negative w, are followed by 9, 10 and 10 bits for x, y and
    // z. Components map from -1..1, so zero is 255.5 of 511, stored as 255, and returns as 2 * 255
    // / 511 - 1 = -0.00196.
    EXPECT_EQ(7u, word & 7u);
    EXPECT_EQ(255u, (word >> 3) & 511u);
    EXPECT_EQ(511u, (word >> 12) & 1023u);
    EXPECT_EQ(511u, (word >> 22) & 1023u);
    Quaternionf out[2];
    ASSERT_TRUE(vector.UnpackQuats(out));
    EXPECT_NEAR(-0.00196f, out[0].x, 1e-5f);
    EXPECT_NEAR(-0.00098f, out[0].y, 1e-5f);
    EXPECT_NEAR(-0.00098f, out[0].z, 1e-5f);
    EXPECT_NEAR(-0.999997f, out[0].w, 1e-6f);
    // Ties keep the earlier component: x is dropped, positive.
    EXPECT_NEAR(0.5f, out[1].x, 3e-3f);
    EXPECT_NEAR(-0.5f, out[1].y, 3e-3f);
}
