/*
 * Finds the native record behind the wrapper in a field or array element, first creating and
 * storing a wrapper where there is none.
 */
#include "Runtime/Mono/ScriptWrapperTransfer.h"

#include "Runtime/Mono/ScriptingWrappers.h"

void* GetScriptWrapperRecord(MonoObject* wrapper)
{
    return GetNativePointerFromScriptingObject(wrapper);
}

void* GetOrCreateScriptFieldObject(MonoObject* owner, MonoClassField* field, MonoClass* klass)
{
    if (owner == nullptr)
        return nullptr;
    MonoObject* wrapper = nullptr;
    mono_field_get_value(owner, field, &wrapper);
    if (wrapper == nullptr)
    {
        wrapper = NewConstructedScriptObject(klass);
        // Once stored, the new wrapper is what a later pass finds, so its record persists between
        // passes.
        mono_field_set_value(owner, field, wrapper);
    }
    return GetScriptWrapperRecord(wrapper);
}

void* GetOrCreateScriptArrayRecord(MonoArray* array, int index, MonoClass* elementClass)
{
    return GetScriptWrapperRecord(GetOrCreateScriptArrayElement(array, index, elementClass));
}
