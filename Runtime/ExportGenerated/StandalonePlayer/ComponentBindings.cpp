// Bindings of ZeltaEngine.Component: its game object, the component shortcuts, component queries,
// active state, tags and script messages, all through the component's game object.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ComponentShortcuts.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GameObjectOperations.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Forwards script calls on a component to the game object it sits on. Most functions turn the
// managed self into a game object reference with ResolveGameObjectOfComponent and hand it to a
// shared helper; the game object getter and the active getter take the pointer instead, so that a
// missing game object gives a result. The functions keep no state of their own. Two parallel
// tables at the end pair each managed method name with its function, and
// Export_ZeltaEngineComponent registers them.
template <ComponentShortcut kShortcut> MonoObject* Component_Shortcut(MonoObject* self)
{
    // The shortcut is a template argument because the managed call passes only self, so every
    // property needs a function address of its own. The value indexes the class table in
    // QueryComponentShortcut: the camera entry accepts class 20 exactly, while the renderer entry,
    // 25, also accepts derived classes.
    return QueryComponentShortcut(ResolveGameObjectOfComponent(self), kShortcut);
}

// Null, not an exception, for a component without a game object.
MonoObject* Component_CUSTOM_InternalGetGameObject(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<Component>(self).GetGameObjectPtr());
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    return GetComponentOfScriptingType(ResolveGameObjectOfComponent(self), type);
}

MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoObject* type)
{
    // Differs from GetComponentsWithCorrectReturnType only in the first flag, false here and true
    // there.
    return GetComponentsOfScriptingType(ResolveGameObjectOfComponent(self), type, false, false, true);
}

MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type)
{
    return GetComponentsOfScriptingType(ResolveGameObjectOfComponent(self), type, true, false, true);
}

ScriptingBool Component_Get_active(MonoObject* self)
{
    // Works on the pointer, so a component without a game object reads as inactive; the null test
    // has to stay ahead of IsActive.
    Zelta::GameObject* gameObject = ResolveSelf<Component>(self).GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() ? 1 : 0;
}

void Component_Set_active(MonoObject* self, ScriptingBool value)
{
    // Unlike the getter, this needs a game object reference, as there is nothing to switch on or
    // off without one.
    SetGameObjectActive(ResolveGameObjectOfComponent(self), value);
}

MonoString* Component_Get_tag(MonoObject* self)
{
    return GetGameObjectTag(ResolveGameObjectOfComponent(self));
}

void Component_Set_tag(MonoObject* self, MonoString* tag)
{
    SetGameObjectTag(ResolveGameObjectOfComponent(self), tag);
}

ScriptingBool Component_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    return CompareGameObjectTag(ResolveGameObjectOfComponent(self), tag);
}

// One body serves the three message methods; the direction is fixed at compile time by the table
// entry, since the managed call does not pass it.
template <ScriptMessageDirection kDirection>
void Component_Message(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendScriptMessageFromScripting(ResolveGameObjectOfComponent(self), methodName, value, kDirection);
}

// Position is the only link between a name here and its function in the next table, so an entry
// must be added, moved or removed in both. For example, index 25 is SendMessageUpwards and must
// face Component_Message<kMessageUpwards>.
const char* const kComponentBindingNames[] = {
    "ZeltaEngine.Component::InternalGetTransform",
    "ZeltaEngine.Component::get_rigidbody",
    "ZeltaEngine.Component::get_camera",
    "ZeltaEngine.Component::get_light",
    "ZeltaEngine.Component::get_animation",
    "ZeltaEngine.Component::get_constantForce",
    "ZeltaEngine.Component::get_renderer",
    "ZeltaEngine.Component::get_audio",
    "ZeltaEngine.Component::get_guiText",
    "ZeltaEngine.Component::get_networkView",
    "ZeltaEngine.Component::get_guiElement",
    "ZeltaEngine.Component::get_guiTexture",
    "ZeltaEngine.Component::get_collider",
    "ZeltaEngine.Component::get_hingeJoint",
    "ZeltaEngine.Component::get_particleEmitter",
    "ZeltaEngine.Component::get_particleSystem",
    "ZeltaEngine.Component::InternalGetGameObject",
    "ZeltaEngine.Component::GetComponent",
    "ZeltaEngine.Component::GetComponents",
    "ZeltaEngine.Component::GetComponentsWithCorrectReturnType",
    "ZeltaEngine.Component::get_active",
    "ZeltaEngine.Component::set_active",
    "ZeltaEngine.Component::get_tag",
    "ZeltaEngine.Component::set_tag",
    "ZeltaEngine.Component::CompareTag",
    "ZeltaEngine.Component::SendMessageUpwards",
    "ZeltaEngine.Component::SendMessage",
    "ZeltaEngine.Component::BroadcastMessage",
    nullptr,
};

// The entries have lost their types as const void*, so the compiler cannot notice a function whose
// signature does not fit its managed method.
const void* const kComponentBindingFunctions[] = {
    BINDING_FUNCTION(Component_Shortcut<kShortcutTransform>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutRigidbody>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutCamera>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutLight>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutAnimation>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutConstantForce>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutRenderer>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutAudio>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutGUIText>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutNetworkView>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutGUIElement>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutGUITexture>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutCollider>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutHingeJoint>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutParticleEmitter>),
    BINDING_FUNCTION(Component_Shortcut<kShortcutParticleSystem>),
    BINDING_FUNCTION(Component_CUSTOM_InternalGetGameObject),
    BINDING_FUNCTION(Component_CUSTOM_GetComponent),
    BINDING_FUNCTION(Component_CUSTOM_GetComponents),
    BINDING_FUNCTION(Component_CUSTOM_GetComponentsWithCorrectReturnType),
    BINDING_FUNCTION(Component_Get_active),
    BINDING_FUNCTION(Component_Set_active),
    BINDING_FUNCTION(Component_Get_tag),
    BINDING_FUNCTION(Component_Set_tag),
    BINDING_FUNCTION(Component_CUSTOM_CompareTag),
    BINDING_FUNCTION(Component_Message<kMessageUpwards>),
    BINDING_FUNCTION(Component_Message<kMessageToGameObject>),
    BINDING_FUNCTION(Component_Message<kMessageBroadcast>),
    nullptr,
};
// Compares lengths only, 28 entries and the closing nullptr on each side; two swapped entries
// would still compile.
static_assert(std::size(kComponentBindingNames) == std::size(kComponentBindingFunctions));
} // namespace

// The one function here visible outside the file. It has to run before scripts use these methods,
// because Mono finds an internal call by its registered name.
void Export_ZeltaEngineComponent()
{
    RegisterInternalCallTable(kComponentBindingNames, kComponentBindingFunctions);
}
