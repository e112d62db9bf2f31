#pragma once
// Per-particle random values: a module re-derives its value from the particle's randomSeed plus the
// module's own salt, as the first outputs of a generator seeded with that sum. The same particle thus
// gets the same value from a module in every step, and different modules get unrelated values.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Rand.h"

// The salts, one per use.
enum ParticleRandomSalt : UInt32
{
    kParticleSaltClampVelocity = 0x13371337,
    kParticleSaltColor = 0x591BC05C,
    kParticleSaltColorBySpeed = 0x40EB95E4,
    kParticleSaltRotation = 0x6AED452E,
    kParticleSaltRotationBySpeed = 0xDEC4AEA1,
    kParticleSaltSize = 0x8D2C8431,
    kParticleSaltForce = 0x12460F3B,
    kParticleSaltSizeBySpeed = 0xF3857F6F,
    kParticleSaltVelocity = 0xE0FBD834,
    kParticleSaltUVFrame = 0x13740583,
    kParticleSaltUVRow = 0xAF502044,
    kParticleSaltStartSpeed = 0x96AA4DE3,
    kParticleSaltMeshChoice = 0xBC524E5F
};

// The first Get() of a Rand seeded with seed + salt, in closed form (x and w of the seeded state).
inline UInt32 ParticleRandom(UInt32 seed, UInt32 salt)
{
    const UInt32 x = seed + salt;
    const UInt32 w = x * 1790253981u + 1900727103u;
    const UInt32 t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}

// The low 23 bits scaled into [0, 1] as Rand::GetFloat does.
inline float ParticleRandomFloat(UInt32 seed, UInt32 salt)
{
    const double kScale = static_cast<double>(1.0f / 8388607.0f);
    return static_cast<float>(static_cast<double>(ParticleRandom(seed, salt) & 0x7FFFFFu) * kScale);
}

// 0..255, a colour blend weight.
inline UInt32 ParticleRandomByte(UInt32 seed, UInt32 salt)
{
    return (ParticleRandom(seed, salt) >> 15) & 0xFFu;
}

// The first three GetFloat() of a Rand seeded with seed + salt, as x, y, z.
inline Vector3f ParticleRandom3(UInt32 seed, UInt32 salt)
{
    Rand rand(seed + salt);
    const float x = rand.GetFloat();
    const float y = rand.GetFloat();
    const float z = rand.GetFloat();
    return Vector3f(x, y, z);
}
