// The system object: settings before init, the output, groups, DSP units, channels, update and close.
#include "Platform/AudioKit/KitOutput.h"
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cstring>

namespace AudioKit
{
namespace
{
// Carries out the public System calls on the SystemState behind the facade. Output type, speaker
// mode, mix format and block size are refused once init has succeeded, because init builds the
// voices, mix buffers and master group from them before it creates the output that runs the mixer.
// From then on, calls that change objects the mixer reads take m_MixLock, while plain settings are
// stored without it. close ends the threads, then frees the objects but keeps the settings;
// release also destroys the state.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
constexpr unsigned kMaxDSPBufferLength = 16384;
constexpr int kMaxVoices = 4093; // the voice index must fit the handle's low 16 bits with room to spare

// Takes no lock, so once the mixer runs the caller must hold m_MixLock. The group comes back
// without a parent: createChannelGroup links it, init leaves the master unlinked.
GroupImpl* NewGroup(SystemState& state, const char* name)
{
    GroupImpl* group = new GroupImpl(&state);
    // m_Name starts zeroed and at most 63 characters are copied, so it stays terminated; a
    // 70-character name loses its last 7.
    if (name != nullptr)
        std::strncpy(group->m_Name, name, sizeof(group->m_Name) - 1);
    // One full block, 2048 floats at the default 1024 frames. The size stays right because
    // setDSPBufferSize is refused after init.
    group->m_Buffer.assign(size_t(state.m_DSPBufferLength) * kMixChannels, 0.0f);
    group->m_History.Reset();
    state.m_Groups.push_back(group);
    return group;
}
} // namespace

Result Debug_SetLevel(unsigned level)
{
    (void)level;
    AUDIOKIT_RECORD("Debug_SetLevel");
    return kResultOK;
}

// The facade handed out is a member of the new SystemState, so the caller must end it with
// System::release, not delete.
Result System_Create(System** system)
{
    AUDIOKIT_RECORD("System_Create");
    if (system == nullptr)
        return kResultInvalidParam;
    *system = &(new SystemState())->m_Facade;
    return kResultOK;
}

// Probes the device on each call, so the answer, 0 or 1, can change between calls.
Result System::getNumDrivers(int* count)
{
    AUDIOKIT_RECORD("System::getNumDrivers");
    if (count == nullptr)
        return kResultInvalidParam;
    *count = OpenALDeviceOpens() ? 1 : 0;
    return kResultOK;
}

Result System::getDriver(int* driver)
{
    AUDIOKIT_RECORD("System::getDriver");
    if (driver == nullptr)
        return kResultInvalidParam;
    *driver = m_State->m_Driver;
    return kResultOK;
}

Result System::setDriver(int driver)
{
    AUDIOKIT_RECORD("System::setDriver");
    int count = 0;
    getNumDrivers(&count);
    // With no device the count is 0, but the limit is raised to 1, so driver 0 is still accepted
    // and driver 1 refused.
    if (driver < 0 || driver >= std::max(count, 1))
        return kResultInvalidParam;
    m_State->m_Driver = driver;
    return kResultOK;
}

Result System::getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency,
                             int* speakerMode)
{
    AUDIOKIT_RECORD("System::getDriverCaps");
    if (driver < 0)
        return kResultInvalidParam;
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = kMinSampleRate;
    if (maxFrequency != nullptr)
        *maxFrequency = kMaxSampleRate;
    if (speakerMode != nullptr)
        *speakerMode = kSpeakerModeStereo;
    return kResultOK;
}

Result System::setOutput(OutputType output)
{
    AUDIOKIT_RECORD("System::setOutput");
    if (m_State->m_Initialized)
        return kResultInitialized;
    if (output < kOutputAutoDetect || output > kOutputLoopback)
        return kResultInvalidParam;
    m_State->m_Output = output;
    return kResultOK;
}

Result System::getOutput(OutputType* output)
{
    AUDIOKIT_RECORD("System::getOutput");
    if (output == nullptr)
        return kResultInvalidParam;
    *output = m_State->m_Output;
    return kResultOK;
}

// The mode is only stored here; getSoftwareFormat goes on reporting kMixChannels channels.
Result System::setSpeakerMode(int speakerMode)
{
    AUDIOKIT_RECORD("System::setSpeakerMode");
    if (m_State->m_Initialized)
        return kResultInitialized;
    if (speakerMode < 0 || speakerMode >= kSpeakerModeCount)
        return kResultInvalidParam;
    m_State->m_SpeakerMode = speakerMode;
    return kResultOK;
}

Result System::setStreamBufferSize(unsigned size, TimeUnit unit)
{
    AUDIOKIT_RECORD("System::setStreamBufferSize");
    if (size == 0 || (unit != kTimeUnitMS && unit != kTimeUnitPCM && unit != kTimeUnitPCMBytes))
        return kResultInvalidParam;
    m_State->m_StreamBufferSize = size;
    m_State->m_StreamBufferUnit = unit;
    return kResultOK;
}

Result System::getStreamBufferSize(unsigned* size, TimeUnit* unit)
{
    AUDIOKIT_RECORD("System::getStreamBufferSize");
    if (size != nullptr)
        *size = m_State->m_StreamBufferSize;
    if (unit != nullptr)
        *unit = m_State->m_StreamBufferUnit;
    return kResultOK;
}

Result System::setCallback(SystemCallback callback)
{
    AUDIOKIT_RECORD("System::setCallback");
    m_State->m_Callback = callback;
    return kResultOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    AUDIOKIT_RECORD("System::set3DRolloffCallback");
    m_State->m_RolloffCallback = callback;
    return kResultOK;
}

Result System::init(int maxChannels, unsigned flags, void* extraDriverData)
{
    (void)flags;
    (void)extraDriverData;
    AUDIOKIT_RECORD("System::init");
    SystemState& state = *m_State;
    if (state.m_Initialized)
        return kResultInitialized;
    if (maxChannels <= 0 || maxChannels > kMaxVoices)
        return kResultInvalidParam;

    // A voice's history is allocated when the voice first plays: most of them never do.
    state.m_Voices.assign(size_t(maxChannels), Voice());
    // At 1024 frames this is 2048 floats, and the scratch below 4096: a stereo input and a stereo
    // output block.
    state.m_VoiceBuffer.assign(size_t(state.m_DSPBufferLength) * kMixChannels, 0.0f);
    state.m_Scratch.assign(size_t(state.m_DSPBufferLength) * kMixChannels * 2, 0.0f);
    state.m_DSPClock.store(0);
    // Must be the first group added, since Master() returns m_Groups[0].
    NewGroup(state, "ChannelGroup master");

    Result result = kResultOK;
    // The device follows what RecordedOutput returns, while getOutput keeps reporting the stored
    // setting.
    const OutputType output = RecordedOutput(state.m_Output);
    if (output == kOutputLoopback)
        state.m_OutputDevice = CreateLoopbackOutput(state, result);
    else if (output == kOutputAutoDetect)
    {
        // Auto-detect does not fall back to the no-sound output: without an OpenAL device, init
        // fails.
        if (OpenALDeviceOpens())
            state.m_OutputDevice = CreateOpenALOutput(state, result);
        else
            result = kResultOutputInit;
    }
    else
        state.m_OutputDevice = CreateNoSoundOutput(state);
    // A group left behind would keep its place at m_Groups[0] and be taken for the master by the
    // next init. m_Initialized is still false here, so init can be tried again.
    if (result != kResultOK)
    {
        state.m_OutputDevice.reset();
        for (GroupImpl* group : state.m_Groups)
            delete group;
        state.m_Groups.clear();
        state.m_Voices.clear();
        return result;
    }
    state.m_Initialized = true;
    return kResultOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    AUDIOKIT_RECORD("System::createChannelGroup");
    if (group == nullptr)
        return kResultInvalidParam;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    // Creating and linking happen under one lock, so the mixer cannot meet a group that is listed
    // but has no parent yet.
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    GroupImpl* created = NewGroup(*m_State, name);
    created->m_Parent = m_State->Master();
    created->m_Parent->m_Children.push_back(created);
    *group = created;
    return kResultOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    AUDIOKIT_RECORD("System::getMasterChannelGroup");
    if (group == nullptr)
        return kResultInvalidParam;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    *group = m_State->Master();
    return kResultOK;
}

// Only the sample rate and the input channel limit come from settings; the other values are fixed.
// A null pointer skips its value.
Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* outputChannels,
                                 int* maxInputChannels, int* resampleMethod, int* bits)
{
    AUDIOKIT_RECORD("System::getSoftwareFormat");
    if (sampleRate != nullptr)
        *sampleRate = m_State->m_SampleRate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    if (outputChannels != nullptr)
        *outputChannels = kMixChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_State->m_MaxInputChannels;
    if (resampleMethod != nullptr)
        *resampleMethod = 1;
    if (bits != nullptr)
        *bits = 32;
    return kResultOK;
}

// Keeps the rate and the input channel limit. outputChannels is checked against 0 to 8 but not
// stored.
Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int outputChannels, int maxInputChannels,
                                 int resampleMethod)
{
    (void)format;
    (void)resampleMethod;
    AUDIOKIT_RECORD("System::setSoftwareFormat");
    if (m_State->m_Initialized)
        return kResultInitialized;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || outputChannels < 0 ||
        outputChannels > 8 || maxInputChannels < 0 || maxInputChannels > 16)
        return kResultInvalidParam;
    m_State->m_SampleRate = sampleRate;
    m_State->m_MaxInputChannels = maxInputChannels;
    return kResultOK;
}

Result System::getDSPBufferSize(unsigned* length, int* numBuffers)
{
    AUDIOKIT_RECORD("System::getDSPBufferSize");
    if (length != nullptr)
        *length = m_State->m_DSPBufferLength;
    if (numBuffers != nullptr)
        *numBuffers = m_State->m_DSPBufferCount;
    return kResultOK;
}

Result System::setDSPBufferSize(unsigned length, int numBuffers)
{
    AUDIOKIT_RECORD("System::setDSPBufferSize");
    if (m_State->m_Initialized)
        return kResultInitialized;
    if (length == 0 || length > kMaxDSPBufferLength || numBuffers < 2 || numBuffers > 16)
        return kResultInvalidParam;
    m_State->m_DSPBufferLength = length;
    m_State->m_DSPBufferCount = numBuffers;
    return kResultOK;
}

// The clock is atomic, so reading it does not wait for the mixer to finish a block.
Result System::getDSPClock(uint64_t* clock)
{
    AUDIOKIT_RECORD("System::getDSPClock");
    if (clock == nullptr)
        return kResultInvalidParam;
    *clock = m_State->m_DSPClock.load();
    return kResultOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    AUDIOKIT_RECORD("System::set3DSettings");
    // The tests are negated so that NaN, for which each comparison is false, is refused as well.
    // The scales may be 0, the distance factor may not.
    if (!(dopplerScale >= 0) || !(distanceFactor > 0) || !(rolloffScale >= 0))
        return kResultInvalidParam;
    m_State->m_DopplerScale = dopplerScale;
    m_State->m_DistanceFactor = distanceFactor;
    m_State->m_RolloffScale = rolloffScale;
    return kResultOK;
}

// A null pointer leaves that attribute as it was, so a caller can move the listener without
// touching its orientation.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    AUDIOKIT_RECORD("System::set3DListenerAttributes");
    if (listener != 0)
        return kResultInvalidParam;
    if (position != nullptr)
        m_State->m_ListenerPosition = *position;
    if (velocity != nullptr)
        m_State->m_ListenerVelocity = *velocity;
    if (forward != nullptr)
        m_State->m_ListenerForward = *forward;
    if (up != nullptr)
        m_State->m_ListenerUp = *up;
    return kResultOK;
}

Result System::playDSP(DSP* dsp, bool paused, Channel* channel)
{
    AUDIOKIT_RECORD("System::playDSP");
    if (dsp == nullptr || channel == nullptr)
        return kResultInvalidParam;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    DSPImpl* unit = Impl(dsp);
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    // The unit leaves its group's chain first, so that it is not run there and as a voice's source
    // at once.
    m_State->DetachDSP(unit);
    // TakeVoice resets the voice, so the fields below must be set after it. The lock is held
    // throughout, so the mixer cannot play a block before m_Paused is in place.
    Voice* voice = m_State->TakeVoice(channel);
    voice->m_DSP = unit;
    voice->m_Frequency = float(m_State->m_SampleRate);
    voice->m_Paused = paused;
    unit->m_PlayingAsChannel = true;
    return kResultOK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    AUDIOKIT_RECORD("System::createDSP");
    if (description == nullptr || dsp == nullptr)
        return kResultInvalidParam;
    DSPImpl* unit = new DSPImpl(m_State);
    // Copied by value: the caller's struct may go after the call, but whatever userData points to
    // is shared.
    unit->m_Description = *description;
    unit->m_State.instance = unit;
    unit->m_State.userData = description->userData;
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    m_State->m_DSPs.push_back(unit);
    *dsp = unit;
    return kResultOK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    AUDIOKIT_RECORD("System::createDSPByType");
    if (dsp == nullptr)
        return kResultInvalidParam;
    // Built before the lock is taken, so the mixer is not held up. A type that yields no effect is
    // refused before a unit is allocated.
    std::unique_ptr<Effect> effect = CreateEffect(type, m_State->m_SampleRate);
    if (!effect)
        return kResultInvalidParam;
    DSPImpl* unit = new DSPImpl(m_State);
    unit->m_Effect = std::move(effect);
    unit->m_State.instance = unit;
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    m_State->m_DSPs.push_back(unit);
    *dsp = unit;
    return kResultOK;
}

// Does not check m_Initialized, so it also frees units created before init, and release can call
// it again after a close, when the lists are empty. Object pointers handed out earlier are invalid
// afterwards.
Result System::close()
{
    AUDIOKIT_RECORD("System::close");
    SystemState& state = *m_State;
    // Recording threads write into sounds and the mixer reads them, so both must end before a
    // sound is deleted.
    state.StopCaptures(nullptr);
    state.StopOutput();
    // Joins every loader before the first delete. m_MixLock must be free here, because a loader
    // takes it to finish and the join would otherwise wait forever. Destroying a std::thread that
    // is still joinable would terminate the program.
    for (SoundImpl* sound : state.m_Sounds)
        sound->StopLoader();
    for (SoundImpl* sound : state.m_Sounds)
        delete sound;
    for (GroupImpl* group : state.m_Groups)
        delete group;
    for (DSPImpl* dsp : state.m_DSPs)
        delete dsp;
    for (ReverbImpl* reverb : state.m_Reverbs)
        delete reverb;
    state.m_Reverbs.clear();
    state.m_MasterReverb.reset();
    state.m_MasterReverbLevel = 0.0f;
    state.m_Sounds.clear();
    state.m_Groups.clear();
    state.m_DSPs.clear();
    state.m_Voices.clear();
    state.m_Initialized = false;
    return kResultOK;
}

Result System::release()
{
    AUDIOKIT_RECORD("System::release");
    close();
    // m_Facade lives inside m_State, so this destroys the current object too; nothing after it may
    // touch a member.
    delete m_State;
    return kResultOK;
}

Result System::renderLoopback(float* out, unsigned frames)
{
    AUDIOKIT_RECORD("System::renderLoopback");
    if (out == nullptr)
        return kResultInvalidParam;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    // No lock is taken here, because the mixer locks m_MixLock itself for each block and a
    // std::mutex cannot be locked twice by one thread.
    return m_State->m_OutputDevice->Render(out, frames);
}

// close calls this without holding m_MixLock, which a mixer in the middle of a block needs.
void SystemState::StopOutput()
{
    m_OutputDevice.reset();
}
} // namespace AudioKit
