#pragma once
// assettool: class names where a description gives a class ID. The `object` statement names its class,
// and so may the fields whose number is a class ID (a game object's component map, ...): a name there
// is looked up in the same class registry.

#include <string>

// The class ID of a registered class name; -1 when no class has that name.
int ClassIDForName(const std::string& name);

// Whether the field of the class's objects holds a class ID. `fieldPath` names the field by its field
// names joined by ".", array elements left out ("m_Component.first").
bool IsClassIDField(int classID, const std::string& fieldPath);
