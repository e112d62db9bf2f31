#include "Runtime/Mono/AudioFilterScripting.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScopedScriptThread.h"
#include "Runtime/Mono/ScriptFloatArrayCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ScriptsInAudioMixer.h"

#include <cstring>

namespace
{
void* CurrentScriptDomain()
{
    return mono_domain_get();
}

// One array per block length, shared by every script filter: they all run one after another on the
// mixer thread. It lives until the process ends: its pinned arrays must not be freed after the runtime.
ScriptFloatArrayCache& FilterArrays()
{
    static ScriptFloatArrayCache* s_Arrays = new ScriptFloatArrayCache();
    return *s_Arrays;
}

void ReadScriptFilter(AudioCustomFilter& filter, const float* in, float* out, unsigned length, int channels)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(filter.GetBehaviour());
    ScriptingMethod* method = behaviour.GetAudioFilterReadMethod();
    if (method == nullptr)
        return;
    ScopedScriptThread attached(static_cast<MonoDomain*>(filter.GetDomain()));
    MonoObject* instance = behaviour.GetInstance();
    const int count = int(length) * channels;
    // A block longer than the longest cached array passes unchanged.
    MonoArray* array = instance != nullptr ? FilterArrays().Get(count) : nullptr;
    if (array == nullptr)
        return;
    float* data = static_cast<float*>(GetScriptingArrayStart(array));
    std::memcpy(data, in, size_t(count) * sizeof(float));
    ScriptingInvocation call(method);
    call.object = instance;
    call.logContext = &behaviour;
    call.arguments.AddObject(reinterpret_cast<MonoObject*>(array));
    call.arguments.AddInt(channels);
    MonoObject* exception = nullptr;
    {
        ScopedScriptInAudioMixer inMixer;
        call.InvokeWithException(&exception);
    }
    if (exception == nullptr)
        std::memcpy(out, data, size_t(count) * sizeof(float));
}

AudioCustomFilter* ScriptFilterOf(Zelta::Component& component, bool create)
{
    return static_cast<MonoBehaviour&>(component).GetAudioCustomFilter(create);
}

const AudioScriptFilterHooks kAudioScriptFilterHooks = {CurrentScriptDomain, ReadScriptFilter, ScriptFilterOf};
} // namespace

void InstallAudioFilterScripting()
{
    SetAudioScriptFilterHooks(&kAudioScriptFilterHooks);
}
