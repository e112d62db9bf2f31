// AudioManager: the kit's start, close and restart, the serialized settings and the speaker mode.
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(AudioManager)

namespace
{
// Passed to the kit's init as its number of channels.
const int kAudioMaxChannels = 100;
// Counted in bytes of decoded PCM, as the time unit passed with it says.
const unsigned kAudioStreamBufferBytes = 64000;
const int kAudioKitAlignment = 16;
// These two bound the block length in SetDSPBufferSize; a length outside them is clamped, not
// refused.
const int kAudioMinDSPBufferLength = 64;
const int kAudioMaxDSPBufferLength = 4096;
const int kAudioMaxInputChannels = 6;
const int kAudioLinearResampling = 1;

// The three memory hooks share one label, and both allocating hooks use the same alignment, so a
// block may be made by one, resized by another and freed by the third. Keep them in step.
void* AudioKitAllocate(size_t size)
{
    return ENGINE_MALLOC_ALIGNED(kMemFMOD, size, kAudioKitAlignment);
}
void* AudioKitReallocate(void* pointer, size_t size)
{
    return realloc_internal(pointer, size, kAudioKitAlignment, kMemFMOD, 0, __FILE__, __LINE__);
}
void AudioKitFree(void* pointer)
{
    ENGINE_FREE(kMemFMOD, pointer);
}

// The kit tells of a changed device list: play on the first device again.
AudioKit::Result OnAudioDeviceListChanged(AudioKit::System* system, AudioKit::SystemCallbackType type, void*,
                                          void*)
{
    if (type != AudioKit::kSystemCallbackDeviceListChanged)
        return AudioKit::kResultOK;
    int count = 0;
    // With no device left there is nothing to switch to, so the output stays as it is and the kit
    // is told all went well.
    if (system->getNumDrivers(&count) != AudioKit::kResultOK || count < 1)
        return AudioKit::kResultOK;
    AudioKit::Result result = system->setDriver(0);
    if (result != AudioKit::kResultOK)
        ErrorString(Format("FMOD failed to initialize default device...(%s)", AudioKit::ResultText(result)));
    return result;
}
} // namespace

// Starts nothing: the kit is first started by AwakeFromLoad, once the serialized settings are
// there.
AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Volume(1.0f), m_RolloffScale(1.0f), m_SpeedOfSound(347.0f), m_DopplerFactor(1.0f),
      m_DefaultSpeakerMode(AudioKit::kSpeakerModeStereo), m_DSPBufferSize(0), m_CurrentVolume(1.0f),
      m_IsPaused(false), m_System(nullptr), m_SystemRunning(false), m_MainMix(nullptr),
      m_MasterGroup(nullptr), m_IgnoreMix(nullptr), m_Preview(nullptr),
      m_AppliedSpeakerMode(AudioKit::kSpeakerModeStereo), m_DriverCaps(0),
      m_DriverSpeakerMode(AudioKit::kSpeakerModeStereo), m_LastError(0), m_AccumulatedPauseTicks(0),
      m_PauseStartTicks(0)
{
}

AudioManager::~AudioManager()
{
    // Objects must give up their units and sounds while the system object still exists. The close
    // keeps that object for a restart, so it is released separately here.
    CloseAudioSystem();
    if (m_System != nullptr)
        m_System->release();
}

AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the names in the saved data. Some differ from the member names, and changing
    // one would lose the stored value.
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.TransferWithTypeString(m_DefaultSpeakerMode, "Default Speaker Mode", "SInt32");
    transfer.TransferWithTypeString(m_DSPBufferSize, "m_DSPBufferSize", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioManager)

// ---- start -------------------------------------------------------------------------------------------
void AudioManager::RecordError(AudioKit::Result result)
{
    m_LastErrorString = AudioKit::ResultText(result);
    m_LastError = result;
}

bool AudioManager::CheckStartStep(AudioKit::Result result, const char* message)
{
    if (result == AudioKit::kResultOK)
        return true;
    RecordError(result);
    ErrorString(Format("%s%s", message, AudioKit::ResultText(result)));
    return false;
}

bool AudioManager::SelectDriver()
{
    // Batch mode plays through no device: the kit is not even asked for one.
    int driverCount = 0;
    // In batch mode the first test ends the condition, driverCount stays 0 and the next step
    // selects the silent output.
    if (!IsBatchmode() &&
        !CheckStartStep(m_System->getNumDrivers(&driverCount), "FMOD failed to get number of drivers ... "))
        return false;
    if (driverCount == 0 && !CheckStartStep(m_System->setOutput(AudioKit::kOutputNoSound),
                                            "FMOD failed to initialize nosound device ... "))
        return false;
    // The sound libraries keep their own messages about it to themselves: this line says it.
    if (driverCount == 0 && !IsBatchmode())
        ConsolePrintf("No sound device: running silent.\n");
    int driver = 0;
    unsigned caps = 0;
    AudioKit::Result result = m_System->getDriver(&driver);
    // The caps are asked for only when the driver is known; after a failure m_DriverCaps becomes
    // 0. The speaker mode read here is what ApplySpeakerMode compares with, so SelectDriver has to
    // run first.
    if (result == AudioKit::kResultOK)
        result = m_System->getDriverCaps(driver, &caps, nullptr, nullptr, &m_DriverSpeakerMode);
    m_DriverCaps = int(caps);
    return CheckStartStep(result, "FMOD failed to get driver capabilities ... ");
}

bool AudioManager::ApplySpeakerMode()
{
    // A driver with fewer speakers than asked for gets its own mode; mode 7 is taken as asked.
    int speakerMode = m_DefaultSpeakerMode;
    // Modes are compared as numbers: asking for 6 on a driver of mode 2 gives 2, while asking for
    // 2 on a driver of mode 6 stays 2. The serialized setting is not changed.
    if (m_DriverSpeakerMode < speakerMode && speakerMode != AudioKit::kSpeakerModeMatrix5Point1)
        speakerMode = m_DriverSpeakerMode;
    // A refusal here is logged but does not stop the start; only a failure of the stereo fallback
    // does.
    if (m_System->setSpeakerMode(speakerMode) == AudioKit::kResultOK)
        return true;
    ErrorString(
        "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
        "stereo.");
    return CheckStartStep(m_System->setSpeakerMode(AudioKit::kSpeakerModeStereo),
                          "FMOD failed to set speaker mode ... ");
}

bool AudioManager::CreateChannelGroups()
{
    const char* message = "FMOD failed to setup channel groups ... ";
    // The chain stops at the first failure, and each group is made or fetched before it is used.
    // Groups made before a failure keep their pointers, so ReleaseChannelGroups can free them
    // later.
    return CheckStartStep(m_System->createChannelGroup("MainMix", &m_MainMix), message) &&
           CheckStartStep(m_System->getMasterChannelGroup(&m_MasterGroup), message) &&
           CheckStartStep(m_MasterGroup->addGroup(m_MainMix), message) &&
           CheckStartStep(m_System->createChannelGroup("IgnoreMix", &m_IgnoreMix), message) &&
           CheckStartStep(m_MasterGroup->addGroup(m_IgnoreMix), message) &&
           CheckStartStep(m_System->createChannelGroup("Preview", &m_Preview), message) &&
           CheckStartStep(m_IgnoreMix->setVolume(1.0f), message);
}

bool AudioManager::InitAudioSystem()
{
    AudioKit::Debug_SetLevel(0);
    // Runs once in the manager's life, as a close keeps the system object. The memory hooks have
    // to be in place before the kit creates its first object.
    if (m_System == nullptr)
    {
        AudioKit::Result result =
            AudioKit::Memory_Initialize(&AudioKitAllocate, &AudioKitReallocate, &AudioKitFree);
        if (result == AudioKit::kResultOK)
            result = AudioKit::System_Create(&m_System);
        if (!CheckStartStep(result, "FMOD failed to initialize ... "))
            return false;
    }
    // The kit takes its output and speaker mode before init, so these two come first.
    if (!SelectDriver() || !ApplySpeakerMode())
        return false;
    if (!CheckStartStep(m_System->init(kAudioMaxChannels, 0, nullptr), "FMOD failed to initialize ... "))
        return false;
    if (!CheckStartStep(m_System->setStreamBufferSize(kAudioStreamBufferBytes, AudioKit::kTimeUnitPCMBytes),
                        "FMOD failed to initialize ... ") ||
        !CheckStartStep(m_System->setCallback(&OnAudioDeviceListChanged),
                        "FMOD failed to setup system callbacks ... ") ||
        !CheckStartStep(m_System->set3DRolloffCallback(&AudioChannelRolloff),
                        "FMOD failed to setup channel callbacks ... ") ||
        !CreateChannelGroups())
        return false;
    // Records the mode asked for, not the one the driver got. If 6 was asked for and the driver
    // forced 2, storing 2 would make AwakeFromLoad see a difference and restart the kit on each
    // load.
    m_AppliedSpeakerMode = m_DefaultSpeakerMode;
    // Set last, so GetSystem returns null until every step has succeeded.
    m_SystemRunning = true;
    return true;
}

// ---- close and restart -------------------------------------------------------------------------------
void AudioManager::ReleaseChannelGroups()
{
    // Goes through the addresses of the members so that each can be set to null, which makes a
    // second call harmless. Null entries occur after a start that stopped halfway. The master goes
    // last, after the groups made under it.
    for (AudioKit::ChannelGroup** group : {&m_Preview, &m_MainMix, &m_IgnoreMix, &m_MasterGroup})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
}

namespace
{
// Every loaded object of the class, active or not.
std::vector<Object*> FindAllAudioObjects(int classID)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects);
    return objects;
}
} // namespace

void AudioManager::CloseAudioSystem()
{
    // Tests the object and not m_SystemRunning, so what a half-finished start left behind is
    // cleaned up too.
    if (m_System == nullptr)
        return;
    // Nothing plays any more before the groups and sounds the mixer reads go.
    for (Object* source : FindAllAudioObjects(ClassID(AudioSource)))
        static_cast<AudioSource*>(source)->ShutdownAudio();
    // Covers every loaded listener, also disabled ones, which are not in m_Listeners.
    for (Object* listener : FindAllAudioObjects(ClassID(AudioListener)))
        static_cast<AudioListener*>(listener)->ReleaseFilters();
    // A filter on a game object with neither a source nor a listener may hold a unit too; the kit's
    // close frees every unit, so none may be kept.
    for (Object* filter : FindAllAudioObjects(ClassID(AudioFilter)))
        static_cast<AudioFilter*>(filter)->ReleaseDSP();
    for (Object* zone : FindAllAudioObjects(ClassID(AudioReverbZone)))
        static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
    for (Object* behaviour : FindAllAudioObjects(ClassID(MonoBehaviour)))
        if (AudioCustomFilter* scriptFilter = GetAudioCustomFilter(*static_cast<Zelta::Component*>(behaviour), false))
            scriptFilter->ReleaseDSP();
    ReleaseChannelGroups();
    // The clips' sounds go after the sources were shut down and the groups released, so no channel
    // still reads them.
    for (Object* clip : FindAllAudioObjects(ClassID(AudioClip)))
        static_cast<AudioClip*>(clip)->ReleaseSounds();
    m_System->close();
    // Cleared at the end, so GetSystem still answers while the objects above release what they
    // hold.
    m_SystemRunning = false;
}

void AudioManager::CloseAudioSystemForRestart()
{
    // Has to come before the close, which releases the sounds the clips take note of.
    for (Object* clip : FindAllAudioObjects(ClassID(AudioClip)))
        static_cast<AudioClip*>(clip)->PrepareForRestart();
    CloseAudioSystem();
}

void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystemForRestart();
    InitAudioSystem();
    // The listener volume is the volume of MainMix, which the restart made anew.
    if (m_SystemRunning)
        m_MainMix->setVolume(m_CurrentVolume);
    // Clips come before sources, so that a source waking below finds its clip's sound loaded
    // again.
    for (Object* clip : FindAllAudioObjects(ClassID(AudioClip)))
        static_cast<AudioClip*>(clip)->ReloadSound();
    // The close released every script filter's unit: each gets a new one, bypassed while its behaviour
    // is disabled, before the listeners and sources put them in their chains again.
    for (Object* behaviour : FindAllAudioObjects(ClassID(MonoBehaviour)))
        if (AudioCustomFilter* scriptFilter = GetAudioCustomFilter(*static_cast<Zelta::Component*>(behaviour), false))
        {
            scriptFilter->GetDSP();
            scriptFilter->ApplyEnabled();
        }
    // Waking each source again lets it set itself up on the new system, as after a load.
    for (Object* source : FindAllAudioObjects(ClassID(AudioSource)))
        source->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Walks the manager's list and not all loaded objects, so disabled listeners are left out;
    // they apply their filters when they are added. After a failed start ApplyFilters returns at
    // once.
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end(); node = node->GetNext())
        node->GetData()->ApplyFilters();
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end(); node = node->GetNext())
    {
        AudioReverbZone& zone = *node->GetData();
        // The close released the reverb, so it is made anew before the properties are applied to
        // it.
        zone.CreateReverb();
        zone.ApplyProperties();
    }
}

void AudioManager::Apply3DSettings()
{
    // The middle value, the kit's distance factor, is fixed at 1, so one world unit counts as one
    // metre. Needs the system object, so AwakeFromLoad calls it after the start has succeeded.
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A later load finds the kit running and skips to the settings. After a failed start, the next
    // load tries again.
    if (!m_SystemRunning)
    {
        InitAudioSystem();
        m_IsPaused = false;
        if (!m_SystemRunning)
            return;
    }
    // A start just above has made both modes equal, so this restarts the kit only when a load
    // brings another mode to a kit that was already running.
    if (m_AppliedSpeakerMode != m_DefaultSpeakerMode)
    {
        ReloadAudioSystem();
        // Without a running kit m_MainMix may be null, and the lines below use it.
        if (!m_SystemRunning)
            return;
    }
    // Loading puts the serialized volume back in force, replacing what SetListenerVolume had set.
    m_CurrentVolume = m_Volume;
    m_MainMix->setVolume(m_CurrentVolume);
    Apply3DSettings();
}

void AudioManager::SetSpeakerMode(int speakerMode)
{
    m_DefaultSpeakerMode = speakerMode;
    // Compares with the mode last asked for, so setting the same mode twice does not interrupt the
    // sound.
    if (m_DefaultSpeakerMode != m_AppliedSpeakerMode)
        ReloadAudioSystem();
}

void AudioManager::SetListenerVolume(float volume)
{
    // Without a running kit the volume is dropped, not kept for later.
    if (!m_SystemRunning)
        return;
    // Silent to full: a negative volume or a gain above 1 is not a volume the mix takes, and one that is
    // not a number leaves the last.
    if (!std::isfinite(volume))
        return;
    // 1.5 becomes 1 and -0.2 becomes 0. The result goes to m_CurrentVolume, which a restart
    // applies again; the serialized m_Volume is untouched.
    volume = std::clamp(volume, 0.0f, 1.0f);
    m_MainMix->setVolume(volume);
    m_CurrentVolume = volume;
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    // Asks the system object even when the kit is closed. The null arguments are values not wanted
    // here.
    if (m_System != nullptr)
        m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

void AudioManager::SetOutputSampleRate(int rate)
{
    // A restart stops all sound, so a rate already in use returns early.
    if (m_System == nullptr || rate == GetOutputSampleRate())
        return;
    // The kit accepts a new software format only before init, so it is closed first;
    // ReloadAudioSystem then starts it with the new rate.
    CloseAudioSystemForRestart();
    // A refused rate is logged and the restart goes on, since the kit is already closed and must
    // come back.
    if (m_System->setSoftwareFormat(rate, AudioKit::kFormatPCM16, 0, kAudioMaxInputChannels,
                                    kAudioLinearResampling) != AudioKit::kResultOK)
        ErrorString(Format("%dHz is an invalid output samplerate for this platform", rate));
    ReloadAudioSystem();
}

void AudioManager::SetDSPBufferSize(int length, int bufferCount)
{
    if (m_System == nullptr)
        return;
    // 32 becomes 64 and 10000 becomes 4096; bufferCount is passed on as given. Neither value is
    // written to m_DSPBufferSize.
    length = std::clamp(length, kAudioMinDSPBufferLength, kAudioMaxDSPBufferLength);
    // As with the sample rate, the block size has to be set between the close and the next init.
    CloseAudioSystemForRestart();
    if (m_System->setDSPBufferSize(unsigned(length), bufferCount) != AudioKit::kResultOK)
        ErrorString(
            Format("DSP ringbuffer of %d samples (x %d) is invalid for this platform", length, bufferCount));
    ReloadAudioSystem();
}
