#pragma once
// The runtime state of a particle system (not serialized): playback, the transform taken at the last
// preparation, the particles' bounds, queued sub-emitter events, the emission history of the procedural
// simulation and the Emission module's carry between steps.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

// The Emission module's carry between steps.
struct ParticleEmissionState
{
    float spacing = 0.0f; // distance between two rate-emitted particles, as a fraction of the step
    float carry = 0.0f;   // fraction of a particle carried to the next step
};

enum SubEmitterEventType
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2
};

struct SubEmitterEvent
{
    float spacing;
    float carry;
    Vector3f position; // world position of the parent particle
    Vector3f velocity; // world velocity of the parent particle
    int type;          // SubEmitterEventType
    int subEmitterIndex;
    int count;
    int continuousCount; // how many of count are rate-emitted
    float stepTime;
    float emitTime;
    float age; // grows with every step of the parent until dispatch
};

// One wind zone as the External Forces module saw it at the frame's preparation.
struct WindZoneSnapshot
{
    Vector3f position;  // world
    Vector3f direction; // the zone's forward axis, world
    int mode;           // 0 directional, 1 spherical
    float radius;
    float strength; // with this frame's pulse
};

// A collision plane in simulation space: normal · x + d = 0 on the plane, the normal of unit length.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float d;
};

// One emission of the history the procedural simulation replays.
struct ParticleEmissionRecord
{
    float emitTime;
    float age;
    float carry;
    float interval;
    UInt32 count;
    UInt32 continuousCount;
};

struct ParticleSystemRuntimeState
{
    ParticleSystemRuntimeState()
        : windZones(kMemParticlesTemp), collisionPlanes(kMemParticlesTemp), subEmitterEvents(kMemParticles), emissionRecords(kMemParticles)
    {
        localToWorld.SetIdentity();
        worldToLocal.SetIdentity();
    }

    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int worldCollisionBudget = 0;
    int worldCollisionCursor = 0;
    bool isSubEmitter = false;
    bool deferSubEmitterEvents = false;
    bool supportsProcedural = true;
    bool proceduralInvalid = false;
    bool culled = false;
    double cullTime = 0.0;
    int loopCount = 0;
    Matrix4x4f localToWorld; // without scale
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity = Vector3f(0, 0, 0);
    Vector3f emitterScale = Vector3f(1, 1, 1);
    MinMaxAABB bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float maxScriptParticleSize = 0.0f;
    float time = 0.0f;
    dynamic_array<WindZoneSnapshot> windZones; // the External Forces module's frame scratch
    dynamic_array<ParticleCollisionPlane> collisionPlanes; // the Collision module's frame scratch
    dynamic_array<SubEmitterEvent> subEmitterEvents;
    dynamic_array<ParticleEmissionRecord> emissionRecords;
    ParticleEmissionState emission;
};
