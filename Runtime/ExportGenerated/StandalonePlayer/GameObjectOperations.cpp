/*
 * Work on one native game object, shared by callers that start from a component and callers that
 * start from the object itself. A component is turned into its game object first; the other
 * functions take that reference and so never test for a missing object. Tags reach scripts as
 * strings, but the object stores a number, so each tag call converts on its way in or out.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/GameObjectOperations.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingWrappers.h"

Zelta::GameObject& ResolveGameObjectOfComponent(MonoObject* self)
{
    Zelta::GameObject* gameObject = ResolveSelf<Component>(self).GetGameObjectPtr();
    // The raise does not return, so the dereference below never meets null.
    if (gameObject == nullptr)
        RaiseZeltaException("The component is not attached to any game object!");
    return *gameObject;
}

void SetGameObjectActive(Zelta::GameObject& gameObject, ScriptingBool value)
{
    if (ScriptingBoolIsTrue(value))
        gameObject.Activate();
    else
        gameObject.Deactivate(kNormalDeactivate);
}

MonoString* GetGameObjectTag(Zelta::GameObject& gameObject)
{
    const std::string& name = TagToString(gameObject.GetTag());
    if (name.empty())
        RaiseZeltaException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

void SetGameObjectTag(Zelta::GameObject& gameObject, MonoString* tag)
{
    gameObject.SetTag(ScriptingStringToTag(tag));
}

ScriptingBool CompareGameObjectTag(Zelta::GameObject& gameObject, MonoString* tag)
{
    // The name is converted to its tag number and the numbers are compared, not the strings.
    return int(gameObject.GetTag()) == ScriptingStringToTag(tag) ? 1 : 0;
}

void SendScriptMessageFromScripting(Zelta::GameObject& gameObject, MonoString* methodName, MonoObject* value,
                                    ScriptMessageDirection direction)
{
    // The copy keeps the characters alive until the chosen send has returned.
    const std::string name = ScriptingStringToCpp(methodName);
    switch (direction)
    {
    case kMessageToGameObject:
        SendScriptMessage(gameObject, name.c_str(), value);
        break;
    case kMessageUpwards:
        SendScriptMessageUpwards(gameObject, name.c_str(), value);
        break;
    case kMessageBroadcast:
        BroadcastScriptMessage(gameObject, name.c_str(), value);
        break;
    }
}
