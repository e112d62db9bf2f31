/*
 * Asks managed code which component types a class requires, then compares them with what a game
 * object holds. RequiredClasses turns the managed array of types into classes, and both the adding
 * and the counting function loop over its result. IsInstanceOfManagedClass is the shared test of
 * whether a component satisfies a type, so a derived component counts for its base.
 */
#include "Runtime/Mono/ScriptRequiredComponents.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>

namespace
{
// The class of each required type, in order.
std::vector<MonoClass*> RequiredClasses(MonoClass* klass)
{
    std::vector<MonoClass*> classes;
    MonoArray* types = GetRequiredComponentsOfClass(klass);
    MonoObject** elements =
        types != nullptr ? static_cast<MonoObject**>(GetScriptingArrayStart(types)) : nullptr;
    for (int i = 0; i < GetScriptingArraySizeOrZero(types); ++i)
    {
        // An entry that resolves to no class is dropped, so the result can be shorter than the
        // managed array.
        if (MonoClass* required = ScriptingTypeRegistry::GetTypeFromReflectionType(elements[i]))
            classes.push_back(required);
    }
    return classes;
}

// An engine object's class is the managed class registered for its class ID; a script object's is its
// script's class.
MonoClass* ManagedClassOfObject(Object& object)
{
    // The class ID check is what makes the cast valid. A null class from either branch is left for
    // IsInstanceOfManagedClass to reject.
    if (object.GetClassID() == ClassID(MonoBehaviour))
        return static_cast<MonoBehaviour&>(object).GetClass();
    return GetMonoManager().ClassIDToScriptingClass(object.GetClassID());
}

bool HasComponentOfClass(GameObject& gameObject, MonoClass* klass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsInstanceOfManagedClass(*component, klass))
            return true;
    }
    return false;
}

// The engine component class a managed class of the engine's namespace names; -1 for any other.
int EngineComponentClassID(MonoClass* klass)
{
    if (StrICmp(mono_class_get_namespace(klass), kEngineNamespace) != 0)
        return -1;
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    // A name without a class ID, or one whose class is not a component, also gives -1, which sends
    // the caller on to the script lookup.
    return classID != -1 && ClassDerivesFrom(classID, ClassID(Component)) ? classID : -1;
}
} // namespace

bool IsInstanceOfManagedClass(Object& object, MonoClass* klass)
{
    MonoClass* own = ManagedClassOfObject(object);
    return own != nullptr && klass != nullptr && (own == klass || mono_class_is_subclass_of(own, klass, 0));
}

MonoArray* GetRequiredComponentsOfClass(MonoClass* klass)
{
    ScriptingMethod* method = GetMonoManager().GetCommonClasses().getRequiredComponents;
    if (klass == nullptr || method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(
        reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))));
    return reinterpret_cast<MonoArray*>(invocation.Invoke());
}

MonoArray* GetRequiredComponentsOfBehaviour(MonoBehaviour& behaviour)
{
    return GetRequiredComponentsOfClass(behaviour.GetClass());
}

void AddRequiredComponentsFromScript(MonoScript& script, GameObject& gameObject)
{
    for (MonoClass* required : RequiredClasses(script.GetClass()))
    {
        // The test sees components added by earlier rounds, so order matters. If Derived is listed
        // before its base Base, adding Derived satisfies both; listed the other way round, Base is
        // added first and Derived still has to follow.
        if (HasComponentOfClass(gameObject, required))
            continue;
        int classID = EngineComponentClassID(required);
        MonoScript* requiredScript = nullptr;
        if (classID == -1)
        {
            requiredScript = MonoScriptManager::FindRuntimeScript(required);
            if (requiredScript == nullptr)
                continue;
            classID = ClassID(MonoBehaviour);
        }
        std::string error;
        // AddComponent is not tried when the first check refuses. Either failure is logged and the
        // loop goes on to the next required type.
        if (!CanAddRequiredComponent(gameObject, classID, &error) ||
            AddComponent(gameObject, classID, requiredScript, &error) == nullptr)
            ErrorString(error);
    }
}

// The behaviour must be a MonoBehaviour, because the cast below is unchecked. Matches are counted
// per listed type: with Base and Derived both required, a Derived component gives 2 and a Base
// component gives 1.
int CountRequiredTypesMatching(Component& scriptBehaviour, Component& component)
{
    int count = 0;
    for (MonoClass* required : RequiredClasses(static_cast<MonoBehaviour&>(scriptBehaviour).GetClass()))
        count += IsInstanceOfManagedClass(component, required) ? 1 : 0;
    return count;
}
