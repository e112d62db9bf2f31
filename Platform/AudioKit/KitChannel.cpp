// Channels: handles to voices, and playSound.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// Runs `action` on the voice a handle names, with the mixer locked.
template <typename Action>
Result WithVoice(SystemState* state, const Channel& channel, Voice*& found, Action action)
{
    // The lock lives in the state, so a null state is turned away first. The action runs with
    // m_MixLock held and must not take it again, since std::mutex is not recursive.
    if (state == nullptr)
        return kResultInvalidHandle;
    std::lock_guard<std::mutex> lock(state->m_MixLock);
    found = state->FindVoice(channel);
    if (found == nullptr)
        return kResultInvalidHandle;
    return action(*found);
}

// The call is recorded before the handle is checked. `body` becomes a lambda, so a return inside
// it leaves the lambda and its value is passed on by WithVoice. Braces do not shield commas from
// the preprocessor: a comma outside parentheses in a body would split the macro argument.
#define AUDIOKIT_CHANNEL_CALL(name, body)                                                                    \
    AUDIOKIT_RECORD(name);                                                                                   \
    Voice* voiceFound = nullptr;                                                                             \
    return WithVoice(m_System, *this, voiceFound, [&](Voice & voice) -> Result body)

// Null counts as valid because set3DAttributes reads it as "leave unchanged"; a caller that needs
// a vector tests for null itself.
bool ValidVector(const Vector* vector)
{
    return vector == nullptr ||
           (std::isfinite(vector->x) && std::isfinite(vector->y) && std::isfinite(vector->z));
}
} // namespace

// The low 16 bits of a handle are the voice index and the high 16 bits its reuse count: 0x00030005
// names voice 5 while that voice's count is 3. A count of 0 marks a voice never taken, so an
// all-zero handle does not match voice 0. Stopped voices are still found, until TakeVoice gives
// them a new count. The caller holds m_MixLock, as the returned pointer is only good while the
// voice cannot be taken.
Voice* SystemState::FindVoice(const Channel& channel)
{
    const uint32_t index = channel.m_Handle & 0xFFFF;
    if (channel.m_System != this || index >= m_Voices.size())
        return nullptr;
    Voice& voice = m_Voices[index];
    return (channel.m_Handle >> 16) == (voice.m_Reuse & 0xFFFF) && voice.m_Reuse != 0 ? &voice : nullptr;
}

// Leaves the reuse count, history and settings alone, so the handle keeps working after a stop.
// The DSP is told it no longer plays as a channel before its pointer is dropped.
void SystemState::StopVoice(Voice& voice)
{
    voice.m_Active = false;
    voice.m_Sound = nullptr;
    if (voice.m_DSP != nullptr)
        voice.m_DSP->m_PlayingAsChannel = false;
    voice.m_DSP = nullptr;
}

// Takes the first inactive voice or, if all are active, steals one; paused voices count as active.
// The caller holds m_MixLock, and m_Voices must not be empty.
Voice* SystemState::TakeVoice(Channel* channel)
{
    size_t chosen = m_Voices.size();
    for (size_t i = 0; i < m_Voices.size() && chosen == m_Voices.size(); ++i)
        if (!m_Voices[i].m_Active)
            chosen = i;
    if (chosen == m_Voices.size())
    {
        // The largest priority number loses its voice, and >= picks the last among equals:
        // priorities 128, 200, 200, 50 give index 2.
        chosen = 0;
        for (size_t i = 1; i < m_Voices.size(); ++i)
            if (m_Voices[i].m_Priority >= m_Voices[chosen].m_Priority)
                chosen = i;
    }
    Voice& voice = m_Voices[chosen];
    StopVoice(voice);
    // Skips counts whose low 16 bits are 0, which FindVoice refuses: 0 goes to 1, and 0xFFFF goes
    // to 1 instead of 0x10000.
    const uint32_t reuse = ((voice.m_Reuse + 1) & 0xFFFF) == 0 ? 1 : voice.m_Reuse + 1;
    // The history and the count must outlive the assignment of a fresh Voice, which resets every
    // other field to its default. Putting the raised count back is what makes handles to the
    // former sound fail.
    OutputHistory history = std::move(voice.m_History);
    voice = Voice();
    voice.m_History = std::move(history);
    voice.m_History.Reset();
    voice.m_Reuse = reuse;
    voice.m_Active = true;
    voice.m_Group = Master();
    *channel = MakeChannel(uint32_t(chosen));
    return &voice;
}

Result System::playSound(Sound* sound, bool paused, Channel* channel)
{
    AUDIOKIT_RECORD("System::playSound");
    if (sound == nullptr || channel == nullptr)
        return kResultInvalidParam;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    SoundImpl* played = Impl(sound);
    // Held to the end, so the mixer does not see the voice active before its sound, frequency,
    // mode and pause flag are set.
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    // A stream has one read position: playing it again takes it from the channel that had it.
    if (played->m_Mode & kModeCreateStream)
        for (Voice& voice : m_State->m_Voices)
            if (voice.m_Active && voice.m_Sound == played)
                m_State->StopVoice(voice);
    // Runs after the stream's former voice is stopped, so that voice can be picked again. It also
    // fills in *channel.
    Voice* voice = m_State->TakeVoice(channel);
    voice->m_Sound = played;
    // The channel starts with its own copy of frequency and mode, so setFrequency and setMode
    // change this playback and not the sound.
    voice->m_Frequency = played->m_Frequency;
    voice->m_Mode = played->m_Mode;
    voice->m_Paused = paused;
    return kResultOK;
}

Result Channel::stop()
{
    AUDIOKIT_CHANNEL_CALL("Channel::stop", {
        m_System->StopVoice(voice);
        return kResultOK;
    });
}

// A 3D channel works out where it is heard as it is unpaused, so its first block does not wait for
// the next update at full, centred level.
Result Channel::setPaused(bool paused)
{
    AUDIOKIT_RECORD("Channel::setPaused");
    if (m_System == nullptr)
        return kResultInvalidHandle;
    Pending3D entry;
    {
        std::lock_guard<std::mutex> lock(m_System->m_MixLock);
        Voice* voice = m_System->FindVoice(*this);
        if (voice == nullptr)
            return kResultInvalidHandle;
        // Pausing, a voice that already runs, and a voice that is 2D or stopped need no 3D result,
        // so the flag is set at once. Otherwise Collect3D has copied the parameters into `entry`
        // and the voice stays paused for now.
        if (paused || !voice->m_Paused || !m_System->Collect3D(m_Handle & 0xFFFF, entry))
        {
            voice->m_Paused = paused;
            return kResultOK;
        }
    }
    // Worked out with the lock released, because a custom rolloff callback runs here, and a
    // Channel call made from it would lock the same mutex again on this thread.
    m_System->Compute3DResult(entry);
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // The result is stored before the flag is cleared, under one lock, so the mixer cannot meet
    // the voice unpaused with an old result. The handle is looked up again because the voice may
    // have been taken meanwhile; then nothing changes and the call still returns kResultOK.
    m_System->Apply3D(entry);
    if (Voice* voice = m_System->FindVoice(*this))
        voice->m_Paused = false;
    return kResultOK;
}

Result Channel::getPaused(bool* paused)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getPaused", {
        if (paused == nullptr)
            return kResultInvalidParam;
        *paused = voice.m_Paused;
        return kResultOK;
    });
}

// A paused channel counts as playing. A stopped one gives false with kResultOK until its voice is
// taken for another sound, after which the handle is invalid.
Result Channel::isPlaying(bool* playing)
{
    AUDIOKIT_CHANNEL_CALL("Channel::isPlaying", {
        if (playing == nullptr)
            return kResultInvalidParam;
        *playing = voice.m_Active;
        return kResultOK;
    });
}

// Negative volumes become 0, and there is no upper limit: 2.5 is kept. Infinity has to be refused
// here because std::max would let it through.
Result Channel::setVolume(float volume)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setVolume", {
        if (!std::isfinite(volume))
            return kResultInvalidParam;
        voice.m_Volume = std::max(0.0f, volume);
        return kResultOK;
    });
}

Result Channel::setFrequency(float frequency)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setFrequency", {
        if (!std::isfinite(frequency))
            return kResultInvalidParam;
        voice.m_Frequency = std::max(0.0f, frequency);
        return kResultOK;
    });
}

Result Channel::getFrequency(float* frequency)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getFrequency", {
        if (frequency == nullptr)
            return kResultInvalidParam;
        *frequency = voice.m_Frequency;
        return kResultOK;
    });
}

// Values outside -1 to 1 are pulled in, so 1.5 becomes 1. NaN is refused first, since std::clamp
// would hand it back unchanged.
Result Channel::setPan(float pan)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setPan", {
        if (!std::isfinite(pan))
            return kResultInvalidParam;
        voice.m_Pan = std::clamp(pan, -1.0f, 1.0f);
        return kResultOK;
    });
}

Result Channel::setMute(bool mute)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setMute", {
        voice.m_Mute = mute;
        return kResultOK;
    });
}

// 0 to 256, both included. The higher the number, the sooner TakeVoice steals the voice.
Result Channel::setPriority(int priority)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setPriority", {
        if (priority < 0 || priority > 256)
            return kResultInvalidParam;
        voice.m_Priority = priority;
        return kResultOK;
    });
}

// The loop bits and the 2D/3D bits are two separate groups, and a group is replaced only if `mode`
// names one of its bits: kModeLoopNormal on a voice with kModeLoopOff and kMode3D leaves
// kModeLoopNormal and kMode3D. The custom rolloff bit can be added but not removed here, and other
// bits are ignored.
Result Channel::setMode(unsigned mode)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setMode", {
        if (mode & (kModeLoopOff | kModeLoopNormal))
            voice.m_Mode = (voice.m_Mode & ~(kModeLoopOff | kModeLoopNormal)) |
                           (mode & (kModeLoopOff | kModeLoopNormal));
        if (mode & (kMode2D | kMode3D))
            voice.m_Mode = (voice.m_Mode & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
        if (mode & kMode3DCustomRolloff)
            voice.m_Mode |= kMode3DCustomRolloff;
        return kResultOK;
    });
}

// The mask hides bits that playSound copied from the sound, such as kModeCreateStream.
Result Channel::getMode(unsigned* mode)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getMode", {
        if (mode == nullptr)
            return kResultInvalidParam;
        *mode = voice.m_Mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D | kMode3DCustomRolloff);
        return kResultOK;
    });
}

// Without a sound the call does nothing and succeeds. The end itself is out of range: a sound of
// 1000 frames accepts positions below 1000.
Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setPosition", {
        if (voice.m_Sound == nullptr)
            return kResultOK;
        const double frames = FramesFromUnit(*voice.m_Sound, position, unit);
        if (frames < 0)
            return kResultInvalidParam;
        if (frames >= voice.m_Sound->m_Frames)
            return kResultInvalidPosition;
        voice.m_Position = frames;
        return kResultOK;
    });
}

// The voice's position can lie between two frames; the fraction is dropped before conversion, so
// 441.7 counts as frame 441.
Result Channel::getPosition(unsigned* position, TimeUnit unit)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getPosition", {
        if (position == nullptr)
            return kResultInvalidParam;
        *position = 0;
        if (voice.m_Sound == nullptr)
            return kResultOK;
        return UnitsFromFrames(*voice.m_Sound, unsigned(voice.m_Position), unit, position);
    });
}

// Start and end are stored separately, so setting one leaves the other as it was.
Result Channel::setDelay(DelayType type, uint64_t dspClock)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setDelay", {
        if (type == kDelayDSPClockStart)
            voice.m_DelayStart = dspClock;
        else if (type == kDelayDSPClockEnd)
            voice.m_DelayEnd = dspClock;
        else
            return kResultInvalidParam;
        return kResultOK;
    });
}

Result Channel::getDelay(DelayType type, uint64_t* dspClock)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getDelay", {
        if (dspClock == nullptr || (type != kDelayDSPClockStart && type != kDelayDSPClockEnd))
            return kResultInvalidParam;
        *dspClock = type == kDelayDSPClockStart ? voice.m_DelayStart : voice.m_DelayEnd;
        return kResultOK;
    });
}

// Null puts the channel back in the master group, where TakeVoice places each new voice.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setChannelGroup", {
        voice.m_Group = group != nullptr ? Impl(group) : m_System->Master();
        return kResultOK;
    });
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getChannelGroup", {
        if (group == nullptr)
            return kResultInvalidParam;
        *group = voice.m_Group;
        return kResultOK;
    });
}

// Both vectors are checked before either is stored, so a refused call changes nothing. The new
// values are heard once System::update, or setPaused on unpausing, works out the 3D result again.
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DAttributes", {
        if (!ValidVector(position) || !ValidVector(velocity))
            return kResultInvalidParam;
        if (position != nullptr)
            voice.m_3D.m_Position = *position;
        if (velocity != nullptr)
            voice.m_3D.m_Velocity = *velocity;
        return kResultOK;
    });
}

// The negated comparisons also refuse NaN, for which every comparison is false. With distances 1
// and 10 and a rolloff scale of 1, DefaultRolloff gives 1 / (1 + 4) = 0.2 at distance 5, and
// nothing falls further beyond 10.
Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DMinMaxDistance", {
        if (!(minDistance >= 0) || !(maxDistance >= minDistance))
            return kResultInvalidParam;
        voice.m_3D.m_MinDistance = minDistance;
        voice.m_3D.m_MaxDistance = maxDistance;
        return kResultOK;
    });
}

// Angles are full cone widths in degrees, so ConeGain compares them with twice the angle off the
// axis. With 90, 180 and 0.2, a listener 67.5 degrees off axis counts as 135, halfway, and gets
// 0.6. Equal angles give a hard edge without reaching the division, and an inside angle of 360
// turns the cone off.
Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DConeSettings", {
        if (!(insideAngle >= 0 && insideAngle <= 360) ||
            !(outsideAngle >= insideAngle && outsideAngle <= 360) ||
            !(outsideVolume >= 0 && outsideVolume <= 1))
            return kResultInvalidParam;
        voice.m_3D.m_ConeInside = insideAngle;
        voice.m_3D.m_ConeOutside = outsideAngle;
        voice.m_3D.m_ConeOutsideVolume = outsideVolume;
        return kResultOK;
    });
}

// Any length will do, as ConeGain normalizes it; a zero vector leaves the cone without effect.
Result Channel::set3DConeOrientation(const Vector* orientation)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DConeOrientation", {
        if (orientation == nullptr || !ValidVector(orientation))
            return kResultInvalidParam;
        voice.m_3D.m_ConeOrientation = *orientation;
        return kResultOK;
    });
}

// Compute3D multiplies the pan by the cosine of half this angle: 0 keeps the full pan, 180 centres
// the source and 360 swaps left and right.
Result Channel::set3DSpread(float angle)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DSpread", {
        if (!(angle >= 0 && angle <= 360))
            return kResultInvalidParam;
        voice.m_3D.m_Spread = angle;
        return kResultOK;
    });
}

Result Channel::get3DSpread(float* angle)
{
    AUDIOKIT_CHANNEL_CALL("Channel::get3DSpread", {
        if (angle == nullptr)
            return kResultInvalidParam;
        *angle = voice.m_3D.m_Spread;
        return kResultOK;
    });
}

Result Channel::set3DPanLevel(float level)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DPanLevel", {
        if (!(level >= 0 && level <= 1))
            return kResultInvalidParam;
        voice.m_3D.m_PanLevel = level;
        return kResultOK;
    });
}

Result Channel::get3DPanLevel(float* level)
{
    AUDIOKIT_CHANNEL_CALL("Channel::get3DPanLevel", {
        if (level == nullptr)
            return kResultInvalidParam;
        *level = voice.m_3D.m_PanLevel;
        return kResultOK;
    });
}

// Multiplies the system's Doppler scale. At 0 both approach speeds drop out and the pitch is 1.
Result Channel::set3DDopplerLevel(float level)
{
    AUDIOKIT_CHANNEL_CALL("Channel::set3DDopplerLevel", {
        if (!(level >= 0 && level <= 5))
            return kResultInvalidParam;
        voice.m_3D.m_DopplerLevel = level;
        return kResultOK;
    });
}

// Gives null with kResultOK when the voice has no sound, as after a stop.
Result Channel::getCurrentSound(Sound** sound)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getCurrentSound", {
        if (sound == nullptr)
            return kResultInvalidParam;
        *sound = voice.m_Sound;
        return kResultOK;
    });
}

// The pointer survives a stop and is dropped when TakeVoice resets the voice for another sound.
Result Channel::setUserData(void* userData)
{
    AUDIOKIT_CHANNEL_CALL("Channel::setUserData", {
        voice.m_UserData = userData;
        return kResultOK;
    });
}

Result Channel::getUserData(void** userData)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getUserData", {
        if (userData == nullptr)
            return kResultInvalidParam;
        *userData = voice.m_UserData;
        return kResultOK;
    });
}

// Computed with the mixer locked so the history cannot change meanwhile; the mixer waits for as
// long as it takes. The arguments are passed on unchecked by this method.
Result Channel::getSpectrum(float* spectrum, int numValues, int channelOffset, SpectrumWindow window)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getSpectrum", {
        return ComputeSpectrum(voice.m_History, spectrum, numValues, channelOffset, window);
    });
}

// At most kHistoryFrames values of a single mix channel can be asked for; channelOffset selects
// that channel, counted from 0.
Result Channel::getWaveData(float* wave, int numValues, int channelOffset)
{
    AUDIOKIT_CHANNEL_CALL("Channel::getWaveData", {
        if (wave == nullptr || numValues <= 0 || numValues > kHistoryFrames || channelOffset < 0 ||
            channelOffset >= kMixChannels)
            return kResultInvalidParam;
        voice.m_History.Latest(wave, numValues, channelOffset);
        return kResultOK;
    });
}

#undef AUDIOKIT_CHANNEL_CALL
} // namespace AudioKit
