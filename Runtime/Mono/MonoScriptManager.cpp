/*
 * Keeps track of the runtime scripts and gives the object model its view of script components.
 * Registered scripts live in the manager's set, and the look-ups by class or by name share one
 * linear search that also drops entries whose script is gone. The object model reaches behaviours
 * through a function table that is installed and removed as a whole.
 */
#include "Runtime/Mono/MonoScriptManager.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRequiredComponents.h"

namespace
{
// Returns the first match in set order, or null when there is none or no manager. A look-up can
// shrink the set, but entries after the match are not visited.
template <typename Matches> MonoScript* FindRuntimeScriptWhere(Matches matches)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoManager::ScriptSet& scripts = manager->GetScripts();
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = it->Get();
        if (script == nullptr)
        {
            // erase returns the next entry; the erased iterator can no longer be advanced.
            it = scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoBehaviour& AsBehaviour(Component& component)
{
    return static_cast<MonoBehaviour&>(component);
}

// Returns 0 for a class usable as a component and the reason for refusal otherwise. editorScript
// is filled in either case.
int CheckScriptClass(MonoScript& script, bool& editorScript)
{
    editorScript = script.IsEditorScript();
    const int type = script.GetScriptType();
    if (type == MonoScript::kScriptTypeMonoBehaviourDerived)
        return 0;
    // The object model's codes match the verdicts, but a scriptable object is not a behaviour.
    return type == MonoScript::kScriptTypeScriptableObjectDerived ? MonoScript::kScriptTypeNothingDerived
                                                                  : type;
}

bool IsInstanceOfScriptClass(Component& component, MonoScript& script)
{
    // The class ID is tested first, so only script behaviours reach the managed class test.
    return component.GetClassID() == ClassID(MonoBehaviour) &&
           IsInstanceOfManagedClass(component, script.GetClass());
}

// Filled by position, so the order must match ScriptComponentFunctions. The lambdas capture
// nothing, which lets them convert to plain function pointers.
const ScriptComponentFunctions kScriptComponentFunctions = {
    CheckScriptClass,
    [](MonoScript& script) { return script.GetName(); },
    [](Component& behaviour) { return AsBehaviour(behaviour).GetScript(); },
    [](Component& behaviour, MonoScript* script)
    { AsBehaviour(behaviour).SetScript(PPtr<MonoScript>(script)); },
    AddRequiredComponentsFromScript,
    [](const char* className) { return MonoScriptManager::FindRuntimeScriptByName(className); },
    CountRequiredTypesMatching,
    IsInstanceOfScriptClass,
    [](MonoScript& script) { return script.GetScriptFullClassName(); },
    [](Component& behaviour) { return AsBehaviour(behaviour).IsDestroying(); },
};
} // namespace

namespace MonoScriptManager
{
// Registering a script twice keeps one entry, and without a manager nothing happens. The set does
// not keep the script alive.
void RegisterRuntimeScript(MonoScript& script)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->GetScripts().insert(PPtr<MonoScript>(&script));
}

MonoScript* FindRuntimeScript(MonoClass* klass)
{
    return FindRuntimeScriptWhere([klass](MonoScript& script) { return script.GetClass() == klass; });
}

// Compares the class name alone: of two scripts named alike in different namespaces, the first in
// set order is returned. FindRuntimeScriptByFullName tells them apart.
MonoScript* FindRuntimeScriptByName(const std::string& className)
{
    return FindRuntimeScriptWhere([&className](MonoScript& script)
                                  { return script.GetScriptClassName() == className; });
}

MonoScript* FindRuntimeScriptByFullName(const std::string& className, const std::string& nameSpace,
                                        const std::string& assemblyName)
{
    return FindRuntimeScriptWhere(
        [&](MonoScript& script)
        {
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}
} // namespace MonoScriptManager

// Makes a new script on each call without looking for an existing one, so a caller wanting one
// script per class should try FindRuntimeScript first. Init sets the class before the script is
// registered, so that look-ups can match it.
MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->Reset();
    script->Init(klass);
    MonoScriptManager::RegisterRuntimeScript(*script);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

void InstallScriptComponentFunctions()
{
    SetScriptComponentFunctions(&kScriptComponentFunctions);
}

// Clears the table, so the object model no longer calls into the functions above.
void RemoveScriptComponentFunctions()
{
    SetScriptComponentFunctions(nullptr);
}
