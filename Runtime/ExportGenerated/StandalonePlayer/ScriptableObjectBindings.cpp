// Bindings of ZeltaEngine.ScriptableObject: script-defined data objects, made by class name, by type,
// or by the managed new operator.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Serves the managed new operator: the script object already exists when this runs, so it is
// handed over to be completed and nothing is returned.
void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self)
{
    if (self != nullptr)
        CreateScriptableObjectFromConstructor(self);
}

// Only the object's presence is checked: the player keeps no record of changed assets.
void ScriptableObject_INTERNAL_CALL_SetDirty(MonoObject* self)
{
    // The resolved reference is dropped on purpose; the call is made for the exception it raises
    // when the wrapper has no live object behind it.
    ResolveSelf<MonoBehaviour>(self);
}

// Takes the class by name, while the variant below takes a managed type object. Both return the
// new managed object.
MonoObject* ScriptableObject_CreateInstance(MonoString* className)
{
    return CreateScriptableObjectFromName(ScriptingStringToCpp(className));
}

MonoObject* ScriptableObject_CreateInstanceFromType(MonoObject* type)
{
    return CreateScriptableObjectFromType(type);
}

// Paired by index with the function table below, so a new binding goes at the same position in
// both.
const char* const kScriptableObjectBindingNames[] = {
    "ZeltaEngine.ScriptableObject::Internal_CreateScriptableObject",
    "ZeltaEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
    "ZeltaEngine.ScriptableObject::CreateInstance",
    "ZeltaEngine.ScriptableObject::CreateInstanceFromType",
    nullptr,
};

const void* const kScriptableObjectBindingFunctions[] = {
    BINDING_FUNCTION(ScriptableObject_Internal_CreateScriptableObject),
    BINDING_FUNCTION(ScriptableObject_INTERNAL_CALL_SetDirty),
    BINDING_FUNCTION(ScriptableObject_CreateInstance),
    BINDING_FUNCTION(ScriptableObject_CreateInstanceFromType),
    nullptr,
};
// Compares lengths only, the closing null included; two swapped entries would still compile.
static_assert(std::size(kScriptableObjectBindingNames) == std::size(kScriptableObjectBindingFunctions));
} // namespace

void RegisterScriptableObjectBindings()
{
    RegisterInternalCallTable(kScriptableObjectBindingNames, kScriptableObjectBindingFunctions);
}
