// Bindings of ZeltaEngine.Object: comparing, cloning, finding and destroying engine objects, their
// names and hide flags.

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Works on the wrappers themselves, without raising for a null one. Its table entry is the one
// marked as callable from any thread, so code added here must not depend on a particular thread.
ScriptingBool Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* a, MonoObject* b)
{
    return ScriptingWrappersEqual(a, b) ? 1 : 0;
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* source)
{
    // The resolver's result is dereferenced at once, which relies on it raising rather than
    // returning null for a wrapper with no object behind it.
    return ObjectToScriptingObject(InstantiateObject(*ResolveScriptingWrapperOrRaise(source, ClassID(Object))));
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* source, const Vector3f* position,
                                                                  const Quaternionf* rotation)
{
    // The source is resolved before position and rotation are read, so a bad source raises before
    // anything is cloned. Both arrive as pointers and are dereferenced without a null check.
    Object& original = *ResolveScriptingWrapperOrRaise(source, ClassID(Object));
    return ObjectToScriptingObject(InstantiateObject(original, *position, *rotation));
}

// The wrapper is not resolved: its instance ID (0 for null) is enough.
void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    DestroyObjectFromScripting(GetInstanceIDOfWrapper(object), delay);
}

// The allow-assets flag makes no difference in the player.
void Object_CUSTOM_DestroyImmediate(MonoObject* object, ScriptingBool)
{
    // Takes the resolved object, where Destroy hands on only an instance ID and a delay. The
    // resolver used here does not raise.
    DestroyObjectHighLevel(ResolveScriptingWrapper(object, ClassID(Object)));
}

// Shared by both find bindings, which differ only in the mode they pass. The managed Type object
// is first turned into the runtime's own type, which is what the search takes.
MonoArray* FindObjectsOfTypeWithMode(MonoObject* type, int mode)
{
    return FindAllObjectsOfType(ScriptingTypeRegistry::GetTypeFromReflectionType(type), mode);
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type)
{
    // Also answers FindSceneObjectsOfType, so a change of mode here alters both managed methods.
    return FindObjectsOfTypeWithMode(type, kFindActiveSceneObjects);
}

MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return FindObjectsOfTypeWithMode(type, kFindAnyObjects);
}

MonoString* Object_Get_name(MonoObject* self)
{
    return ScriptingStringNew(ResolveScriptingWrapperOrRaise(self, ClassID(Object))->GetName());
}

void Object_Set_name(MonoObject* self, MonoString* value)
{
    // Resolved before the string is converted, so that a raise cannot happen while the temporary
    // string exists.
    Object& object = *ResolveScriptingWrapperOrRaise(self, ClassID(Object));
    // The converted string lives only until the end of this statement, so the pointer passed to
    // SetName must not be kept beyond the call.
    object.SetName(ScriptingStringToCpp(value).c_str());
}

int Object_Get_hideFlags(MonoObject* self)
{
    return ResolveScriptingWrapperOrRaise(self, ClassID(Object))->GetHideFlags();
}

void Object_Set_hideFlags(MonoObject* self, int value)
{
    ResolveScriptingWrapperOrRaise(self, ClassID(Object))->SetHideFlags(value);
}

MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    // Unlike the name getter, this resolves without raising, so ObjectToString can receive a null
    // pointer and has to produce a text for it.
    return ScriptingStringNew(ObjectToString(ResolveScriptingWrapper(self, ClassID(Object))).c_str());
}

// Names match functions by index, with a nullptr closing both tables. Two functions serve two
// names each: Destroy and DestroyObject at entries 3 and 11, FindObjectsOfType and
// FindSceneObjectsOfType at 5 and 12.
const char* const kObjectBindingNames[] = {
    "ZeltaEngine.Object::CompareBaseObjectsInternal",
    "ZeltaEngine.Object::Internal_CloneSingle",
    "ZeltaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "ZeltaEngine.Object::Destroy",
    "ZeltaEngine.Object::DestroyImmediate",
    "ZeltaEngine.Object::FindObjectsOfType",
    "ZeltaEngine.Object::get_name",
    "ZeltaEngine.Object::set_name",
    "ZeltaEngine.Object::DontDestroyOnLoad",
    "ZeltaEngine.Object::get_hideFlags",
    "ZeltaEngine.Object::set_hideFlags",
    "ZeltaEngine.Object::DestroyObject",
    "ZeltaEngine.Object::FindSceneObjectsOfType",
    "ZeltaEngine.Object::FindObjectsOfTypeIncludingAssets",
    "ZeltaEngine.Object::ToString",
    nullptr,
};

// Object_CUSTOM_DontDestroyOnLoad is defined further down, outside the unnamed namespace, because
// another group binds it too; making it local to this file would break that use.
const void* const kObjectBindingFunctions[] = {
    BINDING_FUNCTION_ANY_THREAD(Object_CUSTOM_CompareBaseObjectsInternal),
    BINDING_FUNCTION(Object_CUSTOM_Internal_CloneSingle),
    BINDING_FUNCTION(Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    BINDING_FUNCTION(Object_CUSTOM_Destroy),
    BINDING_FUNCTION(Object_CUSTOM_DestroyImmediate),
    BINDING_FUNCTION(Object_CUSTOM_FindObjectsOfType),
    BINDING_FUNCTION(Object_Get_name),
    BINDING_FUNCTION(Object_Set_name),
    BINDING_FUNCTION(Object_CUSTOM_DontDestroyOnLoad),
    BINDING_FUNCTION(Object_Get_hideFlags),
    BINDING_FUNCTION(Object_Set_hideFlags),
    BINDING_FUNCTION(Object_CUSTOM_Destroy),
    BINDING_FUNCTION(Object_CUSTOM_FindObjectsOfType),
    BINDING_FUNCTION(Object_CUSTOM_FindObjectsOfTypeIncludingAssets),
    BINDING_FUNCTION(Object_CUSTOM_ToString),
    nullptr,
};
// Compares lengths only. Because of the shared functions a shifted row is easy to overlook, so
// check the pairing by eye after an edit.
static_assert(std::size(kObjectBindingNames) == std::size(kObjectBindingFunctions));
} // namespace

// A null or unresolved target is ignored. Application registers the same function.
void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    Object* object = ResolveScriptingWrapper(target, ClassID(Object));
    // The service is a function pointer that may be unset; in that case the call does nothing,
    // just as for a null object.
    if (object != nullptr && GetScriptingPlayerServices().dontDestroyOnLoad != nullptr)
        GetScriptingPlayerServices().dontDestroyOnLoad(object);
}

// The tables are local to this file, so this function is how the rest of the program gets them
// registered.
void Export_ZeltaEngineObject()
{
    RegisterInternalCallTable(kObjectBindingNames, kObjectBindingFunctions);
}
