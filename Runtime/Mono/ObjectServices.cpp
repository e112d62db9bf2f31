/*
 * Carries out scripts' operations on engine objects: searches, component queries, named messages,
 * destruction and unloading. The type-based component queries first turn the managed type into a
 * native class ID; -1 stands for a type without one, and then the script class of each
 * MonoBehaviour decides. Results go back to the script as managed wrappers. Sending a message runs
 * script code that may destroy objects, so the message walks check an instance ID or resolve a
 * PPtr before they touch an object again.
 */
#include "Runtime/Mono/ObjectServices.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// The hide flag that keeps an object from scripts' searches.
const int kHiddenFromFind = Object::kDontSave;

// For these three classes a request does not accept derived native classes, unlike for the other
// class IDs.
bool MatchesExactlyOnly(int classID)
{
    return classID == ClassID(Transform) || classID == ClassID(Camera) || classID == ClassID(Animation);
}

// Asking for Behaviour accepts a component of a derived class such as MonoBehaviour, while asking
// for Camera accepts nothing but the class ID of Camera itself.
bool ComponentMatches(int componentClassID, int classID)
{
    return componentClassID == classID ||
           (!MatchesExactlyOnly(classID) && ClassDerivesFrom(componentClassID, classID));
}

// Script behaviours and cubemaps stand for managed classes of their own: their wrapper's class decides.
bool WrapperClassFits(Object& object, MonoObject* wrapper, MonoClass* klass)
{
    // For other objects the native class ID has already settled the match. All script behaviours
    // share one native ID, so a search for one script class also turns up the others, and they
    // have to be sorted out here.
    if (!object.IsDerivedFrom(ClassID(MonoBehaviour)) && !object.IsDerivedFrom(ClassID(Cubemap)))
        return true;
    MonoClass* wrapperClass = mono_object_get_class(wrapper);
    // The last argument, 0, leaves interfaces out of the test, so a class that merely implements
    // an interface does not match it.
    return wrapperClass == klass || mono_class_is_subclass_of(wrapperClass, klass, 0);
}

bool ClassIsOrDerivesFrom(MonoClass* klass, MonoClass* parent)
{
    return klass == parent || mono_class_is_subclass_of(klass, parent, 0);
}

// A component of the managed class K: a script behaviour whose script class is K or derives from it.
bool IsComponentOfScriptClass(GameObject& gameObject, int index, MonoClass* klass)
{
    // The exact class ID is tested first because the static_cast below is valid only for a
    // MonoBehaviour.
    if (gameObject.GetComponentClassIDAtIndex(index) != ClassID(MonoBehaviour))
        return false;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
    // A behaviour may have no script class; it then matches no requested type instead of failing.
    MonoClass* scriptClass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    return scriptClass != nullptr && ClassIsOrDerivesFrom(scriptClass, klass);
}

// By managed class when classID is -1, else by native class.
void CollectComponentsOfType(GameObject& gameObject, MonoClass* klass, int classID, bool includeInactive,
                             std::vector<Component*>& result)
{
    // CollectComponentsOfClassID applies the same rule for inactive game objects, so the test
    // further down serves only the script class path.
    if (classID != -1)
    {
        CollectComponentsOfClassID(gameObject, classID, includeInactive, result);
        return;
    }
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (IsComponentOfScriptClass(gameObject, i, klass))
            result.push_back(gameObject.GetComponentPtrAtIndex(i));
    }
}

void CollectComponentsOfTypeInChildren(GameObject& gameObject, MonoClass* klass, int classID,
                                       bool includeInactive, std::vector<Component*>& result)
{
    // The game object's own components come first, then those of each child's subtree in child
    // order. An inactive game object adds nothing when inactive ones are left out, yet the walk
    // still goes down to its children.
    CollectComponentsOfType(gameObject, klass, classID, includeInactive, result);
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectComponentsOfTypeInChildren(*child, klass, classID, includeInactive, result);
    }
}

void DisableAllBehavioursOfGameObject(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}
} // namespace

bool IsObjectActiveForFind(Object& object)
{
    // The order of the tests matters: an asset is refused before its kind is looked at, so a
    // prefab's game object is never asked whether it is active.
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject&>(object).IsActive();
    // An object that is neither a game object nor a component, such as a mesh created at run time,
    // has no active state and counts as active.
    if (!object.IsDerivedFrom(ClassID(Component)))
        return true;
    // A script data object is natively a MonoBehaviour but sits on no game object, so it must be
    // answered before the component test below, which asks for the active state.
    if (object.GetClassID() == ClassID(MonoBehaviour) &&
        static_cast<MonoBehaviour&>(object).GetScriptType() == MonoScript::kScriptTypeScriptableObjectDerived)
        return true;
    return static_cast<Component&>(object).IsActive();
}

MonoArray* FindAllObjectsOfType(MonoClass* klass, int mode)
{
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = IsObjectOrScriptableObjectType(klass);
    if (classID == -1)
    {
        ErrorString(
            std::string(
                "FindAllObjectsOfType: The type has to be derived from ZeltaEngine.Object. Type is ") +
            mono_class_get_name(klass) + ".");
        return nullptr;
    }
    std::vector<SInt32> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    std::vector<MonoObject*> found;
    found.reserve(instanceIDs.size());
    // Each ID is resolved to an object here, which may read it from storage; an ID that yields no
    // object is passed over.
    for (SInt32 instanceID : instanceIDs)
    {
        Object* object = FindOrReadObject(instanceID);
        if (object == nullptr)
            continue;
        // The two tests together give the modes: kFindAnyObjects drops hidden objects only,
        // kFindActiveSceneObjects drops hidden and inactive objects and assets, and
        // kFindIncludingHidden drops none of them.
        if (mode != kFindIncludingHidden && object->TestHideFlag(kHiddenFromFind))
            continue;
        if (mode == kFindActiveSceneObjects && !IsObjectActiveForFind(*object))
            continue;
        MonoObject* wrapper = ObjectToScriptingObject(object);
        if (wrapper != nullptr && WrapperClassFits(*object, wrapper, klass))
            found.push_back(wrapper);
    }
    // The array's element type is the requested class, which is why wrappers of other classes had
    // to be filtered out above.
    return WrapperVectorToScriptingArray(found, klass);
}

void CollectComponentsOfClassID(GameObject& gameObject, int classID, bool includeInactive,
                                std::vector<Component*>& result)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    // Matches are added in component order behind whatever the result already holds; the vector is
    // not cleared, which lets the recursive collector gather a whole hierarchy in one vector.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (ComponentMatches(gameObject.GetComponentClassIDAtIndex(i), classID))
            result.push_back(gameObject.GetComponentPtrAtIndex(i));
    }
}

MonoObject* GetComponentOfScriptingType(GameObject& gameObject, MonoObject* type)
{
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    if (klass == nullptr)
        return nullptr;
    // With a native class ID the component's class ID is compared; with -1 the type can only be a
    // script class, and the behaviours are compared by their managed class.
    const int classID = GetMonoManager().ScriptingClassToClassID(klass);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const bool matches = classID == -1
                                 ? IsComponentOfScriptClass(gameObject, i, klass)
                                 : ComponentMatches(gameObject.GetComponentClassIDAtIndex(i), classID);
        if (matches)
            return ObjectToScriptingObject(gameObject.GetComponentPtrAtIndex(i));
    }
    return nullptr;
}

MonoArray* GetComponentsOfScriptingType(GameObject& gameObject, MonoObject* type, bool asSearchType,
                                        bool inChildren, bool includeInactive)
{
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    // Component is the element type unless the caller wants the searched type itself. A type that
    // cannot be resolved leaves both this element type and the empty list as they are, so the
    // conversion at the end still runs.
    MonoClass* elementClass = GetMonoManager().ClassIDToScriptingClass(ClassID(Component));
    std::vector<Component*> components;
    if (klass != nullptr)
    {
        if (asSearchType)
            elementClass = klass;
        const int classID = GetMonoManager().ScriptingClassToClassID(klass);
        if (inChildren)
            CollectComponentsOfTypeInChildren(gameObject, klass, classID, includeInactive, components);
        else
            CollectComponentsOfType(gameObject, klass, classID, includeInactive, components);
    }
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(components.size());
    // The wrappers keep the order in which the components were collected: component order within a
    // game object, parents before children.
    for (Component* component : components)
        wrappers.push_back(ObjectToScriptingObject(component));
    return WrapperVectorToScriptingArray(wrappers, elementClass);
}

MonoObject* GetComponentByTypeName(GameObject& gameObject, const std::string& name)
{
    // Built-in names win over script names. A name that belongs to a native class that is no
    // component, such as Mesh, falls through to the script lookup.
    const int classID = Object::StringToClassID(name);
    if (classID != -1 && ClassDerivesFrom(classID, ClassID(Component)))
        return ObjectToScriptingObject(gameObject.QueryComponentImplementation(classID));
    MonoScript* script = MonoScriptManager::FindRuntimeScriptByName(name);
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!ClassDerivesFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour)))
            continue;
        MonoObject* wrapper =
            static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i))->GetInstance();
        // The class is taken from the live instance, so a behaviour without an instance is passed
        // over, and one whose class derives from the named script is accepted.
        if (wrapper != nullptr && ClassIsOrDerivesFrom(mono_object_get_class(wrapper), klass))
            return wrapper;
    }
    return nullptr;
}

bool SendScriptMessage(GameObject& gameObject, const char* name, MonoObject* argument)
{
    // An inactive game object receives nothing and reports the message as not handled.
    if (!gameObject.IsActive())
        return false;
    // The ID is taken before any script runs, because the reference cannot be used to find out
    // whether the game object still exists.
    const int gameObjectID = gameObject.GetInstanceID();
    bool handled = false;
    // The component count is read anew on each turn, since a receiver may add or remove components
    // during the walk.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingMethod* method = behaviour != nullptr ? behaviour->FindMethod(name) : nullptr;
        if (method == nullptr)
            continue;
        behaviour->CallMethodWithCoroutine(method, argument);
        // Having the method is what counts as handled; what the method returns plays no part in
        // it.
        handled = true;
        // The receiver may have destroyed the game object: nothing of it may be touched then.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
    }
    return handled;
}

bool BroadcastScriptMessage(GameObject& gameObject, const char* name, MonoObject* argument)
{
    const int gameObjectID = gameObject.GetInstanceID();
    bool handled = SendScriptMessage(gameObject, name, argument);
    // Scripts on the game object itself run first and may destroy it; its transform must not be
    // queried after that.
    if (Object::IDToPointer(gameObjectID) == nullptr)
        return handled;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return handled;
    // The children are noted as PPtrs before the first of them is called, because a receiver may
    // reparent or destroy children and so change the list being walked.
    std::vector<PPtr<GameObject>> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(PPtr<GameObject>(transform->GetChild(i).GetGameObjectPtr()));
    for (const PPtr<GameObject>& child : children)
    {
        // A child destroyed in the meantime resolves to null and is skipped. The call stands to
        // the left of the || on purpose: with handled first, the children after the first receiver
        // would be left out.
        if (GameObject* childObject = child)
            handled = BroadcastScriptMessage(*childObject, name, argument) || handled;
    }
    return handled;
}

bool SendScriptMessageUpwards(GameObject& gameObject, const char* name, MonoObject* argument)
{
    // The chain is taken first and each game object looked up again: a receiver may destroy any of them.
    std::vector<PPtr<GameObject>> chain(1, PPtr<GameObject>(&gameObject));
    Transform* transform = gameObject.QueryComponent<Transform>();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        chain.push_back(PPtr<GameObject>(parent->GetGameObjectPtr()));
    bool handled = false;
    // The message runs from the game object up to the root and does not stop at the first
    // receiver. An inactive link is skipped by SendScriptMessage, but its parents are still tried.
    for (const PPtr<GameObject>& link : chain)
    {
        if (GameObject* receiver = link)
            handled = SendScriptMessage(*receiver, name, argument) || handled;
    }
    return handled;
}

void DestroyObjectFromScripting(int instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if "
            "you really want to destroy something in edit mode. Since this will destroy objects "
            "permanently.");
        return;
    }
    // An ID without an object, for example one destroyed earlier, ends the call quietly, so
    // destroying twice is no error.
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return;
    // A delay above zero leaves the object working until its time comes; with zero or less it is
    // switched off here, ahead of its actual destruction.
    if (delay <= 0.0f)
    {
        // Destroying one behaviour disables that behaviour alone. A component that is no
        // behaviour, such as a Transform, has nothing to switch off and goes straight to the
        // delayed destruction.
        if (object->IsDerivedFrom(ClassID(Behaviour)))
        {
            static_cast<Behaviour*>(object)->SetEnabled(false);
        }
        else if (object->IsDerivedFrom(ClassID(GameObject)))
        {
            GameObject& gameObject = static_cast<GameObject&>(*object);
            DisableAllBehavioursOfGameObject(gameObject);
            if (Transform* transform = gameObject.QueryComponent<Transform>())
            {
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableAllBehavioursOfGameObject(*child);
                }
            }
        }
    }
    // Nothing is deleted inside this call, so the script that asked, possibly running on the same
    // object, can finish its method.
    DestroyObjectDelayed(object, delay);
}

namespace
{
// A game object, and a component on one, belongs to its scene (or prefab): the game object's component
// list, the transform hierarchy, physics and the renderers point to it, and deleting it at once leaves
// them pointing at freed memory. Such objects go through Destroy. A script's data object (a behaviour
// without game object) is an asset.
bool IsPartOfAGameObject(Object& object)
{
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return true;
    // A game object ID of 0 marks a component that sits on no game object.
    return object.IsDerivedFrom(ClassID(Component)) &&
           static_cast<Component&>(object).GetGameObjectInstanceID() != 0;
}

// The class a script knows the object by: a script behaviour's script class, else the native class.
std::string ClassNameForScripts(Object& object)
{
    if (object.IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        // The script class name can be empty; the native class name then keeps the error message
        // readable.
        const std::string script = static_cast<MonoBehaviour&>(object).GetScriptClassName();
        if (!script.empty())
            return script;
    }
    return object.GetClassName();
}

// A mesh collider loses its shape with its mesh, while its sharedMesh, which names the asset, loads the
// mesh again when read: bodies fell through a collider that looked whole, and nothing said why. The
// mesh still goes; each collider that loses its shape is named.
void WarnOfMeshCollidersLosingTheirShape(Object& object)
{
    if (!object.IsDerivedFrom(ClassID(Mesh)))
        return;
    // The mesh keeps a list of the objects that use it, so the colliders concerned are found
    // without a search through the scene. Users of other kinds are passed over.
    const List<Object>& users = static_cast<Mesh&>(object).GetObjectUsers();
    for (const ListNode<Object>* node = users.begin(); node != users.end(); node = node->GetNext())
    {
        Object& user = *node->GetData();
        if (!user.IsDerivedFrom(ClassID(MeshCollider)))
            continue;
        DebugStringToFile(std::string("UnloadAsset of mesh \"") + object.GetName() +
                              "\" leaves the MeshCollider of \"" + user.GetName() +
                              "\" without its shape: bodies pass through it until it is built again",
                          0, __FILE__, __LINE__, kWarning, user.GetInstanceID());
    }
}
} // namespace

void UnloadObjectFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    // This test must come before anything is deleted, since the deletion below is immediate and
    // does not clear references from a scene.
    if (IsPartOfAGameObject(*object))
    {
        ErrorStringObject(
            "UnloadAsset may only be used on assets, not on game objects or their components: " +
                ClassNameForScripts(*object) + " \"" + object->GetName() +
                "\" is left as it is (Destroy removes it)",
            object->GetInstanceID());
        return;
    }
    // The warning has to come first: it reads the mesh's name and its list of users, and both are
    // gone once the object is destroyed.
    WarnOfMeshCollidersLosingTheirShape(*object);
    DestroySingleObjectLocked(object);
}

Behaviour* DynamicPPtrCastToBehaviour(int instanceID)
{
    return dynamic_pptr_cast<Behaviour>(PPtrToObject(instanceID));
}

GameObject* DynamicPPtrCastToGameObject(int instanceID)
{
    return dynamic_pptr_cast<GameObject>(PPtrToObject(instanceID));
}

MonoObject* GetBuiltinResourceForScripting(MonoObject* type, const std::string& path)
{
    if (path.empty())
        RaiseArgumentException("Invalid path");
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    if (klass == nullptr)
        return nullptr;
    const int classID = IsObjectOrScriptableObjectType(klass);
    MonoObject* wrapper = ObjectToScriptingObject(GetBuiltinResourceManager().GetResource(classID, path));
    // The lookup goes by native class ID and path, which can be coarser than the managed type. A
    // resource whose wrapper is of another class is answered with null, so the script never
    // receives an object of the wrong type.
    if (wrapper == nullptr || !ClassIsOrDerivesFrom(mono_object_get_class(wrapper), klass))
        return nullptr;
    return wrapper;
}
