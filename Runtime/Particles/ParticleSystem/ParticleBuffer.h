#pragma once
// ParticleBuffer: the live particles of one particle system as parallel arrays, one per attribute, all
// of one length (the particle count). Particle order carries no meaning: killing moves the last
// particle into the freed slot and sorting reorders in place. ScriptParticle is the 84-byte record of
// the script-side particle array; ParticleRenderData the per-draw appearance the colour, size and UV
// modules fill.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystem/ParticleArray.h"

#include <cstddef>

struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float angularVelocity;
    float size;
    ColorRGBA32 color;
    UInt32 randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};
// Scripts address the record field by field: the layout is fixed.
static_assert(sizeof(ScriptParticle) == 84);
static_assert(offsetof(ScriptParticle, position) == 0);
static_assert(offsetof(ScriptParticle, velocity) == 12);
static_assert(offsetof(ScriptParticle, animatedVelocity) == 24);
static_assert(offsetof(ScriptParticle, axisOfRotation) == 36);
static_assert(offsetof(ScriptParticle, rotation) == 48);
static_assert(offsetof(ScriptParticle, angularVelocity) == 52);
static_assert(offsetof(ScriptParticle, size) == 56);
static_assert(offsetof(ScriptParticle, color) == 60);
static_assert(offsetof(ScriptParticle, randomSeed) == 64);
static_assert(offsetof(ScriptParticle, lifetime) == 68);
static_assert(offsetof(ScriptParticle, startLifetime) == 72);
static_assert(offsetof(ScriptParticle, emitAccumulator) == 76);

struct ParticleRenderData
{
    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr; // texture-sheet position in [0, 1); only with the UV module
    size_t capacity = 0;
};

class ParticleBuffer
{
public:
    enum
    {
        kMaxEmitAccumulators = 2
    };

    ParticleBuffer() = default;
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;
    ~ParticleBuffer() { Release(); }

    size_t Count() const { return position.size(); }
    // Sizes every present array to n; new slots are left for the caller to fill. False, with the buffer
    // as it was, when the memory to grow is refused.
    bool Resize(size_t n);

    void EnableAxisOfRotation();
    void EnableAngularVelocity();
    // A larger k zero-fills the added accumulators; a smaller one only lowers the number in use.
    void SetEmitAccumulatorCount(int k);

    void AddParticle(const ScriptParticle& record);
    void CopyParticle(size_t dst, size_t src);
    void SwapParticles(size_t a, size_t b);
    // Copies other's particles to [at, at + other.Count()); the caller has already resized.
    void AppendFrom(const ParticleBuffer& other, size_t at, bool copyAxis, bool copyAccumulators);
    // Records 0..n-1 from particles 0..n-1. The axis and both accumulators must be present.
    void CopyToScript(ScriptParticle* records, size_t n) const;
    void CopyFromScript(const ScriptParticle* records, size_t n);

    // Turns the buffer into a view of n particles packed into one caller-owned block (see BlockSize).
    void MakeView(void* block, size_t n);
    // Bytes MakeView needs for n particles with the current flags.
    size_t BlockSize(size_t n) const;

    // Removes particle i by moving the last particle into its slot; the caller examines slot i again.
    void KillParticle(size_t i);
    // Appends the pending buffer's particles (none when the memory is refused) and empties it.
    void MergePending(ParticleBuffer& pending);

    void Release();

    // Calls visit(array) on every present array, in declaration order.
    template <class Visit> void ForEachPresentArray(Visit&& visit)
    {
        visit(position);
        visit(velocity);
        visit(animatedVelocity);
        if (usesAxisOfRotation)
            visit(axisOfRotation);
        visit(rotation);
        if (usesAngularVelocity)
            visit(angularVelocity);
        visit(size);
        visit(color);
        visit(randomSeed);
        visit(lifetime);
        visit(startLifetime);
        for (int k = 0; k < numEmitAccumulators; ++k)
            visit(emitAccumulator[k]);
    }

    ParticleArray<Vector3f> position;
    ParticleArray<Vector3f> velocity;
    ParticleArray<Vector3f> animatedVelocity;
    ParticleArray<Vector3f> axisOfRotation;
    ParticleArray<float> rotation;
    ParticleArray<float> angularVelocity;
    ParticleArray<float> size;
    ParticleArray<ColorRGBA32> color;
    ParticleArray<UInt32> randomSeed;
    ParticleArray<float> lifetime;
    ParticleArray<float> startLifetime;
    ParticleArray<float> emitAccumulator[kMaxEmitAccumulators];

    bool usesAxisOfRotation = false;
    bool usesAngularVelocity = false;
    int numEmitAccumulators = 0;
};
