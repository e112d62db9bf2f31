#pragma once
// AudioManager: the global manager of sound (manager-context slot 3). It owns the audio kit's system
// object and its channel-group tree (the kit's master holds "MainMix", whose volume is the listener
// volume, and "IgnoreMix", which stays at full volume), the global audio settings, and the DSP-clock
// bookkeeping behind pause and scheduled playback. Sources, clips and listeners reach the kit through
// it. When no kit system starts, every per-frame operation is skipped and nothing is created.
//
// Serialized (after the GlobalGameManager part): m_Volume, "Rolloff Scale", m_SpeedOfSound,
// "Doppler Factor", "Default Speaker Mode", m_DSPBufferSize.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AudioClip;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class WWW;
namespace Zelta
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);

    // Makes sure the kit runs, then applies the listener volume and the 3D settings.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // ---- the kit system ------------------------------------------------------------------------------
    // Starts the kit (creating the system object once). False on the first failing step, which is
    // logged; what was created before it stays.
    bool InitAudioSystem();
    // Releases every group and sound and closes the kit; the system object survives for a restart.
    void CloseAudioSystem();
    // Close, then start again and rebuild what plays through the kit.
    void ReloadAudioSystem();
    // The running kit system; null before a successful start and after a close.
    AudioKit::System* GetSystem() const { return m_SystemRunning ? m_System : nullptr; }
    // "MainMix" or "IgnoreMix": the parent of the channel groups of the sources.
    AudioKit::ChannelGroup* GetMainMix() const { return m_MainMix; }
    AudioKit::ChannelGroup* GetIgnoreMix() const { return m_IgnoreMix; }
    AudioKit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }

    // ---- per frame -----------------------------------------------------------------------------------
    // Once a frame after LateUpdate: every listener, then the kit's own update.
    void Update();
    // Each fixed step before the behaviours' FixedUpdate: every listener.
    void FixedUpdate();

    // ---- sources -------------------------------------------------------------------------------------
    // Into the playing list (out of the paused list).
    void AddPlayingSource(ListNode<AudioSource>& node) { m_PlayingSources.push_back(node); }
    // Started by the next Update at the node's source's start request.
    void ScheduleSource(ListNode<AudioSource>& node) { m_ScheduledSources.push_back(node); }

    // ---- listeners -----------------------------------------------------------------------------------
    void AddListener(ListNode<AudioListener>& node) { m_Listeners.push_back(node); }
    // The listener added last, or null.
    AudioListener* GetActiveListener() const;
    // Fixed-step updates for a game object that (or an ancestor of which) has a Rigidbody, else
    // per-frame updates.
    int GetVelocityUpdateModeFor(const Zelta::GameObject& gameObject) const;

    // ---- microphone ----------------------------------------------------------------------------------
    // Whether the user lets the game record: a query the player installs (none: no access).
    static void SetMicrophoneAccessQuery(bool (*hasAccess)());
    // The record drivers' display names in driver order (a repeated name gets " 1", " 2" ...); empty
    // without a system or without microphone access. Rebuilds the name table.
    std::vector<std::string> GetRecordDevices();
    // The driver of a display name; an unknown name records from driver 0.
    int GetMicrophoneDeviceID(const std::string& name);
    // Records `device` into a new clip named "Microphone": its instance ID, or 0 on a failure (logged).
    int StartRecording(int device, bool loop, int lengthSeconds, int frequency);
    bool EndRecording(int device);
    bool IsRecording(int device);
    // The frame of the clip the driver writes next; 0 without a system.
    unsigned GetRecordPosition(int device);
    void GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency);

    // ---- reverb zones --------------------------------------------------------------------------------
    void AddReverbZone(ListNode<AudioReverbZone>& node) { m_ReverbZones.push_back(node); }

    // ---- settings ------------------------------------------------------------------------------------
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    // Seconds of output mixed, not counting paused spans; stands still while paused.
    double GetDSPTime() const;
    // The DSP clock (output frames), frozen at the pause start while paused.
    uint64_t GetDSPClock() const;
    // Output frames spent paused so far.
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    void SetListenerVolume(float volume);
    float GetListenerVolume() const { return m_CurrentVolume; }
    void SetSpeakerMode(int speakerMode);
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    int GetAppliedSpeakerMode() const { return m_AppliedSpeakerMode; }
    int GetDriverCaps() const { return m_DriverCaps; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    // The kit's output rate (0 without a system).
    int GetOutputSampleRate() const;
    // Restarts the kit at another output rate; an unusable rate is logged and the old one kept.
    void SetOutputSampleRate(int rate);
    // Restarts the kit with another mixing block (clamped to 64..4096 frames).
    void SetDSPBufferSize(int length, int bufferCount);

    // ---- sounds and channels -------------------------------------------------------------------------
    // None without a system, or on a kit failure (recorded as the last error).
    AudioKit::Sound* CreateSound(const char* nameOrData, unsigned mode,
                                 const AudioKit::CreateSoundExInfo* exInfo);
    // A sound read from a download through its file callbacks: decoded whole once it has arrived, or a
    // stream read while it arrives when `stream`. None without a system or on a kit failure.
    AudioKit::Sound* CreateStreamFromDownload(WWW* download, bool is3D, int type, int format, int frequency,
                                              int channels, bool stream);
    // A movie's sound for `clip`: a live stream of 16-bit PCM read from the clip's queue as it plays,
    // as long as the movie when its duration is known (else of unknown length). None without a system
    // or on a kit failure.
    AudioKit::Sound* CreateMovieStream(AudioClip* clip, bool is3D, int frequency, int channels, float duration);
    // A channel on a free voice, started paused when asked or when the manager is paused; an invalid
    // handle without a system or on a kit failure (recorded as the last error).
    AudioKit::Channel PlaySound(AudioKit::Sound* sound, bool paused);
    const EngineString& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastError() const { return m_LastError; }

protected:
    ~AudioManager() override;

private:
    // A kit result of a start step: false and one error line ("message" + the kit's text) when it
    // failed; the kit's text and code become the last error.
    bool CheckStartStep(AudioKit::Result result, const char* message);
    void RecordError(AudioKit::Result result);
    bool SelectDriver();
    bool ApplySpeakerMode();
    bool CreateChannelGroups();
    void ReleaseChannelGroups();
    // CloseAudioSystem for a restart: clips note what they had (PrepareForRestart).
    void CloseAudioSystemForRestart();
    void Apply3DSettings();
    void StartScheduledSources();
    void PauseSources();
    void ResumeSources(uint64_t pausedSpan);
    // A silent mono sound of the driver's best format for a recording; null on a failure (logged).
    AudioKit::Sound* CreateRecordingSound(int device, int lengthSeconds, int frequency);

    // ---- serialized settings
    float m_Volume;           // listener volume applied at start
    float m_RolloffScale;     // third value of the kit's 3D settings
    float m_SpeedOfSound;     // stored only
    float m_DopplerFactor;    // first value of the kit's 3D settings
    int m_DefaultSpeakerMode; // the requested kit speaker mode
    int m_DSPBufferSize;      // stored only

    // ---- run time
    float m_CurrentVolume;
    bool m_IsPaused;
    AudioKit::System* m_System; // owned; created once, kept across restarts
    bool m_SystemRunning;       // between a successful start and the next close
    AudioKit::ChannelGroup* m_MainMix;
    AudioKit::ChannelGroup* m_MasterGroup; // the kit's own
    AudioKit::ChannelGroup* m_IgnoreMix;
    AudioKit::ChannelGroup* m_Preview;
    int m_AppliedSpeakerMode;
    int m_DriverCaps;
    int m_DriverSpeakerMode;
    EngineString m_LastErrorString;
    int m_LastError;
    uint64_t m_AccumulatedPauseTicks; // output frames spent paused
    uint64_t m_PauseStartTicks;       // the clock when the current pause began
    List<AudioListener> m_Listeners;  // enabled listeners of active game objects, in the order added
    List<AudioSource> m_PlayingSources;
    List<AudioSource> m_PausedSources;    // paused by the manager's pause
    List<AudioSource> m_ScheduledSources; // played since the last Update
    List<AudioReverbZone> m_ReverbZones;
    std::map<std::string, int> m_MicrophoneDevices; // display name -> record driver  // enabled zones of active game objects, in the order added
};

AudioManager& GetAudioManager();
// Null when no manager was loaded.
AudioManager* GetAudioManagerPtr();
