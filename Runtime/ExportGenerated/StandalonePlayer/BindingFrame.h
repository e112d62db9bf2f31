#pragma once
// What every binding group shares: its two parallel tables and their registration, the boolean and
// value forms that cross from scripts, and resolving the engine object behind a managed wrapper.
//
// A raise (RaiseNullException and its kin) leaves the binding without running native destructors:
// a binding resolves and checks before it makes temporaries (strings, vectors) or takes locks, and
// where it must raise after making one, it frees it first.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/ScriptsInAudioMixer.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

struct MonoObject;
struct MonoString;

// A managed bool crosses as the runtime's one-byte boolean: any non-zero byte is true.
typedef UInt8 ScriptingBool;

inline bool ScriptingBoolIsTrue(ScriptingBool value)
{
    return value != 0;
}

// A binding as the table stores it. Inside OnAudioFilterRead (ScriptsInAudioMixer.h) every engine call
// is refused, naming the call the script made, before the binding runs: the mixer runs the filter while
// the main thread changes the engine's objects. A binding that touches nothing the main thread changes
// (maths, logging, the audio clock) is stored as BINDING_FUNCTION_ANY_THREAD and runs there too.
template <auto Binding> struct MainThreadBinding;
template <class Result, class... Arguments, Result (*Binding)(Arguments...)> struct MainThreadBinding<Binding>
{
    static Result Call(Arguments... arguments)
    {
        RefuseBindingInAudioMixer();
        return Binding(arguments...);
    }
};
#define BINDING_FUNCTION(function) reinterpret_cast<const void*>(&MainThreadBinding<&function>::Call)
#define BINDING_FUNCTION_ANY_THREAD(function) reinterpret_cast<const void*>(&(function))

// Registers names[i] -> functions[i] for every i up to the null name that ends the names.
void RegisterInternalCallTable(const char* const* names, const void* const* functions);

// The engine object behind a wrapper: its cached pointer when set, else its instance ID, loaded on
// demand; kept only when its class derives from classID. Null when neither gives one.
// Inside OnAudioFilterRead it raises the refusal of the call instead (ScriptsInAudioMixer.h).
Object* ResolveScriptingWrapper(MonoObject* wrapper, int classID);

template <class T> T* ResolveScriptingWrapper(MonoObject* wrapper)
{
    return static_cast<T*>(ResolveScriptingWrapper(wrapper, T::GetClassIDStatic()));
}

// As ResolveScriptingWrapper, raising the null-reference exception into the script when nothing
// resolves; for self and for arguments that the binding requires.
Object* ResolveScriptingWrapperOrRaise(MonoObject* wrapper, int classID);

template <class T> T& ResolveSelf(MonoObject* self)
{
    return *static_cast<T*>(ResolveScriptingWrapperOrRaise(self, T::GetClassIDStatic()));
}

// The instance ID a wrapper carries, 0 for null; the wrapper is not resolved.
int GetInstanceIDOfWrapper(MonoObject* wrapper);
