#pragma once
// The one check a clip's muscle constant gets after it is read, so the sampler can trust it: a stream
// of frames in strictly increasing time whose keys stay inside the data and name existing curves, the
// first frame keying every curve, a dense array of frames × curves, channel and additional indices
// below the curve count, and a float value in the binding for every curve.

#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Utilities/EngineString.h"

// True when the clip can be sampled; else false with what is wrong in `problem`.
bool CheckMuscleClip(const ClipMuscleConstant& constant, EngineString& problem);
// The number of curves the clip samples (streamed when it has stream data, dense otherwise).
UInt32 SampledCurveCount(const Clip& clip);
