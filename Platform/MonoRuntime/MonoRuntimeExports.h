#pragma once
// The entry points this library adds to Debian's Mono runtime. The engine resolves them by name from
// the library's handle, with the signatures declared here (PlatformDependent/Linux/MonoFunctions.h
// holds the engine's side of the same list).

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>

#include <cstdint>

#define ZELTA_RUNTIME_EXPORT extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------------------------------------------
// Entry points of the older embedding API that the engine calls
// ---------------------------------------------------------------------------------------------------

// Shutdown steps the runtime's own cleanup (mono_jit_cleanup) performs in this build: no-ops.
ZELTA_RUNTIME_EXPORT void mono_thread_suspend_all_other_threads(void);
ZELTA_RUNTIME_EXPORT void mono_thread_pool_cleanup(void);
ZELTA_RUNTIME_EXPORT void mono_threads_set_shutting_down(void);
// Security modes: recorded only (this runtime has no verifier or core-CLR modes to switch).
ZELTA_RUNTIME_EXPORT void mono_verifier_set_mode(int mode);
ZELTA_RUNTIME_EXPORT void mono_security_set_mode(int mode);
// The arguments Environment.GetCommandLineArgs answers (argv[0] is the program). baseDirectory is
// unused.
ZELTA_RUNTIME_EXPORT void mono_set_commandline_arguments(int argc, const char* argv[],
                                                         const char* baseDirectory);
// True for a generic type definition (List`1), resp. for a constructed generic type (List<int>).
ZELTA_RUNTIME_EXPORT mono_bool mono_class_is_generic(MonoClass* klass);
ZELTA_RUNTIME_EXPORT mono_bool mono_class_is_inflated(MonoClass* klass);

// Asked with the library name each time managed code binds a native function whose library the
// runtime's own search did not find (it may be asked again with the name's variants, such as
// "lib<name>.so"). Returns the path to load; the name itself, or null, declines. The returned text
// must stay valid until the callback is called again on the same thread.
typedef const char* (*MonoFindPluginCallback)(const char* libraryName);
ZELTA_RUNTIME_EXPORT void mono_set_find_plugin_callback(MonoFindPluginCallback callback);

// Recorded only: this runtime always keeps the default policy.
ZELTA_RUNTIME_EXPORT void mono_runtime_unhandled_exception_policy_set(int policy);
ZELTA_RUNTIME_EXPORT void
mono_set_ignore_version_and_key_when_finding_assemblies_already_loaded(mono_bool ignore);

// Parses a display name ("Name, Version=1.0.0.0, ...") into storage the caller provides, at least
// kZeltaAssemblyNameStorageSize bytes, zeroed. The parsed name keeps its texts for the process's
// lifetime. False when the name cannot be parsed.
enum
{
    kZeltaAssemblyNameStorageSize = 256
};
ZELTA_RUNTIME_EXPORT mono_bool mono_assembly_name_parse(const char* name, MonoAssemblyName* aname);

// True when the handle's object lives in that domain (false for a collected weak target).
ZELTA_RUNTIME_EXPORT mono_bool mono_gchandle_is_in_domain(uint32_t gchandle, MonoDomain* domain);
// Cross-domain reference counting of older runtimes: no-ops (the player has one domain).
ZELTA_RUNTIME_EXPORT void mono_thread_push_appdomain_ref(MonoDomain* domain);
ZELTA_RUNTIME_EXPORT void mono_thread_pop_appdomain_ref(void);
// Releases text the runtime returned (mono_string_to_utf8, mono_type_get_name...).
ZELTA_RUNTIME_EXPORT void g_free(void* memory);

// ---------------------------------------------------------------------------------------------------
// The engine's extensions
// ---------------------------------------------------------------------------------------------------

// Recorded only.
ZELTA_RUNTIME_EXPORT void mono_zelta_socket_security_enabled_set(mono_bool enabled);
// Windows structured exception filter: there are no such exceptions here; always 0 (not handled).
ZELTA_RUNTIME_EXPORT int mono_zelta_seh_handler(void* exceptionInformation);
// Called with the exception object when managed code throws an exception nothing catches.
typedef void (*ZeltaUnhandledExceptionHandler)(MonoObject* exception);
ZELTA_RUNTIME_EXPORT void mono_zelta_set_unhandled_exception_handler(ZeltaUnhandledExceptionHandler handler);
// The name the runtime knows its host by (kept; "Zelta" in the player).
ZELTA_RUNTIME_EXPORT void mono_zelta_set_embeddinghostname(const char* name);
ZELTA_RUNTIME_EXPORT mono_bool mono_zelta_class_is_interface(MonoClass* klass);
ZELTA_RUNTIME_EXPORT mono_bool mono_zelta_class_is_abstract(MonoClass* klass);

// The liveness calculation: which managed objects of a class (the filter, with its subclasses) are
// reachable from the given roots. begin returns the calculation's state; each from_* call walks the
// references from its roots (objects already reached in this calculation are not walked again) and
// reports every newly reached object of the filter class to the callback, in arrays of at most
// maxCount objects. end releases the state. Every reached object stays pinned until end, so the
// reported pointers stay valid while the calculation runs.
typedef void (*ZeltaLivenessCallback)(MonoObject** objects, int count, void* userData);
ZELTA_RUNTIME_EXPORT void* mono_zelta_liveness_calculation_begin(MonoClass* filter, uint32_t maxCount,
                                                                 ZeltaLivenessCallback callback,
                                                                 void* userData);
ZELTA_RUNTIME_EXPORT void mono_zelta_liveness_calculation_end(void* state);
ZELTA_RUNTIME_EXPORT void mono_zelta_liveness_calculation_from_root(MonoObject* root, void* state);
// Roots: the static fields of every class of every assembly loaded into the root domain.
ZELTA_RUNTIME_EXPORT void mono_zelta_liveness_calculation_from_statics(void* state);
