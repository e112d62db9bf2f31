// AudioSource: construction, the stored form, playing, pausing and stopping, and its channel groups.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipMovie.h"
#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_CLASS_WITH_CALLBACKS(AudioSource, &AudioSource::InitializeClass, nullptr, nullptr)

namespace
{
const double kDeprecatedPlayRate = 44100.0;
} // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ConeInsideAngle(360.0f), m_ConeOutsideAngle(360.0f), m_ConeOutsideVolume(1.0f),
      m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f), m_MaxDistance(500.0f), m_Pan2D(0.0f),
      m_Pitch(1.0f), m_Volume(1.0f), m_RolloffMode(0), m_Loop(false), m_Mute(false), m_BypassEffects(false),
      m_IgnoreListenerPause(false), m_Node(this), m_ChannelUnit(nullptr), m_ScheduledNode(this), m_ScheduledRequest(0.0),
      m_DryGroup(nullptr), m_WetGroup(nullptr), m_IgnoreListenerVolume(false), m_PlayOnAwake(true),
      m_HasScheduledStartDelay(false), m_HasScheduledEndDelay(false),
      m_VelocityUpdateMode(kVelocityUpdateModeAuto), m_LastPosition(Vector3f::zero),
      m_LastVelocity(Vector3f::zero), m_SamplePosition(0), m_Paused(true)
{
    // The initializers leave the three curves empty; Reset gives them their default keys by way of
    // CheckConsistency.
    Reset();
}

AudioSource::~AudioSource()
{
    ShutdownAudio();
}

// ---- stored form ----------------------------------------------------------------------------------------
// Version 1 kept a volume range and a rolloff factor instead of curves: the rolloff curve is rebuilt
// from them and the source rolls off by it.
template <class TransferFunction> void AudioSource::TransferVersionOne(TransferFunction& transfer)
{
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    LegacyRolloff legacy;
    transfer.Transfer(legacy.minVolume, "m_MinVolume");
    transfer.Transfer(legacy.maxVolume, "m_MaxVolume");
    transfer.Transfer(legacy.rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    // The volume is built into the curve's gains, so it must have been read before the curve is
    // made.
    legacy.volume = m_Volume;
    // Version 1 has no max distance to read, so the curve spans the value already in the field,
    // 500 on a fresh object.
    BuildLegacyRolloffCurve(legacy, m_MaxDistance, m_RolloffCustomCurve);
    m_RolloffMode = kRolloffCustom;
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Version 1 has its own set and order of fields, so it is read apart. The early return also
    // skips the curve scaling further down, which BuildLegacyRolloffCurve has already done.
    if (transfer.IsOldVersion(1))
    {
        TransferVersionOne(transfer);
        return;
    }
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // The order of fields and the places of Align are the stored format: moving either one shifts
    // what later fields read from existing data.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.TransferWithTypeString(m_RolloffMode, "rolloffMode", "SInt32");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    // Version 2 kept curve times in world units; they are fractions of the max distance now.
    if (transfer.IsOldVersion(2) && m_MaxDistance > 0.0f)
        for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
            ScaleAudioCurveTimes(*curve, m_MaxDistance);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioSource)

namespace
{
// A curve of one key keeps its value within 0..1.
void ClampSingleKey(AnimationCurve& curve)
{
    // The key is also moved to time 0 with flat slopes. Curves of several keys pass unchanged,
    // even with values outside the range.
    if (curve.GetKeyCount() == 1)
        SetSingleKeyAudioCurve(curve, std::clamp(curve.GetKey(0).value, 0.0f, 1.0f));
}
} // namespace

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The minimum has to be clamped first, as the maximum is measured from it. With both at 0 the
    // maximum becomes 1e-06, which keeps it from being zero.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 1e-06f);
    // The default rolloff goes from full gain at the source to silence at the max distance, time
    // 1, with flat slopes at both ends. It is made only for an empty curve, so stored keys
    // survive.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.GetKeys().push_back(Keyframe{0.0f, 1.0f, 0.0f, 0.0f});
        m_RolloffCustomCurve.GetKeys().push_back(Keyframe{1.0f, 0.0f, 0.0f, 0.0f});
        m_RolloffCustomCurve.InvalidateCache();
    }
    ClampSingleKey(m_RolloffCustomCurve);
    // An empty pan level curve means fully 3D at every distance, and an empty spread curve below
    // means no spread.
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKeyAudioCurve(m_PanLevelCustomCurve, 1.0f);
    ClampSingleKey(m_PanLevelCustomCurve);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKeyAudioCurve(m_SpreadCustomCurve, 0.0f);
    ClampSingleKey(m_SpreadCustomCurve);
}

void AudioSource::Reset()
{
    Super::Reset();
    m_ConeInsideAngle = m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_RolloffMode = 0;
    m_Loop = m_Mute = m_BypassEffects = false;
    m_PlayOnAwake = true;
    // The curves are only emptied here; CheckConsistency sees no keys and puts in the defaults, so
    // those values are kept in one place.
    m_RolloffCustomCurve.GetKeys().clear();
    m_PanLevelCustomCurve.GetKeys().clear();
    m_SpreadCustomCurve.GetKeys().clear();
    CheckConsistency();
}

// ---- life in the manager --------------------------------------------------------------------------------
void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (IsActive())
        AssignChannelGroups();
    ApplyCachedParameters();
    // The last position starts where the object is now. Left at an old value, it would make a
    // newly loaded or activated object seem to have jumped here.
    if (IsActive() &&
        (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)))
        m_LastPosition = GetGameObject().GetComponent<Transform>().GetPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    // The source starts by itself only while the world plays, and a source that is already playing
    // is not started over.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && IsActive() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::ShutdownAudio()
{
    // The channels stop before the filter units and groups are released, so none of this source's
    // channels still plays through them.
    Stop();
    ReleaseFilterUnits(GetGameObjectPtr(), true);
    ReleaseChannelGroups();
}

// ---- channel groups -------------------------------------------------------------------------------------
void AudioSource::AssignChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    AudioKit::System* system = manager->GetSystem();
    // Groups are made once and kept. If one creation fails, the next call tries again for the
    // missing one only.
    if (m_DryGroup == nullptr)
        LogAudioKitError(system->createChannelGroup("Dry Group", &m_DryGroup), *this);
    if (m_WetGroup == nullptr)
        LogAudioKitError(system->createChannelGroup("Wet Group", &m_WetGroup), *this);
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    AudioKit::ChannelGroup* target = m_IgnoreListenerVolume ? manager->GetIgnoreMix() : manager->GetMainMix();
    AudioKit::ChannelGroup* parent = nullptr;
    // The dry group answers for both, as the two are always attached together below. Under the
    // right parent already, they are left alone, which makes this call cheap to repeat before each
    // play.
    if (m_DryGroup->getParentGroup(&parent) == AudioKit::kResultOK && parent == target)
        return;
    LogAudioKitError(target->addGroup(m_DryGroup), *this);
    LogAudioKitError(target->addGroup(m_WetGroup), *this);
}

void AudioSource::ReleaseChannelGroups()
{
    if (m_DryGroup != nullptr)
        m_DryGroup->release();
    if (m_WetGroup != nullptr)
        m_WetGroup->release();
    // Null pointers make AssignChannelGroups create the groups anew at the next play.
    m_DryGroup = m_WetGroup = nullptr;
}

void AudioSource::ApplyChannelGroup(AudioKit::Channel& channel)
{
    AudioKit::ChannelGroup* target = m_BypassEffects ? m_DryGroup : m_WetGroup;
    AudioKit::ChannelGroup* current = nullptr;
    // A group that was never made leaves the channel where it is, and a channel already in the
    // right group is not moved.
    if (target != nullptr && channel.getChannelGroup(&current) == AudioKit::kResultOK && current != target)
        channel.setChannelGroup(target);
}

// ---- playing --------------------------------------------------------------------------------------------
AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip.Get("m_audioClip");
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Setting the same clip again leaves play undisturbed. Another clip stops everything,
    // one-shots included, and waits for a new Play.
    if (GetClip() == clip)
        return;
    Stop();
    m_AudioClip = clip;
}

void AudioSource::WarnOfDeprecatedDelay(int instanceID)
{
    DebugStringToFile("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                      0, __FILE__, __LINE__, kWarning, instanceID);
}

void AudioSource::PlayWithDelaySamples(UInt64 delaySamples)
{
    if (delaySamples != 0)
        WarnOfDeprecatedDelay(GetInstanceID());
    // Play takes a delay as negative seconds: 88200 samples become -2. Zero samples give -0.0,
    // which compares equal to 0 and so means no delay.
    Play(-double(delaySamples) / kDeprecatedPlayRate);
}

AudioManager* AudioSource::PrepareToPlay()
{
    if (!GetEnabled() || !IsActive())
    {
        DebugStringToFile("Can not play a disabled audio source", 0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return nullptr;
    }
    AudioManager* manager = GetAudioManagerPtr();
    // The groups are checked at every play because ShutdownAudio may have released them. A missing
    // manager is returned as null, so callers handle it just like a disabled source.
    if (manager != nullptr)
        AssignChannelGroups();
    return manager;
}

// Three cases: a paused channel is resumed and the request is not used, a running one is cut and
// begun again, and without a valid one a new channel is made. A new channel is only prepared and
// queued here; its start is left to the manager.
void AudioSource::Play(double request)
{
    AudioManager* manager = PrepareToPlay();
    if (manager == nullptr)
        return;
    AudioClip* clip = m_AudioClip;
    // Tested before the old channel is touched, so a clip that is not ready drops the request
    // without cutting off what is playing.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;

    bool paused = false;
    if (m_Channel.getPaused(&paused) == AudioKit::kResultOK)
    {
        if (paused)
        {
            // A paused channel goes on where it stopped.
            ApplyCachedParameters();
            // Under the manager's pause the channel stays paused unless the source ignores that
            // pause; the source is handed to the manager's playing sources either way.
            m_Channel.setPaused(manager->GetPause() && !m_IgnoreListenerPause);
            manager->AddPlayingSource(m_Node);
            return;
        }
        m_Channel.setUserData(nullptr);
        m_Channel.stop();
        StopScriptFilterChannel();
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else if (!PlayScriptFilter(*manager))
        return;
    // Making the channel can fail, so the handle is tested before anything is set on it. On
    // failure it is emptied, and later queries find no channel.
    if (m_Channel.getPaused(&paused) != AudioKit::kResultOK)
    {
        m_Channel = AudioKit::Channel();
        return;
    }
    ApplyFilters();
    // The owner is set while the channel is still silent, so the rolloff callback can find this
    // source once it plays.
    m_Channel.setUserData(this);
    ApplyChannelGroup(m_Channel);
    ApplyCachedParameters();
    UpdateChannel(m_Channel);
    // A movie's decoder keeps the channel of its sound in step with the movie.
    if (clip != nullptr && clip->GetMovie() != nullptr)
        clip->GetMovie()->SetAudioChannel(m_Channel);
    // Play begins at the position kept in the source, which need not be the start of the clip.
    m_Channel.setPosition(m_SamplePosition, AudioKit::kTimeUnitPCM);
    // The request is stored before the node is queued, since the manager reads it from the source
    // when it starts the channel.
    m_ScheduledRequest = request;
    manager->ScheduleSource(m_ScheduledNode);
    // Cleared although the kit's channel is still paused, so IsPlaying answers true from now on,
    // before the manager's Update.
    m_Paused = false;
}

void AudioSource::ScheduleStart(uint64_t dspClock)
{
    m_Channel.setDelay(AudioKit::kDelayDSPClockStart, dspClock);
    // The flag lets DelayScheduledTimes push this start later along with one set by a script.
    m_HasScheduledStartDelay = true;
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledTime(AudioKit::kDelayDSPClockStart, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledTime(AudioKit::kDelayDSPClockEnd, time);
}

void AudioSource::SetScheduledTime(AudioKit::DelayType type, double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    bool paused = false;
    // Without a valid channel the time is dropped, not kept for a later play, so it must be set
    // after Play.
    if (manager == nullptr || m_Channel.getPaused(&paused) != AudioKit::kResultOK)
        return;
    (type == AudioKit::kDelayDSPClockStart ? m_HasScheduledStartDelay : m_HasScheduledEndDelay) = true;
    // Ticks spent in pauses are added to the requested time: at 48000 Hz, time 2 with 24000 pause
    // ticks gives clock 120000.
    m_Channel.setDelay(type, manager->GetAccumulatedPauseTicks() +
                                 uint64_t(time * double(manager->GetOutputSampleRate())));
}

void AudioSource::DelayScheduledTimes(uint64_t span)
{
    uint64_t clock = 0;
    if (m_HasScheduledStartDelay &&
        m_Channel.getDelay(AudioKit::kDelayDSPClockStart, &clock) == AudioKit::kResultOK)
        m_Channel.setDelay(AudioKit::kDelayDSPClockStart, clock + span);
    // An end clock of 0 is left alone; adding the span would turn it into a real end time.
    if (m_HasScheduledEndDelay &&
        m_Channel.getDelay(AudioKit::kDelayDSPClockEnd, &clock) == AudioKit::kResultOK && clock != 0)
        m_Channel.setDelay(AudioKit::kDelayDSPClockEnd, clock + span);
}

void AudioSource::StopOneShot(AudioOneShot* shot)
{
    // The user data holds the record's address, so it is cleared before the delete; otherwise
    // GetChannelOwner could read a freed record. The caller must drop the pointer from m_OneShots.
    shot->channel.setUserData(nullptr);
    shot->channel.stop();
    delete shot;
}

void AudioSource::Stop(bool all)
{
    m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
    // The kit may still ask for the rolloff of a channel this source played: it must find no owner.
    m_Channel.setUserData(nullptr);
    m_Channel.stop();
    // An empty handle makes later queries fail, so IsPlaying answers false and the next Play makes
    // a new channel.
    m_Channel = AudioKit::Channel();
    StopScriptFilterChannel();
    // This cancels a play still waiting for the manager's next Update.
    m_ScheduledNode.RemoveFromList();
    if (all)
    {
        for (AudioOneShot* shot : m_OneShots)
            StopOneShot(shot);
        m_OneShots.clear();
    }
    // One-shots spared by Stop(false) still play through the filters, so the units and the
    // manager's list node stay until none is left.
    if (m_OneShots.empty())
    {
        RemoveFilterUnits();
        m_Node.RemoveFromList();
    }
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = PrepareToPlay();
    if (manager == nullptr)
        return;
    AudioOneShot* shot = new AudioOneShot{clip.CreateChannel(), &clip, volumeScale, this};
    ApplyFilters();
    bool paused = false;
    // A failed channel is caught before the record is listed, so deleting it here leaves nothing
    // pointing to it.
    if (shot->channel.getPaused(&paused) != AudioKit::kResultOK)
    {
        delete shot;
        return;
    }
    // A record from new is aligned, so its lowest bit is free to serve as the mark that
    // GetChannelOwner tests.
    shot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1u));
    const Vector3f position = GetGameObject().GetComponent<Transform>().GetPosition();
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    const AudioKit::Vector still{0.0f, 0.0f, 0.0f};
    shot->channel.set3DAttributes(&kitPosition, &still);
    // The record is listed before the parameters are applied, because the source reaches its
    // one-shots through this list.
    m_OneShots.push_back(shot);
    ApplyCachedParameters();
    // Unlike the main channel, a one-shot does not go through the scheduled list: it starts here
    // unless the manager's pause holds it.
    shot->channel.setPaused(manager->GetPause() && !m_IgnoreListenerPause);
    manager->AddPlayingSource(m_Node);
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    // Whether the source ignores the listener pause is not tested here; the caller has to do that.
    for (AudioOneShot* shot : m_OneShots)
        shot->channel.setPaused(paused);
}

void AudioSource::Pause()
{
    // The flag records a pause asked of the source itself, apart from one made by the manager, and
    // IsPlaying depends on the difference.
    m_Paused = true;
    m_Channel.setPaused(true);
}

bool AudioSource::IsPlaying() const
{
    AudioKit::Channel channel = m_Channel;
    bool paused = false;
    if (channel.getPaused(&paused) != AudioKit::kResultOK)
        return false;
    // Without a Pause call a valid channel counts as playing even when the kit has it paused, as
    // when it waits for its start or the manager is paused.
    if (!m_Paused)
        return true;
    bool playing = false;
    // With the flag set the kit's own state decides. Resuming in Play leaves the flag set, so a
    // resumed channel is recognised here.
    return channel.isPlaying(&playing) == AudioKit::kResultOK && playing && !paused;
}

AudioSource* GetChannelOwner(AudioKit::Channel& channel)
{
    void* owner = nullptr;
    // Stop and StopOneShot clear the user data, so their channels end here without an owner.
    if (channel.getUserData(&owner) != AudioKit::kResultOK || owner == nullptr)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(owner);
    // A record at address 4096 is stored as 4097: the odd value marks a one-shot, and the bit is
    // masked off before the record's source is read.
    if (address & 1u)
        return reinterpret_cast<AudioOneShot*>(address & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(owner);
}
