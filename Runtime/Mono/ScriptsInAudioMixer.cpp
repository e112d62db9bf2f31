#include "Runtime/Mono/ScriptsInAudioMixer.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstdio>
#include <cstring>

namespace
{
thread_local bool t_ScriptInAudioMixer = false;

// The innermost frame: the binding's own frame, named as the script called it.
mono_bool TakeInnermostFrame(MonoMethod* method, int32_t, int32_t, mono_bool, void* data)
{
    *static_cast<MonoMethod**>(data) = method;
    return 1;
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

void RefuseInAudioMixer(const char* call)
{
    if (t_ScriptInAudioMixer)
        RaiseRefusal(call);
}

void RefuseObjectInAudioMixer(MonoObject* object)
{
    if (!t_ScriptInAudioMixer)
        return;
    // "AudioSource.volume" for the setter of volume, "GameObject.AddComponent" for a method.
    MonoMethod* method = nullptr;
    mono_stack_walk(&TakeInnermostFrame, &method);
    MonoClass* klass = method != nullptr ? mono_method_get_class(method) : nullptr;
    char call[256];
    if (klass == nullptr)
        std::snprintf(call, sizeof(call), "A call on %s", mono_class_get_name(mono_object_get_class(object)));
    else
    {
        const char* name = mono_method_get_name(method);
        if (std::strncmp(name, "get_", 4) == 0 || std::strncmp(name, "set_", 4) == 0)
            name += 4;
        std::snprintf(call, sizeof(call), "%s.%s", mono_class_get_name(klass), name);
    }
    RaiseRefusal(call);
}
