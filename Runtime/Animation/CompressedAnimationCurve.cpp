/*
 * Packs a rotation curve into bit vectors and unpacks it again. Compression turns key times into
 * differences of whole hundredths of a second, hands values and slopes to the packed vectors and
 * copies the path and infinity modes. Decompression first checks that the stored counts agree,
 * then unpacks into temporary vectors and touches the destination only once all three have
 * succeeded. Both directions rely on one slope layout: four in-slope components per key, then the
 * out-slopes if they are stored.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kCompressedSlopeBits = 6;

bool SlopesEqual(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const dynamic_array<KeyframeQuaternion>& keys = source.curve.GetKeys();
    const UInt32 n = UInt32(keys.size());

    // Negative times cannot be stored as unsigned deltas: the whole curve moves later instead.
    const long double offset = n != 0 ? std::min<long double>(0.0L, keys[0].time) : 0.0L;
    std::vector<UInt32> deltas(n);
    UInt32 previous = 0;
    for (UInt32 i = 0; i < n; ++i)
    {
        // The absolute time is rounded down before the difference is taken, so rounding errors do
        // not add up along the curve. Keys at -0.25 and 0.75 give offset -0.25, q 0 and 100, and
        // deltas 0 and 100.
        const UInt32 q = UInt32(100.0L * ((long double)keys[i].time - offset));
        deltas[i] = q - previous;
        previous = q;
    }
    m_Times.PackInts(deltas.data(), n);

    std::vector<Quaternionf> values(n);
    std::vector<float> slopes(size_t(n) * 8);
    bool slopesEqual = true;
    for (UInt32 i = 0; i < n; ++i)
    {
        values[i] = keys[i].value;
        for (int c = 0; c < 4; ++c)
        {
            slopes[4 * i + c] = keys[i].inSlope[c];
            slopes[4 * (n + i) + c] = keys[i].outSlope[c];
        }
        slopesEqual = slopesEqual && SlopesEqual(keys[i].inSlope, keys[i].outSlope);
    }
    m_Values.PackQuats(values.data(), n);
    // A single key whose slopes differ makes the whole curve store both sets: with two keys that
    // is 16 floats instead of 8.
    const int slopeCount = int(slopesEqual ? 4 * n : 8 * n);
    m_Slopes.PackFloats(slopes.data(), 1, int(sizeof(float)), slopeCount, kCompressedSlopeBits, false);

    m_PreInfinity = source.curve.GetPreInfinityInternal();
    m_PostInfinity = source.curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& destination) const
{
    // The value bytes are in memory already, so checking them first bounds every allocation below.
    const UInt64 n = m_Times.m_NumItems;
    const UInt64 slopeCount = m_Slopes.m_NumItems;
    std::vector<UInt32> deltas;
    std::vector<Quaternionf> values;
    std::vector<float> slopes;
    bool valid = m_Values.m_NumItems == n && m_Values.m_Data.size() == 4 * n &&
                 (slopeCount == 4 * n || slopeCount == 8 * n) && m_Times.IsConsistent() &&
                 m_Slopes.IsConsistent();
    if (valid)
    {
        deltas.resize(size_t(n));
        values.resize(size_t(n));
        slopes.resize(size_t(slopeCount));
        valid = m_Times.UnpackInts(deltas.data()) && m_Values.UnpackQuats(values.data()) &&
                m_Slopes.UnpackFloats(slopes.data(), 1, int(sizeof(float)));
    }
    if (!valid)
    {
        ErrorString(
            ("The compressed rotation curve '" + m_Path + "' holds inconsistent counts and is not loaded.")
                .c_str());
        return false;
    }

    dynamic_array<KeyframeQuaternion>& keys = destination.curve.GetKeys();
    keys.resize_uninitialized(size_t(n));
    // With 8 * n slopes the out-slopes start at 4 * n; otherwise offset 0 reads the in-slopes
    // again for both sides.
    const size_t outSlopes = slopeCount == 8 * n ? size_t(4 * n) : 0;
    UInt32 sum = 0;
    for (size_t i = 0; i < size_t(n); ++i)
    {
        sum += deltas[i];
        keys[i].time = float(0.01 * double(sum));
        keys[i].value = values[i];
        for (int c = 0; c < 4; ++c)
        {
            keys[i].inSlope[c] = slopes[4 * i + size_t(c)];
            keys[i].outSlope[c] = slopes[outSlopes + 4 * i + size_t(c)];
        }
    }
    destination.curve.SetPreInfinityInternal(m_PreInfinity);
    destination.curve.SetPostInfinityInternal(m_PostInfinity);
    destination.path = m_Path;
    return true;
}
