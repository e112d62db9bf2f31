// Bindings of ZeltaEngine.GameObject: creating and finding game objects, their components, layer,
// active state, tags and script messages.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ComponentShortcuts.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GameObjectOperations.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <iterator>

namespace
{
// Lets managed scripts work with native game objects. The functions receive Mono values, turn the
// script's wrapper into a native GameObject where they need one, hand the work to engine helpers
// and convert the result back into a Mono object, string or array. Optional player features go
// through a table of service pointers that may be null. Two parallel tables pair script method
// names with these functions by position, and the export function at the end registers them, which
// has to happen before a script calls one of the methods. The result list of the multi-object tag
// search is the only state kept here between calls.
const int kAnimationClipClassID = 74;

// Returns a reference, so the callers below use the result without a null check; a wrapper that
// has no game object has to be dealt with inside ResolveSelf.
Zelta::GameObject& ResolveGameObject(MonoObject* self)
{
    return ResolveSelf<Zelta::GameObject>(self);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    const ScriptingPlayerServices& services = GetScriptingPlayerServices();
    // The primitive factory is an optional service: without it the script receives null and no
    // error is logged here.
    return services.createPrimitive != nullptr ? ObjectToScriptingObject(services.createPrimitive(type)) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    return GetComponentOfScriptingType(ResolveGameObject(self), type);
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* type)
{
    // Resolving into a local first fixes the order: self is checked before the string is
    // converted. As two arguments of one call, the order would be up to the compiler.
    Zelta::GameObject& gameObject = ResolveGameObject(self);
    return GetComponentByTypeName(gameObject, ScriptingStringToCpp(type));
}

// Answers 0 without looking at self, so it needs no live game object. The table also uses it for
// get_isStaticBatchable.
ScriptingBool GameObject_Get_isStatic(MonoObject*)
{
    return 0;
}

// Static flags are an editor matter: the player keeps none.
void GameObject_Set_isStatic(MonoObject* self, ScriptingBool)
{
    // The result is dropped on purpose: the call remains only for the check it makes on self, and
    // the value passed by the script has no effect.
    ResolveGameObject(self);
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoObject* type, ScriptingBool asSearchType,
                                                   ScriptingBool inChildren, ScriptingBool includeInactive)
{
    return GetComponentsOfScriptingType(ResolveGameObject(self), type, ScriptingBoolIsTrue(asSearchType),
                                        ScriptingBoolIsTrue(inChildren), ScriptingBoolIsTrue(includeInactive));
}

// An internal call gets only the script's arguments, so nothing at run time says which property
// was read. Making the shortcut a template parameter gives each property its own function address
// to put in the table, while the lookup itself is written once.
template <ComponentShortcut kShortcut> MonoObject* GameObject_Shortcut(MonoObject* self)
{
    return QueryComponentShortcut(ResolveGameObject(self), kShortcut);
}

int GameObject_Get_layer(MonoObject* self)
{
    return int(ResolveGameObject(self).GetLayer());
}

void GameObject_Set_layer(MonoObject* self, int layer)
{
    ResolveGameObject(self).SetLayer(layer);
}

ScriptingBool GameObject_Get_active(MonoObject* self)
{
    // IsActive serves both get_active and get_activeInHierarchy, while get_activeSelf asks
    // IsSelfActive; the two answers are separate queries and must not be swapped.
    return ResolveGameObject(self).IsActive() ? 1 : 0;
}

// Bound twice, as the set_active property and as the SetActive method, so a change here alters
// both.
void GameObject_Set_active(MonoObject* self, ScriptingBool value)
{
    SetGameObjectActive(ResolveGameObject(self), value);
}

ScriptingBool GameObject_Get_activeSelf(MonoObject* self)
{
    return ResolveGameObject(self).IsSelfActive() ? 1 : 0;
}

// Unlike the plain setter, this goes to the object's own recursive call, after turning the
// script's flag into a C++ bool.
void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, ScriptingBool state)
{
    ResolveGameObject(self).SetActiveRecursively(ScriptingBoolIsTrue(state));
}

MonoString* GameObject_Get_tag(MonoObject* self)
{
    return GetGameObjectTag(ResolveGameObject(self));
}

void GameObject_Set_tag(MonoObject* self, MonoString* tag)
{
    SetGameObjectTag(ResolveGameObject(self), tag);
}

ScriptingBool GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    return CompareGameObjectTag(ResolveGameObject(self), tag);
}

// A null tag would convert to the empty name, which is the "Untagged" tag: it is refused instead, so that
// a script asking for no tag gets no object.
bool RefuseNullTag(MonoString* tag, const char* binding)
{
    if (tag != nullptr)
        return false;
    ErrorString(Format("GameObject.%s: the tag is null; nothing is found.", binding));
    return true;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    if (RefuseNullTag(tag, "FindGameObjectWithTag"))
        return nullptr;
    // The search works on a tag number, so the string is translated once here and not compared per
    // object.
    return ObjectToScriptingObject(FindGameObjectWithTag(UInt32(ScriptingStringToTag(tag))));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    // Looked up before the null check because both exits need it: even the refused call returns an
    // array with GameObject elements, so a script can loop over the result without a null test.
    MonoClass* gameObjectClass = GetMonoManager().ClassIDToScriptingClass(ClassID(GameObject));
    if (RefuseNullTag(tag, "FindGameObjectsWithTag"))
        return ObjectListToScriptingArray({}, gameObjectClass);
    const UInt32 tagIndex = UInt32(ScriptingStringToTag(tag));
    // Kept between calls so that frequent searches do not allocate each time.
    static std::vector<Zelta::GameObject*> s_Found;
    // Drops the previous call's results but keeps the vector's capacity, which is what saves the
    // allocation.
    s_Found.clear();
    FindGameObjectsWithTag(tagIndex, s_Found);
    // A vector of GameObject pointers does not convert to a vector of Object pointers, so the
    // elements are copied and upcast one by one.
    std::vector<Object*> objects(s_Found.begin(), s_Found.end());
    return ObjectListToScriptingArray(objects, gameObjectClass);
}

// One body for the three message methods; the direction is fixed per instantiation, so the table
// entry decides whether a message goes upwards, to the object itself or is broadcast. The unnamed
// last int is accepted from the script but ignored.
template <ScriptMessageDirection kDirection>
void GameObject_Message(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendScriptMessageFromScripting(ResolveGameObject(self), methodName, value, kDirection);
}

// Failures are logged against the game object, not raised.
MonoObject* AddComponentOrLog(Zelta::GameObject& gameObject, Component* component, const std::string& error)
{
    if (component == nullptr)
        ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
    return ObjectToScriptingObject(component);
}

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    Zelta::GameObject& gameObject = ResolveGameObject(self);
    std::string error;
    // The converted string is a temporary that lives until the end of this statement, so the c_str
    // pointer is valid for the whole call but must not be kept.
    Component* component = AddComponentByName(gameObject, ScriptingStringToCpp(className).c_str(), &error);
    return AddComponentOrLog(gameObject, component, error);
}

// Engine classes by their name; script classes through their script asset.
MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* type)
{
    Zelta::GameObject& gameObject = ResolveGameObject(self);
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    // Preset for the case where klass is null: neither branch below runs, component stays null and
    // this text is what gets logged.
    std::string error = "AddComponent with a null type";
    Component* component = nullptr;
    // Picks out classes derived from MonoBehaviour. A script class Enemy deriving from it takes
    // this branch; Rigidbody takes the next one and is added by its name. MonoBehaviour itself is
    // excluded, since it stands for no particular script, and also goes by name.
    if (klass != nullptr && IsObjectOrScriptableObjectType(klass) == ClassID(MonoBehaviour) &&
        klass != GetMonoManager().ClassIDToScriptingClass(ClassID(MonoBehaviour)))
    {
        MonoScript* script = MonoScriptManager::FindRuntimeScript(klass);
        // A class without a known script asset gets one made for it, because the component is
        // added as a generic MonoBehaviour and only the script tells which class it runs.
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        component = AddComponent(gameObject, ClassID(MonoBehaviour), script, &error);
    }
    else if (klass != nullptr)
    {
        component = AddComponentByName(gameObject, mono_class_get_name(klass), &error);
    }
    return AddComponentOrLog(gameObject, component, error);
}

// A null name gives the engine's default name; an empty one stays empty.
void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    // Comes before the creation, so that a wrapper rejected here does not leave behind a game
    // object that no script object refers to.
    RequireWrapperToConnect(self);
    const std::string text = name != nullptr ? ScriptingStringToCpp(name) : "New Game Object";
    Zelta::GameObject& gameObject = CreateGameObject(text.c_str(), {"Transform"});
    // Ties the script object passed as self to the new native object; later calls through that
    // wrapper resolve to it.
    ConnectScriptingWrapperToObject(self, &gameObject);
}

void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* animation, float time)
{
    // Clip and game object are both resolved before the service is looked at, so bad arguments are
    // treated the same in a player without animation sampling. The clip comes first, so its error
    // wins when both are bad. The dereference relies on the call raising instead of returning
    // null.
    Object& clip = *ResolveScriptingWrapperOrRaise(animation, kAnimationClipClassID);
    Zelta::GameObject& gameObject = ResolveGameObject(self);
    if (GetScriptingPlayerServices().sampleAnimation != nullptr)
        GetScriptingPlayerServices().sampleAnimation(gameObject, clip, time);
}

// Neither argument is resolved or used: the call logs an error, raises nothing and starts no
// animation.
void GameObject_CUSTOM_PlayAnimation(MonoObject*, MonoObject*)
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

void GameObject_CUSTOM_StopAnimation(MonoObject*)
{
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    // The search yields a Transform, while the script expects the game object that owns it, hence
    // the extra step; no match gives null.
    Transform* found = FindGameObjectByPath(ScriptingStringToCpp(name).c_str());
    return found != nullptr ? ObjectToScriptingObject(found->GetGameObjectPtr()) : nullptr;
}

// Position is the only link to the function table below: a name added, removed or moved here needs
// the same change at the same index there. The closing nullptr must stay last.
const char* const kGameObjectBindingNames[] = {
    "ZeltaEngine.GameObject::CreatePrimitive",
    "ZeltaEngine.GameObject::GetComponent",
    "ZeltaEngine.GameObject::GetComponentByName",
    "ZeltaEngine.GameObject::get_isStatic",
    "ZeltaEngine.GameObject::set_isStatic",
    "ZeltaEngine.GameObject::get_isStaticBatchable",
    "ZeltaEngine.GameObject::GetComponentsInternal",
    "ZeltaEngine.GameObject::get_transform",
    "ZeltaEngine.GameObject::get_rigidbody",
    "ZeltaEngine.GameObject::get_camera",
    "ZeltaEngine.GameObject::get_light",
    "ZeltaEngine.GameObject::get_animation",
    "ZeltaEngine.GameObject::get_constantForce",
    "ZeltaEngine.GameObject::get_renderer",
    "ZeltaEngine.GameObject::get_audio",
    "ZeltaEngine.GameObject::get_guiText",
    "ZeltaEngine.GameObject::get_networkView",
    "ZeltaEngine.GameObject::get_guiElement",
    "ZeltaEngine.GameObject::get_guiTexture",
    "ZeltaEngine.GameObject::get_collider",
    "ZeltaEngine.GameObject::get_hingeJoint",
    "ZeltaEngine.GameObject::get_particleEmitter",
    "ZeltaEngine.GameObject::get_particleSystem",
    "ZeltaEngine.GameObject::get_layer",
    "ZeltaEngine.GameObject::set_layer",
    "ZeltaEngine.GameObject::get_active",
    "ZeltaEngine.GameObject::set_active",
    "ZeltaEngine.GameObject::SetActive",
    "ZeltaEngine.GameObject::get_activeSelf",
    "ZeltaEngine.GameObject::get_activeInHierarchy",
    "ZeltaEngine.GameObject::SetActiveRecursively",
    "ZeltaEngine.GameObject::get_tag",
    "ZeltaEngine.GameObject::set_tag",
    "ZeltaEngine.GameObject::CompareTag",
    "ZeltaEngine.GameObject::FindGameObjectWithTag",
    "ZeltaEngine.GameObject::FindGameObjectsWithTag",
    "ZeltaEngine.GameObject::SendMessageUpwards",
    "ZeltaEngine.GameObject::SendMessage",
    "ZeltaEngine.GameObject::BroadcastMessage",
    "ZeltaEngine.GameObject::AddComponent",
    "ZeltaEngine.GameObject::Internal_AddComponentWithType",
    "ZeltaEngine.GameObject::Internal_CreateGameObject",
    "ZeltaEngine.GameObject::SampleAnimation",
    "ZeltaEngine.GameObject::PlayAnimation",
    "ZeltaEngine.GameObject::StopAnimation",
    "ZeltaEngine.GameObject::Find",
    nullptr,
};

// Same order as the names. Some functions appear twice because two script names share them: index
// 5, get_isStaticBatchable, reuses the getter of index 3, and index 27, SetActive, reuses the
// setter of index 26.
const void* const kGameObjectBindingFunctions[] = {
    BINDING_FUNCTION(GameObject_CUSTOM_CreatePrimitive),
    BINDING_FUNCTION(GameObject_CUSTOM_GetComponent),
    BINDING_FUNCTION(GameObject_CUSTOM_GetComponentByName),
    BINDING_FUNCTION(GameObject_Get_isStatic),
    BINDING_FUNCTION(GameObject_Set_isStatic),
    BINDING_FUNCTION(GameObject_Get_isStatic),
    BINDING_FUNCTION(GameObject_CUSTOM_GetComponentsInternal),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutTransform>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutRigidbody>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutCamera>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutLight>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutAnimation>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutConstantForce>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutRenderer>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutAudio>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutGUIText>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutNetworkView>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutGUIElement>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutGUITexture>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutCollider>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutHingeJoint>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutParticleEmitter>),
    BINDING_FUNCTION(GameObject_Shortcut<kShortcutParticleSystem>),
    BINDING_FUNCTION(GameObject_Get_layer),
    BINDING_FUNCTION(GameObject_Set_layer),
    BINDING_FUNCTION(GameObject_Get_active),
    BINDING_FUNCTION(GameObject_Set_active),
    BINDING_FUNCTION(GameObject_Set_active),
    BINDING_FUNCTION(GameObject_Get_activeSelf),
    BINDING_FUNCTION(GameObject_Get_active),
    BINDING_FUNCTION(GameObject_CUSTOM_SetActiveRecursively),
    BINDING_FUNCTION(GameObject_Get_tag),
    BINDING_FUNCTION(GameObject_Set_tag),
    BINDING_FUNCTION(GameObject_CUSTOM_CompareTag),
    BINDING_FUNCTION(GameObject_CUSTOM_FindGameObjectWithTag),
    BINDING_FUNCTION(GameObject_CUSTOM_FindGameObjectsWithTag),
    BINDING_FUNCTION(GameObject_Message<kMessageUpwards>),
    BINDING_FUNCTION(GameObject_Message<kMessageToGameObject>),
    BINDING_FUNCTION(GameObject_Message<kMessageBroadcast>),
    BINDING_FUNCTION(GameObject_CUSTOM_AddComponent),
    BINDING_FUNCTION(GameObject_CUSTOM_Internal_AddComponentWithType),
    BINDING_FUNCTION(GameObject_CUSTOM_Internal_CreateGameObject),
    BINDING_FUNCTION(GameObject_CUSTOM_SampleAnimation),
    BINDING_FUNCTION(GameObject_CUSTOM_PlayAnimation),
    BINDING_FUNCTION(GameObject_CUSTOM_StopAnimation),
    BINDING_FUNCTION(GameObject_CUSTOM_Find),
    nullptr,
};
// Stops the build when an entry is missing from one table. It compares lengths only, so two
// swapped entries still compile and would bind a script method to the wrong function.
static_assert(std::size(kGameObjectBindingNames) == std::size(kGameObjectBindingFunctions));
} // namespace

// Passes the tables without a length, so their closing nullptr entries are what marks the end.
void Export_ZeltaEngineGameObject()
{
    RegisterInternalCallTable(kGameObjectBindingNames, kGameObjectBindingFunctions);
}
