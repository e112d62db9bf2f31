#include "Runtime/Animation/Skeletal/AnimationMath.h"

namespace math
{
float4 quatYaw(const float4& q)
{
    // q's up axis, then the tilt that brings it back to +Y; what remains of q is a turn about +Y.
    const float4 up{2.0f * (q.x * q.y - q.w * q.z), 2.0f * (q.y * q.y + q.w * q.w) - 1.0f,
                    2.0f * (q.y * q.z + q.w * q.x), 0};
    const float4 tilt = quatArc(up, float4{0, 1, 0, 0});
    const float4 p = quatMul(tilt, q);
    return normalize(float4{0, p.y, 0, p.w});
}

float halfTan(float angle)
{
    // |a|/2 rounded to the precision of numbers near π/2, as the vector unit computes it.
    const float sign = angle > 0 ? 1.0f : (angle < 0 ? -1.0f : 0.0f);
    const float shifted = std::fabs(angle) * 0.5f + kHalfPi;
    const float h = sign * (shifted - kHalfPi);
    double clamped = h;
    if (clamped < -kHalfTanBound)
        clamped = -kHalfTanBound;
    else if (clamped > kHalfTanBound)
        clamped = kHalfTanBound;
    return float(std::tan(float(clamped)));
}
} // namespace math
