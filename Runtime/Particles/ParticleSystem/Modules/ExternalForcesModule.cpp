/*
 * Turns the scene's wind zones into velocity changes for particles, in two phases. Prepare reads
 * the zones and their transforms and stores world-space snapshots in the runtime state, with the
 * pulse already folded into the strength. Update works from those snapshots alone, brings them
 * into simulation space and adds to velocity, so Prepare has to run before the steps that use
 * them.
 */
#include "Runtime/Particles/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

float WindZoneStrength(float windMain, float pulseMagnitude, float pulseFrequency, double gameTime)
{
    const float p = pulseFrequency * float(gameTime) * 3.1415927410125732f;
    // The factor 0.333 keeps the sum of three cosines within about -1 to 1. At time 0 all three
    // are 1, so a main strength of 2 with a pulse magnitude of 0.5 gives roughly 3.
    const float pulse = (std::cos(p) + std::cos(0.375f * p) + std::cos(0.05f * p)) * 0.333f;
    return (pulse * pulseMagnitude + 1.0f) * windMain;
}

void ExternalForcesModule::Prepare(ParticleSystemRuntimeState& state, double gameTime)
{
    // Snapshots are rebuilt from nothing; without the clear, zones of earlier frames would keep
    // pushing.
    state.windZones.clear();
    List<WindZone>& zones = WindManager::Get().GetZones();
    for (ListNode<WindZone>* node = zones.begin(); node != zones.end(); node = node->GetNext())
    {
        const WindZone& zone = *node->GetData();
        const Transform* transform = zone.QueryComponent<Transform>();
        if (transform == nullptr)
            continue;
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
        state.windZones.push_back(WindZoneSnapshot{
            transform->GetPosition(), localToWorld.GetAxisZ(), zone.GetMode(), zone.GetRadius(),
            WindZoneStrength(zone.GetWindMain(), zone.GetWindPulseMagnitude(), zone.GetWindPulseFrequency(), gameTime)});
    }
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                  ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    Matrix4x4f m;
    if (settings.SimulatesInWorldSpace())
        m.SetIdentity();
    else
        InvertAffineMatrix4x4(state.localToWorld, m);
    // The sphere test below compares these bounds with a centre in simulation space, so they must
    // be in that space and enclose the particles being updated.
    const AABB bounds(state.bounds);
    for (const WindZoneSnapshot& zone : state.windZones)
    {
        const Vector3f center = m.MultiplyPoint3(zone.position);
        const Vector3f direction = m.MultiplyVector3(zone.direction);
        const float radius = zone.radius;
        const float strength = zone.strength * multiplier;
        if (zone.mode == kWindZoneSpherical)
        {
            // Zones that miss the particles' bounds this step are skipped whole.
            if (!IntersectSphereAABB(Sphere(center, radius), bounds))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f toCenter = center - buffer.position[i];
                // A zone of no radius pushes nothing (and divides by nothing).
                const float g = radius > 0.0f ? std::clamp(Magnitude(toCenter) / radius, 0.0f, 1.0f) : 1.0f;
                // The falloff is quadratic: full strength at the centre, 0.75 of it at half the
                // radius (g = 0.5) and none at the rim. Because g is clamped to 1, particles
                // beyond the radius get nothing either.
                buffer.velocity[i] += SafeNormalize(toCenter) * (strength * (1.0f - g * g) * dt);
            }
        }
        else if (zone.mode == kWindZoneDirectional)
        {
            const Vector3f push = dt * (strength * direction);
            for (size_t i = from; i < to; ++i)
                buffer.velocity[i] += push;
        }
    }
}
