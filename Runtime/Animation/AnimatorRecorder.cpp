// The Animator's recorder: frame by frame snapshots of its evaluation state in a ring (or an unlimited
// list), played back at any recorded time under script control or backwards by a negative speed. A
// seek copies the chosen snapshot's values into the live records, which keep their addresses, and
// leaves the rest of the way to the asked time to the next evaluation.

#include "Runtime/Animation/Animator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Skeletal/AvatarMemorySnapshot.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

struct RecordedFrame
{
    AvatarMemory* snapshot = nullptr;
    float time = 0;
};

struct AnimatorRecorder
{
    explicit AnimatorRecorder(MemLabelId label) : allocator(label) {}

    std::vector<RecordedFrame> frames;
    int capacity = -1; // -1 never allocated; 0 unlimited; else the ring's size
    int start = -1;    // oldest frame; -1 when empty
    int stop = -1;     // newest frame
    int current = -1;  // the frame last recorded or selected for playback
    HeapAllocator allocator;

    void ReleaseFrames()
    {
        for (RecordedFrame& frame : frames)
            allocator.Deallocate(frame.snapshot);
        frames.clear();
    }
    // The frame just before the first frame later than time (the start frame when that is already
    // later; the stop frame when none is). Null when nothing was recorded.
    RecordedFrame* FindFrame(float time)
    {
        if (start == -1)
            return nullptr;
        int chosen = start;
        for (int i = start;; i = Next(i))
        {
            if (frames[size_t(i)].time > time)
                break;
            chosen = i;
            if (i == stop)
                break;
        }
        current = chosen;
        return &frames[size_t(chosen)];
    }
    int Next(int index) const { return capacity > 0 ? (index + 1) % capacity : index + 1; }
};

namespace
{
const int kMaxRecorderFrames = 10000;

void LogRecorderWarning(const char* message)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, 512, 0);
}
} // namespace

void Animator::ReleaseRecorder()
{
    if (m_Recorder == nullptr)
        return;
    m_Recorder->ReleaseFrames();
    ENGINE_DELETE(m_Recorder, kMemAnimation);
}

void Animator::StartRecording(int frameCount)
{
    if (m_RecorderMode == kRecorderPlayback)
    {
        LogWarning("Can't call StartRecording while in playback mode. You must call StopPlayback.");
        return;
    }
    if (m_Recorder == nullptr)
        m_Recorder = ENGINE_NEW(AnimatorRecorder, kMemAnimation)(GetMemoryLabel());
    AnimatorRecorder& recorder = *m_Recorder;
    recorder.ReleaseFrames();
    if (frameCount < 1)
        recorder.capacity = 0;
    else
    {
        if (frameCount > kMaxRecorderFrames)
            LogRecorderWarning(
                "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
        recorder.frames.resize(size_t(std::min(frameCount, kMaxRecorderFrames)));
        recorder.capacity = int(recorder.frames.size());
    }
    recorder.start = recorder.stop = recorder.current = -1;
    m_RecorderMode = kRecorderRecord;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode == kRecorderRecord)
    {
        LogWarning("Can't call StartPlayback while in record mode. You must call StopRecording.");
        return;
    }
    m_RecorderMode = kRecorderPlayback;
}

float Animator::GetPlaybackTime() const
{
    if (m_RecorderMode == kRecorderPlayback)
        return m_PlaybackTime;
    LogWarning("Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.");
    return -1;
}

float Animator::GetRecorderStartTime() const
{
    if (m_Recorder == nullptr || m_Recorder->current == -1)
        return -1;
    return m_Recorder->frames[size_t(m_Recorder->start)].time;
}

float Animator::GetRecorderStopTime() const
{
    if (m_Recorder == nullptr || m_Recorder->current == -1)
        return -1;
    return m_Recorder->frames[size_t(m_Recorder->stop)].time;
}

float Animator::CurrentRecordedTime() const
{
    if (m_Recorder == nullptr || m_Recorder->current == -1)
        return 0;
    return m_Recorder->frames[size_t(m_Recorder->current)].time;
}

void Animator::SetPlaybackTime(float time)
{
    if (!IsPlayingBack())
    {
        LogWarning("Can't call SetPlaybackTime while not in playback mode. You must call StartPlayback before.");
        return;
    }
    RecordedFrame* frame = m_Recorder != nullptr ? m_Recorder->FindFrame(time) : nullptr;
    if (frame == nullptr)
    {
        LogWarning("Can't playback from recorder, no recorded data found");
        m_PendingPlaybackDelta = 0;
        m_PlaybackTime = 0;
        return;
    }
    m_PlaybackTime = time;
    // A snapshot that no longer fits the live records (the controller changed meanwhile) is not
    // copied: the seek is dropped and the live memory stays as it is.
    if (m_AvatarMemory == nullptr || !RestoreAvatarMemory(*frame->snapshot, *m_AvatarMemory))
        return;
    m_PendingPlaybackDelta = time - frame->time;
}

void Animator::RecordFrame(float delta)
{
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0 || m_AvatarMemory == nullptr)
        return;
    if (m_Recorder == nullptr || m_Recorder->capacity == -1)
    {
        LogRecorderWarning("Could not record Animator. Frame allocation has failed.");
        return;
    }
    AnimatorRecorder& recorder = *m_Recorder;
    const float time = recorder.start == -1 ? 0.0f : recorder.frames[size_t(recorder.current)].time + delta;
    size_t size = 0;
    AvatarMemory* snapshot = CloneAvatarMemory(*m_AvatarMemory, recorder.allocator, size);
    if (snapshot == nullptr)
        return;
    const int next = recorder.Next(recorder.current);
    recorder.current = next;
    if (next == recorder.start || recorder.start == -1)
    {
        if (recorder.start != -1)
        {
            recorder.allocator.Deallocate(recorder.frames[size_t(next)].snapshot);
            recorder.frames[size_t(next)].snapshot = nullptr;
        }
        recorder.start = recorder.Next(recorder.start);
    }
    recorder.stop = recorder.current;
    if (recorder.capacity == 0)
        recorder.frames.push_back({snapshot, time});
    else
        recorder.frames[size_t(recorder.current)] = {snapshot, time};
}
