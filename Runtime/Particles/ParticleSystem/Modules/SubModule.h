#pragma once
// SubModule: the particle systems a system drives from its own particles: two that emit while each
// particle lives (birth), two when a particle collides and two when it dies. It holds the six handles
// and resolves them; the system prepares the per-frame records and does the emitting.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    SubModule() : ParticleSystemModule(false) {}

    // The resolved systems of all six handles, packed in handle order; the count.
    int GetSubEmitters(ParticleSystem* out[6]) const;
    // The same for the two handles of one kind (SubEmitterEventType).
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;
    int CountSubEmitters(int kind) const;

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(handles[0], "subEmitterBirth");
        transfer.Transfer(handles[1], "subEmitterBirth1");
        transfer.Transfer(handles[2], "subEmitterCollision");
        transfer.Transfer(handles[3], "subEmitterCollision1");
        transfer.Transfer(handles[4], "subEmitterDeath");
        transfer.Transfer(handles[5], "subEmitterDeath1");
    }

    // Birth, birth, collision, collision, death, death.
    PPtr<ParticleSystem> handles[6];
};
