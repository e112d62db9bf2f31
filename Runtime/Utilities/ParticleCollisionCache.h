#pragma once
// ParticleCollisionCache: the particle system's world-collision cache. Positions are quantized to
// cells (cells are four times taller than wide) and, with the axis-aligned direction of travel, hashed
// to a 64-bit key; each key holds the 16-byte plane found for that cell and direction.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DenseHashMap.h"

struct ParticleCollisionCachedPlane
{
    float values[4]; // the cached plane as the particle system stores it
};

class ParticleCollisionCache
{
public:
    ParticleCollisionCache();

    // True and the cached plane when the cell and direction have one.
    bool Find(const Vector3f& position, const Vector3f& direction, float cellSize,
              ParticleCollisionCachedPlane& value) const;
    // Inserts or overwrites; always true.
    bool Insert(const Vector3f& position, const Vector3f& direction,
                const ParticleCollisionCachedPlane& value, float cellSize);
    size_t size() const { return m_Map.size(); }
    void clear() { m_Map.clear(); }

    static UInt64 MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize);

    // Reserved keys of the table; MakeKey never returns them.
    static constexpr UInt64 kEmptyKey = ~UInt64(0);
    static constexpr UInt64 kDeletedKey = ~UInt64(0) - 1;

private:
    struct KeyHash
    {
        size_t operator()(UInt64 key) const { return size_t(key >> 32); }
    };
    DenseHashMap<UInt64, ParticleCollisionCachedPlane, KeyHash> m_Map;
};
