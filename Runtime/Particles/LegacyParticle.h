#pragma once
// The records of the legacy particle components: one particle, the form scripts read and write, and
// the per-frame record the emitter shares with its animator, collider and renderer.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// The most particles one legacy emitter holds.
const int kMaxLegacyParticles = 16250;

struct LegacyParticle
{
    Vector3f position; // world, or local to the emitter's transform when it simulates locally
    Vector3f velocity; // units per second, in the space of position
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // seconds left; dead at 0 or below
    float startEnergy;
    ColorRGBA32 color;
};

// What scripts see: angles in degrees, the colour as floats in 0 ... 1. 60 bytes.
struct LegacyScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(LegacyScriptParticle) == 60, "the record scripts read and write");

struct ParticleEmitterInfo
{
    MinMaxAABB bounds;           // the particles' centres
    float maxSize = 0;           // this frame's copy of maxSize
    float maxParticleSize = 0;   // the largest size a particle can reach
    float maxEnergy = 0;         // maxEnergy clamped to [0, 1e20]
    bool useWorldSpace = true;
    bool hasEmitted = false; // set by every update while emitting; cleared by deactivation
    bool emit = false;       // this frame's copy of the emit switch
};
