// The high-level component rules: adding with requirements, removing, destroying, finding.
//
// Index
//   - helpers and the script-runtime functions
//   - adding
//   - removing and destroying
//   - finding and messaging
//   - loading
//   - descriptions

#include "Runtime/BaseClasses/GameObjectUtility.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/small_dynamic_array.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

// ==== helpers and the script-runtime functions ===========================================================

namespace
{
// Enforces the rules for adding, removing, destroying and finding components and game objects,
// above the plain list operations of the game object. Adding passes through AddComponent, which
// checks the request, adds missing requirements by calling itself and leaves creation to
// ProduceAndAddComponent. Destroying passes through DestroyObjectHighLevel, which refuses at
// unsuitable moments; a game object's hierarchy is then deactivated, notified, unlinked and
// deleted, in that order. Questions about scripts go to the function table held here, which may be
// null. Loaded batches are repaired by CheckLoadedHierarchies before they wake.
const ScriptComponentFunctions* s_Scripts = nullptr;

const char* const kMultipleDestructionMessage =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
    "OnDestroy.";
const char* const kDestroyWhileActivatingMessage =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// A class ID without type information counts as not abstract.
bool IsClassAbstract(int classID)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

// The pointer outlives this call only because the name is text stored by the class registry;
// ClassIDToString must not return a temporary.
const char* ClassName(int classID)
{
    return Object::ClassIDToString(classID).c_str();
}

bool IsScriptBehaviour(const Object& object)
{
    return ClassDerivesFrom(object.GetClassID(), ClassID(MonoBehaviour));
}

// printf-style text into the caller's error string, when there is one.
void SetError(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetError(std::string* error, const char* format, ...)
{
    if (error == nullptr)
        return;
    // Longer text is cut to 2047 characters and a terminator. Formatting into a local buffer first
    // also means an argument may point into the caller's error string.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    *error = text;
}

// Compares the stored class ID exactly. Damaged data can leave a game object without a Transform,
// so the result may be null and the callers here test it.
Transform* GetTransformOf(GameObject& gameObject)
{
    return gameObject.QueryComponentExactType<Transform>();
}

// Values (pointers or instance IDs) taken before the walk that uses them changes the hierarchy. Game
// objects have a few components and children: those stay on the stack, as a level switch destroys tens
// of thousands of game objects and a heap block for each list cost more than the rest of the walk.
template <class T> class Snapshot : public small_dynamic_array<T, 8>
{
public:
    Snapshot() : small_dynamic_array<T, 8>(kMemBaseObjectTemp) {}
};

// The game objects of the transform's children, resolved before any of them changes the hierarchy.
Snapshot<GameObject*> ChildGameObjects(GameObject& gameObject)
{
    Snapshot<GameObject*> children;
    Transform* transform = GetTransformOf(gameObject);
    if (transform == nullptr)
        return children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        // A child transform without a game object is left out, so the list can be shorter than the
        // children count and its indices need not match theirs.
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child);
    }
    return children;
}

// The same by instance ID, for a walk that runs scripts: one told that its object goes may destroy a
// sibling at once, and the walk must then find it gone rather than follow a freed pointer.
Snapshot<SInt32> ChildGameObjectIDs(GameObject& gameObject)
{
    Snapshot<SInt32> children;
    for (GameObject* child : ChildGameObjects(gameObject))
        children.push_back(child->GetInstanceID());
    return children;
}
} // namespace

void SetScriptComponentFunctions(const ScriptComponentFunctions* functions)
{
    // The table is recorded member by member and then kept by pointer, not copied, so it must stay
    // alive while it is set. With null set, the script paths refuse or fall back to class names.
    RecordHookTableMembers(
        "ScriptComponentFunctions", functions,
        {HOOK_TABLE_MEMBER(checkScriptClass), HOOK_TABLE_MEMBER(getScriptName), HOOK_TABLE_MEMBER(getScript),
         HOOK_TABLE_MEMBER(setScript), HOOK_TABLE_MEMBER(addRequiredComponentsFromScript),
         HOOK_TABLE_MEMBER(findScriptByClassName), HOOK_TABLE_MEMBER(countRequiredTypesMatching),
         HOOK_TABLE_MEMBER(isInstanceOfScriptClass), HOOK_TABLE_MEMBER(getScriptClassFullName),
         HOOK_TABLE_MEMBER(isBeingDestroyed)});
    s_Scripts = functions;
}

// ==== adding =============================================================================================

bool CanAddRequiredComponent(GameObject& gameObject, int classID, std::string* error)
{
    // A concrete requirement can be added automatically. For an abstract one the user has to
    // choose, so the call fails and the message lists the derived classes, as in 'A' or 'B' for
    // two of them.
    if (!IsClassAbstract(classID))
        return true;
    std::vector<SInt32> concrete;
    Object::FindAllDerivedClasses(classID, &concrete, true);
    std::string choices;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i != 0)
            choices += " or ";
        choices += "'" + Object::ClassIDToString(concrete[i]) + "'";
    }
    SetError(error,
             "Adding component failed. Add required component of type %s to the game object '%s' first.",
             choices.c_str(), gameObject.GetName());
    return false;
}

bool CanAddScript(MonoScript* script, std::string* error)
{
    // AddComponent depends on this test: once CanAddScript has returned true, it uses both the
    // script and the function table without checking them again.
    if (script == nullptr || s_Scripts == nullptr)
    {
        SetError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    bool editorScript = false;
    const int code = s_Scripts->checkScriptClass(*script, editorScript);
    const char* name = s_Scripts->getScriptName(*script);
    // Zero accepts the script whatever the editor flag says; the flag only selects the text of a
    // refusal.
    if (code == 0)
        return true;
    // The order of these tests decides which reason is reported. Code -3 wins over the editor
    // flag, and the flag wins over the other codes: -4 with the flag set is reported as an editor
    // script, not as an abstract class.
    if (code == -3)
        SetError(error,
                 "Can't add script behaviour %s. The scripts file name does not match the name of the class "
                 "defined "
                 "in the script!",
                 name);
    else if (editorScript)
        SetError(
            error,
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
            "outside the 'Editor' folder.",
            name);
    else if (code == -1)
        SetError(
            error,
            "Script %s has not finished compilation yet. Please wait until compilation of the script has "
            "finished and try again.",
            name);
    else if (code == -4)
        SetError(error, "Can't add script behaviour %s. The script class can't be abstract!", name);
    else if (code == -5)
        SetError(error, "Can't add script behaviour %s. The script can't be an interface!", name);
    else if (code == -6)
        SetError(error, "Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    else
        SetError(error, "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!",
                 name);
    return false;
}

// Expects class, duplicates and requirements to be checked already. Null has two causes: the class
// could not be produced as a component, which fills the error, or the new behaviour was destroyed
// by its own script, which does not.
Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    Object* produced = Object::Produce(classID);
    Component* component = dynamic_pptr_cast<Component>(produced);
    if (component == nullptr)
    {
        // Something that is not a component never goes into a component list.
        if (produced != nullptr)
            DeleteObjectInternal(produced);
        SetError(error, "Can't add component because the component '%s' can't be produced.",
                 ClassName(classID));
        return nullptr;
    }
    // AddComponentInternal wakes the component, so its fields need their default values before it
    // joins the list.
    component->Reset();
    gameObject.AddComponentInternal(component);
    if (IsScriptBehaviour(*component))
    {
        // Remembered before the script is attached, because afterwards the component may already
        // be freed and must not be read. Looking the ID up tells whether it still exists.
        const int instanceID = component->GetInstanceID();
        if (s_Scripts != nullptr)
            s_Scripts->setScript(*component, script);
        // The script may have destroyed its own behaviour.
        if (Object::IDToPointer(instanceID) == nullptr)
            return nullptr;
    }
    // The first Reset ran on a detached component. This round runs when the game object is known
    // and a behaviour has its script, and it ends with the awake for objects created from code.
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// Calls itself for missing requirements, so dependencies enter the list first: if C needs B and B
// needs A, adding C to an empty list gives A, B, C. There is no rollback; requirements already
// added stay when a later step fails.
Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    const char* className = ClassName(classID);
    if (!ClassDerivesFrom(classID, ClassID(Component)))
    {
        SetError(error, "Can't add component because '%s' is not derived from Component.", className);
        return nullptr;
    }
    // Components of derived classes count as well, so one of them is enough to block a class that
    // does not allow several.
    if (gameObject.CountDerivedComponents(classID) > 0 && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(
            error,
            "Can't add component '%s' to %s because such a component is already added to the game object!",
            className, gameObject.GetName());
        return nullptr;
    }
    // Both conditions must hold: an object that is not editable but also not persistent still
    // accepts components.
    if (gameObject.TestHideFlag(Object::kNotEditable) && gameObject.IsPersistent())
    {
        SetError(
            error,
            "Can't add component '%s' to %s because the game object is a generated prefab and can only be "
            "modified through an AssetPostprocessor.",
            className, gameObject.GetName());
        return nullptr;
    }

    // Held by value because the loop re-enters this function, which looks up the requirements of
    // other classes. The walk then does not depend on how the registry stores its lists.
    const std::vector<int> required = FindComponentRequirements(classID);
    for (int requiredID : required)
    {
        // Counted again for each requirement, since adding an earlier one may have brought this
        // one along.
        if (gameObject.CountDerivedComponents(requiredID) > 0)
            continue;
        std::string requiredError;
        // A requirement is added without a script, so MonoBehaviour itself as a requirement ends
        // in the refusal of CanAddScript. On failure the reason is logged against the game object,
        // and the caller's error string is not written.
        if (!CanAddRequiredComponent(gameObject, requiredID, &requiredError) ||
            AddComponent(gameObject, requiredID, nullptr, &requiredError) == nullptr)
        {
            ErrorStringObject(requiredError, gameObject.GetInstanceID());
            return nullptr;
        }
    }

    if (classID == ClassID(MonoBehaviour))
    {
        if (!CanAddScript(script, error))
            return nullptr;
        // Runs before the behaviour is produced, so the components its script asks for are added
        // ahead of it.
        s_Scripts->addRequiredComponentsFromScript(*script, gameObject);
    }

    if (IsClassAbstract(classID))
    {
        SetError(
            error,
            "Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
            "from '%s' instead.",
            className, className);
        return nullptr;
    }
    return ProduceAndAddComponent(gameObject, classID, script, error);
}

// Built-in component classes take precedence over scripts of the same name. A name that is
// unknown, or belongs to a class that is not a component, is then looked up among the scripts. A
// null name is treated as an empty one.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    static const char kEnginePrefix[] = "ZeltaEngine.";
    std::string className = name != nullptr ? name : "";
    // sizeof counts the terminating zero, so 13 - 1 compares and removes the 12 characters of the
    // prefix: "ZeltaEngine.Camera" becomes "Camera", and a plain "Camera" stays as it is.
    if (className.compare(0, sizeof(kEnginePrefix) - 1, kEnginePrefix) == 0)
        className.erase(0, sizeof(kEnginePrefix) - 1);

    const int classID = Object::StringToClassID(className);
    if (classID != -1 && ClassDerivesFrom(classID, ClassID(Component)))
        return AddComponent(gameObject, classID, nullptr, error);
    if (s_Scripts != nullptr)
    {
        if (MonoScript* script = s_Scripts->findScriptByClassName(className.c_str()))
            return AddComponent(gameObject, ClassID(MonoBehaviour), script, error);
    }
    // The ID still tells the two failures apart: -1 means there is no such class, any other value
    // a class that is not a component.
    if (classID == -1)
        SetError(error, "Can't add component because class '%s' doesn't exist!", className.c_str());
    else
        SetError(error, "Can't add component because '%s' is not derived from Component.", className.c_str());
    return nullptr;
}

void AddComponents(GameObject& gameObject, const std::vector<const char*>& componentNames)
{
    for (const char* name : componentNames)
    {
        // A new error string for each name: a failure is logged and the remaining names are still
        // tried.
        std::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorStringObject(error, gameObject.GetInstanceID());
    }
}

namespace
{
GameObject& ProduceGameObject()
{
    GameObject* gameObject = Object::Produce<GameObject>();
    if (gameObject == nullptr)
    {
        // Only an exhausted heap fails to produce a game object; nothing sensible can follow.
        FatalErrorString("Out of memory: a game object could not be created");
        // Keeps the dereference below from being reached with null should the fatal error call
        // return.
        std::abort();
    }
    return *gameObject;
}
} // namespace

// Components are added last, when the game object has been activated, so AddComponentInternal can
// wake them as parts of an active object when they join.
GameObject& CreateGameObject(const char* name, const std::vector<const char*>& componentNames)
{
    GameObject* gameObject = &ProduceGameObject();
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    gameObject->Activate();
    AddComponents(*gameObject, componentNames);
    return *gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const std::vector<const char*>& componentNames)
{
    GameObject* gameObject = &ProduceGameObject();
    // Set before the components are added, because AddComponentInternal copies the game object's
    // flags to each new one.
    gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    // Without activation the components join an inactive game object and get their awake call with
    // mode 0.
    if (activate)
        gameObject->Activate();
    AddComponents(*gameObject, componentNames);
    return *gameObject;
}

// ==== removing and destroying ============================================================================

bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component that is detached, or not in its game object's list, is refused without a
    // message: the error string keeps its old content.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;
    const int removedClassID = component.GetClassID();
    if (removedClassID == ClassID(Transform))
    {
        SetError(error,
                 "Can't destroy Transform component. If you want to destroy the game object please call "
                 "'Destroy' on the game object instead. Destroying the transform component is not allowed.");
        return false;
    }

    const bool removedIsScript = IsScriptBehaviour(component);
    MonoScript* removedScript =
        removedIsScript && s_Scripts != nullptr ? s_Scripts->getScript(component) : nullptr;
    std::string dependants;
    // Counts the components able to stand in for the removed one, which is itself included. That
    // is why the test after the loop asks for more than one.
    int sameKind = 0;
    auto addDependant = [&dependants](const std::string& name)
    {
        if (!dependants.empty())
            dependants += ", ";
        dependants += name;
    };
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int classID = gameObject->GetComponentClassIDAtIndex(i);
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        const std::vector<int>& required = FindComponentRequirements(classID);
        if (std::find(required.begin(), required.end(), removedClassID) != required.end())
            addDependant(Object::ClassIDToString(classID));

        const bool otherIsScript = other != nullptr && IsScriptBehaviour(*other);
        if (otherIsScript && s_Scripts != nullptr)
        {
            // The name is added once for each required type that the component satisfies, so a
            // script with two matching requirements appears twice in the message.
            const int matching = s_Scripts->countRequiredTypesMatching(*other, component);
            MonoScript* otherScript = s_Scripts->getScript(*other);
            for (int m = 0; m < matching && otherScript != nullptr; ++m)
                addDependant(std::string(s_Scripts->getScriptName(*otherScript)) + " (Script)");
        }

        // Script behaviours can share one class ID, so they are of the same kind when their script
        // is the same; other components are compared by class ID.
        if (removedIsScript)
            sameKind += otherIsScript && s_Scripts != nullptr && s_Scripts->getScript(*other) == removedScript
                            ? 1
                            : 0;
        else
            sameKind += classID == removedClassID ? 1 : 0;
    }

    // Dependants do not matter while another component of the same kind remains. If A requires B
    // and there are two B, the count is 2 and either may go; with a single B the count is 1 and
    // the refusal names A.
    if (dependants.empty() || sameKind > 1)
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    SetError(error, "Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(),
             dependants.c_str());
    return false;
}

namespace
{
// Refusals come first, then deactivation and the destroy notification, then removal from the list
// and deletion. The instance ID is read at the start because it is what later shows whether the
// component survived its own callbacks.
void DestroyComponentHighLevel(Component& component, bool forceDestroy)
{
    const int instanceID = component.GetInstanceID();
    if (IsScriptBehaviour(component) && s_Scripts != nullptr && s_Scripts->isBeingDestroyed(component))
    {
        ErrorStringObject(kMultipleDestructionMessage, instanceID);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A detached component has no active state, list entry or dependants to consider, so it is
    // notified and deleted without the checks below.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DeleteObjectInternal(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying components immediately is not permitted during physics trigger/contact or "
            "animation event callbacks. You must use Destroy instead.",
            instanceID);
        return;
    }
    // Both this test and the next protect a walk in progress: WillDestroyGameObject and the
    // activation pass go through the component list, and removing an entry would move the later
    // ones.
    if (gameObject->IsDestroying())
    {
        ErrorStringObject(kMultipleDestructionMessage, instanceID);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    std::string error;
    // Forcing skips the whole of CanRemoveComponent, including its refusal to remove a Transform,
    // not just the check for dependants.
    if (!forceDestroy && !CanRemoveComponent(component, &error))
    {
        ErrorStringObject(error, instanceID);
        return;
    }

    // Deactivation and the destroy notification may run code that destroys the component itself.
    if (gameObject->IsActive())
    {
        component.Deactivate(kWillDestroySingleComponentDeactivate);
        if (Object::IDToPointer(instanceID) == nullptr)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(instanceID) == nullptr)
        return;
    // Looked up only now, because the callbacks above may have changed the list and an earlier
    // index could name another component.
    const int index = gameObject->GetComponentIndex(&component);
    if (index == -1)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DeleteObjectInternal(&component);
}

// Looks at the direct father alone, not further up. Its activation pass may be walking its
// children, so none of them should disappear meanwhile.
bool ParentIsActivating(GameObject& gameObject)
{
    Transform* transform = GetTransformOf(gameObject);
    Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* fatherObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    return fatherObject != nullptr && fatherObject->IsActivating();
}

// Refusals are decided before anything is changed, so a refused game object is still complete and
// active as before.
void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    const int instanceID = gameObject.GetInstanceID();
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact or "
            "animation event callbacks. You must use Destroy instead.",
            instanceID);
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorStringObject(kMultipleDestructionMessage, instanceID);
        return;
    }
    if (gameObject.IsActivating() || ParentIsActivating(gameObject))
    {
        ErrorStringObject(kDestroyWhileActivatingMessage, instanceID);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

// Chooses the path by class. Components and asset bundles match with their derived classes, game
// objects by exact ID; forcing has an effect on components alone. Other objects are deleted
// directly, and null is ignored.
void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (ClassDerivesFrom(classID, ClassID(Component)))
        DestroyComponentHighLevel(*static_cast<Component*>(object), forceDestroy);
    else if (classID == ClassID(GameObject))
        DestroyGameObjectHighLevel(*static_cast<GameObject*>(object));
    else if (ClassDerivesFrom(classID, ClassID(AssetBundle)))
        ErrorStringObject(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy "
            "an asset bundle.",
            object->GetInstanceID());
    else
        DeleteObjectInternal(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // The order matters. Components are deactivated and notified while the hierarchy is still
    // whole. The root then leaves its father, which may live on and must not keep a child about to
    // be freed, and deletion comes last. The tests for callbacks and repeated destruction are in
    // DestroyGameObjectHighLevel, not here.
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    WillDestroyGameObjectHierarchy(gameObject);
    if (Transform* transform = GetTransformOf(gameObject))
        transform->RemoveFromParent();
    DeleteGameObjectHierarchy(gameObject);
}

// Notifies from the top down: the game object and its components hear of the destruction before
// its children do. Nothing is deleted here; that is left to DeleteGameObjectHierarchy.
void WillDestroyGameObjectHierarchy(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kDestroyWhileActivatingMessage, gameObject.GetInstanceID());
        return;
    }
    gameObject.InvokeDestroyedCallback();
    gameObject.WillDestroyGameObject();
    // The IDs are collected after this object's own notifications, so children those added or
    // removed are already taken into account. An ID that no longer resolves is skipped.
    for (SInt32 childID : ChildGameObjectIDs(gameObject))
    {
        if (GameObject* child = dynamic_pptr_cast<GameObject>(Object::IDToPointer(childID)))
            WillDestroyGameObjectHierarchy(*child);
    }
}

// Works from the bottom up, so descendants are deleted while the transforms above them still
// exist. Notifications belong to WillDestroyGameObjectHierarchy and must have been sent before.
void DeleteGameObjectHierarchy(GameObject& gameObject)
{
    for (GameObject* child : ChildGameObjects(gameObject))
        DeleteGameObjectHierarchy(*child);

    if (gameObject.IsActivating())
    {
        // An object inside an activation pass is kept, so it has to leave its father: in the
        // recursion the father is deleted soon after this returns.
        if (Transform* transform = GetTransformOf(gameObject))
            transform->RemoveFromParent();
        ErrorStringObject(kDestroyWhileActivatingMessage, gameObject.GetInstanceID());
        return;
    }
    // Copied out first so that the deletion loop does not depend on the game object's list.
    // Entries that do not resolve are left out, and the game object itself goes after its
    // components.
    Snapshot<Component*> components;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            components.push_back(component);
    }
    for (Component* component : components)
        DeleteObjectInternal(component);
    DeleteObjectInternal(&gameObject);
}

void DeleteObjectsByInstanceID(const SInt32* instanceIDs, int count)
{
    DeleteObjectsWithInstanceIDs(instanceIDs, count);
}

// ==== finding and messaging ==============================================================================

GameObject* FindGameObjectWithTag(UInt32 tag)
{
    // This list holds active game objects with a tag other than 0, so inactive objects are not
    // found and a search for tag 0 gives null.
    GameObjectList* list = GetActiveTaggedGameObjects();
    if (list == nullptr)
        return nullptr;
    for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
    {
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    }
    return nullptr;
}

void FindGameObjectsWithTag(UInt32 tag, std::vector<GameObject*>& result)
{
    GameObjectList* list = GetActiveTaggedGameObjects();
    if (list == nullptr)
        return;
    for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
    {
        // Matches are appended; what the caller's vector already holds is kept.
        if (node->GetData()->GetTag() == tag)
            result.push_back(node->GetData());
    }
}

Component* FindMainCamera()
{
    const UInt32 kMainCameraTag = 5;
    GameObjectList* list = GetActiveTaggedGameObjects();
    if (list == nullptr)
        return nullptr;
    for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
    {
        GameObject& gameObject = *node->GetData();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        // Cameras are behaviours (class registry), so the enabled switch is Behaviour's.
        Component* camera = gameObject.QueryComponentExactTypeImplementation(ClassID(Camera));
        // A tagged object whose camera is missing or disabled does not end the search, so a later
        // one with the same tag can still supply the camera.
        if (camera != nullptr && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* GetComponentWithScript(GameObject& gameObject, int classID, MonoScript* script)
{
    // For other classes the stored class ID settles the question and the script argument is
    // ignored. Behaviours of different scripts can share a class ID, so there the script runtime
    // is asked about each instance.
    if (classID != ClassID(MonoBehaviour))
        return gameObject.QueryComponentImplementation(classID);
    if (script == nullptr || s_Scripts == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Checked on the stored ID, so components that are not behaviours are passed over without
        // being resolved.
        if (!ClassDerivesFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour)))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && s_Scripts->isInstanceOfScriptClass(*component, *script))
            return component;
    }
    return nullptr;
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    // Recipients are noted by instance ID before the first delivery, because handlers may destroy
    // game objects or move them between the active lists. Game objects activated during the
    // sending are not added.
    std::vector<SInt32> recipients;
    GameObjectList* lists[2] = {GetActiveTaggedGameObjects(), GetActiveUntaggedGameObjects()};
    for (GameObjectList* list : lists)
    {
        if (list == nullptr)
            continue;
        for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
            recipients.push_back(node->GetData()->GetInstanceID());
    }
    // Gives an order that does not depend on the lists: IDs 12, -4 and 7 receive the message as
    // -4, 7, 12.
    std::sort(recipients.begin(), recipients.end());
    for (SInt32 instanceID : recipients)
    {
        GameObject* gameObject = dynamic_pptr_cast<GameObject>(Object::IDToPointer(instanceID));
        // Tested again at delivery, since an earlier handler may have destroyed or deactivated
        // this game object.
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

void ResetAndAwakeFromLoad(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ==== loading ============================================================================================

namespace
{
// Unlinked from its hierarchy: its children become roots, and its father forgets it, as does any other
// transform of the batch whose stored children name it (in damaged data, not only its father).
void DetachTransform(Transform& transform, const AwakeFromLoadQueue& queue)
{
    // Called while the father handle is still set, as that is how the father is found; the handle
    // and the children list are emptied afterwards.
    transform.RemoveFromParent();
    transform.GetParentPtrInternal() = nullptr;
    transform.GetChildrenInternal().clear();
    const int bucket = AwakeFromLoadQueue::kGameObjectAndComponentQueue;
    for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
    {
        const AwakeFromLoadQueue::Item& item = queue.GetItem(bucket, i);
        // The queue keeps plain pointers. Comparing the ID lookup with the pointer shows whether
        // the object is still alive, and this has to happen before it is read.
        if (item.classID != ClassID(Transform) || Object::IDToPointer(item.instanceID) != item.object)
            continue;
        Transform& other = *static_cast<Transform*>(item.object);
        if (other.GetParent() == &transform)
            other.GetParentPtrInternal() = nullptr;
        // Compared without resolving: a child deleted before this one must not be read.
        Transform::TransformComList& children = other.GetChildrenInternal();
        // The index stays put after an erase because the next entry moves into its place. With
        // children x, t, t, erasing index 1 leaves x, t, and the second t is then tested at index
        // 1 too.
        for (size_t c = 0; c < children.size();)
        {
            const ImmediatePtr<Transform>& child = children[c];
            // A handle holds either a pointer or an instance ID, so it is compared in the form it
            // currently has.
            if (child.IsResolved() ? child.GetWord() == uintptr_t(&transform)
                                   : child.GetInstanceID() == transform.GetInstanceID())
                children.erase(children.begin() + ptrdiff_t(c));
            else
                ++c;
        }
    }
}

// Damaged data (say, two game objects' entries exchanged in a file's object table) can leave a
// component naming a game object that does not list it. Nothing may reach it through that game object,
// and awake it would act for a game object it is not part of: it goes before the batch wakes.
void DropComponentsTheirGameObjectDoesNotList(const AwakeFromLoadQueue& queue)
{
    // Collected first and deleted afterwards, so that no component is freed while the queue is
    // still being examined.
    std::vector<Component*> dropped;
    for (int bucket :
         {int(AwakeFromLoadQueue::kRigidbodyQueue), int(AwakeFromLoadQueue::kGameObjectAndComponentQueue),
          int(AwakeFromLoadQueue::kMonoBehaviourQueue)})
    {
        for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
        {
            const AwakeFromLoadQueue::Item& item = queue.GetItem(bucket, i);
            // These buckets can also hold game objects, which must not be cast to Component, and
            // items whose object no longer exists.
            if (item.classID == ClassID(GameObject) || Object::IDToPointer(item.instanceID) != item.object)
                continue;
            Component& component = *static_cast<Component*>(item.object);
            GameObject* owner = component.GetGameObjectPtr();
            // A component without a game object is not judged here; this step concerns those that
            // name an owner which does not list them.
            if (owner == nullptr || owner->GetComponentIndex(&component) != -1)
                continue;
            ErrorStringObject("Component " + component.GetClassName() +
                                  " is not among the components of game object '" + owner->GetName() +
                                  "'. Removing it!",
                              owner->GetInstanceID());
            dropped.push_back(&component);
        }
    }
    for (Component* component : dropped)
    {
        // Cleared before deletion, so the component no longer refers to a game object it is not
        // part of.
        component->SetGameObjectInternal(nullptr);
        // A Transform is also named by other transforms, so those links are cut while it still
        // exists. Components deleted earlier in this loop are recognised there by the ID lookup.
        if (component->GetClassID() == ClassID(Transform))
            DetachTransform(*static_cast<Transform*>(component), queue);
        DeleteObjectInternal(component);
    }
}
} // namespace

void CheckLoadedHierarchies(const AwakeFromLoadQueue& queue)
{
    // The passes build on each other. Lists are repaired first, because the next step judges
    // components by whether their game object lists them. Transforms are checked once the unlisted
    // ones are gone, and entries with a wrong class are dropped last.
    const int bucket = AwakeFromLoadQueue::kGameObjectAndComponentQueue;
    for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
    {
        const AwakeFromLoadQueue::Item& item = queue.GetItem(bucket, i);
        if (item.classID == ClassID(GameObject))
            static_cast<GameObject*>(item.object)->RepairLoadedComponents();
    }
    DropComponentsTheirGameObjectDoesNotList(queue);
    // The queue still names the components dropped above: only those still alive are looked at.
    for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
    {
        const AwakeFromLoadQueue::Item& item = queue.GetItem(bucket, i);
        if (item.classID == ClassID(Transform) && Object::IDToPointer(item.instanceID) == item.object)
            static_cast<Transform*>(item.object)->CheckLoadedHierarchy();
    }
    for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
    {
        const AwakeFromLoadQueue::Item& item = queue.GetItem(bucket, i);
        if (item.classID == ClassID(GameObject))
            static_cast<GameObject*>(item.object)->DropMislabelledComponents();
    }
}

// ==== descriptions =======================================================================================

std::string GetComponentDisplayName(Object& object)
{
    // A behaviour is shown by its script, for example "Mover (Script)". Without a function table
    // or a script it falls back to the class name, as other objects do.
    if (IsScriptBehaviour(object) && s_Scripts != nullptr)
    {
        if (MonoScript* script = s_Scripts->getScript(static_cast<Component&>(object)))
            return std::string(s_Scripts->getScriptName(*script)) + " (Script)";
    }
    return object.GetClassName();
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string typeName;
    // Compared by exact class ID. When no script is available the type name stays empty, so a
    // behaviour named Door gives "Door ()"; a camera named Main gives "Main (ZeltaEngine.Camera)".
    if (object->GetClassID() == ClassID(MonoBehaviour))
    {
        MonoScript* script =
            s_Scripts != nullptr ? s_Scripts->getScript(*static_cast<Component*>(object)) : nullptr;
        if (script != nullptr)
            typeName = s_Scripts->getScriptClassFullName(*script);
    }
    else
    {
        typeName = "ZeltaEngine." + object->GetClassName();
    }
    return std::string(object->GetName()) + " (" + typeName + ")";
}
