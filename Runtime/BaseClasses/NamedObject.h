#pragma once
// NamedObject: the base of every asset (meshes, textures, materials, clips ...): an object with a name.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Utilities/SharedNameString.h"

class NamedObject : public EditorExtension
{
    REGISTER_DERIVED_ABSTRACT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Replaces the name only when the text differs (the stored characters stay otherwise).
    void SetName(const char* name) override;

protected:
    ~NamedObject() override = default;

private:
    SharedNameString m_Name; // allocated with the object's label
};
