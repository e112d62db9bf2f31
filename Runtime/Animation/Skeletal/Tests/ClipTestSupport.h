#pragma once
// Clips for the sampling and evaluation tests, built in an arena: key streams from frames of cubic
// keys or from the Hermite keys of legacy curves (the segment cubic the curve itself caches), dense
// clips from rows of samples, and a binding of one float value per curve.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace cliptest
{
struct StreamKey
{
    UInt32 curve;
    float a, b, c, d;
};

struct StreamFrame
{
    float time;
    std::vector<StreamKey> keys;
};

inline UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline std::vector<UInt32> StreamWords(const std::vector<StreamFrame>& frames)
{
    std::vector<UInt32> words;
    for (const StreamFrame& frame : frames)
    {
        words.push_back(FloatWord(frame.time));
        words.push_back(UInt32(frame.keys.size()));
        for (const StreamKey& key : frame.keys)
            words.insert(words.end(), {key.curve, FloatWord(key.a), FloatWord(key.b), FloatWord(key.c), FloatWord(key.d)});
    }
    return words;
}

// The frames of a stream playing the curves as they evaluate between their first and last keys (all
// curves start at the same time): a frame per key time keying each curve whose segment starts there,
// and a last frame at +infinity.
inline std::vector<StreamFrame> FramesFromCurves(std::vector<AnimationCurve>& curves)
{
    std::vector<std::pair<float, StreamKey>> keys;
    for (size_t c = 0; c < curves.size(); ++c)
    {
        AnimationCurve& curve = curves[c];
        for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        {
            AnimationCurve::Cache cache;
            curve.CalculateSegmentCache(cache, i, i + 1, 0);
            keys.push_back({curve.GetKey(i).time, StreamKey{UInt32(c), cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]}});
        }
    }
    std::vector<StreamFrame> frames;
    for (const auto& entry : keys)
    {
        const float time = entry.first;
        auto frame = std::find_if(frames.begin(), frames.end(), [&](const StreamFrame& f) { return f.time == time; });
        if (frame == frames.end())
            frame = frames.insert(std::upper_bound(frames.begin(), frames.end(), time,
                                                   [](float t, const StreamFrame& f) { return t < f.time; }),
                                  StreamFrame{time, {}});
        frame->keys.push_back(entry.second);
    }
    frames.push_back({std::numeric_limits<float>::infinity(), {StreamKey{0, 0, 0, 0, 0}}});
    return frames;
}

template <class T> T* CopyToArena(ArenaAllocator& arena, const std::vector<T>& elements)
{
    T* copy = ConstructRecords<T>(arena, elements.size());
    if (!elements.empty())
        std::memcpy(static_cast<void*>(copy), elements.data(), elements.size() * sizeof(T));
    return copy;
}

// A binding of `curves` float values (identifiers 1000 + i), slots in order.
inline ValueArrayConstant* FloatBinding(ArenaAllocator& arena, UInt32 curves)
{
    ValueArrayConstant* binding = ConstructRecords<ValueArrayConstant>(arena, 1);
    std::vector<ValueConstant> values;
    for (UInt32 i = 0; i < curves; ++i)
        values.push_back(ValueConstant{1000 + i, 0, kFloatType, i});
    binding->m_Count = curves;
    binding->m_ValueArray.Reset(CopyToArena(arena, values));
    return binding;
}

inline Clip* StreamedTestClip(ArenaAllocator& arena, const std::vector<StreamFrame>& frames, UInt32 curveCount)
{
    Clip* clip = ConstructRecords<Clip>(arena, 1);
    const std::vector<UInt32> words = StreamWords(frames);
    clip->m_StreamedClip.dataSize = UInt32(words.size());
    clip->m_StreamedClip.data.Reset(CopyToArena(arena, words));
    clip->m_StreamedClip.curveCount = curveCount;
    clip->m_Binding.Reset(FloatBinding(arena, curveCount));
    return clip;
}

// `samples` holds the frames one after the other, `curveCount` values each.
inline Clip* DenseTestClip(ArenaAllocator& arena, const std::vector<float>& samples, UInt32 curveCount,
                           float sampleRate, float beginTime)
{
    Clip* clip = ConstructRecords<Clip>(arena, 1);
    DenseClip& dense = clip->m_DenseClip;
    dense.m_CurveCount = curveCount;
    dense.m_FrameCount = curveCount == 0 ? 0 : SInt32(samples.size() / curveCount);
    dense.m_SampleRate = sampleRate;
    dense.m_BeginTime = beginTime;
    dense.m_SampleArraySize = UInt32(samples.size());
    dense.m_SampleArray.Reset(CopyToArena(arena, samples));
    clip->m_Binding.Reset(FloatBinding(arena, curveCount));
    return clip;
}
} // namespace cliptest
