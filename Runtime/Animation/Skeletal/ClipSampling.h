#pragma once
// Sampling a clip's curves at a time: the streamed form (cubic segments read forward through the clip
// memory's cache) or the dense form (frames at a fixed rate, interpolated linearly), the clip time a
// controller's normalised time maps to (cycle offset, looping, reverse), and the value evaluation of a
// clip into its output's value array. Nothing here allocates.

#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"

// What a controller asks of one clip this frame.
struct ClipInput
{
    float m_Time = 0;         // normalised: 0 at the clip's start time, 1 at its stop time; may lie outside
    float m_PreviousTime = 0; // normalised time at the previous evaluation
    int m_TargetIndex = 0;    // body part whose transform at the target time is computed (0 or below: ground frame)
    float m_TargetTime = 0;   // normalised
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0; // added to the clip's own cycle offset
};

// The value of one curve at a clip time in seconds (0 for a curve the clip does not have).
float SampleClipCurve(const Clip& clip, float time, ClipMemory& memory, UInt32 curve);

// Several curves of one clip at one clip time: the dense frame lookup or the streamed cache's advance is
// done once, at the first curve the clip has, instead of once a curve.
class ClipCurveSampler
{
public:
    ClipCurveSampler(const Clip& clip, float time, ClipMemory& memory) : m_Clip(clip), m_Time(time), m_Memory(memory) {}
    // As SampleClipCurve.
    float Value(UInt32 curve);

private:
    const Clip& m_Clip;
    float m_Time;
    ClipMemory& m_Memory;
    bool m_Located = false;
    // Dense: the two frames around the time and the fraction between them.
    const float* m_First = nullptr;
    const float* m_Second = nullptr;
    float m_Fraction = 0;
};
// Every curve's value at the time into the float values of `values` (curve i into float value i).
void SampleClip(const Clip& clip, float time, ClipMemory& memory, ValueArray& values);

// The normalised position a clip is evaluated at; `loopCount` receives the whole cycles of the looped
// time (the integer part, sign kept).
float ClipNormalizedTime(const ClipMuscleConstant& constant, float time, float cycleOffset, bool reverse,
                         float* loopCount = nullptr);
// The clip time in seconds of a normalised position.
float ClipTimeAt(const ClipMuscleConstant& constant, float normalizedTime);

// Samples the clip's values at the input's time into the output (the generic road).
void EvaluateClip(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output, ClipMemory& memory);
