#pragma once
// TransformType of a local scale and of a chain of transforms. The bits (Matrix4x4.h): 1 uniform
// scale, 2 non-uniform scale, 4 an odd number of negative scale factors (always together with 2).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

// Two components count as equal, and a component as 1, within this distance.
inline constexpr float kTransformTypeEpsilon = 0.0001f;

// The classification of one local scale. A uniform negative scale is a reflection, which a rotation
// cannot express, so it counts as non-uniform with an odd negative scale.
inline TransformType ClassifyLocalScale(const Vector3f& scale)
{
    if (std::fabs(scale.x - scale.y) < kTransformTypeEpsilon &&
        std::fabs(scale.y - scale.z) < kTransformTypeEpsilon)
    {
        if (std::fabs(scale.x - 1.0f) < kTransformTypeEpsilon)
            return kNoScaleTransform;
        if (scale.x < 0.0f)
            return TransformType(kNonUniformScaleTransform | kOddNegativeScaleTransform);
        return kUniformScaleTransform;
    }
    if (scale.x * scale.y * scale.z < 0.0f)
        return TransformType(kNonUniformScaleTransform | kOddNegativeScaleTransform);
    return kNonUniformScaleTransform;
}

// Appends one member to a chain: scale bits ORed, the odd-negative bit exclusive-ored (two
// reflections cancel), and non-uniform scale absorbs uniform scale.
inline TransformType CombineTransformTypes(int chain, int member)
{
    int scaleBits = (chain | member) & (kUniformScaleTransform | kNonUniformScaleTransform);
    int oddBit = (chain ^ member) & kOddNegativeScaleTransform;
    if ((scaleBits & kNonUniformScaleTransform) != 0)
        scaleBits &= ~kUniformScaleTransform;
    return TransformType(scaleBits | oddBit);
}
