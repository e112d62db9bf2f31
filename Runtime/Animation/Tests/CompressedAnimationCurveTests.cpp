// Compressed rotation curves: the packed layout of times, quaternions and slopes, what survives the
// round trip, and refusal of stored data whose counts disagree.

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Compresses rotation curves, looks at the packed fields and decompresses them again to see how
// much of the keys survives. MakeRotationCurve builds the source and RoundTrip runs both
// directions, handing out the packed form when a test wants to inspect it. Times are kept as
// differences in hundredths of a second, quaternions as 32-bit words without their largest
// component, and slopes as 6-bit steps over their range. The later tests damage a valid packed
// curve or send it through a stream.
const Quaternionf kZeroSlope(0, 0, 0, 0);

// Keys are appended in the order given, without sorting, so callers list them by time. A key is
// written as time, value, in slope, out slope.
QuaternionCurve MakeRotationCurve(const std::vector<KeyframeQuaternion>& keys)
{
    QuaternionCurve record;
    record.path = "Root/Arm";
    for (const KeyframeQuaternion& key : keys)
        record.curve.GetKeys().push_back(key);
    return record;
}

// The check of the result is an EXPECT because a fatal ASSERT can't be used in a function that
// returns a value. A failed decompression is therefore reported and the caller goes on with
// whatever the result holds.
QuaternionCurve RoundTrip(const QuaternionCurve& source, CompressedAnimationCurve* compressedOut = nullptr)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    QuaternionCurve result;
    EXPECT_TRUE(compressed.DecompressQuatCurve(result));
    if (compressedOut != nullptr)
        *compressedOut = compressed;
    return result;
}

TEST(CompressedAnimationCurveTest, OneKeyPacksItsTimeValueAndSlopesAsStored)
{
    QuaternionCurve source = MakeRotationCurve({{0.5f, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope}});
    source.curve.SetPostInfinityInternal(kInfinityRepeat);
    CompressedAnimationCurve compressed;
    const QuaternionCurve result = RoundTrip(source, &compressed);

    EXPECT_EQ(compressed.m_Times.m_NumItems, 1u);
    // 0.5 s is 50 hundredths, which fits in 6 bits (up to 63), so a single byte holds it.
    EXPECT_EQ(compressed.m_Times.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Times.m_Data, std::vector<UInt8>{50});
    // The low three bits tell which component is left out and its sign; 3 is a positive w. The
    // other three follow in 9, 10 and 10 bits, 32 in all. Zero lies in the middle of the range and
    // is truncated, giving 255 of 511 and 511 of 1023. The bytes are stored lowest first.
    const UInt32 word = 3u | (255u << 3) | (511u << 12) | (511u << 22);
    EXPECT_EQ(compressed.m_Values.m_Data,
              (std::vector<UInt8>{UInt8(word), UInt8(word >> 8), UInt8(word >> 16), UInt8(word >> 24)}));
    // In and out slopes are equal, so one set of 4 components is stored. All are zero, so the
    // range is 0, but they still take 6 bits each: 24 bits, or 3 bytes.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 4u);
    EXPECT_EQ(compressed.m_Slopes.m_Range, 0.0f);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Slopes.m_Data, (std::vector<UInt8>{0, 0, 0}));

    ASSERT_EQ(result.curve.GetKeyCount(), 1);
    const KeyframeQuaternion& key = result.curve.GetKey(0);
    EXPECT_EQ(key.time, 0.5f);
    for (int c = 0; c < 4; ++c)
    {
        // Zero has no exact code, as the middle falls between two steps, so the value is compared
        // with a tolerance. Slopes with range 0 come back exactly.
        EXPECT_NEAR(key.value[c], c == 3 ? 1.0f : 0.0f, 0.002f) << c;
        EXPECT_EQ(key.inSlope[c], 0.0f);
        EXPECT_EQ(key.outSlope[c], 0.0f);
    }
    EXPECT_EQ(result.path, "Root/Arm");
    EXPECT_EQ(result.curve.GetPostInfinityInternal(), kInfinityRepeat);
}

TEST(CompressedAnimationCurveTest, TimesTruncateToHundredthsAndNegativeStartsMoveLater)
{
    struct Case
    {
        std::vector<float> in;
        std::vector<float> out;
    };
    // 0.29 as a float is slightly below 0.29, so it truncates to 28 hundredths. A curve that
    // starts at -0.25 is moved by 0.25 as a whole, which keeps the spacing of its keys. Equal
    // times have differences of zero and still come back as separate keys.
    const Case cases[] = {
        {{0.29f}, {0.28f}},
        {{-0.25f, 0.75f}, {0.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        std::vector<KeyframeQuaternion> keys;
        for (float t : c.in)
            keys.push_back({t, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope});
        const QuaternionCurve result = RoundTrip(MakeRotationCurve(keys));
        ASSERT_EQ(result.curve.GetKeyCount(), int(c.out.size()));
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_FLOAT_EQ(result.curve.GetKey(int(i)).time, c.out[i]) << c.in[0];
    }
}

TEST(CompressedAnimationCurveTest, TimeDeltasOfTwoToTheTwentyFirstKeepEveryBit)
{
    // 20971.53 s is 2^21 hundredths: a single-precision logarithm would size the deltas one bit short.
    CompressedAnimationCurve compressed;
    const QuaternionCurve result =
        RoundTrip(MakeRotationCurve({{0.0f, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope},
                                     {20971.53f, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope}}),
                  &compressed);
    // The float nearest to 20971.53 is a little smaller and truncates to 2097152 hundredths, which
    // is 2^21. The largest number of 21 bits is 2097151, so the difference needs 22.
    EXPECT_EQ(compressed.m_Times.m_BitSize, 22);
    EXPECT_FLOAT_EQ(result.curve.GetKey(1).time, 20971.52f);
}

TEST(CompressedAnimationCurveTest, DifferingSlopesStoreBothSetsAndEqualOnesOnlyOne)
{
    const Quaternionf in(1, 0, -1, 0.5f);
    const Quaternionf out(0, 2, 0, -0.5f);
    CompressedAnimationCurve compressed;
    QuaternionCurve result = RoundTrip(
        MakeRotationCurve({{0, Quaternionf(0, 0, 0, 1), in, out}, {1, Quaternionf(0, 0, 0, 1), out, out}}),
        &compressed);
    // Two keys of 4 components in two sets make 16. The second key has equal slopes, but the first
    // one does not, and the choice is made for the whole curve.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    // The slopes run from -1 to 2, a range of 3, and 6 bits give 63 steps. A decoded slope may be
    // off by up to one of them.
    const float step = 3.0f / 63.0f; // the range over 6 bits
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(result.curve.GetKey(0).inSlope[c], in[c], step) << c;
        EXPECT_NEAR(result.curve.GetKey(0).outSlope[c], out[c], step) << c;
    }

    result = RoundTrip(MakeRotationCurve({{0, Quaternionf(0, 0, 0, 1), in, in}}), &compressed);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 4u);
    // The single stored set is decoded into both slopes.
    EXPECT_EQ(result.curve.GetKey(0).inSlope, result.curve.GetKey(0).outSlope);
}

// y and z have the same size, so either could be left out. The first of them, y with index 1, has
// to go, which makes the packed bytes predictable.
TEST(CompressedAnimationCurveTest, EqualLargestComponentsOmitTheLowerIndex)
{
    const float h = 0.70710677f;
    CompressedAnimationCurve compressed;
    const QuaternionCurve result =
        RoundTrip(MakeRotationCurve({{0, Quaternionf(0, h, -h, 0), kZeroSlope, kZeroSlope}}), &compressed);
    EXPECT_EQ(compressed.m_Values.m_Data[0] & 7, 1); // y, positive
    // z is truncated to 10 bits and y rebuilt from it: both land within two steps.
    EXPECT_NEAR(result.curve.GetKey(0).value.y, h, 0.004f);
    EXPECT_NEAR(result.curve.GetKey(0).value.z, -h, 0.004f);
}

TEST(CompressedAnimationCurveTest, AnEmptyCurveRoundTripsToNoKeys)
{
    CompressedAnimationCurve compressed;
    const QuaternionCurve result = RoundTrip(MakeRotationCurve({}), &compressed);
    // Without keys there is nothing to measure, so the bit size is 0, and decompression has to
    // accept that as a valid curve.
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Times.m_BitSize, 0);
    EXPECT_TRUE(compressed.m_Values.m_Data.empty());
    EXPECT_EQ(result.curve.GetKeyCount(), 0);
}

TEST(CompressedAnimationCurveTest, InconsistentStoredCountsAreRefusedWithALogLine)
{
    const QuaternionCurve source = MakeRotationCurve({{0, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope},
                                                      {1, Quaternionf(1, 0, 0, 0), kZeroSlope, kZeroSlope}});
    CompressedAnimationCurve valid;
    valid.CompressQuatCurve(source);
    // The valid curve has 2 keys, 8 value bytes and 8 slope items, so 12 slope items match neither
    // 8 nor 16. The huge count is the same for times and values, so those two agree; at 4 bytes
    // per value it comes to 2^32 bytes, which is 0 in 32-bit arithmetic.
    const std::pair<const char*, std::function<void(CompressedAnimationCurve&)>> corruptions[] = {
        {"more values than times", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1; }},
        {"value bytes short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.pop_back(); }},
        {"slopes neither 4n nor 8n", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 12; }},
        {"time bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"time bytes short", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.clear(); }},
        {"slope bytes short", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.pop_back(); }},
        {"huge key count",
         [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = c.m_Values.m_NumItems = 0x40000000; }},
    };
    for (const auto& corruption : corruptions)
    {
        CompressedAnimationCurve broken = valid;
        corruption.second(broken);
        // The destination starts with a key at time 5 that no source has. Finding it unchanged
        // shows that a refused curve writes no keys to the destination.
        QuaternionCurve destination =
            MakeRotationCurve({{5, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope}});
        ScopedLogCatcher log;
        EXPECT_FALSE(broken.DecompressQuatCurve(destination)) << corruption.first;
        EXPECT_TRUE(log.Contains("Root/Arm")) << corruption.first;
        ASSERT_EQ(destination.curve.GetKeyCount(), 1) << corruption.first;
        EXPECT_EQ(destination.curve.GetKey(0).time, 5.0f) << corruption.first;
    }
}

TEST(CompressedAnimationCurveTest, StreamsInTheStoredLayoutAndReadsBack)
{
    const QuaternionCurve source =
        MakeRotationCurve({{0.5f, Quaternionf(0, 0, 0, 1), kZeroSlope, kZeroSlope}});
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    const StoredData stored = WriteStoredData(compressed);
    // Path 4 + 8 ("Root/Arm"); times 4 + 4 + 1 + pad 3 + 1 + pad 3; values 4 + 4 + 4;
    // slopes 4 + 4 + 4 + 4 + 3 + pad 1 + 1 + pad 3; modes 8.
    EXPECT_EQ(stored.bytes.size(), 12u + 16u + 12u + 24u + 8u);
    ASSERT_NE(FindByPath(stored.tree, "m_Slopes.m_BitSize"), nullptr);

    CompressedAnimationCurve read;
    MemoryCacherVectorRead cacher(stored.bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    // The curve is a plain record rather than an object, so its Transfer is called directly with
    // the reader.
    read.Transfer(reader);
    QuaternionCurve result;
    ASSERT_TRUE(read.DecompressQuatCurve(result));
    EXPECT_EQ(result.path, "Root/Arm");
    // 0.5 s is a whole number of hundredths, so the time can be compared exactly after the stream.
    EXPECT_EQ(result.curve.GetKey(0).time, 0.5f);
}
} // namespace
