#include "Runtime/Animation/AnimationCurve.h"

// The three curves the engine uses, built once here.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
