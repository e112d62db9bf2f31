#pragma once
// Posing a hierarchy from one clip at one time without an Animation component (SampleAnimation),
// and the writers of bound float values that the component's blending shares.

#include "Runtime/Utilities/BaseTypes.h"

class AnimationClip;
class Object;
class Renderer;
struct BoundCurve;
namespace Zelta
{
class GameObject;
}

// A clip's curve records as the samplers use them: evaluation fills the curves' caches and binding
// their identity hashes, neither of which is part of the clip's value.
template <class Records> Records& SampledRecords(const Records& records)
{
    return const_cast<Records&>(records);
}

// A clip time mapped into [start, stop] by the wrap mode, as an animation state maps it: inside the
// range the time itself; Once and ClampForever hold the nearer end, Loop repeats, PingPong goes back
// and forth; Default passes the time on.
float WrapClipTime(float time, float start, float stop, int wrapMode);

// Kinds 1 and 5: stores the value in the bound float or bool byte (true beyond +-0.001).
void WriteBoundFloat(const BoundCurve& bound, float value);
// Kind 6: the skinned mesh renderer's blend-shape weight whose index the kind word holds.
void WriteBoundBlendShapeWeight(const BoundCurve& bound, float value);
// Kinds 7-10 on the renderer's own instance of the material at materialIndex; nothing when the index
// is not below the renderer's material count.
void WriteBoundMaterialValue(Renderer& renderer, int materialIndex, UInt32 kindWord, float value);

// Binds every curve of the clip with at least two keys under the game object's transform and writes
// its clamped value at the wrapped time; what does not bind is skipped silently.
void SampleAnimation(Zelta::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
