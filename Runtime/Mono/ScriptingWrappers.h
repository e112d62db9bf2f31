#pragma once
// Engine objects and their managed wrappers, and the traffic of strings, arrays and errors between
// the engine and scripts.
//
// Index
//   - wrapper fields: the instance ID and the cached engine pointer, the first two instance fields of
//     the managed ZeltaEngine.Object (found by name once the engine assembly is loaded)
//   - engine object to wrapper: created lazily from the class ID's vtable, connected under the
//     object-creation lock so that two threads never connect two wrappers to one object
//   - strings and arrays
//   - raising managed exceptions (never return)
//   - attaching foreign threads (a table of four)

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <vector>

class Object;
struct MonoArray;
struct MonoClass;
struct MonoClassField;
struct MonoDomain;
struct MonoObject;
struct MonoString;
struct MonoType;

// ---- wrapper fields ------------------------------------------------------------------------------------
// Lets engine objects hold their wrappers through the runtime's garbage-collector handles (and clear a
// wrapper's engine pointer when the object goes); installed when the domain starts, removed at its end.
void InstallScriptingGCHandleFunctions();
void RemoveScriptingGCHandleFunctions();
// Finds the two wrapper fields of the engine's managed Object class and the first field of the classes
// that keep a native pointer there (Coroutine, AsyncOperation); after every assembly load.
void SetupScriptingWrapperLayout(MonoClass* engineObjectClass);
// The byte offset of the native pointer in a Coroutine or AsyncOperation object.
int GetNativePointerFieldOffset();

int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper);
Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, Object* object);
void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID);
bool IsScriptingWrapperAlive(MonoObject* wrapper);
// Both null, or both alive and of one instance ID. A wrapper whose object is gone counts as null.
bool ScriptingWrappersEqual(MonoObject* a, MonoObject* b);
// The native pointer kept in the first field of a Coroutine or AsyncOperation object.
void* GetNativePointerFromScriptingObject(MonoObject* object);
void SetNativePointerOnScriptingObject(MonoObject* object, void* pointer);

// ---- engine object to wrapper ---------------------------------------------------------------------------
// The cached wrapper, or a new one; null for null, for script behaviours (their script instance is
// their wrapper) and for classes without a managed class.
MonoObject* ObjectToScriptingObject(Object* object);
MonoObject* CreateScriptingWrapperForClassID(int classID);
// Connects the wrapper unless the object has one already; the connected one is returned.
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object);
// Clears both wrapper fields and the object's cached wrapper.
void DisconnectScriptingWrapperFromObject(Object& object);
// Loads the object on demand; null for 0 or an ID that names nothing.
MonoObject* PPtrToScriptingObject(int instanceID);
// A stored reference as a script sees it: null for an empty handle, one that leads nowhere or one whose
// object is not a T (an error then naming `field`, the serialized field that holds the handle), so a
// script never holds, say, a shader where it expects a mesh.
template <class T> MonoObject* StoredReferenceToScriptingObject(const PPtr<T>& handle, const char* field)
{
    return ObjectToScriptingObject(handle.Get(field));
}
// threadSafe: the form the loading thread uses.
MonoObject* InstanceIDToScriptingObject(int instanceID, bool threadSafe);
// The managed twin of a native-owned slot (a garbage-collector handle), created when missing or
// collected; the twin's first field receives the slot's address. Null for a null slot.
MonoObject* GetOrCreateCachedScriptingWrapper(uintptr_t* slot, MonoClass* klass);

// ---- strings --------------------------------------------------------------------------------------------
// UTF-8; empty for null. Short ASCII strings never reach the runtime's allocator.
std::string ScriptingStringToCpp(MonoString* string);
// The runtime's own UTF-8 copy (mono_string_to_utf8; released with g_free), also for a string with a lone
// surrogate, which the runtime alone refuses: each becomes U+FFFD as in ScriptingStringToCpp. Null only
// for a null string.
char* ScriptingStringToUTF8Copy(MonoString* string);
// New managed strings; the empty string when the runtime refuses the text.
MonoString* ScriptingStringNew(const char* text);
MonoString* ScriptingStringNewWithLength(const char* text, int length);
MonoString* ScriptingStringNewUTF16(const UInt16* text);
// The character count of a managed string, read from its layout; 0 for null.
int GetScriptingStringLength(MonoString* string);
// The shader property of that name; not set (-1) for null. Short ASCII names never reach the runtime's
// allocator.
FastPropertyName ScriptingStringToFastPropertyName(MonoString* string);
// The tag of that name; raises into the calling script when no tag has it.
int ScriptingStringToTag(MonoString* name);
const UInt16* GetScriptingStringChars(MonoString* string);
// Whether a non-null managed string holds exactly this ASCII text; false for text with other bytes.
bool ScriptingStringEqualsAscii(MonoString* string, const std::string& text);

// ---- arrays ---------------------------------------------------------------------------------------------
int GetScriptingArraySize(MonoArray* array);
int GetScriptingArraySizeOrZero(MonoArray* array);
// The first element of a managed array.
void* GetScriptingArrayStart(MonoArray* array);
// Rectangular arrays of rank 2 and 3 of the element class.
MonoArray* ScriptingArrayNew2D(MonoClass* elementClass, int length0, int length1);
MonoArray* ScriptingArrayNew3D(MonoClass* elementClass, int length0, int length1, int length2);
MonoArray* StringVectorToScriptingArray(const std::vector<std::string>& strings);
// The wrappers (held by their engine objects, so the collector keeps them) in an array of the element
// class.
MonoArray* WrapperVectorToScriptingArray(const std::vector<MonoObject*>& wrappers, MonoClass* elementClass);
// The wrappers of the objects, in order, in an array of the element class; null stays null.
MonoArray* ObjectListToScriptingArray(const std::vector<Object*>& objects, MonoClass* elementClass);
// The field of the core library's List<T> that holds its items, for a runtime type of that generic
// class (type code 21); null for any other type.
MonoClassField* GetGenericListItemsField(int typeCode, MonoType* type);

// ---- classes --------------------------------------------------------------------------------------------
MonoObject* ScriptingObjectNew(MonoClass* klass);
// The native class ID a managed class stands for: the nearest engine class (ScriptableObject as
// MonoBehaviour); -1 for a plain managed class.
int IsObjectOrScriptableObjectType(MonoClass* klass);

// ---- raising managed exceptions (none of them returns) --------------------------------------------------
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionObject(MonoObject* wrapper);
// A constructor binding's wrapper: a script that calls it directly can pass null, which raises the
// null-reference exception before any object is made for it.
void RequireWrapperToConnect(MonoObject* wrapper);
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfMemoryException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseZeltaException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- threads --------------------------------------------------------------------------------------------
// The calling thread's ID when it is attached afterwards (counted), 0 when four other threads hold
// the table.
unsigned AttachCurrentThreadToScripting(MonoDomain* domain);
// True when the calling thread had an entry; the last detach leaves the runtime.
bool DetachCurrentThreadFromScripting();
