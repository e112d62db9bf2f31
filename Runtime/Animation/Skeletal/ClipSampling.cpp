#include "Runtime/Animation/Skeletal/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr UInt32 kFrameHeaderWords = 2; // time, key count
constexpr UInt32 kKeyWords = 5;         // curve index, a, b, c, d

float WordAsFloat(UInt32 word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Reads every frame strictly before `time` into the cache. A clip checked on load keys every curve in
// its first frame, which should lie before every sampled time, and ends at a frame no sample reaches;
// the bounds tests keep a stream that breaks those promises from being read past its end.
void AdvanceStreamCache(const StreamedClip& stream, float time, ClipMemory& memory)
{
    if (memory.m_CacheTime == time)
        return;
    if (memory.m_CacheTime > time)
    {
        memory.m_CachePosition = 0;
        memory.m_CacheTime = -std::numeric_limits<float>::infinity();
    }
    const UInt32* words = stream.data.Get();
    const size_t wordCount = stream.dataSize;
    size_t word = memory.m_CachePosition / 4;
    // The first frame is read even when the time lies before it, so that every curve has a segment (the
    // load check makes it key them all) and an early time extrapolates it instead of reading unset keys.
    while (word + kFrameHeaderWords <= wordCount && (word == 0 || WordAsFloat(words[word]) < time))
    {
        const float frameTime = WordAsFloat(words[word]);
        const size_t keys = words[word + 1];
        if (keys > (wordCount - word - kFrameHeaderWords) / kKeyWords)
            break;
        const UInt32* key = words + word + kFrameHeaderWords;
        for (size_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            if (key[0] >= memory.m_CurveCount)
                continue;
            float* entry = memory.m_Keys + size_t(key[0]) * 5;
            entry[0] = frameTime;
            for (int c = 0; c < 4; ++c)
                entry[1 + c] = WordAsFloat(key[1 + c]);
        }
        word += kFrameHeaderWords + keys * kKeyWords;
    }
    memory.m_CachePosition = UInt32(word * 4);
    memory.m_CacheTime = time;
}

float EvaluateSegment(const float* entry, float time)
{
    const float tau = time - entry[0];
    return ((entry[1] * tau + entry[2]) * tau + entry[3]) * tau + entry[4];
}

// The two frames and the fraction between them of a dense sample at `time`.
struct DenseFrames
{
    const float* first;
    const float* second;
    float fraction;
};

DenseFrames DenseFramesAt(const DenseClip& dense, float time)
{
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    float whole;
    const float fraction = std::modf(x, &whole);
    // Past either end both frames clamp to the same one, so the integer part only needs to reach one
    // beyond; clamping in float first keeps the conversion defined for huge or NaN times.
    const float last = float(dense.m_FrameCount - 1);
    const int index = whole >= -1.0f ? (whole <= last ? int(whole) : dense.m_FrameCount - 1) : -1;
    const auto clampFrame = [&](int i) { return i < 0 ? 0 : (i > dense.m_FrameCount - 1 ? dense.m_FrameCount - 1 : i); };
    const float* samples = dense.m_SampleArray.Get();
    return {samples + size_t(clampFrame(index)) * dense.m_CurveCount,
            samples + size_t(clampFrame(index + 1)) * dense.m_CurveCount, fraction};
}

bool SamplesStream(const Clip& clip) { return clip.m_StreamedClip.dataSize != 0; }
} // namespace

float ClipCurveSampler::Value(UInt32 curve)
{
    if (SamplesStream(m_Clip))
    {
        if (curve >= m_Memory.m_CurveCount)
            return 0;
        if (!m_Located)
            AdvanceStreamCache(m_Clip.m_StreamedClip, m_Time, m_Memory);
        m_Located = true;
        return EvaluateSegment(m_Memory.m_Keys + size_t(curve) * 5, m_Time);
    }
    const DenseClip& dense = m_Clip.m_DenseClip;
    if (curve >= dense.m_CurveCount || dense.m_FrameCount <= 0)
        return 0;
    if (!m_Located)
    {
        const DenseFrames frames = DenseFramesAt(dense, m_Time);
        m_First = frames.first;
        m_Second = frames.second;
        m_Fraction = frames.fraction;
        m_Located = true;
    }
    return m_First[curve] + (m_Second[curve] - m_First[curve]) * m_Fraction;
}

float SampleClipCurve(const Clip& clip, float time, ClipMemory& memory, UInt32 curve)
{
    return ClipCurveSampler(clip, time, memory).Value(curve);
}

void SampleClip(const Clip& clip, float time, ClipMemory& memory, ValueArray& values)
{
    float* out = values.m_FloatValues.Get();
    if (SamplesStream(clip))
    {
        AdvanceStreamCache(clip.m_StreamedClip, time, memory);
        const UInt32 count = memory.m_CurveCount < values.m_FloatCount ? memory.m_CurveCount : values.m_FloatCount;
        for (UInt32 i = 0; i < count; ++i)
            out[i] = EvaluateSegment(memory.m_Keys + size_t(i) * 5, time);
        return;
    }
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount == 0 || dense.m_FrameCount <= 0)
        return;
    const DenseFrames frames = DenseFramesAt(dense, time);
    const UInt32 count = dense.m_CurveCount < values.m_FloatCount ? dense.m_CurveCount : values.m_FloatCount;
    for (UInt32 k = 0; k < count; ++k)
        out[k] = frames.first[k] + (frames.second[k] - frames.first[k]) * frames.fraction;
}

float ClipNormalizedTime(const ClipMuscleConstant& constant, float time, float cycleOffset, bool reverse,
                         float* loopCount)
{
    float normalized = time < 0 ? 0 : (time > 1 ? 1 : time);
    const float cycleTime = constant.m_CycleOffset + cycleOffset + time;
    float whole;
    const float fraction = std::modf(cycleTime, &whole);
    if (loopCount != nullptr)
        *loopCount = whole;
    if (constant.m_LoopBlend)
        normalized = fraction;
    return reverse ? 1 - normalized : normalized;
}

float ClipTimeAt(const ClipMuscleConstant& constant, float normalizedTime)
{
    return constant.m_StartTime + (constant.m_StopTime - constant.m_StartTime) * normalizedTime;
}

void EvaluateClip(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output, ClipMemory& memory)
{
    const float normalized = ClipNormalizedTime(constant, input.m_Time, input.m_CycleOffset, input.m_Reverse);
    output.m_NormalizedTime = normalized;
    if (constant.m_Clip.IsNull() || output.m_Values == nullptr || output.m_Values->m_Values == nullptr)
        return;
    SampleClip(*constant.m_Clip, ClipTimeAt(constant, normalized), memory, *output.m_Values->m_Values);
}
