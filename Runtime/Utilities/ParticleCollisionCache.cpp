#include "Runtime/Utilities/ParticleCollisionCache.h"

#include "Runtime/Utilities/HashFunctions.h"

#include <climits>
#include <cmath>

namespace
{
const UInt64 kKeySeed = 0xDEADBEEF186726FEull;

// floor(value) as a cell index; NaN and values outside the 32-bit range (huge coordinates, a zero
// cell size) saturate instead of overflowing the conversion.
SInt32 CellIndex(float value)
{
    double cell = std::floor(double(value));
    if (!(cell == cell))
        return 0;
    if (cell <= double(INT_MIN))
        return INT_MIN;
    if (cell >= double(INT_MAX))
        return INT_MAX;
    return SInt32(cell);
}

// The dominant axis of the direction and its sign: 0/1 for +x/-x, 2/3 for y, 4/5 for z.
UInt32 DirectionCode(const Vector3f& d)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0 ? 0 : 1;
    if (ay >= az)
        return d.y > 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}
} // namespace

ParticleCollisionCache::ParticleCollisionCache() : m_Map(kMemSTL)
{
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

UInt64 ParticleCollisionCache::MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    SInt32 cell[3] = {CellIndex(position.x / cellSize), CellIndex(position.y / (cellSize * 4.0f)),
                      CellIndex(position.z / cellSize)};
    UInt64 key = MurmurHash64A(cell, sizeof(cell), kKeySeed) ^ DirectionCode(direction);
    // Any 64-bit value can come out of the hash; the two reserved keys are folded onto neighbours
    // (with the same high word, so the same buckets).
    if (key >= kDeletedKey)
        key -= 2;
    return key;
}

bool ParticleCollisionCache::Find(const Vector3f& position, const Vector3f& direction, float cellSize,
                                  ParticleCollisionCachedPlane& value) const
{
    auto found = m_Map.find(MakeKey(position, direction, cellSize));
    if (found == m_Map.end())
        return false;
    value = found->second;
    return true;
}

bool ParticleCollisionCache::Insert(const Vector3f& position, const Vector3f& direction,
                                    const ParticleCollisionCachedPlane& value, float cellSize)
{
    auto inserted = m_Map.insert(std::make_pair(MakeKey(position, direction, cellSize), value));
    if (!inserted.second)
        inserted.first->second = value;
    return true;
}
