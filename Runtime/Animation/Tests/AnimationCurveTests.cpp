// The keyframe curve's defaults and serialized form in both byte orders.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Writes keyframe curves to bytes and reads them back to show that keys and infinity modes survive
// in native and swapped byte order. This helper reads the bytes straight through the value's own
// Transfer, so kSwap must match the order they were written in. The cacher reads from the given
// array, which has to outlive the call.
template <bool kSwap, class T> void ReadStored(const dynamic_array<UInt8>& bytes, T& value)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
    value.Transfer(reader);
}

TEST(AnimationCurveTest, ANewCurveHasNoKeysAndClampsBothEnds)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.GetPreInfinityInternal(), kInfinityClamp);
    EXPECT_EQ(curve.GetPostInfinityInternal(), kInfinityClamp);
}

TEST(AnimationCurveTest, KeysAndModesRoundTripInBothByteOrdersAsFourByteItems)
{
    AnimationCurveVector3 curve;
    curve.GetKeys().push_back({0.5f, Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)});
    curve.GetKeys().push_back({1.5f, Vector3f(-1, -2, -3), Vector3f(0, 0, 0), Vector3f(1, 1, 1)});
    const StoredData native = WriteStoredData(curve);
    // Count, two keys of ten floats, two modes.
    EXPECT_EQ(native.bytes.size(), 4u + 2u * 40u + 8u);
    const TypeTree* modes = FindByPath(native.tree, "m_PostInfinity");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->m_Type, "int");
    EXPECT_EQ(native.tree.m_Version, 2);
    ASSERT_NE(FindByPath(native.tree, "m_Curve.Array.data.outSlope"), nullptr);

    // Written with the opposite byte order, so it may be read only with ReadStored<true>; the
    // native bytes go with false.
    const StoredData swapped = StoredDataWriter<true>::Write(curve);
    for (bool swap : {false, true})
    {
        AnimationCurveVector3 read;
        if (swap)
            ReadStored<true>(swapped.bytes, read);
        else
            ReadStored<false>(native.bytes, read);
        ASSERT_EQ(read.GetKeyCount(), 2);
        // These values come from different keys and components, so a skipped or misplaced float
        // would shift at least one of them.
        EXPECT_EQ(read.GetKey(1).time, 1.5f);
        EXPECT_EQ(read.GetKey(0).outSlope.z, 9.0f);
        EXPECT_EQ(read.GetKey(1).value.y, -2.0f);
        EXPECT_EQ(read.GetPostInfinityInternal(), kInfinityClamp);
    }
}
} // namespace
