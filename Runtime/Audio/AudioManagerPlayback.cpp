// AudioManager: pause, the DSP clock, the per-frame drive of the kit, and sound and channel creation.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioDownloadStream.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

// While paused this stands still at the tick where the pause began, although the kit's clock runs
// on. Otherwise it is the raw clock, earlier pauses included; GetDSPTime takes those out.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_IsPaused)
        return m_PauseStartTicks;
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->getDSPClock(&clock);
    return clock;
}

// Seconds of unpaused output. At 48000 Hz, a pause from tick 96000 to 144000 reads (96000 - 0) /
// 48000 = 2.0 throughout, and on resuming (144000 - 48000) / 48000 = 2.0 again, so time continues
// without a jump.
double AudioManager::GetDSPTime() const
{
    int rate = GetOutputSampleRate();
    if (rate <= 0)
        return 0.0;
    // Unsigned: the clock never runs behind the paused span it includes.
    return double(GetDSPClock() - m_AccumulatedPauseTicks) / double(rate);
}

void AudioManager::SetPause(bool pause)
{
    // A second pause must not get past this: it would move m_PauseStartTicks forward and lose the
    // part of the span already elapsed.
    if (pause == m_IsPaused)
        return;
    // Read from the kit and not through GetDSPClock, which returns the frozen tick during a pause
    // and would make the span 0.
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->getDSPClock(&clock);
    // Set before the sources are handled, because ResumeSources reads it.
    m_IsPaused = pause;
    if (pause)
    {
        m_PauseStartTicks = clock;
        PauseSources();
    }
    else
    {
        const uint64_t span = clock - m_PauseStartTicks;
        m_AccumulatedPauseTicks += span;
        ResumeSources(span);
    }
}

namespace
{
// Calls `visit` for each source of `list`, which may unlink the visited node.
template <class Visit> void ForEachAudioSource(List<AudioSource>& list, Visit visit)
{
    for (ListNode<AudioSource>* node = list.begin(); node != list.end();)
    {
        // Fetched before the visit, since a visit that moves the node to another list changes its
        // links. Only the visited node may be unlinked; removing the next one would break the
        // walk.
        ListNode<AudioSource>* next = node->GetNext();
        visit(*node->GetData());
        node = next;
    }
}
} // namespace

// Moves the playing sources to m_PausedSources, which is the list ResumeSources restarts. Sources
// that are not playing stay where they are, but their one-shots are paused too.
void AudioManager::PauseSources()
{
    ForEachAudioSource(m_PlayingSources,
                       [this](AudioSource& source)
                       {
                           if (source.IsPlaying())
                           {
                               source.GetChannel().setPaused(true);
                               m_PausedSources.push_back(source.GetNode());
                           }
                           source.SetOneShotsPaused(true);
                       });
}

// Restarts what the pause held, then sets the one-shots of the sources in the playing list.
// SetPause has already cleared m_IsPaused by then, so those one-shots are released.
void AudioManager::ResumeSources(uint64_t pausedSpan)
{
    ForEachAudioSource(m_PausedSources,
                       [pausedSpan](AudioSource& source)
                       {
                           source.Play(0.0);
                           // The kit's clock kept running during the pause, so scheduled ticks
                           // must move back by the same span to keep their distance from now.
                           source.DelayScheduledTimes(pausedSpan);
                       });
    ForEachAudioSource(m_PlayingSources, [this](AudioSource& source)
                       { source.SetOneShotsPaused(m_IsPaused && !source.GetIgnoreListenerPause()); });
}

// Turns each waiting request into a start tick on the kit's clock, then hands the source to the
// playing or the paused list. Uses m_System unchecked, relying on Update's m_SystemRunning test.
void AudioManager::StartScheduledSources()
{
    const int rate = GetOutputSampleRate();
    uint64_t now = 0;
    m_System->getDSPClock(&now);
    ForEachAudioSource(m_ScheduledSources,
                       [&](AudioSource& source)
                       {
                           const double request = source.GetScheduledRequest();
                           // A positive request is a time on the GetDSPTime scale, so the paused
                           // ticks are added back: 3.0 at 48000 Hz after 48000 paused ticks gives
                           // 192000. A negative one is a delay from now: -0.5 gives now + 24000.
                           // Zero sets no start tick.
                           if (request > 0.0)
                               source.ScheduleStart(m_AccumulatedPauseTicks + uint64_t(request * rate));
                           else if (request < 0.0)
                               source.ScheduleStart(now + uint64_t(-request * rate));
                           const bool pausedByListener = m_IsPaused && !source.GetIgnoreListenerPause();
                           // Comes after ScheduleStart, so the channel is not released before its
                           // start tick is set.
                           source.GetChannel().setPaused(source.IsPausedByScript() || pausedByListener);
                           // One held only by the listener's pause waits with the sources it paused, so
                           // that the pause's end starts it as it resumes them.
                           if (pausedByListener && !source.IsPausedByScript())
                               m_PausedSources.push_back(source.GetNode());
                           else
                               m_PlayingSources.push_back(source.GetNode());
                           // The scheduled list has its own node, apart from the one just pushed.
                           // Unlinking it keeps the source from being scheduled again next frame.
                           source.GetScheduledNode().RemoveFromList();
                       });
}

void AudioManager::Update()
{
    if (!m_SystemRunning)
        return;
    // Runs first, so a source started in this frame is already in the playing list when the
    // sources are updated below.
    StartScheduledSources();
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    ForEachAudioSource(m_PlayingSources, [](AudioSource& source) { source.Update(); });
    // No saved next node is needed here: AudioReverbZone::Update only sends attributes to the kit
    // and does not unlink the zone.
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end(); node = node->GetNext())
        node->GetData()->Update();
    // Last, so the kit processes the changes that the listeners, sources and zones made in this
    // frame.
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (!m_SystemRunning)
        return;
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->FixedUpdate();
        node = next;
    }
    ForEachAudioSource(m_PlayingSources, [](AudioSource& source) { source.FixedUpdate(); });
}

// The listener at the tail of the list is the active one. The empty case is tested first because
// the end node carries no listener.
AudioListener* AudioManager::GetActiveListener() const
{
    if (m_Listeners.begin() == m_Listeners.end())
        return nullptr;
    return m_Listeners.end()->GetPrev()->GetData();
}

// Fixed when the object or one of its ancestors has a Rigidbody, so a source on a child of a
// moving body follows the physics step. An object without a Transform gets the dynamic mode.
int AudioManager::GetVelocityUpdateModeFor(const GameObject& gameObject) const
{
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
        if (transform->GetGameObject().QueryComponentImplementation(ClassID(Rigidbody)) != nullptr)
            return kVelocityUpdateModeFixed;
    return kVelocityUpdateModeDynamic;
}

// The mode decides how the kit reads the first argument, so it need not be a string. Null means
// that the system is not running or that creation failed; only the failure is recorded.
AudioKit::Sound* AudioManager::CreateSound(const char* nameOrData, unsigned mode,
                                           const AudioKit::CreateSoundExInfo* exInfo)
{
    if (!m_SystemRunning)
        return nullptr;
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_System->createSound(nameOrData, mode, exInfo, &sound);
    if (result == AudioKit::kResultOK)
        return sound;
    RecordError(result);
    return nullptr;
}

// Builds a sound whose bytes come from the download through the four file callbacks, not from a
// file. Failures come back as null from CreateSound.
AudioKit::Sound* AudioManager::CreateStreamFromDownload(WWW* download, bool is3D, int type, int format,
                                                       int frequency, int channels, bool stream)
{
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numChannels = channels;
    info.defaultFrequency = frequency;
    info.format = AudioKit::SoundFormat(format);
    info.suggestedSoundType = AudioKit::SoundType(type);
    info.decodeBufferSize = 16384;
    info.userData = download;
    info.fileUserOpen = AudioDownloadOpen;
    info.fileUserClose = AudioDownloadClose;
    info.fileUserRead = AudioDownloadRead;
    info.fileUserSeek = AudioDownloadSeek;
    // One flag is taken from each choice: a streamed 3D MPEG gets kMode3D, kModeCreateStream and
    // kModeMPEGSearch, while a raw 2D sample gets kMode2D, kModeCreateSample, kModeIgnoreTags and
    // kModeOpenRaw.
    const unsigned mode =
        AudioKit::kModeLoopNormal | AudioKit::kModeSoftware | AudioKit::kMode3DCustomRolloff |
        (is3D ? AudioKit::kMode3D : AudioKit::kMode2D) |
        (stream ? AudioKit::kModeCreateStream : AudioKit::kModeCreateSample) |
        (type == AudioKit::kSoundTypeMPEG ? AudioKit::kModeMPEGSearch : AudioKit::kModeIgnoreTags) |
        (type == AudioKit::kSoundTypeRaw ? AudioKit::kModeOpenRaw : 0u);
    // The download itself is the name the file callbacks open.
    return CreateSound(reinterpret_cast<const char*>(download), mode, &info);
}

AudioKit::Channel AudioManager::PlaySound(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (!m_SystemRunning)
        return channel;
    // A sound started during the global pause begins paused even when the caller asked for it to
    // play.
    AudioKit::Result result = m_System->playSound(sound, paused || m_IsPaused, &channel);
    if (result != AudioKit::kResultOK)
    {
        RecordError(result);
        // A fresh channel is returned, so the caller does not see what the failed call may have
        // written to the local one.
        return AudioKit::Channel();
    }
    return channel;
}
