#pragma once
// What the Component and GameObject groups do alike on a game object: active state, tags and
// script messages.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"

struct MonoString;

// The game object of a component wrapper; raises when the component is gone or has none.
Zelta::GameObject& ResolveGameObjectOfComponent(MonoObject* self);

void SetGameObjectActive(Zelta::GameObject& gameObject, ScriptingBool value);
// The tag's name; raises for a tag without one.
MonoString* GetGameObjectTag(Zelta::GameObject& gameObject);
void SetGameObjectTag(Zelta::GameObject& gameObject, MonoString* tag);
ScriptingBool CompareGameObjectTag(Zelta::GameObject& gameObject, MonoString* tag);

enum ScriptMessageDirection
{
    kMessageToGameObject,
    kMessageUpwards,
    kMessageBroadcast
};
// The options of the message bindings make no difference: a message no script receives is dropped.
void SendScriptMessageFromScripting(Zelta::GameObject& gameObject, MonoString* methodName, MonoObject* value,
                                    ScriptMessageDirection direction);
