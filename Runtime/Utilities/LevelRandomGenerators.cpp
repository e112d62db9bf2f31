/*
 * Holds the level generators and reseeds each with its index plus one, the numbers they were
 * constructed with.
 */
#include "Runtime/Utilities/LevelRandomGenerators.h"

namespace
{
Rand s_LevelRandomGenerators[kLevelRandomGeneratorCount] = {Rand(1), Rand(2), Rand(3), Rand(4), Rand(5)};
} // namespace

Rand& GetLevelRandomGenerator(int index)
{
    return s_LevelRandomGenerators[index];
}

void ResetRandomGenerators()
{
    for (int i = 0; i < kLevelRandomGeneratorCount; ++i)
        s_LevelRandomGenerators[i].SetSeed(UInt32(i + 1));
}
