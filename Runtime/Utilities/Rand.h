#pragma once
// The state of the engine's xorshift random generators: four 32-bit words derived from a seed.

#include "Runtime/Utilities/BaseTypes.h"

#include <ctime>

struct Rand
{
    UInt32 x; // x = seed, and each further word is the previous one times 1812433253 plus 1
    UInt32 y;
    UInt32 z;
    UInt32 w;

    explicit Rand(UInt32 seed = 0) { SetSeed(seed); }
    void SetSeed(UInt32 seed);

    // One xorshift-128 step; its output is the new w.
    UInt32 Get()
    {
        const UInt32 t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // One step's low 23 bits scaled into 0 ... 1, both ends included.
    float GetFloat();
};

// The state a generator seeded from this calendar time (seconds, as time() gives) starts with.
Rand MakeRandFromTime(time_t now);

// The engine random generator behind the script random functions, seeded from the time at start-up.
Rand& GetEngineRand();
