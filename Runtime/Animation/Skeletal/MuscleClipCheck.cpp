/*
 * Checks a muscle clip's counts, keys and indices against the data it really holds, before other
 * code walks it. CheckMuscleClip goes through key stream, dense samples, curve binding and index
 * arrays, stops at the first failure and leaves the reason in the problem string.
 * SampledCurveCount gives the curve count that the binding and the indices are measured against.
 */
#include "Runtime/Animation/Skeletal/MuscleClipCheck.h"

#include "Runtime/Animation/Skeletal/ControllerConstantCheck.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <vector>

namespace
{
// Returns false so that a check can record its reason and fail in a single return, also on the
// right of an ||.
bool FailClipCheck(EngineString& problem, const EngineString& text)
{
    problem = text;
    return false;
}

// Reinterprets the bits, so 0x3F800000 reads as 1.0; memcpy does this without breaking the
// aliasing rules.
float WordTime(UInt32 word)
{
    float time;
    std::memcpy(&time, &word, sizeof time);
    return time;
}

// The stream is a run of words: each frame has a time, a key count and then five words per key,
// the first being the curve index. A frame of 3 keys thus takes 2 + 15 = 17 words.
bool CheckStream(const StreamedClip& stream, EngineString& problem)
{
    // Without frames no first frame keys the curves; the count alone would size every clip memory.
    if (stream.dataSize == 0)
        return stream.curveCount == 0 ||
               FailClipCheck(problem, Format("the key stream names %u curves but holds no frames", stream.curveCount));
    if (stream.data.IsNull())
        return FailClipCheck(problem, "the key stream is missing");
    const UInt32* words = stream.data.Get();
    const size_t count = stream.dataSize;
    // The first frame keys every curve, so it bounds the count before anything is sized by it.
    if (count < 2 || stream.curveCount > (count - 2) / 5)
        return FailClipCheck(problem, Format("the key stream names %u curves, more than its first frame can key", stream.curveCount));
    std::vector<bool> keyedFirst(stream.curveCount, false);
    size_t word = 0;
    float previousTime = 0;
    for (UInt32 frame = 0; word < count; ++frame)
    {
        if (count - word < 2)
            return FailClipCheck(problem, Format("frame %u of the key stream is cut short", frame));
        const float time = WordTime(words[word]);
        const size_t keys = words[word + 1];
        // Written as a negation so that a NaN time fails as well. The first frame is exempt and
        // may start at any time.
        if (frame > 0 && !(time > previousTime))
            return FailClipCheck(problem, Format("frame %u of the key stream does not come after the one before", frame));
        previousTime = time;
        // Dividing the words left avoids the overflow that 5 · keys could bring, and keeps the
        // step to the next frame within the data.
        if (keys == 0 || keys > (count - word - 2) / 5)
            return FailClipCheck(problem, Format("frame %u of the key stream holds %u keys, outside its data", frame, UInt32(keys)));
        for (size_t k = 0; k < keys; ++k)
        {
            const UInt32 curve = words[word + 2 + 5 * k];
            if (curve >= stream.curveCount)
                return FailClipCheck(problem, Format("frame %u keys curve %u of %u", frame, curve, stream.curveCount));
            if (frame == 0)
                keyedFirst[curve] = true;
        }
        word += 2 + 5 * keys;
    }
    // The count test above is not enough: a first frame with 3 keys for 3 curves may key curve 0
    // twice and leave another out.
    for (UInt32 curve = 0; curve < stream.curveCount; ++curve)
        if (!keyedFirst[curve])
            return FailClipCheck(problem, Format("the first frame of the key stream does not key curve %u", curve));
    return true;
}
} // namespace

// Streamed curves take precedence and the two counts are not added: 10 streamed and 4 dense curves
// give 10.
UInt32 SampledCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.dataSize != 0 ? clip.m_StreamedClip.curveCount : clip.m_DenseClip.m_CurveCount;
}

namespace
{
bool CheckDense(const DenseClip& dense, EngineString& problem)
{
    if (dense.m_FrameCount < 0 || (dense.m_CurveCount != 0 && dense.m_FrameCount == 0))
        return FailClipCheck(problem, Format("the dense clip has %d frames", dense.m_FrameCount));
    // Multiplied in 64 bits, since 70000 frames of 70000 curves make 4.9 billion samples, more
    // than 32 bits hold. Negative frame counts are already refused, so the cast cannot turn one
    // into a huge number.
    const UInt64 samples = UInt64(dense.m_FrameCount) * dense.m_CurveCount;
    if (dense.m_SampleArraySize != samples || (samples != 0 && dense.m_SampleArray.IsNull()))
        return FailClipCheck(problem, Format("the dense clip holds %u samples for %d frames of %u curves", dense.m_SampleArraySize,
                                    dense.m_FrameCount, dense.m_CurveCount));
    return true;
}

bool CheckBinding(const Clip& clip, UInt32 curves, EngineString& problem)
{
    if (clip.m_Binding.IsNull())
        return curves == 0 || FailClipCheck(problem, "the curve binding is missing");
    const ValueArrayConstant& binding = *clip.m_Binding;
    if (!CheckValueArrayConstant(binding, problem))
        return false;
    UInt32 floats = 0;
    for (UInt32 i = 0; i < binding.m_Count; ++i)
        floats += binding.m_ValueArray[i].m_Type == kFloatType ? 1 : 0;
    // Only float values can carry curves, so other types are not counted. Surplus floats are
    // allowed.
    if (floats < curves)
        return FailClipCheck(problem, Format("the curve binding holds %u float values for %u curves", floats, curves));
    return true;
}

// -1 is accepted as "no curve". The sign is tested before the cast to unsigned.
bool CheckIndices(const SInt32* indices, size_t count, UInt32 curves, const char* what, EngineString& problem)
{
    for (size_t i = 0; i < count; ++i)
        if (indices[i] < -1 || (indices[i] >= 0 && UInt32(indices[i]) >= curves))
            return FailClipCheck(problem, Format("%s %u is %d, outside the %u curves", what, UInt32(i), indices[i], curves));
    return true;
}
} // namespace

bool CheckMuscleClip(const ClipMuscleConstant& constant, EngineString& problem)
{
    // A constant without a clip is checked against a default-constructed one, so its index arrays
    // are still examined.
    static const Clip kNoCurves;
    const Clip& clip = constant.m_Clip.IsNull() ? kNoCurves : *constant.m_Clip;
    const UInt32 curves = SampledCurveCount(clip);
    // Has to precede CheckIndices, which reads the array without testing it for null.
    if (constant.m_AdditionalCurveIndexCount != 0 && constant.m_AdditionalCurveIndexArray.IsNull())
        return FailClipCheck(problem, "the additional curve indices are missing");
    return CheckStream(clip.m_StreamedClip, problem) && CheckDense(clip.m_DenseClip, problem) &&
           CheckBinding(clip, curves, problem) &&
           CheckIndices(constant.m_IndexArray, ClipMuscleConstant::kIndexCount, curves, "channel index", problem) &&
           CheckIndices(constant.m_AdditionalCurveIndexArray.Get(), constant.m_AdditionalCurveIndexCount, curves,
                        "additional curve index", problem);
}
