#pragma once
// The high-level rules for putting components on game objects and taking objects away, and a few
// object utilities built on them.
//
// Index
//   - adding: AddComponent (requirements first), ProduceAndAddComponent, by name, CreateGameObject
//   - removing and destroying: CanRemoveComponent, DestroyObjectHighLevel, hierarchies
//   - finding and messaging: by tag, the main camera, SendMessageToEveryone
//   - descriptions: GetComponentDisplayName, ObjectToString
//   - ScriptComponentFunctions: what these rules need of the script runtime
//
// Every operation that takes an error string writes its refusal into it and leaves it alone on
// success; pass null when the text is not wanted.

#include "Runtime/BaseClasses/GameObject.h"

#include <string>
#include <vector>

class AwakeFromLoadQueue;
class MonoScript;
class Transform;

// ---- adding ---------------------------------------------------------------------------------------------
// The new component or null. Required components missing from the game object are added first (a failure
// there is logged, not returned); required components added before a later failure stay.
Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script = nullptr,
                        std::string* error = nullptr);
// Produces the component, adds it, resets and wakes it (mode 4); no rules.
Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script = nullptr,
                                  std::string* error = nullptr);
// True for a class that is not abstract; else lists the concrete classes derived from it.
bool CanAddRequiredComponent(GameObject& gameObject, int classID, std::string* error = nullptr);
bool CanAddScript(MonoScript* script, std::string* error = nullptr);
// A leading "ZeltaEngine." is dropped; an engine component class, else a loaded script of that name.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error = nullptr);
// AddComponentByName for each name; failures are logged and the next name is tried.
void AddComponents(GameObject& gameObject, const std::vector<const char*>& componentNames);

// A new game object with an instance ID, reset, named, woken (mode 4) and activated, then the named
// components. Memory running out for the game object is fatal.
GameObject& CreateGameObject(const char* name, const std::vector<const char*>& componentNames);
// The same with the hide flags set first, no wake, and activation only when asked.
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const std::vector<const char*>& componentNames);

// ---- removing and destroying ----------------------------------------------------------------------------
bool CanRemoveComponent(Component& component, std::string* error = nullptr);
// Destroys with the engine's rules (refusals are logged, the object stays). Null does nothing.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
// Deactivate (operation 3), tell the hierarchy, detach the transform, delete children first.
void DestroyGameObjectHierarchy(GameObject& gameObject);
void WillDestroyGameObjectHierarchy(GameObject& gameObject);
void DeleteGameObjectHierarchy(GameObject& gameObject);
// Under the object lock, every loaded object of the list is deleted; no rules.
void DeleteObjectsByInstanceID(const SInt32* instanceIDs, int count);

// ---- finding and messaging ------------------------------------------------------------------------------
// The first active game object with the tag; tag 0 (untagged) finds nothing.
GameObject* FindGameObjectWithTag(UInt32 tag);
void FindGameObjectsWithTag(UInt32 tag, std::vector<GameObject*>& result);
// The enabled camera of the first game object tagged "MainCamera"; null when none.
Component* FindMainCamera();
// For MonoBehaviour the first script component running the script's class (or a subclass).
Component* GetComponentWithScript(GameObject& gameObject, int classID, MonoScript* script);
// Every active game object, by ascending instance ID, skipping those destroyed or deactivated by an
// earlier recipient.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);
// Reset, SmartReset, AwakeFromLoad (mode 0).
void ResetAndAwakeFromLoad(Object& object);

// ---- loading --------------------------------------------------------------------------------------------
// The objects of a loaded batch are woken one by one, and an awake may walk up the fathers of other
// objects of the batch or query their components (a Rigidbody, woken ahead of the game objects, reads
// its game object's Transform). So before any of them is woken, the batch's game objects repair their
// component lists (each left with a Transform), its transforms cut loops of fathers and repeated
// children, and its game objects drop mislabelled components.
void CheckLoadedHierarchies(const AwakeFromLoadQueue& queue);

// ---- descriptions ---------------------------------------------------------------------------------------
// "<script name> (Script)" for a script behaviour with a script, else the class name.
std::string GetComponentDisplayName(Object& object);
// "null", or "<name> (<managed type name>)".
std::string ObjectToString(Object* object);

// ---- script runtime -------------------------------------------------------------------------------------
// What these rules need of the script runtime, which installs them when it starts. Without them no script can
// be added and script behaviours are treated as plain components.
struct ScriptComponentFunctions
{
    // The script's class check: 0 success, -1 not compiled, -3 file/class name mismatch, -4 abstract,
    // -5 interface, -6 generic, other codes: not a MonoBehaviour. editorScript tells editor scripts.
    int (*checkScriptClass)(MonoScript& script, bool& editorScript);
    const char* (*getScriptName)(MonoScript& script);
    // The script of a script behaviour, or null.
    MonoScript* (*getScript)(Component& scriptBehaviour);
    // Sets the behaviour's script (may destroy the behaviour).
    void (*setScript)(Component& scriptBehaviour, MonoScript* script);
    // Adds the components the script class lists as required.
    void (*addRequiredComponentsFromScript)(MonoScript& script, GameObject& gameObject);
    // A loaded script of the class name, or null.
    MonoScript* (*findScriptByClassName)(const char* className);
    // The script behaviour's required types of which the component is an instance.
    int (*countRequiredTypesMatching)(Component& scriptBehaviour, Component& component);
    // Whether the component's managed class is the script's class or derives from it.
    bool (*isInstanceOfScriptClass)(Component& component, MonoScript& script);
    // The full managed class name of a script ("" without one).
    std::string (*getScriptClassFullName)(MonoScript& script);
    // A script behaviour whose destruction has begun.
    bool (*isBeingDestroyed)(Component& scriptBehaviour);
};
void SetScriptComponentFunctions(const ScriptComponentFunctions* functions);
