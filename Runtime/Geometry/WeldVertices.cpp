/*
 * Merges equal positions through a chained hash table: heads holds the newest unique position of
 * each bucket and next links to the older ones. Indices are checked before anything is written,
 * and are rewritten only if something merged.
 */
#include "Runtime/Geometry/WeldVertices.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const UInt32 kEndOfChain = 0xFFFFFFFFu;

UInt32 FloatBits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

UInt32 PositionHash(const Vector3f& p, UInt32 bucketMask)
{
    // The sign bits of the three floats reach only bit 31, because their multipliers are odd, and
    // the mask drops it. So 0.0 and -0.0, which compare equal, land in the same bucket.
    UInt32 h = (FloatBits(p.y) * 11u - FloatBits(p.z) * 17u + FloatBits(p.x)) & 0x7FFFFFFFu;
    h = ((((h >> 10) ^ h) >> 12) ^ h) & bucketMask;
    return h;
}

UInt32 BucketCount(size_t count)
{
    // A power of two, so that buckets - 1 works as a bit mask: 5 positions give 8 buckets and mask
    // 7; none give 1 bucket.
    UInt32 buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    return buckets;
}
} // namespace

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<UInt32>& indices, std::vector<UInt32>& remap)
{
    const size_t count = positions.size();
    for (UInt32 index : indices)
    {
        if (index >= count)
        {
            ErrorString("WeldVertices: an index refers past the end of the vertex positions");
            return false;
        }
    }

    const UInt32 buckets = BucketCount(count);
    std::vector<UInt32> heads(buckets, kEndOfChain);
    std::vector<UInt32> next(count, kEndOfChain);
    remap.resize(count);

    // Unique positions are compacted in place: slot u <= i, so position i is read before anything
    // could overwrite it.
    UInt32 unique = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = positions[i];
        const UInt32 bucket = PositionHash(p, buckets - 1);
        UInt32 found = heads[bucket];
        while (found != kEndOfChain)
        {
            const Vector3f& kept = positions[found];
            // A NaN coordinate equals nothing, so such a position is never merged.
            if (kept.x == p.x && kept.y == p.y && kept.z == p.z)
                break;
            found = next[found];
        }
        if (found != kEndOfChain)
        {
            remap[i] = found;
            continue;
        }
        positions[unique] = p;
        remap[i] = unique;
        next[unique] = heads[bucket];
        heads[bucket] = unique;
        ++unique;
    }

    if (unique == count)
        return false;
    positions.resize(unique);
    for (UInt32& index : indices)
        index = remap[index];
    return true;
}
