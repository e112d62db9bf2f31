#pragma once
// LightProbeGroup (class 220): marks where light probes were placed. The player keeps nothing of it
// beyond the behaviour's enabled switch.

#include "Runtime/GameCode/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    REGISTER_DERIVED_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // No manager walks light probe groups in the player.
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~LightProbeGroup() override = default;
};
