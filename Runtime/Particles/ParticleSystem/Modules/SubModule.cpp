/*
 * Resolves the sub-emitter handles into packed arrays, skipping those that are unset or no longer
 * resolve, so a position in the output does not tell which handle it came from.
 */
#include "Runtime/Particles/ParticleSystem/Modules/SubModule.h"

#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"

int SubModule::GetSubEmitters(ParticleSystem* out[6]) const
{
    int count = 0;
    for (const PPtr<ParticleSystem>& handle : handles)
        if (handle.GetInstanceID() != 0)
            if (ParticleSystem* system = handle.Get())
                out[count++] = system;
    return count;
}

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    int count = 0;
    for (int k = 0; k < 2; ++k)
    {
        // Each kind owns two neighbouring handles: kind 1 reads 2 and 3.
        const PPtr<ParticleSystem>& handle = handles[2 * kind + k];
        if (handle.GetInstanceID() != 0)
            if (ParticleSystem* system = handle.Get())
                out[count++] = system;
    }
    return count;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}
