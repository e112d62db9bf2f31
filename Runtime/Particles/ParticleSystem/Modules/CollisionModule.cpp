#include "Runtime/Particles/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>

namespace
{
const float kNoHit = std::numeric_limits<float>::max();

struct ParticleHit
{
    Vector3f normal;
    float d; // kNoHit: none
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
        const Vector3f n = m.MultiplyVector3(RotateVectorByQuaternion(transform->GetRotation(), Vector3f(0, 1, 0)));
        const float length = Magnitude(n);
        if (!(length > 0.0f))
            continue;
        state.collisionPlanes.push_back(ParticleCollisionPlane{n / length, -Dot(n, p) / length});
    }
}

void CollisionModule::Update(const ParticleSystemSettings&, ParticleSystemRuntimeState& state, ParticleBuffer& buffer,
                             size_t from, float dt, const ParticleCollisionCallbacks& callbacks)
{
    const size_t count = buffer.Count();
    if (from >= count)
        return;
    const float keep = 1.0f - dampen;
    const float bounceLoss = 1.0f - bounce;
    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    const float radius = particleRadius;
    const size_t cursor = size_t(state.worldCollisionCursor) >= from && size_t(state.worldCollisionCursor) < count
                              ? size_t(state.worldCollisionCursor)
                              : from;

    // World collision asks the physics scene; without a query of the scene it finds nothing, and the
    // planes query nothing, so the budget stays.
    dynamic_array<ParticleHit> hits(kMemParticlesTemp);
    hits.resize_uninitialized(count);
    bool anyHit = false;
    for (size_t i = from; i < count; ++i)
    {
        hits[i].d = kNoHit;
        hits[i].exact = true;
        if (type != kCollidePlanes)
            continue;
        for (const ParticleCollisionPlane& plane : state.collisionPlanes)
            if (plane.d + Dot(plane.normal, buffer.position[i]) <= radius)
            {
                hits[i].normal = plane.normal;
                hits[i].d = plane.d;
                anyHit = true;
                break;
            }
    }
    state.worldCollisionCursor = int(cursor) + state.worldCollisionBudget;
    if (!anyHit)
        return;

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
            const float t = V != 0.0f ? -(hit.d + Dot(n, s)) / V : -1.0f;
            if (!hit.exact && (V >= 0.0f || t < 0.0f || t > 1.0f))
            {
                ++i;
                continue;
            }
            contact = s + step * t + n * 0.00001f;
        }
        else
        {
            const float o = hit.d + Dot(n, p);
            const float R = Dot(v, n);
            if (o > radius || R == 0.0f)
            {
                ++i;
                continue;
            }
            contact = p + v * (-(o - radius) / R);
        }
        Vector3f e = p - contact;
        e = e - 2.0f * Dot(e, n) * n;
        e *= keep;
        e = e - n * (Dot(e, n) * bounceLoss);
        Vector3f w = v - 2.0f * Dot(v, n) * n;
        w *= keep;
        w = w - n * (Dot(w, n) * bounceLoss);
        buffer.position[i] = contact + e;
        buffer.velocity[i] = w - buffer.animatedVelocity[i];
        callbacks.collided(callbacks.context, i);
        buffer.lifetime[i] -= buffer.startLifetime[i] * energyLossOnCollision;
        if (buffer.lifetime[i] < 0.0f ||
            SqrMagnitude(buffer.velocity[i] + buffer.animatedVelocity[i]) < minKillSpeedSquared)
        {
            // The last particle moves into slot i, and with it its hit.
            hits[i] = hits[buffer.Count() - 1];
            callbacks.kill(callbacks.context, i);
            continue;
        }
        ++i;
    }
}
