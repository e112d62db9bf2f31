/*
 * Finds a plane for each colliding particle, then mirrors its position and velocity about that
 * plane and takes away speed and lifetime. Prepare turns the plane transforms into simulation
 * space and has to run before Update when colliding with planes; in world mode QueryWorld fills
 * the same hit array from the physics scene and the plane cache. One loop in Update resolves both
 * kinds of hit and may kill particles as it goes. The world cursor and budget in the runtime state
 * spread cached queries over successive calls.
 */
#include "Runtime/Particles/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/Dynamics/ParticleCollisionQuery.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>

namespace
{
const float kNoHit = std::numeric_limits<float>::max();

// A plane in simulation space: a point p lies on it when Dot(normal, p) + d is 0, and in front of
// it when that is positive.
struct ParticleHit
{
    Vector3f normal;
    float d; // kNoHit: none
    // False for planes queried or looked up through the cache: they may lie off this step's path,
    // so Update first checks that the step crosses them.
    bool exact;
};
} // namespace

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(kCollidePlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f),
      minKillSpeed(0.0f), particleRadius(0.01f), quality(0), voxelSize(0.5f)
{
    collidesWith.m_Bits = 0xFFFFFFFFu;
}

void CollisionModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    // Bounce scales the speed along the normal after the mirroring, so values above 1 send a
    // particle off faster than it came.
    bounce = std::clamp(bounce, 0.0f, 2.0f);
    energyLossOnCollision = std::clamp(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = std::max(particleRadius, 0.01f);
}

void CollisionModule::Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state) const
{
    state.collisionPlanes.clear();
    const Matrix4x4f m = settings.SimulatesInWorldSpace() ? Matrix4x4f::identity : state.worldToLocal;
    for (const PPtr<Transform>& handle : planes)
    {
        const Transform* transform = handle.Get();
        if (transform == nullptr)
            continue;
        const Vector3f p = m.MultiplyPoint3(transform->GetPosition());
        // A plane faces along its transform's up axis.
        const Vector3f n = m.MultiplyVector3(RotateVectorByQuaternion(transform->GetRotation(), Vector3f(0, 1, 0)));
        const float length = Magnitude(n);
        // Written as a negation so that a NaN length is skipped too, before the division below.
        if (!(length > 0.0f))
            continue;
        // The matrix may scale the normal, so both parts are divided by its length. For p = (0, 3,
        // 0) and n = (0, 2, 0) this stores normal (0, 1, 0) and d = -6 / 2 = -3.
        state.collisionPlanes.push_back(ParticleCollisionPlane{n / length, -Dot(n, p) / length});
    }
}

namespace
{
// Where particle i was at the start of the step.
Vector3f StepStart(const ParticleBuffer& buffer, size_t i, float dt)
{
    // Holds only when the position has already been advanced by this step's velocity.
    return buffer.position[i] - (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
}

// The cache holds world-space planes; the hits are in simulation space.
ParticleCollisionCachedPlane ToCachedPlane(const Vector3f& normal, float d)
{
    return ParticleCollisionCachedPlane{{normal.x, normal.y, normal.z, d}};
}

void SetCachedHit(ParticleHit& hit, const ParticleCollisionCachedPlane& plane, const Matrix4x4f* worldToLocal)
{
    Vector3f normal(plane.values[0], plane.values[1], plane.values[2]);
    float d = plane.values[3];
    if (worldToLocal != nullptr)
    {
        // For a unit normal, normal * -d is a point on the plane: normal (0, 1, 0) with d = -3
        // gives (0, 3, 0). The point and the direction are transformed separately and d is worked
        // out anew from them.
        const Vector3f point = worldToLocal->MultiplyPoint3(normal * -d);
        normal = worldToLocal->MultiplyVector3(normal);
        d = -Dot(normal, point);
    }
    hit.normal = normal;
    hit.d = d;
    hit.exact = false;
}

// The world query of one step: the particles in the window of the budget (every particle at quality 0)
// ask the physics scene; with the cache the others look up the planes earlier queries found.
void QueryWorld(CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state,
                const ParticleBuffer& buffer, size_t from, size_t cursor, float dt, ParticleHit* hits, bool& anyHit)
{
    ParticleCollisionQuery* query = GetParticleCollisionQuery();
    if (query == nullptr)
        return;
    const size_t count = buffer.Count();
    const bool useCache = module.quality >= 1;
    const bool local = !settings.SimulatesInWorldSpace();
    const size_t begin = useCache ? cursor : from;
    // With 100 particles, cursor 90 and budget 30 the window is 90 to 100. A negative budget
    // counts as 0, so end never falls below begin.
    const size_t end = useCache ? std::min(count, cursor + size_t(std::max(state.worldCollisionBudget, 0))) : count;
    // A cached query looks a fixed length ahead, so its plane serves the whole cell.
    const float reach = std::max(4.0f * module.voxelSize, module.voxelSize);

    dynamic_array<ParticleCollisionSegment> segments(kMemParticlesTemp);
    segments.resize_uninitialized(end - begin);
    for (size_t i = begin; i < end; ++i)
    {
        const Vector3f start = StepStart(buffer, i, dt);
        const Vector3f stop =
            useCache ? start + NormalizeZeroSafe(buffer.position[i] - start) * reach : buffer.position[i];
        ParticleCollisionSegment& segment = segments[i - begin];
        segment.particleIndex = int(i);
        segment.start = local ? state.localToWorld.MultiplyPoint3(start) : start;
        segment.end = local ? state.localToWorld.MultiplyPoint3(stop) : stop;
        hits[i].exact = !useCache;
    }
    dynamic_array<ParticleCollisionResult> results(kMemParticlesTemp);
    results.resize_uninitialized(segments.size());
    const int found = segments.empty() ? 0
                                       : query->CollideParticles(segments.data(), segments.size(), results.data(),
                                                                 module.collidesWith.m_Bits, useCache);
    // Results come only for segments that hit something; the other particles keep the kNoHit that
    // Update set beforehand.
    for (int r = 0; r < found; ++r)
    {
        const ParticleCollisionResult& result = results[r];
        const ParticleCollisionSegment& segment = segments[result.segment];
        // The insert uses the result while it is still in world space, before the conversion
        // below.
        if (useCache)
            module.cache.Insert(segment.start, segment.end - segment.start,
                         ToCachedPlane(result.normal, -Dot(result.normal, result.point)), module.voxelSize);
        Vector3f point = result.point, normal = result.normal;
        if (local)
        {
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
        }
        ParticleHit& hit = hits[segment.particleIndex];
        hit.normal = normal;
        hit.d = -Dot(normal, point);
        anyHit = true;
    }
    // Each queried particle costs one unit, and the budget stops at 0.
    state.worldCollisionBudget = std::max(state.worldCollisionBudget - int(end - begin), 0);
    if (!useCache)
        return;

    // The particles outside the queried window collide only where an earlier query found a plane.
    const Matrix4x4f* worldToLocal = local ? &state.worldToLocal : nullptr;
    for (size_t i = from; i < count; ++i)
    {
        // Jumps over the window already queried. The window may reach the end of the buffer, so
        // the bound is tested again before i is used.
        if (i == begin)
            i = end;
        if (i >= count)
            break;
        Vector3f start = StepStart(buffer, i, dt);
        Vector3f stop = buffer.position[i];
        if (local)
        {
            start = state.localToWorld.MultiplyPoint3(start);
            stop = state.localToWorld.MultiplyPoint3(stop);
        }
        ParticleCollisionCachedPlane plane;
        if (module.cache.Find(start, stop - start, module.voxelSize, plane))
        {
            SetCachedHit(hits[i], plane, worldToLocal);
            anyHit = true;
        }
    }
}
} // namespace

void CollisionModule::Update(const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state,
                             ParticleBuffer& buffer, size_t from, float dt, const ParticleCollisionCallbacks& callbacks)
{
    const size_t count = buffer.Count();
    if (from >= count)
        return;
    const float keep = 1.0f - dampen;
    const float bounceLoss = 1.0f - bounce;
    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    const float radius = particleRadius;
    // A cursor outside [from, count) starts over at from. A negative one turns into a huge size_t
    // and is caught by the same test.
    const size_t cursor = size_t(state.worldCollisionCursor) >= from && size_t(state.worldCollisionCursor) < count
                              ? size_t(state.worldCollisionCursor)
                              : from;

    dynamic_array<ParticleHit> hits(kMemParticlesTemp);
    hits.resize_uninitialized(count);
    bool anyHit = false;
    for (size_t i = from; i < count; ++i)
    {
        // The array starts uninitialized, and the resolving loop reads d for each particle, so it
        // must be set here even in world mode.
        hits[i].d = kNoHit;
        hits[i].exact = true;
        if (type != kCollidePlanes)
            continue;
        // The first plane in list order that is within the radius wins, even if a later one is
        // nearer.
        for (const ParticleCollisionPlane& plane : state.collisionPlanes)
            if (plane.d + Dot(plane.normal, buffer.position[i]) <= radius)
            {
                hits[i].normal = plane.normal;
                hits[i].d = plane.d;
                anyHit = true;
                break;
            }
    }
    // Read before QueryWorld spends it, because the cursor moves on by the budget this call
    // started with. The sum may pass the particle count; the next call then starts over.
    const int budget = state.worldCollisionBudget;
    if (type == kCollideWorld)
        QueryWorld(*this, settings, state, buffer, from, cursor, dt, hits.data(), anyHit);
    state.worldCollisionCursor = int(cursor) + budget;
    if (!anyHit)
        return;

    // The count is read on each pass because kills shrink the buffer.
    for (size_t i = from; i < buffer.Count();)
    {
        const ParticleHit& hit = hits[i];
        if (hit.d == kNoHit)
        {
            ++i;
            continue;
        }
        const Vector3f n = hit.normal;
        const Vector3f p = buffer.position[i];
        const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        const Vector3f step = v * dt;
        const Vector3f s = p - step;
        Vector3f contact;
        if (type == kCollideWorld)
        {
            const float V = Dot(step, n);
            // The fraction of the step at which its path meets the plane. With n = (0, 1, 0), d =
            // 0, a start at height 1 and a step of -4 it is -(0 + 1) / -4 = 0.25. A step parallel
            // to the plane gets -1, which the next test rejects for inexact hits.
            const float t = V != 0.0f ? -(hit.d + Dot(n, s)) / V : -1.0f;
            // A cached plane counts only if the particle moves against its normal and reaches it
            // within this step.
            if (!hit.exact && (V >= 0.0f || t < 0.0f || t > 1.0f))
            {
                ++i;
                continue;
            }
            // The small offset along the normal puts the contact just in front of the surface.
            contact = s + step * t + n * 0.00001f;
        }
        else
        {
            const float o = hit.d + Dot(n, p);
            const float R = Dot(v, n);
            // Without motion along the normal there is no time of contact, and the division below
            // would be by zero.
            if (o > radius || R == 0.0f)
            {
                ++i;
                continue;
            }
            // Goes back along the velocity to where the distance equals the radius. With radius
            // 0.5, o = 0.1 and R = -2 the factor is -0.2, and the distance there is 0.1 + 0.4 =
            // 0.5.
            contact = p + v * (-(o - radius) / R);
        }
        // The part of the move beyond the contact is mirrored and damped just like the velocity,
        // so the particle ends the step on its rebound path.
        Vector3f e = p - contact;
        e = e - 2.0f * Dot(e, n) * n;
        e *= keep;
        e = e - n * (Dot(e, n) * bounceLoss);
        // For v = (4, -4, 0), n = (0, 1, 0), dampen 0.5 and bounce 0.5 the mirrored (4, 4, 0)
        // becomes (2, 2, 0), then (2, 1, 0): dampen slows all directions, bounce only the normal
        // one.
        Vector3f w = v - 2.0f * Dot(v, n) * n;
        w *= keep;
        w = w - n * (Dot(w, n) * bounceLoss);
        buffer.position[i] = contact + e;
        buffer.velocity[i] = w - buffer.animatedVelocity[i];
        // Called before the lifetime loss and a possible kill, while slot i still holds this
        // particle with its new position and velocity.
        callbacks.collided(callbacks.context, i);
        // The loss is a share of the starting lifetime, not of what is left: 0.2 of 5 seconds
        // takes 1 second at each collision.
        buffer.lifetime[i] -= buffer.startLifetime[i] * energyLossOnCollision;
        if (buffer.lifetime[i] < 0.0f ||
            SqrMagnitude(buffer.velocity[i] + buffer.animatedVelocity[i]) < minKillSpeedSquared)
        {
            // The last particle moves into slot i, and with it its hit.
            hits[i] = hits[buffer.Count() - 1];
            callbacks.kill(callbacks.context, i);
            // No advance of i, so the particle moved into this slot, which hasn't been handled
            // yet, comes next.
            continue;
        }
        ++i;
    }
}
