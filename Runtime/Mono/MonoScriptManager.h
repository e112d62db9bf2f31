#pragma once
// The runtime scripts of the script manager, found by class or by name. Each find walks the set in
// instance-ID order, loading stored scripts, drops entries that resolve to nothing and answers the first
// match.

#include <string>

struct MonoClass;
class MonoScript;

namespace MonoScriptManager
{
void RegisterRuntimeScript(MonoScript& script);
MonoScript* FindRuntimeScript(MonoClass* klass);
MonoScript* FindRuntimeScriptByName(const std::string& className);
MonoScript* FindRuntimeScriptByFullName(const std::string& className, const std::string& nameSpace,
                                        const std::string& assemblyName);
} // namespace MonoScriptManager

// A new runtime script of the class (a script class added to a game object by its type), resolved.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);

// Lets the object model add, query and destroy script behaviours (GameObjectUtility.h); installed when
// the domain starts.
void InstallScriptComponentFunctions();
void RemoveScriptComponentFunctions();
