// The mixer: one block of every group, depth first, each group summing its children, then its voices,
// then running its DSP chain and applying its volume. Voices resample linearly from their sound.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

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
    float* m_Out;     // the voice's own stereo frames, written
    float* m_Sum;     // the group's stereo frames, added to
    unsigned m_Begin; // first frame written
    unsigned m_End;   // one past the last
    float m_Left, m_Right;
    double m_Step; // sound frames per output frame

    void Put(unsigned frame, float left, float right) const
    {
        m_Out[frame * 2] = left;
        m_Out[frame * 2 + 1] = right;
        m_Sum[frame * 2] += left;
        m_Sum[frame * 2 + 1] += right;
    }
};

// The frames from i whose next frame is inside the sound (below lastInner): no end to handle. A mono
// sound reads each frame once and plays it on both sides. Returns the first frame not written. The
// block's fields are copied out: stores to the frames could otherwise alias them.
template <typename Reader, bool Mono>
unsigned ResampleInner(const uint8_t* data, size_t channels, double& position, double lastInner, unsigned i,
                       const VoiceBlock& block)
{
    const size_t stride = Mono ? 1 : channels;
    float* const out = block.m_Out;
    float* const sum = block.m_Sum;
    const unsigned end = block.m_End;
    const __m128 gains = _mm_setr_ps(block.m_Left, block.m_Right, 0.0f, 0.0f);
    const double step = block.m_Step;
    double at = position;
    for (; i < end && at < lastInner; ++i)
    {
        const unsigned index = unsigned(at);
        const float fraction = float(at - index);
        const size_t first = size_t(index) * stride;
        const float left0 = Reader::At(data, first);
        const float left1 = Reader::At(data, first + stride);
        const float left = left0 + (left1 - left0) * fraction;
        float right = left;
        if (!Mono)
        {
            const float right0 = Reader::At(data, first + 1);
            const float right1 = Reader::At(data, first + stride + 1);
            right = right0 + (right1 - right0) * fraction;
        }
        // The frame's two samples travel as the low half of one register: one multiply by both
        // gains, one store, one add into the group's frame.
        const __m128 samples =
            Mono ? _mm_set1_ps(left) : _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
        const __m128 frame = _mm_mul_ps(samples, gains);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + i * 2), frame);
        const __m128 group = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(sum + i * 2));
        _mm_storel_pi(reinterpret_cast<__m64*>(sum + i * 2), _mm_add_ps(group, frame));
        at += step;
    }
    position = at;
    return i;
}

// Puts the voice's sound from its position into the block; false when the sound ran out (no loop).
// `written` is the first frame not written.
template <typename Reader> bool ResampleInto(Voice& voice, const VoiceBlock& block, unsigned& written)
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
                written = i;
                return false;
            }
            position = std::fmod(position, double(frames));
        }
        i = right == 0 ? ResampleInner<Reader, true>(data, channels, position, lastInner, i, block)
                       : ResampleInner<Reader, false>(data, channels, position, lastInner, i, block);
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
        block.Put(i, (left0 + (left1 - left0) * fraction) * block.m_Left,
                  (right0 + (right1 - right0) * fraction) * block.m_Right);
        position += block.m_Step;
        ++i;
    }
    voice.m_Position = position;
    written = i;
    return loop || position < frames;
}

// A live stream's voice: its position counts the frames played since the start, read from the ring.
// Catching up with the reader it waits (the rest of the block silent); it ends at the declared length
// unless it loops, or where the reader stopped. `written` is the first frame not written.
template <typename Reader> bool ResampleLiveInto(Voice& voice, const VoiceBlock& block, unsigned& written)
{
    SoundImpl& sound = *voice.m_Sound;
    const uint8_t* data = sound.m_Samples.Data();
    const size_t channels = size_t(sound.m_Channels);
    const size_t right = channels >= 2 ? 1 : 0;
    const bool loop = (voice.m_Mode & kModeLoopNormal) != 0;
    double position = voice.m_Position;
    bool goesOn = true;
    unsigned i = block.m_Begin;
    for (; i < block.m_End; ++i)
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
        block.Put(i, (left0 + (left1 - left0) * fraction) * block.m_Left,
                  (right0 + (right1 - right0) * fraction) * block.m_Right);
        position += block.m_Step;
    }
    voice.m_Position = position;
    sound.m_LiveConsumed = uint64_t(position);
    written = i;
    return goesOn;
}

template <typename Reader> bool ResampleWith(Voice& voice, const VoiceBlock& block, unsigned& written)
{
    return voice.m_Sound->m_LiveFrames > 0 ? ResampleLiveInto<Reader>(voice, block, written)
                                           : ResampleInto<Reader>(voice, block, written);
}

bool ResampleSound(Voice& voice, const VoiceBlock& block, unsigned& written)
{
    written = block.m_Begin;
    switch (voice.m_Sound->m_Format)
    {
    case kFormatPCM8:
        return ResampleWith<ReadPCM8>(voice, block, written);
    case kFormatPCM16:
        return ResampleWith<ReadPCM16>(voice, block, written);
    case kFormatPCM24:
        return ResampleWith<ReadPCM24>(voice, block, written);
    case kFormatPCM32:
        return ResampleWith<ReadPCM32>(voice, block, written);
    case kFormatPCMFloat:
        return ResampleWith<ReadFloat>(voice, block, written);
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
        std::memcpy(&m_Frames[size_t(m_Write) * kMixChannels], stereo,
                    size_t(run) * kMixChannels * sizeof(float));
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

void Silence(float* stereo, unsigned from, unsigned to)
{
    std::fill(stereo + size_t(from) * kMixChannels, stereo + size_t(to) * kMixChannels, 0.0f);
}

// Writes one voice's stereo frames for the block starting at `clock` into `out`, silence where it does
// not play, and adds them to the group's `sum`. The resampler does both in one pass.
void MixVoice(SystemState& state, Voice& voice, float* out, float* sum, uint64_t clock, unsigned frames)
{
    unsigned begin = 0;
    unsigned end = frames;
    if (voice.m_DelayStart > clock)
    {
        if (voice.m_DelayStart - clock >= frames)
        {
            Silence(out, 0, frames);
            return;
        }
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
    {
        Silence(out, 0, frames);
        return;
    }

    float gain = voice.m_Mute ? 0.0f : voice.m_Volume;
    float pan = voice.m_Pan;
    float pitch = 1.0f;
    if (voice.m_Mode & kMode3D)
    {
        gain *= voice.m_3DResult.m_Gain;
        pan += (voice.m_3DResult.m_Pan - pan) * voice.m_3D.m_PanLevel;
        pitch = voice.m_3DResult.m_Pitch;
    }
    VoiceBlock block{out, sum, begin, std::max(begin, end), 0, 0, 0};
    PanGains(pan, block.m_Left, block.m_Right);
    block.m_Left *= gain;
    block.m_Right *= gain;
    block.m_Step = double(voice.m_Frequency) * pitch / state.m_SampleRate;

    bool goesOn = true;
    if (voice.m_Sound != nullptr)
    {
        Silence(out, 0, begin);
        unsigned written = begin;
        goesOn = ResampleSound(voice, block, written);
        Silence(out, written, frames);
    }
    else
    {
        Silence(out, 0, frames);
        if (voice.m_DSP != nullptr)
        {
            float* generated = state.m_Scratch.data() + size_t(frames) * kMixChannels;
            std::fill(state.m_Scratch.begin(), state.m_Scratch.begin() + frames * kMixChannels, 0.0f);
            RunDSP(*voice.m_DSP, state.m_Scratch.data(), generated, frames, state.m_SampleRate);
            for (unsigned i = block.m_Begin; i < block.m_End; ++i)
            {
                out[i * 2] += generated[i * 2] * block.m_Left;
                out[i * 2 + 1] += generated[i * 2 + 1] * block.m_Right;
            }
            for (size_t i = 0; i < size_t(frames) * kMixChannels; ++i)
                sum[i] += out[i];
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
        MixVoice(state, voice, voiceBuffer, sum, clock, frames);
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
