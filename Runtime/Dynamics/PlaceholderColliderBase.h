#pragma once
// The C++ base of collider classes that stand in until their subsystem exists (mesh, raycast, wheel,
// terrain colliders, the character controller): a real Collider, so that bodies and messages handle
// it soundly, that makes no shape.

#include "Runtime/Dynamics/Collider.h"

class PlaceholderColliderBase : public Collider
{
public:
    PlaceholderColliderBase(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

protected:
    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}
};
