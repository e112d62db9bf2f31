#pragma once
// The weighted sum of transforms shared by human and skeleton pose blending: translations summed,
// rotations summed on the side of the running sum, scales multiplied as powers; whatever weight is
// missing to 1 blends towards the identity rotation.

#include "Runtime/Animation/Skeletal/AnimationMath.h"

namespace math
{
inline void xformBlendClear(xform& sum)
{
    sum.t = float4{0, 0, 0, 0};
    sum.q = float4{0, 0, 0, 0};
    sum.s = float4{1, 1, 1, 1};
}

inline void xformBlendAdd(xform& sum, const xform& x, float weight)
{
    sum.t = sum.t + x.t * weight;
    const float side = dot(sum.q, x.q) < 0 ? -weight : weight;
    sum.q = sum.q + x.q * side;
    sum.s = sum.s * scaleWeight(x.s, weight);
}

// `weightSum` is the sum of the weights added.
inline void xformBlendFinish(xform& sum, float weightSum)
{
    float remaining = 1.0f - weightSum;
    remaining = remaining < 0 ? 0 : (remaining > 1 ? 1 : remaining);
    sum.q.w += remaining;
    sum.q = normalize(sum.q);
}
} // namespace math
