#pragma once
// The serialized settings of a particle system (stored at the top level of the component) and the
// automatic seeds handed to systems whose randomSeed is 0.

#include "Runtime/Utilities/BaseTypes.h"

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    UInt32 randomSeed = 0; // 0: an automatic seed
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // particles live in the system's local space

    // Every read ends with CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        if (transfer.IsReading())
            CheckConsistency();
    }

    void CheckConsistency()
    {
        lengthInSec = lengthInSec < 0.1f ? 0.1f : lengthInSec;
        startDelay = startDelay < 0.0f ? 0.0f : startDelay;
        speed = speed < 0.0f ? 0.0f : speed;
    }

    bool SimulatesInWorldSpace() const { return !moveWithTransform; }
};

// The next value of a process-wide counter that starts at 0x1337: 0x1338 first.
UInt32 NextAutomaticSeed();
// The system's seed, or the next automatic seed when it is 0.
UInt32 ChooseModuleSeed(const ParticleSystemSettings& settings);
