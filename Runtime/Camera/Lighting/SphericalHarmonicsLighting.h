#pragma once
// Spherical-harmonics lighting: nine coefficients per colour channel that hold the lights an object
// does not get per pixel or per vertex, and the shader vectors that evaluate them.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderer/BaseRenderer.h"

class Light;

// The nine basis values of a unit direction.
void SHEvaluateBasis9(const Vector3f& direction, float outBasis[9]);
// Adds the light, as seen from the object's bounds, with the weight; sh holds coefficient k of
// channel c at 3k + c.
void AddLightToSH(const Light& light, float sh[27], const TransformInfo& info, float weight);
// "zelta_SHAr" ... "zelta_SHC" from the 27 coefficients.
void SetSHConstants(const float sh[27]);
