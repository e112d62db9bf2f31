#include "Runtime/Mono/ObjectServices.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// The hide flag that keeps an object from scripts' searches.
const int kHiddenFromFind = Object::kDontSave;

bool MatchesExactlyOnly(int classID)
{
    return classID == ClassID(Transform) || classID == ClassID(Camera) || classID == ClassID(Animation);
}

bool ComponentMatches(int componentClassID, int classID)
{
    return componentClassID == classID ||
           (!MatchesExactlyOnly(classID) && ClassDerivesFrom(componentClassID, classID));
}

// Script behaviours and cubemaps stand for managed classes of their own: their wrapper's class decides.
bool WrapperClassFits(Object& object, MonoObject* wrapper, MonoClass* klass)
{
    if (!object.IsDerivedFrom(ClassID(MonoBehaviour)) && !object.IsDerivedFrom(ClassID(Cubemap)))
        return true;
    MonoClass* wrapperClass = mono_object_get_class(wrapper);
    return wrapperClass == klass || mono_class_is_subclass_of(wrapperClass, klass, 0);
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
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject&>(object).IsActive();
    if (!object.IsDerivedFrom(ClassID(Component)))
        return true;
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
    for (SInt32 instanceID : instanceIDs)
    {
        Object* object = FindOrReadObject(instanceID);
        if (object == nullptr)
            continue;
        if (mode != kFindIncludingHidden && object->TestHideFlag(kHiddenFromFind))
            continue;
        if (mode == kFindActiveSceneObjects && !IsObjectActiveForFind(*object))
            continue;
        MonoObject* wrapper = ObjectToScriptingObject(object);
        if (wrapper != nullptr && WrapperClassFits(*object, wrapper, klass))
            found.push_back(wrapper);
    }
    MonoArray* array = mono_array_new(mono_domain_get(), klass, found.size());
    MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(array));
    for (size_t i = 0; i < found.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, &elements[i], found[i]);
    return array;
}

void CollectComponentsOfClassID(GameObject& gameObject, int classID, bool includeInactive,
                                std::vector<Component*>& result)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (ComponentMatches(gameObject.GetComponentClassIDAtIndex(i), classID))
            result.push_back(gameObject.GetComponentPtrAtIndex(i));
    }
}

bool SendScriptMessage(GameObject& gameObject, const char* name, MonoObject* argument)
{
    if (!gameObject.IsActive())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    bool handled = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingMethod* method = behaviour != nullptr ? behaviour->FindMethod(name) : nullptr;
        if (method == nullptr)
            continue;
        behaviour->CallMethodWithCoroutine(method, argument);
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
    if (Object::IDToPointer(gameObjectID) == nullptr)
        return handled;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return handled;
    std::vector<PPtr<GameObject>> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(PPtr<GameObject>(transform->GetChild(i).GetGameObjectPtr()));
    for (const PPtr<GameObject>& child : children)
    {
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
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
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
    DestroyObjectDelayed(object, delay);
}
