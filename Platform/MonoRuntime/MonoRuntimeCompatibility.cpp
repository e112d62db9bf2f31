// Entry points of the older embedding API that the engine calls and Debian's runtime does not export,
// written on the runtime's public API.

#include "Platform/MonoRuntime/MonoRuntimeExports.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>
#include <mono/utils/mono-dl-fallback.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <mutex>

namespace
{
std::atomic<int> s_VerifierMode{0};
std::atomic<int> s_SecurityMode{0};
std::atomic<int> s_UnhandledExceptionPolicy{0};
std::atomic<mono_bool> s_IgnoreVersionAndKey{0};

// ---------------------------------------------------------------------------------------------------
// Native plug-in finder: a loader fallback, asked when the runtime's own search fails.
// ---------------------------------------------------------------------------------------------------

std::atomic<MonoFindPluginCallback> s_FindPluginCallback{nullptr};
std::once_flag s_FallbackRegistered;

void* LoadFoundPlugin(const char* name, int flags, char** /*error*/, void* /*userData*/)
{
    MonoFindPluginCallback callback = s_FindPluginCallback.load();
    if (callback == nullptr || name == nullptr)
        return nullptr;
    const char* path = callback(name);
    if (path == nullptr || strcmp(path, name) == 0)
        return nullptr;
    int mode = (flags & MONO_DL_LAZY) != 0 ? RTLD_LAZY : RTLD_NOW;
    mode |= (flags & MONO_DL_LOCAL) != 0 ? RTLD_LOCAL : RTLD_GLOBAL;
    return dlopen(path, mode);
}

void* FindPluginSymbol(void* handle, const char* name, char** /*error*/, void* /*userData*/)
{
    return dlsym(handle, name);
}

void* ClosePlugin(void* handle, void* /*userData*/)
{
    dlclose(handle);
    return nullptr;
}

// A property getter of the type's reflection object answering a bool (false when it throws).
bool AskReflectionType(MonoClass* klass, const char* propertyName)
{
    MonoDomain* domain = mono_domain_get();
    if (klass == nullptr || domain == nullptr)
        return false;
    MonoReflectionType* type = mono_type_get_object(domain, mono_class_get_type(klass));
    if (type == nullptr)
        return false;
    MonoObject* typeObject = reinterpret_cast<MonoObject*>(type);
    MonoProperty* property =
        mono_class_get_property_from_name(mono_object_get_class(typeObject), propertyName);
    MonoMethod* getter = property != nullptr ? mono_property_get_get_method(property) : nullptr;
    if (getter == nullptr)
        return false;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(getter, typeObject, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        return false;
    return *static_cast<mono_bool*>(mono_object_unbox(result)) != 0;
}
} // namespace

void mono_thread_suspend_all_other_threads(void) {}

void mono_thread_pool_cleanup(void) {}

void mono_threads_set_shutting_down(void) {}

void mono_verifier_set_mode(int mode)
{
    s_VerifierMode = mode;
}

void mono_security_set_mode(int mode)
{
    s_SecurityMode = mode;
}

void mono_set_commandline_arguments(int argc, const char* argv[], const char* /*baseDirectory*/)
{
    if (argc <= 0 || argv == nullptr)
        return;
    mono_runtime_set_main_args(argc, const_cast<char**>(argv));
}

mono_bool mono_class_is_generic(MonoClass* klass)
{
    return AskReflectionType(klass, "IsGenericTypeDefinition");
}

mono_bool mono_class_is_inflated(MonoClass* klass)
{
    return klass != nullptr && mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

void mono_set_find_plugin_callback(MonoFindPluginCallback callback)
{
    s_FindPluginCallback = callback;
    std::call_once(s_FallbackRegistered, []
                   { mono_dl_fallback_register(LoadFoundPlugin, FindPluginSymbol, ClosePlugin, nullptr); });
}

void mono_runtime_unhandled_exception_policy_set(int policy)
{
    s_UnhandledExceptionPolicy = policy;
}

void mono_set_ignore_version_and_key_when_finding_assemblies_already_loaded(mono_bool ignore)
{
    s_IgnoreVersionAndKey = ignore;
}

mono_bool mono_assembly_name_parse(const char* name, MonoAssemblyName* aname)
{
    if (name == nullptr || aname == nullptr)
        return 0;
    MonoAssemblyName* parsed = mono_assembly_name_new(name);
    if (parsed == nullptr)
        return 0;
    // The structure is private to this runtime build; it lies at the start of its zeroed block, so
    // copying the block (up to the caller's storage) copies the whole structure. Its texts stay
    // with the copy.
    size_t size = malloc_usable_size(parsed);
    if (size > kZeltaAssemblyNameStorageSize)
        size = kZeltaAssemblyNameStorageSize;
    memcpy(aname, parsed, size);
    mono_free(parsed);
    return 1;
}

mono_bool mono_gchandle_is_in_domain(uint32_t gchandle, MonoDomain* domain)
{
    MonoObject* target = mono_gchandle_get_target(gchandle);
    return target != nullptr && mono_object_get_domain(target) == domain;
}

void mono_thread_push_appdomain_ref(MonoDomain* /*domain*/) {}

void mono_thread_pop_appdomain_ref(void) {}

void g_free(void* memory)
{
    mono_free(memory);
}
