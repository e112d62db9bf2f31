#pragma once
// EditorExtension: the base of game objects, components and named assets. In the player it only
// answers that nothing is a prefab parent.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
    REGISTER_DERIVED_CLASS(EditorExtension, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    virtual bool IsPrefabParent() const { return false; }

protected:
    ~EditorExtension() override = default;
};
