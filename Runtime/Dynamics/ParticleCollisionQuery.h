#pragma once
// ParticleCollisionQuery: lets particle jobs collide batches of particle paths with the main physics
// scene from worker threads. One box query gathers the colliders near the whole batch; each path is
// then ray-cast against those shapes alone. The kit's per-shape ray test is not safe from several
// threads at once, so those calls take the query's own lock.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstddef>

// One particle's movement over a step, in world space.
struct ParticleCollisionSegment
{
    int particleIndex;
    Vector3f start;
    Vector3f end;
};

// The nearest hit of one segment; `segment` is its position in the input array.
struct ParticleCollisionResult
{
    int segment;
    Vector3f point;
    Vector3f normal;
};

class ParticleCollisionQuery
{
public:
    enum
    {
        kMaxShapes = 256
    };

    virtual ~ParticleCollisionQuery() = default;

    // Writes one result per segment that hits a collider of the layers (at most `count`; static ones
    // only when asked) and returns how many it wrote.
    virtual int CollideParticles(const ParticleCollisionSegment* segments, size_t count,
                                 ParticleCollisionResult* results, UInt32 layerMask, bool staticOnly);

    // Physics start-up publishes one; clean-up takes it down again.
    static void Create();
    static void Destroy();

private:
    void Lock();
    void Unlock();

    std::atomic<int> m_Waiters{0};
    Semaphore m_Semaphore;
};

// The published query, or null while physics is not running.
ParticleCollisionQuery* GetParticleCollisionQuery();
void SetParticleCollisionQuery(ParticleCollisionQuery* query);
