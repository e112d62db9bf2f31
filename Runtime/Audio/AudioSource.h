#pragma once
// AudioSource: plays a clip on a kit channel in 3D. Its channel plays in its own "Wet Group" (or
// "Dry Group" when effects are bypassed), both under the manager's "MainMix" (or "IgnoreMix" when
// the source ignores the listener volume). A new channel starts paused and is started, on the sample
// asked for, by the manager's next Update. Each frame (or fixed step) the source moves its channel in
// 3D; the kit asks it for its distance gain through the rolloff callback.
//
// Serialized, version 3 (after the Behaviour part): m_audioClip, m_PlayOnAwake, align, m_Volume,
// m_Pitch, Loop, Mute, align, Priority, DopplerLevel, MinDistance, MaxDistance, Pan2D, rolloffMode,
// BypassEffects, align, rolloffCustomCurve, panLevelCustomCurve, spreadCustomCurve.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class AudioClip;
class AudioManager;
class AudioSource;

// A clip played once beside a source's main channel; its channel's user data is the record's address
// with the lowest bit set, which tells it from a source.
struct AudioOneShot
{
    AudioKit::Channel channel;
    AudioClip* clip;
    float volumeScale;
    AudioSource* source;
};

class AudioSource : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void FixedUpdate() override;

    // ---- playing -------------------------------------------------------------------------------------
    // request > 0: an absolute DSP time; < 0: a delay in seconds; 0: at once (the manager's next Update).
    void Play(double request);
    // The script's Play with its deprecated delay in samples of 44.1 kHz.
    void PlayWithDelaySamples(UInt64 delaySamples);
    // Its warning, given before the source is known to exist (context 0 for none).
    static void WarnOfDeprecatedDelay(int instanceID);
    void PlayDelayed(double delay) { Play(-(delay < 0.0 ? 0.0 : delay)); }
    void PlayScheduled(double time) { Play(time < 0.0 ? 0.0 : time); }
    // Stops the main channel, and the one-shots too when `all`.
    void Stop(bool all = true);
    void Pause();
    // Plays `clip` once beside the main channel at volume × volumeScale.
    void PlayOneShot(AudioClip& clip, float volumeScale);
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    AudioKit::Channel GetOneShotChannel(size_t index) const { return m_OneShots[index]->channel; }
    // The manager's pause reaches the one-shots too (unless the source ignores it).
    void SetOneShotsPaused(bool paused);
    bool IsPlaying() const;
    // Paused by Pause (not by the manager).
    bool IsPausedByScript() const { return m_Paused; }
    AudioKit::Channel GetChannel() const { return m_Channel; }
    // The main channel starts (ends) when the DSP time reaches `time`.
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    // The manager's next Update started the channel at this DSP clock.
    void ScheduleStart(uint64_t dspClock);
    // The kit's start and end delays of a scheduled channel, pushed later by a paused span.
    void DelayScheduledTimes(uint64_t span);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    // The manager's list node (playing or paused list) and its scheduled-list node.
    ListNode<AudioSource>& GetNode() { return m_Node; }
    ListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }
    double GetScheduledRequest() const { return m_ScheduledRequest; }

    // Releases the channel, the units of the game object's filters and the channel groups (the kit
    // closing).
    void ShutdownAudio();

    // ---- filters -------------------------------------------------------------------------------------
    static void InitializeClass();
    // The effect units of the game object's filters, in component order; `create` makes missing ones.
    void GetFilterUnits(std::vector<AudioKit::DSP*>& units, bool create) const;
    // Puts every filter unit, in component order, on the wet group.
    void ApplyFilters();

    // ---- properties ----------------------------------------------------------------------------------
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    // Where play is (or will start), in seconds and in samples of the clip.
    float GetTime() const;
    void SetTime(float seconds);
    unsigned GetTimeSamples() const;
    void SetTimeSamples(unsigned samples);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    // The 2D pan, -1 (left) to 1 (right).
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetConeInsideAngle() const { return m_ConeInsideAngle; }
    void SetConeInsideAngle(float degrees);
    float GetConeOutsideAngle() const { return m_ConeOutsideAngle; }
    void SetConeOutsideAngle(float degrees);
    float GetConeOutsideVolume() const { return m_ConeOutsideVolume; }
    void SetConeOutsideVolume(float volume);
    // Channels play in the dry group, past the game object's filters.
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    // The channel groups hang under "IgnoreMix", which the listener volume does not reach.
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    // 3D pan level (0..1) and spread (0..360 degrees) at every distance: each curve becomes one key.
    void SetPanLevel(float level);
    void SetSpread(float degrees);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    // The main channel's latest output samples and spectrum; nothing is written without a channel.
    void GetOutputData(float* samples, int count, int channelOffset);
    void GetSpectrumData(float* samples, int count, int channelOffset, AudioKit::SpectrumWindow window);
    // The retired properties: each get or set logs that it is gone; a get answers 0.
    float GetMinVolume() const;
    float GetMaxVolume() const;
    float GetRolloffFactor() const;
    const AnimationCurve& GetRolloffCustomCurve() const { return m_RolloffCustomCurve; }
    const AnimationCurve& GetPanLevelCustomCurve() const { return m_PanLevelCustomCurve; }
    const AnimationCurve& GetSpreadCustomCurve() const { return m_SpreadCustomCurve; }
    // Gain 0..1 at `distance` by the rolloff mode (the kit's rolloff callback).
    float GetRolloffGain(float distance) const;
    const Vector3f& GetLastVelocity() const { return m_LastVelocity; }

protected:
    ~AudioSource() override;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class TransferFunction> void TransferVersionOne(TransferFunction& transfer);
    // The refusal of a disabled source (logged), else the manager with the channel groups in place.
    AudioManager* PrepareToPlay();
    void AssignChannelGroups();
    void SetScheduledTime(AudioKit::DelayType type, double time);
    void ReleaseChannelGroups();
    // Takes the existing filter units out of every chain (nothing plays any more).
    void RemoveFilterUnits();
    // Without a clip the first script filter plays as the main channel; false when there is none.
    bool PlayScriptFilter(AudioManager& manager);
    void StopScriptFilterChannel();
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);
    void ApplyChannelGroup(AudioKit::Channel& channel);
    void ApplyCachedParameters();
    void ApplyConeSettings();
    void ApplyParametersTo(AudioKit::Channel& channel, float volumeScale, bool oneShot);
    void ApplyFrequency(AudioKit::Channel& channel);
    // Calls apply(channel, volume scale, is a one-shot) for the main channel and every one-shot.
    template <class Apply> void ForEachChannel(Apply apply);
    void StopOneShot(AudioOneShot* shot);
    // Resolves the automatic velocity mode; true when `mode` is the one in force.
    bool RunsIn(int mode);
    void UpdateSource();
    // Moves the channel in 3D; false once the kit reused the channel.
    bool UpdateChannel(AudioKit::Channel& channel);

    // ---- stored
    AnimationCurve m_PanLevelCustomCurve; // 3D pan level by distance ÷ max distance
    AnimationCurve m_SpreadCustomCurve;   // spread ÷ 360 by distance ÷ max distance
    AnimationCurve m_RolloffCustomCurve;  // gain by distance ÷ max distance (custom mode)
    float m_ConeInsideAngle;              // not stored
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    int m_Priority;       // 0..255
    float m_DopplerLevel; // 0..5
    float m_MinDistance;  // >= 0
    float m_MaxDistance;  // > min distance
    float m_Pan2D;        // -1..1
    float m_Pitch;        // -3..3
    float m_Volume;       // 0..1
    int m_RolloffMode;    // an AudioRolloffMode
    bool m_Loop;
    bool m_Mute;
    bool m_BypassEffects;
    bool m_IgnoreListenerPause;
    std::vector<AudioOneShot*> m_OneShots; // owned
    PPtr<AudioClip> m_AudioClip;

    // ---- run time
    ListNode<AudioSource> m_Node;          // the manager's playing or paused list
    AudioKit::Channel m_Channel;           // the main channel; invalid when none
    AudioKit::DSP* m_ChannelUnit;          // the script filter unit played as the main channel, or null
    ListNode<AudioSource> m_ScheduledNode; // the manager's scheduled list, until its next Update
    double m_ScheduledRequest;             // the start request of the scheduled play
    AudioKit::ChannelGroup* m_DryGroup;
    AudioKit::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledStartDelay;
    bool m_HasScheduledEndDelay;
    int m_VelocityUpdateMode; // an AudioVelocityUpdateMode
    Vector3f m_LastPosition;
    Vector3f m_LastVelocity;
    unsigned m_SamplePosition; // where the next play starts
    bool m_Paused;
};

// The source that owns a channel (from the channel's user data), or null.
AudioSource* GetChannelOwner(AudioKit::Channel& channel);
