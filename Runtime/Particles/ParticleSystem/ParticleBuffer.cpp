/*
 * Keeps the parallel attribute arrays of a particle system in step while particles are added,
 * killed, merged or exchanged with script records. Most whole-particle work goes through
 * ForEachPresentArray, so the usage flags decide which columns take part and should be set before
 * particles or views are made. Growth happens in Resize, which leaves new slots unwritten for its
 * caller to fill. BlockSize and MakeView form a pair that packs the same columns into one outside
 * block.
 */
#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <utility>

namespace
{
template <class T> void CopyRange(ParticleArray<T>& dst, size_t at, const ParticleArray<T>& src)
{
    // An empty source may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The destination must already have room for at + src.size() elements.
    if (src.size() != 0)
        std::memcpy(dst.data() + at, src.data(), src.size() * sizeof(T));
}

// Points array at n elements inside the block and moves the cursor past them.
template <class T> void TakeView(ParticleArray<T>& array, char*& cursor, size_t n)
{
    // SetView first releases whatever the array owned, so its old contents are lost. The element
    // sizes are multiples of four, so columns can follow each other without padding.
    array.SetView(reinterpret_cast<T*>(cursor), n);
    cursor += n * sizeof(T);
}
} // namespace

bool ParticleBuffer::Resize(size_t n)
{
    bool grown = true;
    // Capacity is secured for every column before any size changes. A refusal halfway leaves some
    // columns with spare capacity, but all sizes still agree. Shrinking passes straight through
    // and keeps the memory.
    ForEachPresentArray([n, &grown](auto& array) { grown = grown && array.Grow(n); });
    if (!grown)
    {
        ErrorString(Format("A particle system could not grow to %zu particles: out of memory", n));
        return false;
    }
    ForEachPresentArray([n](auto& array) { array.resize_uninitialized(n); });
    return true;
}

void ParticleBuffer::EnableAxisOfRotation()
{
    usesAxisOfRotation = true;
    // Existing particles are filled too, so calling this again resets every axis to up.
    axisOfRotation.resize_filled(Count(), Vector3f(0, 1, 0));
}

void ParticleBuffer::EnableAngularVelocity()
{
    usesAngularVelocity = true;
    angularVelocity.resize_filled(Count(), 0.0f);
}

void ParticleBuffer::SetEmitAccumulatorCount(int k)
{
    // Only accumulators from the current count upward are cleared. Going from 2 to 1 leaves the
    // second array out of later resizes, and going back to 2 sizes and zeroes it afresh.
    for (int i = numEmitAccumulators; i < k; ++i)
        emitAccumulator[i].resize_filled(Count(), 0.0f);
    numEmitAccumulators = k;
}

void ParticleBuffer::AddParticle(const ScriptParticle& record)
{
    // The old count is the index of the new slot. If memory is refused the particle is dropped and
    // the buffer stays as it was.
    const size_t i = Count();
    if (!Resize(i + 1))
        return;
    position[i] = record.position;
    velocity[i] = record.velocity;
    // The record's animated velocity and accumulators are not used: a new particle starts with
    // both at zero, and the slot must be written because Resize leaves it uninitialized.
    animatedVelocity[i] = Vector3f(0, 0, 0);
    lifetime[i] = record.lifetime;
    startLifetime[i] = record.startLifetime;
    size[i] = record.size;
    rotation[i] = record.rotation;
    if (usesAngularVelocity)
        angularVelocity[i] = record.angularVelocity;
    color[i] = record.color;
    randomSeed[i] = record.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = record.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0f;
}

void ParticleBuffer::CopyParticle(size_t dst, size_t src)
{
    ForEachPresentArray([dst, src](auto& array) { array[dst] = array[src]; });
}

void ParticleBuffer::SwapParticles(size_t a, size_t b)
{
    ForEachPresentArray([a, b](auto& array) { std::swap(array[a], array[b]); });
}

void ParticleBuffer::AppendFrom(const ParticleBuffer& other, size_t at, bool copyAxis, bool copyAccumulators)
{
    CopyRange(position, at, other.position);
    CopyRange(velocity, at, other.velocity);
    CopyRange(animatedVelocity, at, other.animatedVelocity);
    CopyRange(rotation, at, other.rotation);
    // Angular velocity follows this buffer's flag, while the axis and accumulators follow the
    // arguments. A column that is empty in other copies nothing and leaves its new slots
    // unwritten, so both buffers should have the same columns.
    if (usesAngularVelocity)
        CopyRange(angularVelocity, at, other.angularVelocity);
    CopyRange(size, at, other.size);
    CopyRange(color, at, other.color);
    CopyRange(randomSeed, at, other.randomSeed);
    CopyRange(lifetime, at, other.lifetime);
    CopyRange(startLifetime, at, other.startLifetime);
    if (copyAxis)
        CopyRange(axisOfRotation, at, other.axisOfRotation);
    if (copyAccumulators)
        for (int k = 0; k < numEmitAccumulators; ++k)
            CopyRange(emitAccumulator[k], at, other.emitAccumulator[k]);
}

void ParticleBuffer::CopyToScript(ScriptParticle* records, size_t n) const
{
    for (size_t i = 0; i < n; ++i)
    {
        ScriptParticle& r = records[i];
        r.position = position[i];
        r.velocity = velocity[i];
        r.animatedVelocity = animatedVelocity[i];
        r.axisOfRotation = axisOfRotation[i];
        r.rotation = rotation[i];
        // Without the column the record's field keeps whatever the caller had in it.
        if (usesAngularVelocity)
            r.angularVelocity = angularVelocity[i];
        r.size = size[i];
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        r.lifetime = lifetime[i];
        r.startLifetime = startLifetime[i];
        r.emitAccumulator[0] = emitAccumulator[0][i];
        r.emitAccumulator[1] = emitAccumulator[1][i];
    }
}

void ParticleBuffer::CopyFromScript(const ScriptParticle* records, size_t n)
{
    // The particle count does not change here, so the buffer must already hold at least n
    // particles.
    for (size_t i = 0; i < n; ++i)
    {
        const ScriptParticle& r = records[i];
        position[i] = r.position;
        velocity[i] = r.velocity;
        animatedVelocity[i] = r.animatedVelocity;
        axisOfRotation[i] = r.axisOfRotation;
        rotation[i] = r.rotation;
        if (usesAngularVelocity)
            angularVelocity[i] = r.angularVelocity;
        size[i] = r.size;
        color[i] = r.color;
        randomSeed[i] = r.randomSeed;
        lifetime[i] = r.lifetime;
        startLifetime[i] = r.startLifetime;
        emitAccumulator[0][i] = r.emitAccumulator[0];
        emitAccumulator[1][i] = r.emitAccumulator[1];
    }
}

size_t ParticleBuffer::BlockSize(size_t n) const
{
    // The columns that are always present take 60 bytes. Angular velocity adds 4, the axis 12 and
    // two accumulators 8, so a particle with everything takes 84. Any column added to MakeView
    // must be counted here as well.
    size_t perParticle = 3 * sizeof(Vector3f) + sizeof(float) + sizeof(float) + sizeof(ColorRGBA32) +
                         sizeof(UInt32) + 2 * sizeof(float);
    if (usesAngularVelocity)
        perParticle += sizeof(float);
    if (usesAxisOfRotation)
        perParticle += sizeof(Vector3f);
    perParticle += size_t(numEmitAccumulators) * sizeof(float);
    return perParticle * n;
}

void ParticleBuffer::MakeView(void* block, size_t n)
{
    // The order differs from ForEachPresentArray: the axis comes after the lifetimes. Code that
    // reads the block by offset has to follow this order, under the same flags.
    char* cursor = static_cast<char*>(block);
    TakeView(position, cursor, n);
    TakeView(velocity, cursor, n);
    TakeView(animatedVelocity, cursor, n);
    TakeView(rotation, cursor, n);
    if (usesAngularVelocity)
        TakeView(angularVelocity, cursor, n);
    TakeView(size, cursor, n);
    TakeView(color, cursor, n);
    TakeView(randomSeed, cursor, n);
    TakeView(lifetime, cursor, n);
    TakeView(startLifetime, cursor, n);
    if (usesAxisOfRotation)
        TakeView(axisOfRotation, cursor, n);
    for (int k = 0; k < numEmitAccumulators; ++k)
        TakeView(emitAccumulator[k], cursor, n);
}

void ParticleBuffer::KillParticle(size_t i)
{
    // The buffer must not be empty, or the subtraction wraps around. With 5 particles, killing 1
    // moves particle 4 into slot 1 and leaves 4; killing the last one copies it onto itself before
    // it is cut off.
    const size_t last = Count() - 1;
    CopyParticle(i, last);
    Resize(last);
}

void ParticleBuffer::MergePending(ParticleBuffer& pending)
{
    const size_t n = Count();
    // With 10 live and 3 pending particles, the new ones land in slots 10 to 12. The pending
    // buffer is emptied even when the growth fails, but keeps its capacity.
    if (Resize(n + pending.Count()))
        AppendFrom(pending, n, usesAxisOfRotation, numEmitAccumulators > 0);
    pending.Resize(0);
}

void ParticleBuffer::Release()
{
    // Goes through all accumulators, not just those in use, because one switched off by a lower
    // count may still own memory. The usage flags stay set.
    for (int k = kMaxEmitAccumulators - 1; k >= 0; --k)
        emitAccumulator[k].Release();
    startLifetime.Release();
    lifetime.Release();
    randomSeed.Release();
    color.Release();
    size.Release();
    angularVelocity.Release();
    rotation.Release();
    axisOfRotation.Release();
    animatedVelocity.Release();
    velocity.Release();
    position.Release();
}
