#pragma once
// The five generators reseeded after each single level load (seeds 1 to 5): index 0 serves physics
// (cloth's random acceleration), 1 the legacy particle animator, 2 and 3 the ellipsoid and mesh
// particle emitters, 4 the legacy emission rate.

#include "Runtime/Utilities/Rand.h"

enum
{
    kLevelRandomGeneratorCount = 5,
    kClothRandom = 0,
    kParticleAnimatorRandom = 1,
    kEllipsoidEmitterRandom = 2,
    kMeshEmitterRandom = 3,
    kParticleEmissionRandom = 4
};
Rand& GetLevelRandomGenerator(int index);
void ResetRandomGenerators();
