// The mixer: one block of every group, depth first, each group summing its children, then its voices,
// then running its DSP chain and applying its volume. Voices resample linearly from their sound.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
// ---- sample readers, one per stored format -------------------------------------------------------------
struct ReadPCM8
{
    static float At(const uint8_t* data, size_t index)
    {
        return float(int8_t(data[index])) * (1.0f / 128.0f);
    }
};
struct ReadPCM16
{
    static float At(const uint8_t* data, size_t index)
    {
        int16_t value;
        std::memcpy(&value, data + index * 2, 2);
        return float(value) * (1.0f / 32768.0f);
    }
};
struct ReadPCM24
{
    static float At(const uint8_t* data, size_t index)
    {
        const uint8_t* bytes = data + index * 3;
        const int32_t value =
            int32_t(uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 24) >> 8;
        return float(value) * (1.0f / 8388608.0f);
    }
};
struct ReadPCM32
{
    static float At(const uint8_t* data, size_t index)
    {
        int32_t value;
        std::memcpy(&value, data + index * 4, 4);
        return float(double(value) * (1.0 / 2147483648.0));
    }
};
struct ReadFloat
{
    static float At(const uint8_t* data, size_t index)
    {
        float value;
        std::memcpy(&value, data + index * 4, 4);
        return value;
    }
};

struct VoiceBlock
{
    float* m_Out;     // stereo frames, added to
    unsigned m_Begin; // first frame written
    unsigned m_End;   // one past the last
    float m_Left, m_Right;
    double m_Step; // sound frames per output frame
};

// Adds the voice's sound from its position into the block; false when the sound ran out (no loop).
template <typename Reader> bool ResampleInto(Voice& voice, const VoiceBlock& block)
{
    const SoundImpl& sound = *voice.m_Sound;
    const uint8_t* data = sound.m_Samples.Data();
    const unsigned frames = sound.m_Frames;
    const size_t channels = size_t(sound.m_Channels);
    const size_t right = channels >= 2 ? 1 : 0; // mono plays on both sides; channels past two are dropped
    const bool loop = (voice.m_Mode & kModeLoopNormal) != 0;
    double position = voice.m_Position;
    // Below this position a frame and the next are both inside the sound: no end to handle.
    const double lastInner = double(frames) - 1.0;
    unsigned i = block.m_Begin;
    while (i < block.m_End)
    {
        if (position >= frames)
        {
            if (!loop || frames == 0)
            {
                voice.m_Position = position;
                return false;
            }
            position = std::fmod(position, double(frames));
        }
        for (; i < block.m_End && position < lastInner; ++i)
        {
            const unsigned index = unsigned(position);
            const float fraction = float(position - index);
            const size_t at = size_t(index) * channels;
            const float left0 = Reader::At(data, at);
            const float right0 = Reader::At(data, at + right);
            const float left1 = Reader::At(data, at + channels);
            const float right1 = Reader::At(data, at + channels + right);
            block.m_Out[i * 2] += (left0 + (left1 - left0) * fraction) * block.m_Left;
            block.m_Out[i * 2 + 1] += (right0 + (right1 - right0) * fraction) * block.m_Right;
            position += block.m_Step;
        }
        if (i == block.m_End || position >= frames)
            continue;
        // The last frame: its next is the first when looping, silence otherwise.
        const unsigned index = unsigned(position);
        const float fraction = float(position - index);
        unsigned next = index + 1;
        const bool hasNext = next < frames || loop;
        if (next >= frames)
            next = 0;
        const size_t at = size_t(index) * channels;
        const size_t nextAt = size_t(next) * channels;
        const float left0 = Reader::At(data, at);
        const float right0 = Reader::At(data, at + right);
        const float left1 = hasNext ? Reader::At(data, nextAt) : 0.0f;
        const float right1 = hasNext ? Reader::At(data, nextAt + right) : 0.0f;
        block.m_Out[i * 2] += (left0 + (left1 - left0) * fraction) * block.m_Left;
        block.m_Out[i * 2 + 1] += (right0 + (right1 - right0) * fraction) * block.m_Right;
        position += block.m_Step;
        ++i;
    }
    voice.m_Position = position;
    return loop || position < frames;
}

// A live stream's voice: its position counts the frames played since the start, read from the ring.
// Catching up with the reader it waits (the rest of the block silent); it ends at the declared length
// unless it loops, or where the reader stopped.
template <typename Reader> bool ResampleLiveInto(Voice& voice, const VoiceBlock& block)
{
    SoundImpl& sound = *voice.m_Sound;
    const uint8_t* data = sound.m_Samples.Data();
    const size_t channels = size_t(sound.m_Channels);
    const size_t right = channels >= 2 ? 1 : 0;
    const bool loop = (voice.m_Mode & kModeLoopNormal) != 0;
    double position = voice.m_Position;
    bool goesOn = true;
    for (unsigned i = block.m_Begin; i < block.m_End; ++i)
    {
        const uint64_t index = uint64_t(position);
        if (!loop && index >= sound.m_Frames)
        {
            goesOn = false;
            break;
        }
        if (index + 1 >= sound.m_LiveWritten)
        {
            goesOn = !sound.m_LiveEnded;
            break;
        }
        const float fraction = float(position - double(index));
        const size_t at = size_t(index % sound.m_LiveFrames) * channels;
        const size_t nextAt = size_t((index + 1) % sound.m_LiveFrames) * channels;
        const float left0 = Reader::At(data, at);
        const float right0 = Reader::At(data, at + right);
        const float left1 = Reader::At(data, nextAt);
        const float right1 = Reader::At(data, nextAt + right);
        block.m_Out[i * 2] += (left0 + (left1 - left0) * fraction) * block.m_Left;
        block.m_Out[i * 2 + 1] += (right0 + (right1 - right0) * fraction) * block.m_Right;
        position += block.m_Step;
    }
    voice.m_Position = position;
    sound.m_LiveConsumed = uint64_t(position);
    return goesOn;
}

template <typename Reader> bool ResampleWith(Voice& voice, const VoiceBlock& block)
{
    return voice.m_Sound->m_LiveFrames > 0 ? ResampleLiveInto<Reader>(voice, block)
                                           : ResampleInto<Reader>(voice, block);
}

bool ResampleSound(Voice& voice, const VoiceBlock& block)
{
    switch (voice.m_Sound->m_Format)
    {
    case kFormatPCM8:
        return ResampleWith<ReadPCM8>(voice, block);
    case kFormatPCM16:
        return ResampleWith<ReadPCM16>(voice, block);
    case kFormatPCM24:
        return ResampleWith<ReadPCM24>(voice, block);
    case kFormatPCM32:
        return ResampleWith<ReadPCM32>(voice, block);
    case kFormatPCMFloat:
        return ResampleWith<ReadFloat>(voice, block);
    case kFormatNone:
        break;
    }
    return false;
}

// Runs a unit over `frames` stereo frames. A bypassed unit copies; a custom read that writes nothing
// (or fails) passes its input on.
void RunDSP(DSPImpl& unit, float* in, float* out, unsigned frames, int sampleRate)
{
    if (!unit.m_Bypass && unit.m_Effect)
    {
        unit.m_Effect->Process(in, out, frames, sampleRate);
        return;
    }
    const size_t bytes = size_t(frames) * kMixChannels * sizeof(float);
    std::memcpy(out, in, bytes);
    if (!unit.m_Bypass && unit.m_Description.read != nullptr &&
        unit.m_Description.read(&unit.m_State, in, out, frames, kMixChannels, kMixChannels) != kResultOK)
        std::memcpy(out, in, bytes);
}
} // namespace

// ---- output history
// ------------------------------------------------------------------------------------------

void OutputHistory::Append(const float* stereo, unsigned frames)
{
    if (m_Frames.empty())
        return;
    // Only the newest frames of a block longer than the ring survive: the older ones are skipped.
    if (frames > unsigned(kHistoryFrames))
    {
        stereo += size_t(frames - unsigned(kHistoryFrames)) * kMixChannels;
        m_Write = (m_Write + frames - unsigned(kHistoryFrames)) % kHistoryFrames;
        frames = unsigned(kHistoryFrames);
    }
    // At most two runs: up to the end of the ring, then from its start.
    while (frames > 0)
    {
        const unsigned run = std::min(frames, unsigned(kHistoryFrames) - m_Write);
        std::memcpy(&m_Frames[size_t(m_Write) * kMixChannels], stereo, size_t(run) * kMixChannels * sizeof(float));
        stereo += size_t(run) * kMixChannels;
        frames -= run;
        m_Write = (m_Write + run) % kHistoryFrames;
    }
}

void OutputHistory::Latest(float* out, int count, int channel) const
{
    if (m_Frames.empty())
    {
        std::fill(out, out + count, 0.0f);
        return;
    }
    unsigned read = (m_Write + kHistoryFrames - unsigned(count)) % kHistoryFrames;
    for (int i = 0; i < count; ++i)
    {
        out[i] = m_Frames[size_t(read) * 2 + size_t(channel)];
        read = (read + 1) % kHistoryFrames;
    }
}

// ---- the mix
// ---------------------------------------------------------------------------------------------------

namespace
{
// The pan law: centre leaves both sides at full level; panning lowers the far side linearly to silence
// at the other end (the near side stays at 1).
void PanGains(float pan, float& left, float& right)
{
    left = std::min(1.0f, 1.0f - pan);
    right = std::min(1.0f, 1.0f + pan);
}

// Mixes one voice into `scratch` (zeroed stereo frames) for the block starting at `clock`.
void MixVoice(SystemState& state, Voice& voice, float* scratch, uint64_t clock, unsigned frames)
{
    unsigned begin = 0;
    unsigned end = frames;
    if (voice.m_DelayStart > clock)
    {
        if (voice.m_DelayStart - clock >= frames)
            return;
        begin = unsigned(voice.m_DelayStart - clock);
    }
    bool endsInBlock = false;
    if (voice.m_DelayEnd != 0 && voice.m_DelayEnd < clock + frames)
    {
        end = voice.m_DelayEnd > clock ? unsigned(voice.m_DelayEnd - clock) : 0;
        endsInBlock = true;
    }
    // A paused voice, or one whose stream is still loading, waits in place.
    if (voice.m_Paused || (voice.m_Sound != nullptr && voice.m_Sound->m_Pending))
        return;

    float gain = voice.m_Mute ? 0.0f : voice.m_Volume;
    float pan = voice.m_Pan;
    float pitch = 1.0f;
    if (voice.m_Mode & kMode3D)
    {
        gain *= voice.m_3DResult.m_Gain;
        pan += (voice.m_3DResult.m_Pan - pan) * voice.m_3D.m_PanLevel;
        pitch = voice.m_3DResult.m_Pitch;
    }
    VoiceBlock block{scratch, begin, std::max(begin, end), 0, 0, 0};
    PanGains(pan, block.m_Left, block.m_Right);
    block.m_Left *= gain;
    block.m_Right *= gain;
    block.m_Step = double(voice.m_Frequency) * pitch / state.m_SampleRate;

    bool goesOn = true;
    if (voice.m_Sound != nullptr)
        goesOn = ResampleSound(voice, block);
    else if (voice.m_DSP != nullptr)
    {
        float* generated = state.m_Scratch.data() + size_t(frames) * kMixChannels;
        std::fill(state.m_Scratch.begin(), state.m_Scratch.begin() + frames * kMixChannels, 0.0f);
        RunDSP(*voice.m_DSP, state.m_Scratch.data(), generated, frames, state.m_SampleRate);
        for (unsigned i = block.m_Begin; i < block.m_End; ++i)
        {
            scratch[i * 2] += generated[i * 2] * block.m_Left;
            scratch[i * 2 + 1] += generated[i * 2 + 1] * block.m_Right;
        }
    }
    if (!goesOn || endsInBlock)
        state.StopVoice(voice);
}

void MixGroup(SystemState& state, GroupImpl& group, float* voiceBuffer, uint64_t clock, unsigned frames)
{
    const size_t samples = size_t(frames) * kMixChannels;
    float* sum = group.m_Buffer.data();
    std::fill(sum, sum + samples, 0.0f);
    for (GroupImpl* child : group.m_Children)
    {
        MixGroup(state, *child, voiceBuffer, clock, frames);
        for (size_t i = 0; i < samples; ++i)
            sum[i] += child->m_Buffer[i];
    }
    for (Voice& voice : state.m_Voices)
    {
        if (!voice.m_Active || voice.m_Group != &group)
            continue;
        std::fill(voiceBuffer, voiceBuffer + samples, 0.0f);
        MixVoice(state, voice, voiceBuffer, clock, frames);
        for (size_t i = 0; i < samples; ++i)
            sum[i] += voiceBuffer[i];
        voice.m_History.Append(voiceBuffer, frames);
    }
    // The master mix's reverb joins before the listener's units, which act on it too.
    if (&group == state.Master() && state.m_MasterReverbLevel > 0.0f)
    {
        state.m_MasterReverb->Process(sum, voiceBuffer, frames, state.m_SampleRate);
        for (size_t i = 0; i < samples; ++i)
            sum[i] += state.m_MasterReverbLevel * voiceBuffer[i];
    }
    for (DSPImpl* unit : group.m_Chain)
    {
        std::memcpy(voiceBuffer, sum, samples * sizeof(float));
        RunDSP(*unit, voiceBuffer, sum, frames, state.m_SampleRate);
    }
    for (size_t i = 0; i < samples; ++i)
        sum[i] *= group.m_Volume;
    group.m_History.Append(sum, frames);
}
} // namespace

void SystemState::MixBlock(float* out, unsigned frames)
{
    std::lock_guard<std::mutex> lock(m_MixLock);
    const uint64_t clock = m_DSPClock.load();
    frames = std::min(frames, m_DSPBufferLength);
    MixGroup(*this, *Master(), m_VoiceBuffer.data(), clock, frames);
    std::memcpy(out, Master()->m_Buffer.data(), size_t(frames) * kMixChannels * sizeof(float));
    m_DSPClock.store(clock + frames);
}
} // namespace AudioKit
