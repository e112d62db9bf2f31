#pragma once
// CollisionModule: particles bounce off, slow down on, lose lifetime at or die at up to six planes
// given by scene transforms (type 0) or the colliders of the physics scene (type 1). Each step it finds
// the surface each particle touched or crossed, puts the particle back on it, reflects and damps its
// velocity, takes lifetime away, tells the system of the hit (collision sub-emitters) and kills
// particles that became too slow or ran out of lifetime.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"
#include "Runtime/Utilities/ParticleCollisionCache.h"

class Transform;

// What the system does for a colliding particle (its collision sub-emitters) and to kill one (death
// sub-emitters, then removal: the last particle moves into slot i).
struct ParticleCollisionCallbacks
{
    void* context;
    void (*collided)(void* context, size_t i);
    void (*kill)(void* context, size_t i);
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum
    {
        kMaxPlanes = 6
    };
    enum Type
    {
        kCollidePlanes = 0,
        kCollideWorld = 1
    };

    CollisionModule();

    void CheckConsistency();
    // Main thread, before the jobs: the resolved planes into the runtime state, in simulation space.
    void Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state) const;
    // Collides particles from..Count()-1 over a step of dt.
    void Update(const ParticleSystemSettings& settings, ParticleSystemRuntimeState& state, ParticleBuffer& buffer,
                size_t from, float dt, const ParticleCollisionCallbacks& callbacks);

    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.TransferWithTypeString(type, "type", "int");
        transfer.Transfer(planes[0], "plane0");
        transfer.Transfer(planes[1], "plane1");
        transfer.Transfer(planes[2], "plane2");
        transfer.Transfer(planes[3], "plane3");
        transfer.Transfer(planes[4], "plane4");
        transfer.Transfer(planes[5], "plane5");
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.TransferWithTypeString(quality, "quality", "int");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        if (transfer.IsReading())
            CheckConsistency();
    }

    ParticleCollisionCache cache; // planes found by earlier world queries
    int type;
    float dampen;                // fraction of speed lost at a hit
    float bounce;                // factor of the normal component after a hit
    float energyLossOnCollision; // fraction of the start lifetime taken at each hit
    float minKillSpeed;
    float particleRadius; // distance kept from a plane
    BitField collidesWith;
    int quality; // 0 every particle queried every step; 1 and 2 a budget and the cache
    float voxelSize;
    PPtr<Transform> planes[kMaxPlanes];
};
