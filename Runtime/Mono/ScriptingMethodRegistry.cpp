/*
 * Finds managed methods by name and keeps one ScriptingMethod record per runtime method. GetMethod
 * answers from m_Cache and, on a miss, walks from the class up through its bases, filters by flags
 * and takes the record from GetMethodRecord; GetMethodByName first resolves the class through
 * ScriptingTypeRegistry. m_Cache points into m_Records, so the two are emptied together. Both
 * registries also remember failed look-ups, so a class or method that appears later is found only
 * after Clear.
 */
#include "Runtime/Mono/ScriptingMethodRegistry.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
// A System.Type object holds its runtime type in the first field behind the 16-byte object header.
const int kReflectionTypeFieldOffset = 16;

bool MethodPassesFlags(MonoMethod* method, int flags)
{
    // A method without a signature fails even with flags 0. Asking for instance and static
    // together, flags 3, matches nothing.
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return false;
    const bool isInstance = mono_signature_is_instance(signature) != 0;
    if ((flags & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((flags & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    return (flags & kScriptingMethodWithoutArguments) == 0 || mono_signature_get_param_count(signature) == 0;
}

MonoMethod* FindClassMethodByName(MonoClass* klass, const char* name, int flags)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // Parameter types play no part: among overloads the runtime's enumeration order decides,
        // unless the flag for no arguments narrows the choice.
        if (std::strcmp(mono_method_get_name(method), name) == 0 && MethodPassesFlags(method, flags))
            return method;
    }
    return nullptr;
}
} // namespace

ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoClass* klass, const char* name, int flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    Key key(klass, name, flags);
    auto cached = m_Cache.find(key);
    if (cached != m_Cache.end())
        return cached->second;
    ++m_SearchCount;
    ScriptingMethod* record = nullptr;
    for (MonoClass* current = klass; current != nullptr && record == nullptr;
         current = (flags & kScriptingMethodDontSearchBaseTypes) != 0 ? nullptr
                                                                      : mono_class_get_parent(current))
    {
        if (MonoMethod* method = FindClassMethodByName(current, name, flags))
            record = GetMethodRecord(method);
    }
    // Stored under the class that was asked for, not the base where the method was found, so the
    // next call for this class skips the walk. A null record is stored as well.
    m_Cache.emplace(key, record);
    return record;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodByName(const char* nameSpace, const char* className,
                                                          const char* methodName, int flags)
{
    // Needs non-null namespace and class texts, since the type registry builds strings from them.
    // A missing class reaches GetMethod as null and is not counted as a search.
    return GetMethod(GetMonoManager().GetTypeRegistry().GetType(nameSpace, className), methodName, flags);
}

void ScriptingMethodRegistry::AllMethods(MonoClass* klass, int flags, std::vector<ScriptingMethod*>& result)
{
    for (MonoClass* current = klass; current != nullptr;
         current = (flags & kScriptingMethodDontSearchBaseTypes) != 0 ? nullptr
                                                                      : mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // Appends without clearing the result. An overridden method shows up once for each
            // class in the chain that declares it.
            if (MethodPassesFlags(method, flags))
                result.push_back(GetMethodRecord(method));
        }
    }
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodRecord(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    // The slot is created empty here and filled below on the first request. Records sit on the
    // heap behind unique_ptr, so their addresses hold while the map grows, and m_Cache can keep
    // plain pointers to them.
    std::unique_ptr<ScriptingMethod>& record = m_Records[method];
    if (record == nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        record.reset(
            new ScriptingMethod{method, signature != nullptr && mono_signature_is_instance(signature) != 0});
    }
    return record.get();
}

void ScriptingMethodRegistry::Clear()
{
    // ScriptingMethod pointers handed out earlier are dead after this; whoever kept one has to
    // look it up again.
    m_Cache.clear();
    m_Records.clear();
    m_SearchCount = 0;
}

MonoClass* ScriptingTypeRegistry::GetType(const char* nameSpace, const char* name)
{
    auto key = std::make_pair(std::string(nameSpace), std::string(name));
    auto cached = m_Types.find(key);
    if (cached != m_Types.end())
        return cached->second;
    MonoClass* klass = GetMonoManager().FindClassInAllImages(nameSpace, name);
    m_Types.emplace(key, klass);
    return klass;
}

MonoClass* ScriptingTypeRegistry::GetTypeFromReflectionType(MonoObject* type)
{
    if (type == nullptr)
        return nullptr;
    MonoType* runtimeType =
        *reinterpret_cast<MonoType**>(reinterpret_cast<char*>(type) + kReflectionTypeFieldOffset);
    return mono_class_from_mono_type(runtimeType);
}

bool ScriptingMethodIsInstance(const ScriptingMethod* method)
{
    return method->isInstance;
}

const char* ScriptingMethodGetName(const ScriptingMethod* method)
{
    return mono_method_get_name(method->monoMethod);
}

int ScriptingMethodGetParamCount(const ScriptingMethod* method)
{
    // The object an instance method runs on is not counted: an instance method taking one int
    // gives 1.
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature != nullptr ? int(mono_signature_get_param_count(signature)) : 0;
}

MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ScriptingMethodGetFirstParamClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method->monoMethod);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    // The attribute information is allocated for this query, so it has to be released here once
    // the answer has been read.
    mono_custom_attrs_free(attributes);
    return has;
}
