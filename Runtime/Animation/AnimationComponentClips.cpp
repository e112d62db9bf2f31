// The Animation component's clips: attaching a clip (whole, renamed or cut to a frame range) and
// removing clips by clip or by name, with the states and queue entries that go with them.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/WrapMode.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>

namespace
{
// Appends to output every record of input whose curve cut to [start, end] has at least two keys,
// clamped outside the cut, with a loop frame when asked.
template <class Records> void AppendRecordsInRange(const Records& input, Records& output, float start, float end,
                                                   float loopFrameTime, bool addLoopFrame)
{
    for (const auto& record : input)
    {
        auto cut = record;
        cut.curve = decltype(record.curve)();
        if (!ExtractCurveRange(record.curve, cut.curve, start, end))
            continue;
        cut.curve.SetPreInfinity(kWrapModeOnce);
        cut.curve.SetPostInfinity(kWrapModeOnce);
        if (addLoopFrame)
            cut.curve.AddLoopFrame(loopFrameTime);
        output.push_back(cut);
    }
}

// The source's curves cut to the frame range, re-timed to start at 0; the destination keeps nothing
// of its own curves, so the cut clip plays only the range.
void CopyClipRange(AnimationClip& source, AnimationClip& destination, int firstFrame, int lastFrame, bool addLoopFrame)
{
    const float rate = source.GetSampleRate();
    const float start = std::min(firstFrame, lastFrame) / rate;
    const float end = std::max(firstFrame, lastFrame) / rate;
    const float loopFrameTime = (end - start) + 1.0f / rate;
    destination.ClearCurves();
    AnimationClip::QuaternionCurves& rotations = SampledRecords(destination.GetRotationCurves());
    AppendRecordsInRange(source.GetRotationCurves(), rotations, start, end, loopFrameTime, addLoopFrame);
    if (addLoopFrame)
        for (QuaternionCurve& record : rotations)
            record.curve.AlignLastQuaternionKey();
    AppendRecordsInRange(source.GetPositionCurves(), SampledRecords(destination.GetPositionCurves()), start, end,
                         loopFrameTime, addLoopFrame);
    AppendRecordsInRange(source.GetScaleCurves(), SampledRecords(destination.GetScaleCurves()), start, end,
                         loopFrameTime, addLoopFrame);
    AppendRecordsInRange(source.GetFloatCurves(), SampledRecords(destination.GetFloatCurves()), start, end,
                         loopFrameTime, addLoopFrame);
    destination.ClipWasModified();
}
} // namespace

void Animation::AddClip(AnimationClip& source, const std::string& newName, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    if (!IsLegacyClip(source))
        return;
    const bool ranged = addLoopFrame || firstFrame != kWholeClipFirstFrame || lastFrame != kWholeClipLastFrame;
    AnimationClip* clip = &source;
    if (ranged || newName != source.GetName())
    {
        clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        CopySerialized(source, *clip);
        clip->SetName(newName.c_str());
        if (ranged)
            CopyClipRange(source, *clip, firstFrame, lastFrame, addLoopFrame);
    }

    const auto named = std::find_if(m_Animations.begin(), m_Animations.end(), [&](const PPtr<AnimationClip>& handle) {
        AnimationClip* attached = handle;
        return attached != nullptr && newName == attached->GetName();
    });
    if (named != m_Animations.end())
        *named = clip;
    else
        m_Animations.push_back(clip);

    if (!m_States.empty())
    {
        m_DirtyRebind = true;
        for (size_t i = 0; i < m_States.size(); ++i)
        {
            if (m_States[i]->GetName() == newName)
            {
                DestroyState(i);
                break;
            }
        }
        AnimationState* state = new AnimationState();
        state->Init(newName, clip, GetTimeManager().GetCurTime(), GetStateWrapMode(*clip), false);
        m_States.push_back(state);
        m_DirtyResort = true;
    }
    if (m_CullingType == kBasedOnClipBounds)
        RecomputeClipBounds();
}

template <class Matches> void Animation::RemoveClipsWhere(Matches matches)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [&](const PPtr<AnimationClip>& handle) {
                                          AnimationClip* clip = handle;
                                          return clip != nullptr && matches(clip, clip->GetName());
                                      }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    // Destroying a state also drops its queue entries, so the queue never names a destroyed clone.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState& state = *m_States[i];
        if (matches(state.GetClip(), state.GetName()))
            DestroyState(i);
        else
            ++i;
    }
    if (m_CullingType == kBasedOnClipBounds)
        RecomputeClipBounds();
    m_DirtyRebind = true;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    RemoveClipsWhere([&](const AnimationClip* candidate, const std::string&) { return candidate == &clip; });
}

void Animation::RemoveClip(const std::string& name)
{
    RemoveClipsWhere([&](const AnimationClip*, const std::string& candidateName) { return candidateName == name; });
}
