#pragma once
// Pipeline: a component with no state or behaviour of its own; kept so that data naming it loads.

#include "Runtime/BaseClasses/GameObject.h"

class Pipeline : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(Pipeline, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    Pipeline(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

protected:
    ~Pipeline() override = default;
};
