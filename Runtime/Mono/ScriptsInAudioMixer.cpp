#include "Runtime/Mono/ScriptsInAudioMixer.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstdio>
#include <cstring>

namespace
{
thread_local bool t_ScriptInAudioMixer = false;

// Walks from the innermost frame out: the engine's frames (those of the innermost frame's image) down to
// the first frame of the script; the last of them is the call the script made.
struct ScriptCallSearch
{
    MonoImage* engineImage = nullptr;
    MonoMethod* scriptCall = nullptr;
};

mono_bool FindScriptCall(MonoMethod* method, int32_t, int32_t, mono_bool, void* data)
{
    ScriptCallSearch& search = *static_cast<ScriptCallSearch*>(data);
    MonoClass* klass = mono_method_get_class(method);
    MonoImage* image = klass != nullptr ? mono_class_get_image(klass) : nullptr;
    if (search.engineImage == nullptr)
        search.engineImage = image;
    else if (image != search.engineImage)
        return 1;
    search.scriptCall = method;
    return 0;
}

// "AudioSource.volume" for the setter of volume, "new GameObject" for a constructor, "Object.Instantiate"
// for a method; false when the script runtime cannot tell.
bool NameScriptCall(char* call, size_t size)
{
    ScriptCallSearch search;
    mono_stack_walk(&FindScriptCall, &search);
    MonoClass* klass = search.scriptCall != nullptr ? mono_method_get_class(search.scriptCall) : nullptr;
    if (klass == nullptr)
        return false;
    const char* name = mono_method_get_name(search.scriptCall);
    if (std::strcmp(name, ".ctor") == 0)
    {
        std::snprintf(call, size, "new %s", mono_class_get_name(klass));
        return true;
    }
    if (std::strncmp(name, "get_", 4) == 0 || std::strncmp(name, "set_", 4) == 0)
        name += 4;
    std::snprintf(call, size, "%s.%s", mono_class_get_name(klass), name);
    return true;
}

// Raising skips destructors: the refusal is put together in fixed buffers only.
[[noreturn]] void RaiseRefusal(const char* call)
{
    RaiseZeltaException("%s cannot be called from OnAudioFilterRead: the filter runs inside the audio mixer, "
                        "where engine objects and audio settings are out of reach (change them from Update).",
                        call);
}
} // namespace

ScopedScriptInAudioMixer::ScopedScriptInAudioMixer() : m_Outer(t_ScriptInAudioMixer)
{
    t_ScriptInAudioMixer = true;
}

ScopedScriptInAudioMixer::~ScopedScriptInAudioMixer()
{
    t_ScriptInAudioMixer = m_Outer;
}

bool IsScriptInAudioMixer()
{
    return t_ScriptInAudioMixer;
}

void RefuseObjectInAudioMixer(MonoObject* object)
{
    if (!t_ScriptInAudioMixer)
        return;
    char call[256];
    if (!NameScriptCall(call, sizeof(call)))
        std::snprintf(call, sizeof(call), "A call on %s", mono_class_get_name(mono_object_get_class(object)));
    RaiseRefusal(call);
}

void RefuseBindingInAudioMixer()
{
    if (!t_ScriptInAudioMixer)
        return;
    char call[256];
    if (!NameScriptCall(call, sizeof(call)))
        std::snprintf(call, sizeof(call), "This engine call");
    RaiseRefusal(call);
}
