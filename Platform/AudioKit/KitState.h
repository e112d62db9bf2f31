#pragma once
// Inside the audio kit: the objects behind the public handles and the state the mixer thread shares
// with the callers. One mutex (`SystemState::m_MixLock`) guards everything the mixer reads; the mixer
// holds it for one block at a time, so a change made by a call reaches the mixer whole, between blocks.

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/KitEffect.h"
#include "Platform/AudioKit/KitOutput.h"
#include "Platform/AudioKit/KitRecording.h"
#include "Platform/AudioKit/SampleBuffer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ALCdevice_struct;

namespace AudioKit
{
struct GroupImpl;

// The mix is always stereo, interleaved.
constexpr int kMixChannels = 2;
// Frames of each voice's and group's recent output kept for getWaveData and getSpectrum.
constexpr int kHistoryFrames = 8192;

struct SoundImpl : Sound
{
    explicit SoundImpl(SystemState* system) : Sound(system) {}
    SampleBuffer m_Samples; // the sample bytes in m_Format, interleaved
    SoundType m_Type = kSoundTypeUnknown;
    SoundFormat m_Format = kFormatNone;
    int m_Channels = 0;
    int m_Bits = 0;
    float m_Frequency = 0; // default playback rate of a channel (Hz)
    unsigned m_Frames = 0; // length in sample frames
    unsigned m_Mode = 0;
    void* m_UserData = nullptr;
    // A stream read through file callbacks is loaded by m_Loader; until it is done the sound has no
    // samples and its channels wait. m_Pending is guarded by the mixer lock.
    bool m_Pending = false;
    std::thread m_Loader;
    std::atomic<bool> m_StopLoading{false};
    // A live stream (a user-created stream with a decode buffer size, KitLiveStream.cpp): m_Samples is a
    // ring of m_LiveFrames frames its reader fills ahead of the channel, and m_Frames the declared length.
    // The counts are frames since the start, guarded by the mixer lock.
    unsigned m_LiveFrames = 0; // 0: not a live stream
    uint64_t m_LiveWritten = 0;
    uint64_t m_LiveConsumed = 0;
    bool m_LiveEnded = false; // the reader failed or stopped: nothing more comes

    unsigned FrameBytes() const; // bytes of one frame, at least 1
    SystemState* Owner() const { return m_System; }
    // Stops and joins the loader; called without the mixer lock, which the loader takes to finish.
    void StopLoader();
};

// A sound position or length in `unit` from frames, and back (-1 for an unknown unit).
Result UnitsFromFrames(const SoundImpl& sound, unsigned frames, TimeUnit unit, unsigned* out);
double FramesFromUnit(const SoundImpl& sound, unsigned position, TimeUnit unit);

struct DSPImpl : DSP
{
    explicit DSPImpl(SystemState* system) : DSP(system) {}
    DSPDescription m_Description{};
    DSPState m_State{};
    std::vector<float> m_Parameters; // a custom unit's, grown by setParameter
    std::unique_ptr<Effect> m_Effect; // a built-in unit's processing and parameters
    bool m_Bypass = false;
    GroupImpl* m_Group = nullptr; // the chain it sits in, or null
    bool m_PlayingAsChannel = false;
};

// A record driver recording into a sound (KitCapture.cpp).
struct CaptureSession
{
    int m_Driver = 0;
    SoundImpl* m_Sound = nullptr;
    bool m_Loop = false;
    ALCdevice_struct* m_Device = nullptr; // OpenAL Soft's capture device
    std::atomic<unsigned> m_Position{0}; // the frame written next
    std::atomic<bool> m_Recording{true};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

struct ReverbImpl : Reverb
{
    explicit ReverbImpl(SystemState* system) : Reverb(system) {}
    Vector m_Position{0, 0, 0};
    float m_MinDistance = 0.0f, m_MaxDistance = 0.0f;
    ReverbProperties m_Properties = ReverbPreset(0);
    bool m_Active = true;
};

// Recent output of a voice or group: a ring of kHistoryFrames stereo frames, allocated by the first
// Reset (until then it records nothing and reads as silence).
struct OutputHistory
{
    std::vector<float> m_Frames; // kHistoryFrames * kMixChannels, or empty
    unsigned m_Write = 0;        // next frame written
    void Reset()
    {
        m_Frames.assign(kHistoryFrames * kMixChannels, 0.0f);
        m_Write = 0;
    }
    void Append(const float* stereo, unsigned frames);
    // The newest `count` samples of one channel, oldest first.
    void Latest(float* out, int count, int channel) const;
};

struct GroupImpl : ChannelGroup
{
    explicit GroupImpl(SystemState* system) : ChannelGroup(system) {}
    char m_Name[64] = {};
    GroupImpl* m_Parent = nullptr;      // null only for the master group
    std::vector<GroupImpl*> m_Children; // mixed in this order
    std::vector<DSPImpl*> m_Chain;      // run in this order on the group's sum
    float m_Volume = 1.0f;
    std::vector<float> m_Buffer; // this block's sum, kMixChannels interleaved
    OutputHistory m_History;
};

// 3D parameters of a voice, set by the caller; read by update on the calling thread.
struct Voice3D
{
    Vector m_Position{0, 0, 0};
    Vector m_Velocity{0, 0, 0};
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_ConeInside = 360.0f;
    float m_ConeOutside = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    Vector m_ConeOrientation{0, 0, 1};
    float m_Spread = 0.0f;   // degrees
    float m_PanLevel = 1.0f; // 0 plays 2D panning, 1 full 3D panning
    float m_DopplerLevel = 1.0f;
};

// What update worked out for a 3D voice; the mixer applies it from the next block.
struct Voice3DResult
{
    float m_Gain = 1.0f;  // rolloff × cone
    float m_Pan = 0.0f;   // -1 left .. 1 right, before the pan level blend
    float m_Pitch = 1.0f; // Doppler factor
};

// A 3D voice update works on, copied out so the rolloff callback runs without the mixer lock.
struct Pending3D
{
    Channel m_Channel;
    Voice3D m_Params;
    bool m_CustomRolloff = false;
    Voice3DResult m_Result;
};

// Hot fields first: the mixer touches these every block.
struct Voice
{
    bool m_Active = false; // playing, paused or waiting for its delay
    bool m_Paused = false;
    bool m_Mute = false;
    SoundImpl* m_Sound = nullptr;
    DSPImpl* m_DSP = nullptr; // a voice plays a sound or a DSP unit
    GroupImpl* m_Group = nullptr;
    double m_Position = 0; // frames into the sound
    float m_Frequency = 0;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    unsigned m_Mode = 0;       // loop and 2D/3D bits
    uint64_t m_DelayStart = 0; // DSP clock of the first frame; 0 none
    uint64_t m_DelayEnd = 0;   // DSP clock where it stops; 0 none
    Voice3DResult m_3DResult;

    Voice3D m_3D;
    uint32_t m_Reuse = 0; // bumped by every playSound that takes the voice
    int m_Priority = 128;
    void* m_UserData = nullptr;
    OutputHistory m_History;
};

struct SystemState
{
    SystemState() : m_Facade(this) {}

    System m_Facade;
    std::mutex m_MixLock;

    // ---- settings (main thread) ----
    bool m_Initialized = false;
    OutputType m_Output = kOutputAutoDetect;
    int m_Driver = 0;
    int m_SpeakerMode = kSpeakerModeStereo;
    unsigned m_StreamBufferSize = 16384;
    TimeUnit m_StreamBufferUnit = kTimeUnitPCMBytes;
    int m_SampleRate = 48000;
    int m_MaxInputChannels = 6;
    unsigned m_DSPBufferLength = 1024;
    int m_DSPBufferCount = 4;
    SystemCallback m_Callback = nullptr;
    RolloffCallback m_RolloffCallback = nullptr;

    // ---- 3D (main thread) ----
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    Vector m_ListenerPosition{0, 0, 0};
    Vector m_ListenerVelocity{0, 0, 0};
    Vector m_ListenerForward{0, 0, 1};
    Vector m_ListenerUp{0, 1, 0};
    std::vector<Pending3D> m_Pending3D; // update's work list, kept to spare an allocation a frame

    // ---- objects (guarded by m_MixLock while initialised) ----
    std::vector<Voice> m_Voices;
    std::vector<SoundImpl*> m_Sounds;
    std::vector<GroupImpl*> m_Groups; // every group, master first
    std::vector<DSPImpl*> m_DSPs;
    std::vector<ReverbImpl*> m_Reverbs;
    // The master mix's reverb: the active reverbs blended by the listener's place (update), and how much
    // of its wet output joins the mix (0: none, and it does not run).
    std::unique_ptr<Effect> m_MasterReverb;
    float m_MasterReverbLevel = 0.0f;
    std::atomic<uint64_t> m_DSPClock{0};
    std::vector<float> m_VoiceBuffer; // one voice's block before it joins its group (block × 2 floats)
    std::vector<float> m_Scratch;     // a generating DSP's input and output (block × 4 floats)

    std::unique_ptr<KitOutput> m_OutputDevice;

    // ---- recording (main thread; each session's thread writes its sound under m_MixLock) ----
    std::vector<std::string> m_RecordDrivers; // as last listed
    std::vector<std::unique_ptr<CaptureSession>> m_Captures;
    // Ends every recording into `sound` (null: every recording).
    void StopCaptures(SoundImpl* sound);

    // ---- handles ----
    Channel MakeChannel(uint32_t index) { return Channel(this, index | (m_Voices[index].m_Reuse << 16)); }
    // The voice a handle names, or null when it was reused or never existed (caller holds m_MixLock).
    Voice* FindVoice(const Channel& channel);
    GroupImpl* Master() { return m_Groups.empty() ? nullptr : m_Groups[0]; }

    // ---- mixer (mixer thread, or renderLoopback's caller) ----
    // Mixes `frames` (at most the DSP buffer length) stereo frames into `out` and advances the clock.
    void MixBlock(float* out, unsigned frames);

    // ---- 3D: collected and applied under m_MixLock, computed without it (the rolloff callback may
    // call the kit) ----
    bool Collect3D(uint32_t index, Pending3D& out); // false for a voice that is not active and 3D
    void Compute3DResult(Pending3D& entry) const;
    void Apply3D(const Pending3D& entry); // skipped when the voice was reused meanwhile

    // ---- helpers used by the public calls (caller holds m_MixLock) ----
    // A free voice (the lowest index), else the playing one of least priority (highest number),
    // stopped and reset to play from the master group; `channel` gets its new handle.
    Voice* TakeVoice(Channel* channel);
    void StopVoice(Voice& voice);
    void DetachDSP(DSPImpl* dsp);
    void ReleaseGroupLocked(GroupImpl* group);
    // Blends the active reverbs by the listener's place into the master reverb (caller holds m_MixLock).
    void UpdateMasterReverb();
    void StopOutput();
};

// The magnitude spectrum (a full-scale sine gives 1 at its bin) in `numValues` bins (a power of two, 64 to
// 4096) of one channel of `history`: bin k of a transform over the newest 2 × numValues samples.
Result ComputeSpectrum(const OutputHistory& history, float* spectrum, int numValues, int channel,
                       SpectrumWindow window);

inline SoundImpl* Impl(Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}
inline GroupImpl* Impl(ChannelGroup* group)
{
    return static_cast<GroupImpl*>(group);
}
inline DSPImpl* Impl(DSP* dsp)
{
    return static_cast<DSPImpl*>(dsp);
}
} // namespace AudioKit
