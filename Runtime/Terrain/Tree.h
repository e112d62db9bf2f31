#pragma once
// Tree (class 193): marks a game object as a tree whose mesh sways in the wind. Just before the object's
// mesh renderer is drawn it replaces the renderer's property block with the wind on the renderer's
// bounds as "_Wind", the vector terrain mesh trees receive too.

#include "Runtime/BaseClasses/GameObject.h"

class Tree : public Component
{
    REGISTER_DERIVED_CLASS(Tree, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    Tree(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    // "OnWillRenderObject" reaches trees: their renderers ask for it through this bit.
    UInt32 CalculateSupportedMessages() override { return 0x10; }

    void OnWillRenderObject();

protected:
    ~Tree() override = default;
};
