#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ScriptsInAudioMixer.h"

void RegisterInternalCallTable(const char* const* names, const void* const* functions)
{
    for (size_t i = 0; names[i] != nullptr; ++i)
        mono_add_internal_call(names[i], functions[i]);
}

Object* ResolveScriptingWrapper(MonoObject* wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    RefuseObjectInAudioMixer(wrapper);
    // A wrapper of another class can arrive where a binding expects its own (a managed Mesh variable
    // holding a Shader), so the cached pointer is tested as the loaded object is.
    Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    if (object == nullptr)
        object = PPtr<Object>::FromInstanceID(GetInstanceIDFromScriptingWrapper(wrapper));
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}

Object* ResolveScriptingWrapperOrRaise(MonoObject* wrapper, int classID)
{
    Object* object = ResolveScriptingWrapper(wrapper, classID);
    if (object == nullptr)
        RaiseNullExceptionObject(wrapper);
    return object;
}

int GetInstanceIDOfWrapper(MonoObject* wrapper)
{
    return wrapper != nullptr ? GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}
