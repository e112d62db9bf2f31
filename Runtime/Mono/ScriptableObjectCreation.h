#pragma once
// Scriptable objects made by scripts: a script behaviour without game object whose script instance is
// what the script receives. Each failure logs why and gives null. Main thread only.

#include <string>

struct MonoClass;
struct MonoObject;
class MonoScript;

// The runtime script of a scriptable-object class; null, with an error, when there is none usable.
MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass);
// ScriptableObject.CreateInstance: the new script instance, or null.
MonoObject* CreateScriptableObjectFromType(MonoObject* type);
MonoObject* CreateScriptableObjectFromName(const std::string& className);
// The managed constructor of ScriptableObject: an object made with new (not through CreateInstance)
// gets its behaviour here, with a warning.
void CreateScriptableObjectFromConstructor(MonoObject* instance);
