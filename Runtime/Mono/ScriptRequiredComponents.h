#pragma once
// The components a script class requires (its RequireComponent attributes, read by the engine
// assembly): listing them, adding the missing ones to a game object, and telling which of them a
// component satisfies. Main thread only.

struct MonoArray;
struct MonoClass;
class MonoBehaviour;
class MonoScript;
class Object;
namespace Zelta
{
class Component;
class GameObject;
} // namespace Zelta

// The required managed types of the class and its bases; null when there are none.
MonoArray* GetRequiredComponentsOfClass(MonoClass* klass);
MonoArray* GetRequiredComponentsOfBehaviour(MonoBehaviour& behaviour);
// Adds, in order, each required type that no component of the game object is an instance of: an engine
// component class, else the runtime script of that class (a type with neither is skipped). Failures
// are logged.
void AddRequiredComponentsFromScript(MonoScript& script, Zelta::GameObject& gameObject);
// How many of the behaviour's required types the component is an instance of.
int CountRequiredTypesMatching(Zelta::Component& scriptBehaviour, Zelta::Component& component);
// Whether the object's managed class (its script's class for a script object, else the managed class of
// its engine class) is the class or derives from it. False for a null class.
bool IsInstanceOfManagedClass(Object& object, MonoClass* klass);
