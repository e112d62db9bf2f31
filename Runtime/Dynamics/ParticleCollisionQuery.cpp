/*
 * Finds the nearest collider hit for each particle path in a batch. CollideParticles narrows the
 * work in stages: one scene query for the whole batch, a box test per path, a box test per shape,
 * and last the locked ray test. Shape pointers and bounds live on the caller's stack, so
 * concurrent calls share just the lock's counter and semaphore. The query object itself is
 * published through an atomic pointer that Create fills and Destroy clears.
 */
#include "Runtime/Dynamics/ParticleCollisionQuery.h"

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>
#include <limits>

namespace
{
std::atomic<ParticleCollisionQuery*> s_ParticleCollisionQuery{nullptr};

// Gives flat boxes some thickness: paths that all run along x have a batch box with no height or
// depth.
const float kBoundsPad = 1e-5f;
const float kShortestSegment = 1e-6f;

MinMaxAABB ComputeSegmentsBounds(const ParticleCollisionSegment* segments, size_t count)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(segments[i].start);
        bounds.Encapsulate(segments[i].end);
    }
    return bounds;
}

AABB SegmentBounds(const ParticleCollisionSegment& segment)
{
    // Abs keeps the half size positive for paths that run backwards: from (0,0,0) to (2,-4,0)
    // gives centre (1,-2,0) and extent (1,2,0).
    return AABB((segment.start + segment.end) * 0.5f, Abs(segment.end - segment.start) * 0.5f);
}

bool SegmentOverlapsAnyBounds(const AABB& segment, const AABB* shapeBounds, int shapeCount)
{
    for (int i = 0; i < shapeCount; ++i)
        if (IntersectAABBAABB(segment, shapeBounds[i]))
            return true;
    return false;
}
} // namespace

ParticleCollisionQuery* GetParticleCollisionQuery()
{
    // Pairs with the release store in SetParticleCollisionQuery, so a thread that sees the pointer
    // also sees the constructed object.
    return s_ParticleCollisionQuery.load(std::memory_order_acquire);
}

void SetParticleCollisionQuery(ParticleCollisionQuery* query)
{
    RecordHookTableInstalled("ParticleCollisionQuery", query != nullptr);
    s_ParticleCollisionQuery.store(query, std::memory_order_release);
}

void ParticleCollisionQuery::Create()
{
    // Start-up can run again without a clean-up in between (test fixtures do): the query made first
    // serves on, instead of being replaced and lost.
    if (GetParticleCollisionQuery() == nullptr)
        SetParticleCollisionQuery(new ParticleCollisionQuery());
}

void ParticleCollisionQuery::Destroy()
{
    // Callers must be done with the query by now, as the object is deleted before the pointer is
    // cleared.
    delete GetParticleCollisionQuery();
    SetParticleCollisionQuery(nullptr);
}

void ParticleCollisionQuery::Lock()
{
    // The old count tells whether the lock was free. Thread A gets 0 and enters; thread B gets 1
    // and sleeps until A signals.
    if (m_Waiters.fetch_add(1, std::memory_order_acquire) != 0)
        m_Semaphore.WaitForSignal();
}

void ParticleCollisionQuery::Unlock()
{
    // In that example A's subtraction returns 2, so it wakes B; B's returns 1, so no signal is
    // left over to let a later thread in early.
    if (m_Waiters.fetch_sub(1, std::memory_order_release) > 1)
        m_Semaphore.Signal();
}

int ParticleCollisionQuery::CollideParticles(const ParticleCollisionSegment* segments, size_t count,
                                             ParticleCollisionResult* results, UInt32 layerMask, bool staticOnly)
{
    KitScene* scene = GetPhysicsScene();
    if (scene == nullptr || count == 0)
        return 0;
    const MinMaxAABB bounds = ComputeSegmentsBounds(segments, count);
    const Vector3f pad(kBoundsPad, kBoundsPad, kBoundsPad);

    // The box query and the bounds reads need no lock: the scene does not change while particle jobs run.
    KitShape* shapes[kMaxShapes];
    AABB shapeBounds[kMaxShapes];
    const int found = scene->OverlapAABBShapes(ToKitVector(bounds.m_Min - pad), ToKitVector(bounds.m_Max + pad),
                                               staticOnly ? kKitStaticShapes : kKitAllShapes, layerMask, shapes,
                                               kMaxShapes);
    // Keeps the loops inside both arrays; with more than 256 shapes near the batch, those beyond
    // the array take no part.
    const int shapeCount = std::min<int>(found, kMaxShapes);
    for (int s = 0; s < shapeCount; ++s)
    {
        KitVec3 low, high;
        shapes[s]->GetWorldBounds(low, high);
        const Vector3f minimum = FromKitVector(low), maximum = FromKitVector(high);
        shapeBounds[s] = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f + pad);
    }
    if (shapeCount == 0)
        return 0;

    int written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleCollisionSegment& segment = segments[i];
        const AABB segmentBounds = SegmentBounds(segment);
        if (!SegmentOverlapsAnyBounds(segmentBounds, shapeBounds, shapeCount))
            continue;
        const Vector3f d = segment.end - segment.start;
        const float length = Magnitude(d);
        // Guards the division by length below; written as a negation, it also skips a path whose
        // length is NaN.
        if (!(length > kShortestSegment))
            continue;
        const KitRay ray = {ToKitVector(segment.start), ToKitVector(d / length)};
        const AABB padded(segmentBounds.GetCenter(), segmentBounds.GetExtent() + pad);
        float nearest = std::numeric_limits<float>::infinity();
        KitRaycastHit best;
        for (int s = 0; s < shapeCount; ++s)
        {
            if (!IntersectAABBAABB(padded, shapeBounds[s]))
                continue;
            KitRaycastHit hit;
            // Held for one ray test at a time, so other jobs can take their turn between shapes.
            Lock();
            const bool hits = shapes[s]->Raycast(ray, length, hit);
            Unlock();
            if (!hits)
                continue;
            // Squared distances order the hits as true ones would, without a root: hits at 2 and 3
            // compare as 4 and 9.
            const float distance = SqrMagnitude(FromKitVector(hit.worldImpact) - segment.start);
            if (distance < nearest)
            {
                nearest = distance;
                best = hit;
            }
        }
        if (nearest == std::numeric_limits<float>::infinity())
            continue;
        // Results are packed: if paths 0 and 2 of three hit, they fill results 0 and 1, and the
        // return value is 2.
        results[written++] =
            ParticleCollisionResult{int(i), FromKitVector(best.worldImpact), FromKitVector(best.worldNormal)};
    }
    return written;
}
