/*
 * Checks ParticleCollisionCache, which stores a plane under a key made from a quantized position,
 * a direction and a cell size. Insert and Find have to arrive at the same key, so the tests probe
 * where cells end, how directions are told apart and what extreme floats do.
 */
#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
// The normal is the same each time; d comes back in values[3] and tells which insertion was found.
ParticleCollisionCachedPlane Plane(float d)
{
    return ParticleCollisionCachedPlane{{0, 1, 0, d}};
}
} // namespace

TEST(ParticleCollisionCacheTests, PositionsOfOneCellAndDirectionShareAnEntry)
{
    ParticleCollisionCache cache;
    const Vector3f down(0, -1, 0);
    EXPECT_TRUE(cache.Insert(Vector3f(0.2f, 0.5f, 0.3f), down, Plane(1), 1.0f));

    ParticleCollisionCachedPlane found;
    // With cell size 1, y is divided by 4: 0.5 and 3.9 both land in cell 0, while 4.1 lands in
    // cell 1.
    ASSERT_TRUE(cache.Find(Vector3f(0.9f, 3.9f, 0.1f), down, 1.0f, found)) << "cells are four times taller";
    EXPECT_EQ(found.values[3], 1);
    EXPECT_FALSE(cache.Find(Vector3f(0.9f, 4.1f, 0.1f), down, 1.0f, found));
    EXPECT_FALSE(cache.Find(Vector3f(1.1f, 0.5f, 0.3f), down, 1.0f, found));
    // Truncation would put -0.1 into cell 0 with the stored entry; rounding down gives -1.
    EXPECT_FALSE(cache.Find(Vector3f(-0.1f, 0.5f, 0.3f), down, 1.0f, found)) << "cells round down";
    EXPECT_FALSE(cache.Find(Vector3f(0.2f, 0.5f, 0.3f), Vector3f(0, 1, 0), 1.0f, found));

    EXPECT_TRUE(cache.Insert(Vector3f(0.5f, 0.5f, 0.5f), down, Plane(2), 1.0f));
    EXPECT_EQ(cache.size(), 1u) << "a second insertion overwrites";
    ASSERT_TRUE(cache.Find(Vector3f(0.2f, 0.5f, 0.3f), down, 1.0f, found));
    EXPECT_EQ(found.values[3], 2);
}

TEST(ParticleCollisionCacheTests, EachDominantAxisAndSignIsItsOwnDirection)
{
    const Vector3f position(3, 3, 3);
    // The largest component decides, in the order +x, -x, +y, -y, +z, -z; the smaller ones must
    // not matter.
    const Vector3f directions[] = {Vector3f(1, 0.5f, 0),  Vector3f(-1, 0, 0.5f), Vector3f(0.2f, 1, 0),
                                   Vector3f(0, -1, 0.9f), Vector3f(0, 0.1f, 1),  Vector3f(0, 0, -1)};
    ParticleCollisionCache cache;
    for (int i = 0; i < 6; ++i)
        cache.Insert(position, directions[i], Plane(float(i)), 2.0f);
    EXPECT_EQ(cache.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        ParticleCollisionCachedPlane found;
        ASSERT_TRUE(cache.Find(position, directions[i], 2.0f, found));
        EXPECT_EQ(found.values[3], float(i));
    }
}

TEST(ParticleCollisionCacheTests, ExtremeCoordinatesQuantizeSafelyAndNeverGiveReservedKeys)
{
    const float extremes[] = {FLT_MAX, -FLT_MAX, FLT_MIN, INFINITY, -INFINITY, NAN, 0.0f};
    ParticleCollisionCache cache;
    for (float value : extremes)
    {
        Vector3f position(value, value, value);
        UInt64 key = ParticleCollisionCache::MakeKey(position, Vector3f(0, 1, 0), 1.0f);
        EXPECT_NE(key, ParticleCollisionCache::kEmptyKey);
        EXPECT_NE(key, ParticleCollisionCache::kDeletedKey);
        cache.Insert(position, Vector3f(0, 1, 0), Plane(value), 0.0f);
    }
    // Several of the extremes may share a key, so only a lower bound holds.
    EXPECT_GE(cache.size(), 1u);
}
