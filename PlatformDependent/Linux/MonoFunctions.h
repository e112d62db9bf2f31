/*
 * Expands one macro list into the engine's typed pointers to the managed runtime's functions, and
 * describes the table that fills and switches them. The same list yields a second set of pointers
 * holding the resolved definitions, plus a table entry and a wrapper per function. The order is
 * fixed: definitions are written through the table, ConnectMonoFunctions(false) copies them to the
 * engine's pointers, and after the runtime starts ConnectMonoFunctions(true) swaps in wrappers for
 * all but a short list of names. ClearMonoFunctions nulls both sets. The pointers are plain
 * globals without locking, so switch them while no other thread calls through them.
 */
#pragma once
// The managed runtime's entry points: one process-wide pointer per runtime function, named as the
// function, resolved by LoadManagedRuntime (MonoLoader.h) from the data folder's runtime library in
// the order of the list below, all null while the runtime is not loaded. The engine never links the
// runtime and never includes its headers; it calls it only through these pointers, so the types
// below are the runtime's, declared here opaque.
//
// The pointers have hidden visibility: an executable that exports its symbols (for readable crash
// stacks) must not offer data named like the runtime's functions to the runtime's own libraries.

#include <cstdint>

// An application domain, which owns the objects, strings, arrays and vtables created for it; that
// is why those creating functions take one. mono_jit_init returns the root domain, and
// mono_domain_get returns the calling thread's current one, which can differ after
// mono_domain_set. After mono_domain_unload, pointers to things of that domain must not be used.
struct MonoDomain;
// A loaded assembly. Types are looked up in its image, so a lookup goes from
// mono_assembly_get_image to mono_class_from_name; mono_image_get_assembly leads back.
struct MonoAssembly;
// mono_assembly_name_parse and mono_assembly_fill_assembly_name write into storage the caller
// provides, and return zero on failure. Check that result before passing the name on to
// mono_assembly_loaded or mono_stringify_assembly_name.
struct MonoAssemblyName; // opaque in this runtime: parse into kMonoAssemblyNameStorageSize zeroed bytes
// The metadata and code of one assembly file. When an image is opened from memory with need_copy
// zero, the runtime goes on reading the caller's buffer, which then has to outlive the image; with
// need_copy nonzero the buffer can be released after the call.
struct MonoImage;
// A class as the runtime describes it, not a managed object. The functions that list its members
// take an iterator: start with a null void*, pass its address on each call, and stop when the call
// returns null. Reusing an iterator for a second listing needs a reset to null.
struct MonoClass;
// A field's description, separate from any value. Instance fields are read through
// mono_field_get_value with an object, static ones through mono_field_static_get_value with the
// class's vtable. Both copy the value to the given address, so the target must be as large as the
// field's type: 8 bytes for a long or a reference, 4 for an int.
struct MonoClassField;
// A method to invoke. mono_runtime_invoke does no virtual dispatch, so resolve an override with
// mono_object_get_virtual_method first. Its params array holds the address of each value type
// argument, but the object pointer itself for a reference. A managed exception is stored in exc
// when that is given; the return value is then not to be used.
struct MonoMethod;
// A method's parameter and return types. The parameter count leaves out the instance: for an
// instance method taking two ints it is 2, and mono_signature_is_instance tells that there is a
// receiver as well. Compare two signatures with mono_metadata_signature_equal, not by address.
struct MonoMethodSignature;
// A property's description. It has no value of its own: reading one means taking the getter from
// mono_property_get_get_method and invoking it, and a property that can only be written has a null
// getter.
struct MonoProperty;
// A use of a type, which says more than its class: int and ref int share one MonoClass but have
// different MonoTypes, the second from mono_class_get_byref_type. Going from type to class and
// back can therefore lose the by-reference part.
struct MonoType;
// A managed object, owned by the garbage collector. A pointer kept in native heap memory does not
// keep it alive; hold a handle from mono_gchandle_new and fetch the object with
// mono_gchandle_get_target when needed. A reference stored into managed memory from native code
// has to go through one of the mono_gc_wbarrier functions, or a generational collector can miss
// it.
struct MonoObject;
// A managed string in UTF-16. mono_string_length counts 16-bit units, so one character beyond
// U+FFFF counts as 2, while the length given to mono_string_new_len counts UTF-8 bytes.
// mono_string_to_utf8 and mono_string_to_utf16 return newly allocated memory that the caller
// releases with g_free.
struct MonoString;
// A managed array. mono_array_new takes the element class, but mono_array_new_full takes the array
// class from mono_array_class_get and one length per dimension: rank 2 with lengths 3 and 4 makes
// 12 elements, and mono_array_length returns 12. Store references with
// mono_gc_wbarrier_set_arrayref.
struct MonoArray;
// A managed exception object. mono_raise_exception does not return, so a wrapper around it would
// never reach the call that leaves the managed state; it is therefore connected directly. C++ code
// must not count on its destructors running on that path either, so release native resources
// before raising.
struct MonoException;
// The runtime's record of a thread. mono_thread_attach makes the calling thread known to the
// runtime, and mono_thread_detach ends that. Both are connected without the wrapper, because it
// needs a thread that is known both before and after the call.
struct MonoThread;
// A class as set up in one domain, including where its static fields live. It must not be reused
// for another domain: ask mono_class_vtable again with that domain.
struct MonoVTable;
// The managed System.Type object for a MonoType. Unlike the MonoType, it is a garbage collected
// object, so the rules for keeping a MonoObject apply to it.
struct MonoReflectionType;
// The managed reflection object for a method; to invoke the method from native code, use the
// MonoMethod it was made from.
struct MonoReflectionMethod;
// The managed reflection object for an assembly, made for one domain; it is not interchangeable
// with the MonoAssembly pointer.
struct MonoReflectionAssembly;
// The custom attributes of one class, method or field. The mono_custom_attrs_from functions return
// null when there are none, so test for that before asking further, and release the result with
// mono_custom_attrs_free. mono_custom_attrs_has_attr only looks, while mono_custom_attrs_get_attr
// creates the attribute object.
struct MonoCustomAttrInfo;

// Four bytes wide, unlike the one-byte C++ bool. Calls go through pointers of the declared type,
// so with bool in its place a result such as 256 could be read from its low byte alone and come
// out as false.
typedef int32_t mono_bool;
// One byte of raw file contents, as handed to mono_debug_open_image_from_memory together with a
// size.
typedef uint8_t mono_byte;
// One UTF-16 unit. On Linux wchar_t has 4 bytes, so wide string literals do not fit here.
// mono_string_from_utf16 takes no length and reads up to a zero unit: the text "A" needs the two
// units 0x0041 and 0x0000.
typedef uint16_t mono_unichar2;
// The open and load functions write this through a pointer, so its width has to match the
// runtime's enum: with a narrower type the runtime would write past the caller's variable. It
// explains a null result from those functions.
typedef int MonoImageOpenStatus; // 0: ok
// Stands in for the runtime's enum as a plain int, which is passed by value to mono_debug_init.
typedef int MonoDebugFormat;

// An unnamed enum gives a compile-time constant without storage, so it can be an array size in any
// file that includes this header.
enum
{
    // The struct is incomplete here, so sizeof cannot give its size and the compiler cannot check
    // this number. It must stay at least as large as the runtime's own struct, or filling in a
    // name writes past the buffer. A char array has no alignment of its own, so align such a
    // buffer as for a pointer.
    kMonoAssemblyNameStorageSize = 256
};

// For mono_assembly_foreach: data is the MonoAssembly being visited, and userData is the pointer
// given to the call, passed through unchanged. With the wrappers connected, the callback runs
// inside the managed state, so a long wait in it can hold up a collection.
typedef void (*MonoFunc)(void* data, void* userData);
// Called once per frame, from the innermost outwards, until it returns nonzero: to take just three
// frames, return 0, 0 and then 1. The native offset counts from the start of the method's code.
// The IL offset is -1 where it is unknown, and managed is zero for frames that are not managed
// code, so check the method before using it.
typedef mono_bool (*MonoStackWalk)(MonoMethod* method, int32_t nativeOffset, int32_t ilOffset,
                                   mono_bool managed, void* data);
// Given an image's name, returns nonzero when the image counts as platform code under the CoreCLR
// security model. It is installed with mono_security_set_core_clr_platform_callback and matters
// once mono_security_enable_core_clr has been called.
typedef mono_bool (*MonoCoreClrPlatformCB)(const char* imageName);
// Asked for the path of a native library that managed code binds to (see the runtime library's
// README); returns the path to load, or the name itself to decline.
typedef const char* (*MonoFindPluginCallback)(const char* libraryName);
// Receives the exception nobody caught, typed as a plain object; mono_object_get_class gives its
// actual class. It returns nothing, so it cannot tell the runtime whether it dealt with the
// exception. To keep the object beyond the call, take a handle.
typedef void (*ZeltaUnhandledExceptionHandler)(MonoObject* exception);
// Receives the managed objects of the filter class the liveness calculation reaches, in arrays.
typedef void (*ZeltaLivenessCallback)(MonoObject** objects, int count, void* userData);

// MONO_FUNCTION(return type, name, (parameters)), in resolution order.
#define MONO_FUNCTION_LIST(MONO_FUNCTION)                                                                    \
    MONO_FUNCTION(void, mono_thread_suspend_all_other_threads, (void))                                       \
    MONO_FUNCTION(void, mono_thread_pool_cleanup, (void))                                                    \
    MONO_FUNCTION(void, mono_threads_set_shutting_down, (void))                                              \
    MONO_FUNCTION(void, mono_runtime_set_shutting_down, (void))                                              \
    MONO_FUNCTION(mono_bool, mono_runtime_is_shutting_down, (void))                                          \
    MONO_FUNCTION(mono_bool, mono_domain_finalize, (MonoDomain * domain, uint32_t timeout))                  \
    MONO_FUNCTION(void, mono_runtime_cleanup, (MonoDomain * domain))                                         \
    MONO_FUNCTION(MonoMethod*, mono_object_get_virtual_method, (MonoObject * obj, MonoMethod * method))      \
    MONO_FUNCTION(void, mono_verifier_set_mode, (int mode))                                                  \
    MONO_FUNCTION(void, mono_security_set_mode, (int mode))                                                  \
    MONO_FUNCTION(void, mono_add_internal_call, (const char* name, const void* method))                      \
    MONO_FUNCTION(void, mono_jit_cleanup, (MonoDomain * domain))                                             \
    MONO_FUNCTION(MonoDomain*, mono_jit_init, (const char* file))                                            \
    MONO_FUNCTION(MonoDomain*, mono_jit_init_version,                                                        \
                  (const char* root_domain_name, const char* runtime_version))                               \
    MONO_FUNCTION(int, mono_jit_exec,                                                                        \
                  (MonoDomain * domain, MonoAssembly * assembly, int argc, char* argv[]))                    \
    MONO_FUNCTION(MonoClass*, mono_class_from_name,                                                          \
                  (MonoImage * image, const char* name_space, const char* name))                             \
    MONO_FUNCTION(MonoAssembly*, mono_domain_assembly_open, (MonoDomain * domain, const char* name))         \
    MONO_FUNCTION(MonoDomain*, mono_domain_create_appdomain,                                                 \
                  (char* friendly_name, char* configuration_file))                                           \
    MONO_FUNCTION(void, mono_domain_unload, (MonoDomain * domain))                                           \
    MONO_FUNCTION(MonoObject*, mono_object_new, (MonoDomain * domain, MonoClass * klass))                    \
    MONO_FUNCTION(void, mono_runtime_object_init, (MonoObject * this_obj))                                   \
    MONO_FUNCTION(MonoObject*, mono_runtime_invoke,                                                          \
                  (MonoMethod * method, void* obj, void** params, MonoObject** exc))                         \
    MONO_FUNCTION(void, mono_field_set_value, (MonoObject * obj, MonoClassField * field, void* value))       \
    MONO_FUNCTION(void, mono_field_get_value, (MonoObject * obj, MonoClassField * field, void* value))       \
    MONO_FUNCTION(uint32_t, mono_field_get_offset, (MonoClassField * field))                                 \
    MONO_FUNCTION(MonoClassField*, mono_class_get_fields, (MonoClass * klass, void** iter))                  \
    MONO_FUNCTION(MonoMethod*, mono_class_get_methods, (MonoClass * klass, void** iter))                     \
    MONO_FUNCTION(MonoDomain*, mono_domain_get, (void))                                                      \
    MONO_FUNCTION(MonoDomain*, mono_get_root_domain, (void))                                                 \
    MONO_FUNCTION(int32_t, mono_domain_get_id, (MonoDomain * domain))                                        \
    MONO_FUNCTION(void, mono_assembly_foreach, (MonoFunc func, void* user_data))                             \
    MONO_FUNCTION(void, mono_image_close, (MonoImage * image))                                               \
    MONO_FUNCTION(void, mono_zelta_socket_security_enabled_set, (mono_bool enabled))                         \
    MONO_FUNCTION(const char*, mono_image_get_name, (MonoImage * image))                                     \
    MONO_FUNCTION(MonoClass*, mono_get_object_class, (void))                                                 \
    MONO_FUNCTION(void, mono_set_signal_chaining, (mono_bool chain_signals))                                 \
    MONO_FUNCTION(int, mono_zelta_seh_handler, (void* exceptionInformation))                                 \
    MONO_FUNCTION(void, mono_zelta_set_unhandled_exception_handler,                                          \
                  (ZeltaUnhandledExceptionHandler handler))                                                  \
    MONO_FUNCTION(void, mono_set_commandline_arguments,                                                      \
                  (int argc, const char* argv[], const char* baseDirectory))                                 \
    MONO_FUNCTION(mono_unichar2*, mono_string_to_utf16, (MonoString * string_obj))                           \
    MONO_FUNCTION(const char*, mono_field_get_name, (MonoClassField * field))                                \
    MONO_FUNCTION(MonoType*, mono_field_get_type, (MonoClassField * field))                                  \
    MONO_FUNCTION(int, mono_type_get_type, (MonoType * type))                                                \
    MONO_FUNCTION(const char*, mono_method_get_name, (MonoMethod * method))                                  \
    MONO_FUNCTION(MonoImage*, mono_assembly_get_image, (MonoAssembly * assembly))                            \
    MONO_FUNCTION(MonoClass*, mono_method_get_class, (MonoMethod * method))                                  \
    MONO_FUNCTION(MonoClass*, mono_object_get_class, (MonoObject * obj))                                     \
    MONO_FUNCTION(mono_bool, mono_class_is_valuetype, (MonoClass * klass))                                   \
    MONO_FUNCTION(uint32_t, mono_signature_get_param_count, (MonoMethodSignature * sig))                     \
    MONO_FUNCTION(char*, mono_string_to_utf8, (MonoString * string_obj))                                     \
    MONO_FUNCTION(MonoString*, mono_string_new_wrapper, (const char* text))                                  \
    MONO_FUNCTION(MonoString*, mono_string_new_len,                                                          \
                  (MonoDomain * domain, const char* text, unsigned int length))                              \
    MONO_FUNCTION(MonoString*, mono_string_from_utf16, (mono_unichar2 * data))                               \
    MONO_FUNCTION(MonoClass*, mono_class_get_parent, (MonoClass * klass))                                    \
    MONO_FUNCTION(const char*, mono_class_get_namespace, (MonoClass * klass))                                \
    MONO_FUNCTION(mono_bool, mono_class_is_subclass_of,                                                      \
                  (MonoClass * klass, MonoClass * klassc, mono_bool check_interfaces))                       \
    MONO_FUNCTION(const char*, mono_class_get_name, (MonoClass * klass))                                     \
    MONO_FUNCTION(char*, mono_type_get_name, (MonoType * type))                                              \
    MONO_FUNCTION(MonoClass*, mono_type_get_class, (MonoType * type))                                        \
    MONO_FUNCTION(MonoException*, mono_exception_from_name_msg,                                              \
                  (MonoImage * image, const char* name_space, const char* name, const char* msg))            \
    MONO_FUNCTION(void, mono_raise_exception, (MonoException * ex))                                          \
    MONO_FUNCTION(MonoClass*, mono_get_exception_class, (void))                                              \
    MONO_FUNCTION(MonoClass*, mono_get_array_class, (void))                                                  \
    MONO_FUNCTION(MonoClass*, mono_get_string_class, (void))                                                 \
    MONO_FUNCTION(MonoClass*, mono_get_boolean_class, (void))                                                \
    MONO_FUNCTION(MonoClass*, mono_get_byte_class, (void))                                                   \
    MONO_FUNCTION(MonoClass*, mono_get_char_class, (void))                                                   \
    MONO_FUNCTION(MonoClass*, mono_get_int16_class, (void))                                                  \
    MONO_FUNCTION(MonoClass*, mono_get_int32_class, (void))                                                  \
    MONO_FUNCTION(MonoClass*, mono_get_int64_class, (void))                                                  \
    MONO_FUNCTION(MonoClass*, mono_get_single_class, (void))                                                 \
    MONO_FUNCTION(MonoClass*, mono_get_double_class, (void))                                                 \
    MONO_FUNCTION(MonoArray*, mono_array_new, (MonoDomain * domain, MonoClass * eclass, uintptr_t n))        \
    MONO_FUNCTION(                                                                                           \
        MonoArray*, mono_array_new_full,                                                                     \
        (MonoDomain * domain, MonoClass * array_class, uintptr_t * lengths, intptr_t * lower_bounds))        \
    MONO_FUNCTION(MonoClass*, mono_array_class_get, (MonoClass * element_class, uint32_t rank))              \
    MONO_FUNCTION(int32_t, mono_class_array_element_size, (MonoClass * klass))                               \
    MONO_FUNCTION(MonoReflectionType*, mono_type_get_object, (MonoDomain * domain, MonoType * type))         \
    MONO_FUNCTION(mono_bool, mono_class_is_generic, (MonoClass * klass))                                     \
    MONO_FUNCTION(mono_bool, mono_class_is_inflated, (MonoClass * klass))                                    \
    MONO_FUNCTION(MonoThread*, mono_thread_attach, (MonoDomain * domain))                                    \
    MONO_FUNCTION(void, mono_thread_detach, (MonoThread * thread))                                           \
    MONO_FUNCTION(void, mono_thread_exit, (void))                                                            \
    MONO_FUNCTION(MonoThread*, mono_thread_current, (void))                                                  \
    MONO_FUNCTION(void, mono_thread_set_main, (MonoThread * thread))                                         \
    MONO_FUNCTION(void, mono_set_find_plugin_callback, (MonoFindPluginCallback callback))                    \
    MONO_FUNCTION(void, mono_security_enable_core_clr, (void))                                               \
    MONO_FUNCTION(void, mono_security_set_core_clr_platform_callback, (MonoCoreClrPlatformCB callback))      \
    MONO_FUNCTION(void, mono_runtime_unhandled_exception_policy_set, (int policy))                           \
    MONO_FUNCTION(MonoClass*, mono_class_get_nesting_type, (MonoClass * klass))                              \
    MONO_FUNCTION(MonoVTable*, mono_class_vtable, (MonoDomain * domain, MonoClass * klass))                  \
    MONO_FUNCTION(MonoReflectionMethod*, mono_method_get_object,                                             \
                  (MonoDomain * domain, MonoMethod * method, MonoClass * refclass))                          \
    MONO_FUNCTION(MonoMethodSignature*, mono_method_signature, (MonoMethod * method))                        \
    MONO_FUNCTION(MonoType*, mono_signature_get_params, (MonoMethodSignature * sig, void** iter))            \
    MONO_FUNCTION(MonoType*, mono_signature_get_return_type, (MonoMethodSignature * sig))                    \
    MONO_FUNCTION(MonoType*, mono_class_get_type, (MonoClass * klass))                                       \
    MONO_FUNCTION(void, mono_set_ignore_version_and_key_when_finding_assemblies_already_loaded,              \
                  (mono_bool ignore))                                                                        \
    MONO_FUNCTION(void, mono_debug_init, (MonoDebugFormat format))                                           \
    MONO_FUNCTION(void, mono_debug_open_image_from_memory,                                                   \
                  (MonoImage * image, const mono_byte* raw_contents, int size))                              \
    MONO_FUNCTION(uint32_t, mono_field_get_flags, (MonoClassField * field))                                  \
    MONO_FUNCTION(MonoImage*, mono_image_open_from_data_full,                                                \
                  (char* data, uint32_t data_len, mono_bool need_copy, MonoImageOpenStatus* status,          \
                   mono_bool refonly))                                                                       \
    MONO_FUNCTION(MonoImage*, mono_image_open_from_data_with_name,                                           \
                  (char* data, uint32_t data_len, mono_bool need_copy, MonoImageOpenStatus* status,          \
                   mono_bool refonly, const char* name))                                                     \
    MONO_FUNCTION(MonoAssembly*, mono_assembly_load_from,                                                    \
                  (MonoImage * image, const char* fname, MonoImageOpenStatus* status))                       \
    MONO_FUNCTION(mono_bool, mono_assembly_fill_assembly_name,                                               \
                  (MonoImage * image, MonoAssemblyName * aname))                                             \
    MONO_FUNCTION(char*, mono_stringify_assembly_name, (MonoAssemblyName * aname))                           \
    MONO_FUNCTION(mono_bool, mono_assembly_name_parse, (const char* name, MonoAssemblyName* aname))          \
    MONO_FUNCTION(MonoAssembly*, mono_assembly_loaded, (MonoAssemblyName * aname))                           \
    MONO_FUNCTION(int, mono_image_get_table_rows, (MonoImage * image, int table_id))                         \
    MONO_FUNCTION(MonoClass*, mono_class_get, (MonoImage * image, uint32_t type_token))                      \
    MONO_FUNCTION(mono_bool, mono_metadata_signature_equal,                                                  \
                  (MonoMethodSignature * sig1, MonoMethodSignature * sig2))                                  \
    MONO_FUNCTION(MonoObject*, mono_value_box, (MonoDomain * domain, MonoClass * klass, void* val))          \
    MONO_FUNCTION(MonoImage*, mono_class_get_image, (MonoClass * klass))                                     \
    MONO_FUNCTION(mono_bool, mono_signature_is_instance, (MonoMethodSignature * sig))                        \
    MONO_FUNCTION(MonoMethod*, mono_method_get_last_managed, (void))                                         \
    MONO_FUNCTION(MonoClass*, mono_get_enum_class, (void))                                                   \
    MONO_FUNCTION(MonoType*, mono_class_get_byref_type, (MonoClass * klass))                                 \
    MONO_FUNCTION(void, mono_field_static_get_value, (MonoVTable * vt, MonoClassField * field, void* value)) \
    MONO_FUNCTION(void, mono_zelta_set_embeddinghostname, (const char* name))                                \
    MONO_FUNCTION(void, mono_set_assemblies_path, (const char* path))                                        \
    MONO_FUNCTION(uint32_t, mono_gchandle_new, (MonoObject * obj, mono_bool pinned))                         \
    MONO_FUNCTION(MonoObject*, mono_gchandle_get_target, (uint32_t gchandle))                                \
    MONO_FUNCTION(uint32_t, mono_gchandle_new_weakref, (MonoObject * obj, mono_bool track_resurrection))     \
    MONO_FUNCTION(mono_bool, mono_gchandle_is_in_domain, (uint32_t gchandle, MonoDomain * domain))           \
    MONO_FUNCTION(MonoReflectionAssembly*, mono_assembly_get_object,                                         \
                  (MonoDomain * domain, MonoAssembly * assembly))                                            \
    MONO_FUNCTION(void, mono_gchandle_free, (uint32_t gchandle))                                             \
    MONO_FUNCTION(void, mono_stack_walk, (MonoStackWalk func, void* user_data))                              \
    MONO_FUNCTION(char*, mono_pmip, (void* ip))                                                              \
    MONO_FUNCTION(MonoObject*, mono_runtime_delegate_invoke,                                                 \
                  (MonoObject * delegate, void** params, MonoObject** exc))                                  \
    MONO_FUNCTION(MonoProperty*, mono_class_get_properties, (MonoClass * klass, void** iter))                \
    MONO_FUNCTION(MonoMethod*, mono_property_get_get_method, (MonoProperty * prop))                          \
    MONO_FUNCTION(MonoObject*, mono_object_new_alloc_specific, (MonoVTable * vtable))                        \
    MONO_FUNCTION(MonoObject*, mono_object_new_specific, (MonoVTable * vtable))                              \
    MONO_FUNCTION(void, mono_gc_collect, (int generation))                                                   \
    MONO_FUNCTION(int, mono_gc_max_generation, (void))                                                       \
    MONO_FUNCTION(int64_t, mono_gc_get_used_size, (void))                                                    \
    MONO_FUNCTION(int64_t, mono_gc_get_heap_size, (void))                                                    \
    MONO_FUNCTION(MonoAssembly*, mono_image_get_assembly, (MonoImage * image))                               \
    MONO_FUNCTION(MonoAssembly*, mono_assembly_open, (const char* filename, MonoImageOpenStatus* status))    \
    MONO_FUNCTION(mono_bool, mono_class_is_enum, (MonoClass * klass))                                        \
    MONO_FUNCTION(MonoType*, mono_class_enum_basetype, (MonoClass * klass))                                  \
    MONO_FUNCTION(int32_t, mono_class_instance_size, (MonoClass * klass))                                    \
    MONO_FUNCTION(unsigned int, mono_object_get_size, (MonoObject * o))                                      \
    MONO_FUNCTION(const char*, mono_image_get_filename, (MonoImage * image))                                 \
    MONO_FUNCTION(MonoAssembly*, mono_assembly_load_from_full,                                               \
                  (MonoImage * image, const char* fname, MonoImageOpenStatus* status, mono_bool refonly))    \
    MONO_FUNCTION(MonoClass*, mono_class_get_interfaces, (MonoClass * klass, void** iter))                   \
    MONO_FUNCTION(void, mono_assembly_close, (MonoAssembly * assembly))                                      \
    MONO_FUNCTION(MonoProperty*, mono_class_get_property_from_name, (MonoClass * klass, const char* name))   \
    MONO_FUNCTION(MonoMethod*, mono_class_get_method_from_name,                                              \
                  (MonoClass * klass, const char* name, int param_count))                                    \
    MONO_FUNCTION(MonoClass*, mono_class_from_mono_type, (MonoType * type))                                  \
    MONO_FUNCTION(int, mono_class_get_rank, (MonoClass * klass))                                             \
    MONO_FUNCTION(MonoClass*, mono_class_get_element_class, (MonoClass * klass))                             \
    MONO_FUNCTION(mono_bool, mono_zelta_class_is_interface, (MonoClass * klass))                             \
    MONO_FUNCTION(mono_bool, mono_zelta_class_is_abstract, (MonoClass * klass))                              \
    MONO_FUNCTION(mono_bool, mono_domain_set, (MonoDomain * domain, mono_bool force))                        \
    MONO_FUNCTION(void, mono_thread_push_appdomain_ref, (MonoDomain * domain))                               \
    MONO_FUNCTION(void, mono_thread_pop_appdomain_ref, (void))                                               \
    MONO_FUNCTION(int, mono_runtime_exec_main, (MonoMethod * method, MonoArray * args, MonoObject * *exc))   \
    MONO_FUNCTION(MonoImage*, mono_get_corlib, (void))                                                       \
    MONO_FUNCTION(MonoClassField*, mono_class_get_field_from_name, (MonoClass * klass, const char* name))    \
    MONO_FUNCTION(uint32_t, mono_class_get_flags, (MonoClass * klass))                                       \
    MONO_FUNCTION(uint32_t, mono_parse_default_optimizations, (const char* p))                               \
    MONO_FUNCTION(void, mono_set_defaults, (int verboseLevel, uint32_t optimizations))                       \
    MONO_FUNCTION(void, mono_config_parse, (const char* filename))                                           \
    MONO_FUNCTION(void, mono_set_dirs, (const char* assembly_dir, const char* config_dir))                   \
    MONO_FUNCTION(void, mono_jit_parse_options, (int argc, char* argv[]))                                    \
    MONO_FUNCTION(void*, mono_object_unbox, (MonoObject * obj))                                              \
    MONO_FUNCTION(MonoObject*, mono_custom_attrs_get_attr,                                                   \
                  (MonoCustomAttrInfo * ainfo, MonoClass * attr_klass))                                      \
    MONO_FUNCTION(mono_bool, mono_custom_attrs_has_attr,                                                     \
                  (MonoCustomAttrInfo * ainfo, MonoClass * attr_klass))                                      \
    MONO_FUNCTION(MonoCustomAttrInfo*, mono_custom_attrs_from_field,                                         \
                  (MonoClass * klass, MonoClassField * field))                                               \
    MONO_FUNCTION(MonoCustomAttrInfo*, mono_custom_attrs_from_method, (MonoMethod * method))                 \
    MONO_FUNCTION(MonoCustomAttrInfo*, mono_custom_attrs_from_class, (MonoClass * klass))                    \
    MONO_FUNCTION(void, mono_custom_attrs_free, (MonoCustomAttrInfo * ainfo))                                \
    MONO_FUNCTION(void*, mono_zelta_liveness_calculation_begin,                                              \
                  (MonoClass * filter, uint32_t maxCount, ZeltaLivenessCallback callback, void* userData))   \
    MONO_FUNCTION(void, mono_zelta_liveness_calculation_end, (void* state))                                  \
    MONO_FUNCTION(void, mono_zelta_liveness_calculation_from_root, (MonoObject * root, void* state))         \
    MONO_FUNCTION(void, mono_zelta_liveness_calculation_from_statics, (void* state))                         \
    MONO_FUNCTION(void, g_free, (void* memory))                                                              \
    MONO_FUNCTION(void, mono_trace_set_level_string, (const char* level))                                    \
    MONO_FUNCTION(void, mono_trace_set_mask_string, (const char* mask))                                      \
    MONO_FUNCTION(int32_t, mono_string_length, (MonoString * string_obj))                                    \
    MONO_FUNCTION(uintptr_t, mono_array_length, (MonoArray * array))                                         \
    MONO_FUNCTION(void, mono_gc_wbarrier_set_arrayref, (MonoArray * array, void* slot, MonoObject* value))   \
    MONO_FUNCTION(void, mono_gc_wbarrier_generic_store, (void* slot, MonoObject* value))                     \
    MONO_FUNCTION(void*, mono_threads_enter_gc_safe_region_unbalanced, (void** stackdata))                   \
    MONO_FUNCTION(void, mono_threads_exit_gc_safe_region_unbalanced, (void* cookie, void** stackdata))      \
    MONO_FUNCTION(void*, mono_threads_enter_gc_unsafe_region, (void** stackdata))                            \
    MONO_FUNCTION(void, mono_threads_exit_gc_unsafe_region, (void* cookie, void** stackdata))               \
    MONO_FUNCTION(void*, mono_thread_info_current_unchecked, (void))

// The entry for mono_gc_max_generation becomes extern int (*mono_gc_max_generation)(void). Without
// the parentheses around the name, an entry would declare a function instead of a pointer. The
// parameter list arrives in its own parentheses, so its commas do not split the macro's arguments.
// The definitions in MonoFunctions.cpp include this header and so take over the hidden visibility.
#define MONO_DECLARE_FUNCTION(returnType, name, parameters)                                                  \
    extern returnType(*name) parameters __attribute__((visibility("hidden")));
// Adding a function takes one new line in the list: the declaration here, both definitions, the
// table entry and the wrapper follow from it. The signature must match the runtime's exactly,
// since a symbol found by name carries no type to check. Decide as well whether the name belongs
// in kCalledAsTheyAre; by default a function is wrapped once the runtime has started.
MONO_FUNCTION_LIST(MONO_DECLARE_FUNCTION)
#undef MONO_DECLARE_FUNCTION

// One entry of the resolution table: the runtime's name and the pointer that receives the runtime's
// definition. The engine calls the function through its own pointer of that name, which
// ConnectMonoFunctions sets.
struct MonoFunctionEntry
{
    // Made from the list's spelling with the # operator, so it equals the C++ name of the pointer.
    // It is also what IsCalledAsItIs compares with kCalledAsTheyAre, so a name misspelled there
    // silently leaves its function wrapped. It points to a string literal and is not to be freed.
    const char* name;
    // The address of the pointer in the Resolved namespace, not of the engine's. The wrapper reads
    // through it on each call, while ConnectMonoFunctions copies the value it finds at that
    // moment: if this is filled later, an unwrapped engine pointer stays null until the next
    // connect.
    void** pointer;
    // The address of the global pointer the engine calls through. For mono_gc_collect it receives
    // the definition from ConnectMonoFunctions(false) and the wrapper from
    // ConnectMonoFunctions(true); for g_free it receives the definition both times. A copy of the
    // pointer taken before the second call goes on bypassing the managed state, so call through
    // the global itself.
    void** enginePointer;
    // The address of InManagedState::Call instantiated for this one entry; the template argument
    // is the address of the resolved pointer, so functions with equal signatures still get
    // separate instantiations. It is fixed and not null even before anything is resolved, so a
    // non-null value here does not mean the function can be called. Entries named in
    // kCalledAsTheyAre have one too, which ConnectMonoFunctions passes over. On a thread the
    // runtime does not know, it calls the definition directly.
    void* inManagedState; // calls the resolved definition in the runtime's managed state
};
// The entries, in resolution order (187).
const MonoFunctionEntry* GetMonoFunctionEntries(int& count);
// Points the engine's pointers at the resolved definitions, once every entry is resolved: called as
// they are while the runtime is not started (its thread states do not exist yet), and once it is
// (inManagedState), nearly all in the runtime's managed state, as calls from scripts are. The engine's
// threads sit in the runtime's GC-safe state between calls (the runtime leaves the thread that starts
// it there), and many runtime functions neither leave that state themselves nor may run in it: one that
// takes a contended lock aborts the process, one that allocates races the collector.
void ConnectMonoFunctions(bool inManagedState);
// Sets every pointer to null.
void ClearMonoFunctions();
