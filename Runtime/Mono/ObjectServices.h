#pragma once
// Script operations over many engine objects at once: finding every object of a managed class,
// components of a game object by native class, sending a named message to the scripts of a game
// object and its relatives, and destroying objects from scripts. Main thread only.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"

struct MonoArray;
struct MonoClass;
struct MonoObject;

// Modes of FindAllObjectsOfType.
enum FindObjectsMode
{
    kFindAnyObjects = 0,         // assets and inactive objects too
    kFindActiveSceneObjects = 1, // what FindObjectsOfType returns
    kFindIncludingHidden = 2     // objects hidden from scripts (hide flag 4) too
};

// The wrappers of every object of the class (or a derived one), by instance ID; null with an error
// for a missing class or one that stands for no engine class.
MonoArray* FindAllObjectsOfType(MonoClass* klass, int mode);
// Whether FindObjectsOfType sees the object: not an asset, its game object active.
bool IsObjectActiveForFind(Object& object);

// The components of the game object whose class is classID or derives from it; Transform (4),
// Camera (20) and Animation (111) match exactly only. An inactive game object matches nothing unless
// inactive ones are included.
void CollectComponentsOfClassID(Zelta::GameObject& gameObject, int classID, bool includeInactive,
                                std::vector<Component*>& result);

// The first component of the managed type (a script class, or exactly a built-in class), inactive
// game objects included; null when none or for a null type.
MonoObject* GetComponentOfScriptingType(Zelta::GameObject& gameObject, MonoObject* type);
// The components of the managed type, of the game object and, recursively, of its children; the
// array's elements are of the type, or of Component when asSearchType is false.
MonoArray* GetComponentsOfScriptingType(Zelta::GameObject& gameObject, MonoObject* type, bool asSearchType,
                                        bool inChildren, bool includeInactive);
// A built-in component class name, else a script class name (its derived classes too).
MonoObject* GetComponentByTypeName(Zelta::GameObject& gameObject, const std::string& name);

// Calls the method of that name on every script of the game object that has it, with the argument;
// true when one had it. A receiver that destroys the game object ends the walk.
bool SendScriptMessage(Zelta::GameObject& gameObject, const char* name, MonoObject* argument);
bool BroadcastScriptMessage(Zelta::GameObject& gameObject, const char* name, MonoObject* argument);
bool SendScriptMessageUpwards(Zelta::GameObject& gameObject, const char* name, MonoObject* argument);

// Destroy from a script: with no delay the object stops acting at once (its behaviours, and those of
// its direct children, are disabled), then it goes at the next destruction point or after the delay.
void DestroyObjectFromScripting(int instanceID, float delay);

// Deletes the object at once (an asset unloaded by a script); null does nothing. A game object, or a
// component on one, is no asset: it is refused with an error naming it and left as it is.
void UnloadObjectFromScripting(Object* object);
// The object when it is a behaviour (or game object), else null.
Behaviour* DynamicPPtrCastToBehaviour(int instanceID);
Zelta::GameObject* DynamicPPtrCastToGameObject(int instanceID);
// The built-in resource of the type's class and that name when its wrapper is of the type; raises into
// the calling script for an empty path.
MonoObject* GetBuiltinResourceForScripting(MonoObject* type, const std::string& path);
