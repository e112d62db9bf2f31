#include "Runtime/Mono/ScriptableObjectCreation.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
void ReportScriptableObjectFailure(const char* format, const char* className)
{
    char message[1024];
    snprintf(message, sizeof(message), format, className);
    ErrorString(std::string(message));
}

// The script type decides what qualifies; a script that has not compiled has no class.
MonoScript* UsableScriptableObjectScript(MonoScript* script, const char* className, bool editorTypeToo)
{
    if (script == nullptr)
    {
        ReportScriptableObjectFailure(
            "Instance of %s couldn't be created because there is no script with that name.", className);
        return nullptr;
    }
    const int type = script->GetScriptType();
    if (type != MonoScript::kScriptTypeScriptableObjectDerived &&
        (!editorTypeToo || type != MonoScript::kScriptTypeEditorScriptableObjectDerived))
    {
        ReportScriptableObjectFailure("Instance of %s couldn't be created. The the script class needs to "
                                      "derive from ScriptableObject.",
                                      className);
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ReportScriptableObjectFailure(
            "Instance of %s couldn't be created. All script needs to successfully compile first!", className);
        return nullptr;
    }
    return script;
}

// A behaviour without game object, given an instance ID, bound to the script and set up as if made by
// code; its script instance is the given one, or a new one when none is given.
MonoBehaviour* CreateScriptableObjectBehaviour(MonoScript& script, MonoObject* instance)
{
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    behaviour->Reset();
    behaviour->SmartReset();
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return behaviour;
}

// The engine's own scriptable classes (GUISkin) are no game's scripts: a game lists none for them, so
// their runtime script is made the first time one is asked for.
MonoScript* FindOrMakeRuntimeScript(MonoClass* klass)
{
    if (MonoScript* script = MonoScriptManager::FindRuntimeScript(klass))
        return script;
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetEngineImage() == nullptr ||
        mono_class_get_image(klass) != manager->GetEngineImage() ||
        !mono_class_is_subclass_of(klass, manager->GetCommonClasses().scriptableObject, false))
        return nullptr;
    return CreateMonoScriptForClass(klass);
}

// By name, a game's script first, then the engine's own class of that name.
MonoScript* FindOrMakeRuntimeScriptByName(const std::string& className)
{
    if (MonoScript* script = MonoScriptManager::FindRuntimeScriptByName(className))
        return script;
    const MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engine = manager != nullptr ? manager->GetEngineImage() : nullptr;
    MonoClass* klass =
        engine != nullptr ? mono_class_from_name(engine, "ZeltaEngine", className.c_str()) : nullptr;
    return klass != nullptr ? FindOrMakeRuntimeScript(klass) : nullptr;
}
} // namespace

MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    return UsableScriptableObjectScript(FindOrMakeRuntimeScript(klass), mono_class_get_name(klass), true);
}

MonoObject* CreateScriptableObjectFromType(MonoObject* type)
{
    MonoScript* script =
        FindScriptForScriptableObjectClass(ScriptingTypeRegistry::GetTypeFromReflectionType(type));
    return script != nullptr ? CreateScriptableObjectBehaviour(*script, nullptr)->GetInstance() : nullptr;
}

MonoObject* CreateScriptableObjectFromName(const std::string& className)
{
    MonoScript* script =
        UsableScriptableObjectScript(FindOrMakeRuntimeScriptByName(className), className.c_str(), false);
    return script != nullptr ? CreateScriptableObjectBehaviour(*script, nullptr)->GetInstance() : nullptr;
}

void CreateScriptableObjectFromConstructor(MonoObject* instance)
{
    if (GetInstanceIDFromScriptingWrapper(instance) != 0)
        return;
    MonoClass* klass = mono_object_get_class(instance);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    char message[1024];
    snprintf(message, sizeof(message),
             "%s%s%s must be instantiated using the ScriptableObject.CreateInstance "
             "method instead of new %s.",
             nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    WarningString(std::string(message));
    if (MonoScript* script = FindScriptForScriptableObjectClass(klass))
        CreateScriptableObjectBehaviour(*script, instance);
}
