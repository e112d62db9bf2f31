// Bindings of ZeltaEngine.AudioClip: its format, its samples as floats, clips a script creates and fills
// through its PCM reader; and the feed through which the audio kit's threads call that reader (installed
// when the class registers).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipScriptFeed.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScopedScriptThread.h"
#include "Runtime/Mono/ScriptFloatArrayCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace
{
// What the kit's threads need of the runtime, taken on the main thread when a script creates a clip.
struct AudioScriptReader
{
    std::mutex lock; // one script reader runs at a time: its arrays are shared
    MonoDomain* domain = nullptr;
    ScriptingMethod* readMethod = nullptr;
    ScriptingMethod* positionMethod = nullptr;
    ScriptFloatArrayCache arrays;
};

// Lives until the process ends: its pinned arrays must not be freed after the runtime has gone.
AudioScriptReader& GetAudioScriptReader()
{
    static AudioScriptReader* s_Reader = new AudioScriptReader();
    return *s_Reader;
}

// Calls the clip's managed method with one argument; false when it raised (logged, the clip named).
bool InvokeClipScript(AudioClip& clip, ScriptingMethod* method, MonoObject* managedClip, MonoObject* array,
                      int position)
{
    ScriptingInvocation call(method);
    call.object = managedClip;
    call.logContext = &clip;
    if (array != nullptr)
        call.arguments.AddObject(array);
    else
        call.arguments.AddInt(position);
    MonoObject* exception = nullptr;
    call.InvokeWithException(&exception);
    return exception == nullptr;
}

// Requests longer than the cache's longest array are read in pieces of that length.
void ReadClipSamples(AudioClip& clip, float* samples, unsigned count)
{
    AudioScriptReader& reader = GetAudioScriptReader();
    std::lock_guard<std::mutex> guard(reader.lock);
    if (reader.readMethod == nullptr)
        return;
    ScopedScriptThread attached(reader.domain);
    MonoObject* managedClip = ObjectToScriptingObject(&clip);
    if (managedClip == nullptr)
        return;
    for (unsigned done = 0; done < count;)
    {
        const int piece = int(std::min<unsigned>(count - done, ScriptFloatArrayCache::kMaxReaderLength));
        MonoArray* array = reader.arrays.Get(piece);
        if (array == nullptr ||
            !InvokeClipScript(clip, reader.readMethod, managedClip, reinterpret_cast<MonoObject*>(array), 0))
            return;
        std::memcpy(samples + done, GetScriptingArrayStart(array), size_t(piece) * sizeof(float));
        done += unsigned(piece);
    }
}

void SetClipPosition(AudioClip& clip, int position)
{
    AudioScriptReader& reader = GetAudioScriptReader();
    std::lock_guard<std::mutex> guard(reader.lock);
    if (reader.positionMethod == nullptr)
        return;
    ScopedScriptThread attached(reader.domain);
    if (MonoObject* managedClip = ObjectToScriptingObject(&clip))
        InvokeClipScript(clip, reader.positionMethod, managedClip, nullptr, position);
}

const AudioClipScriptFeed kAudioClipScriptFeed = {ReadClipSamples, SetClipPosition};

MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    return ObjectToScriptingObject(Object::Produce(ClassID(AudioClip)));
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels,
                                    int frequency, ScriptingBool is3D, ScriptingBool stream)
{
    AudioClip& clip = ResolveSelf<AudioClip>(self);
    {
        AudioScriptReader& reader = GetAudioScriptReader();
        std::lock_guard<std::mutex> guard(reader.lock);
        ScriptingMethodRegistry& methods = GetMonoManager().GetMethodRegistry();
        reader.domain = mono_domain_get();
        reader.readMethod =
            methods.GetMethodByName("ZeltaEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
        reader.positionMethod =
            methods.GetMethodByName("ZeltaEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
    }
    // A negative length is an empty clip, which the kit refuses with its error.
    clip.CreateUserSound(ScriptingStringToCpp(name), unsigned(std::max(lengthSamples, 0)), channels,
                         frequency, ScriptingBoolIsTrue(is3D), ScriptingBoolIsTrue(stream));
}

float AudioClip_Get_length(MonoObject* self)
{
    return ResolveSelf<AudioClip>(self).GetLength();
}

int AudioClip_Get_samples(MonoObject* self)
{
    return int(ResolveSelf<AudioClip>(self).GetSampleCount());
}

int AudioClip_Get_channels(MonoObject* self)
{
    return ResolveSelf<AudioClip>(self).GetChannelCount();
}

int AudioClip_Get_frequency(MonoObject* self)
{
    return ResolveSelf<AudioClip>(self).GetFrequency();
}

ScriptingBool AudioClip_Get_isReadyToPlay(MonoObject* self)
{
    return ResolveSelf<AudioClip>(self).ReadyToPlay();
}

// The whole frames the array holds; none for a clip without channels (created but never initialised).
unsigned ArrayFrames(const AudioClip& clip, MonoArray* data)
{
    const int channels = clip.GetChannelCount();
    return channels > 0 ? unsigned(GetScriptingArraySizeOrZero(data) / channels) : 0u;
}

void AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ResolveSelf<AudioClip>(self);
    if (const unsigned frames = ArrayFrames(clip, data))
        clip.GetData(static_cast<float*>(GetScriptingArrayStart(data)), frames, unsigned(offsetSamples));
}

void AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ResolveSelf<AudioClip>(self);
    if (const unsigned frames = ArrayFrames(clip, data))
        clip.SetData(static_cast<const float*>(GetScriptingArrayStart(data)), frames,
                     unsigned(offsetSamples));
}

const char* const kAudioClipBindingNames[] = {
    "ZeltaEngine.AudioClip::get_length",        "ZeltaEngine.AudioClip::get_samples",
    "ZeltaEngine.AudioClip::get_channels",      "ZeltaEngine.AudioClip::get_frequency",
    "ZeltaEngine.AudioClip::get_isReadyToPlay", "ZeltaEngine.AudioClip::GetData",
    "ZeltaEngine.AudioClip::SetData",           "ZeltaEngine.AudioClip::Construct_Internal",
    "ZeltaEngine.AudioClip::Init_Internal",     nullptr,
};

const void* const kAudioClipBindingFunctions[] = {
    BINDING_FUNCTION(AudioClip_Get_length),           BINDING_FUNCTION(AudioClip_Get_samples),
    BINDING_FUNCTION(AudioClip_Get_channels),         BINDING_FUNCTION(AudioClip_Get_frequency),
    BINDING_FUNCTION(AudioClip_Get_isReadyToPlay),    BINDING_FUNCTION(AudioClip_CUSTOM_GetData),
    BINDING_FUNCTION(AudioClip_CUSTOM_SetData),       BINDING_FUNCTION(AudioClip_CUSTOM_Construct_Internal),
    BINDING_FUNCTION(AudioClip_CUSTOM_Init_Internal), nullptr,
};
static_assert(std::size(kAudioClipBindingNames) == std::size(kAudioClipBindingFunctions));
} // namespace

void RegisterAudioClipBindings()
{
    RegisterInternalCallTable(kAudioClipBindingNames, kAudioClipBindingFunctions);
    SetAudioClipScriptFeed(&kAudioClipScriptFeed);
}
