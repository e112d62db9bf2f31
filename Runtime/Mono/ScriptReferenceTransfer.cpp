/*
 * Converts between the managed wrappers in script fields or arrays and the instance IDs that the
 * transfer templates stream. Reading turns each wrapper into its ID; storing looks each ID up
 * again and writes the wrapper, or null when its class does not fit the field.
 */
#include "Runtime/Mono/ScriptReferenceTransfer.h"

std::string MakeScriptPPtrTypeName(MonoClass* klass)
{
    // A null class yields "PPtr<$>", the same string as ScriptPPtr::GetTypeString.
    std::string name = "PPtr<$";
    if (klass != nullptr)
        name += mono_class_get_name(klass);
    name += ">";
    return name;
}

SInt32 GetScriptReferenceID(MonoObject* owner, MonoClassField* field)
{
    MonoObject* wrapper = nullptr;
    mono_field_get_value(owner, field, &wrapper);
    return GetInstanceIDFromScriptingWrapper(wrapper);
}

MonoObject* ScriptingObjectFromInstanceID(SInt32 instanceID, MonoClass* klass, bool threaded)
{
    MonoObject* object = InstanceIDToScriptingObject(instanceID, threaded);
    // An object of another class (the field's type changed since the data was written) must not end
    // up in the field as a wrongly typed reference.
    if (object == nullptr || klass == nullptr || !mono_class_is_subclass_of(mono_object_get_class(object), klass, 0))
        return nullptr;
    return object;
}

std::vector<SInt32> ReadScriptReferenceArray(const ScriptArrayTarget& target, MonoArray* array)
{
    const int count = GetScriptArrayCount(target, array);
    std::vector<SInt32> ids(static_cast<size_t>(count));
    // With a count of zero the start is not requested, and the loop below never touches the null
    // pointer.
    MonoObject** elements = count > 0 ? static_cast<MonoObject**>(GetScriptingArrayStart(array)) : nullptr;
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = GetInstanceIDFromScriptingWrapper(elements[i]);
    return ids;
}

void StoreScriptReferenceArray(const ScriptArrayTarget& target, MonoArray* current, const std::vector<SInt32>& ids,
                               bool threaded)
{
    const int count = int(ids.size());
    MonoArray* array = ReuseOrNewScriptArray(target, current, count);
    MonoObject** elements = count > 0 ? static_cast<MonoObject**>(GetScriptingArrayStart(array)) : nullptr;
    // These are managed references, so each store goes through the write barrier; a plain
    // assignment could hide the new reference from the collector.
    for (int i = 0; i < count; ++i)
        mono_gc_wbarrier_set_arrayref(array, &elements[i],
                                      ScriptingObjectFromInstanceID(ids[size_t(i)], target.elementClass, threaded));
    StoreScriptArray(target, array, count);
}
