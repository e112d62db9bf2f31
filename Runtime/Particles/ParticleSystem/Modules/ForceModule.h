#pragma once
// ForceModule: an acceleration per particle that follows three curves over its normalized age, in
// local or world space. A step adds force × dt to velocity; the procedural path adds the closed-form
// displacement and velocity change since birth.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"
#include "Runtime/Utilities/Rand.h"

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}

    // randomizePerFrame draws fresh blends from the module's generator each step.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt);
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& buffer) const;
    // The range of the displacement the force can cause within maxLifetime, in local space.
    void GetDisplacementBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float maxLifetime) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    Rand random;
};
