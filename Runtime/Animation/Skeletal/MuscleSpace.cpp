/*
 * Converts between muscle values and a bone's local rotation, in both directions. Going forward,
 * muscles are scaled by the limits to angles, turned into signed half-angle tangents, combined
 * into a quaternion as the axes' type says, and placed between the pre and post rotations. Going
 * back, the same steps are undone in reverse order. The node functions choose this path when a
 * node has axes and plain half-angle tangents otherwise, and the code keeps no state between
 * calls.
 */
#include "Runtime/Animation/Skeletal/MuscleSpace.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"

#include <cmath>

using namespace math;

namespace
{
// Applies `f` to the four lanes of a and b.
template <class F> float4 PerLane(const float4& a, const float4& b, F f)
{
    return {f(a.x, b.x, 0), f(a.y, b.y, 1), f(a.z, b.z, 2), f(a.w, b.w, 3)};
}

float Lane(const float4& v, int lane)
{
    const float lanes[4] = {v.x, v.y, v.z, v.w};
    return lanes[lane];
}

float HalfTanApproxLane(float a)
{
    const float sign = a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f);
    // Adding and subtracting π/2 does not cancel exactly in float arithmetic: the sum is rounded
    // at the precision of numbers near 1.57, so half angles below about 6e-8 become 0.
    float h = sign * ((kHalfPi + 0.5f * std::fabs(a)) - kHalfPi);
    h = h < -1.5707954f ? -1.5707954f : (h > 1.5707973f ? 1.5707973f : h);
    const float h2 = h * h;
    // For an angle of 2 the half angle is 1, giving 0.904218 / 0.580594, about 1.5574, which is
    // tan(1).
    return (h + -0.095782302f * h2 * h) / (1.0f + h2 * (0.0097099366f * h2 + -0.42911619f));
}

float4 Signs(const float4& v) { return PerLane(v, v, [](float x, float, int) { return x < 0 ? -1.0f : 1.0f; }); }

// Rotation from Euler angles applied x first, then y, then z (rot_z ⊗ rot_y ⊗ rot_x).
float4 EulerToQuat(const float4& angles)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    return {cy * cz * sx - sy * cx * sz, cy * sz * sx + sy * cx * cz, cy * cx * sz - sy * cz * sx, cy * cx * cz + sy * sz * sx};
}

float4 QuatToEuler(const float4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // For a unit quaternion f is -sin(y) / 2: a y angle of 30° gives -0.25, and -asin(2f) returns
    // 30°. Near ±0.5, x and z turn about the same line and cannot be told apart, so the branches
    // below put the whole turn in x and leave z at 0.
    const float f = x * z - y * w;
    const float halfPi = 1.5707964f;
    if (f >= 0.49999899f)
        return {std::atan2(x * w - y * z, -x * z - y * w), -halfPi, 0, 0};
    if (f <= -0.49999899f)
        return {std::atan2(x * y - w * z, y * y + w * w - 0.5f), halfPi, 0, 0};
    return {std::atan2(y * z + x * w, z * z + w * w - 0.5f), -std::asin(2 * f), std::atan2(x * y + w * z, x * x + w * w - 0.5f), 0};
}

float4 MuscleHalfTangents(const Axes& axes, const float4& muscles)
{
    return axes.m_Sgn * HalfTanApprox(LimitMuscleToAngle(axes.m_Limit, muscles));
}
} // namespace

// Negative and positive muscles scale by different limits. With min -0.7 and max 1.4, a muscle of
// -0.5 gives -0.35 and 0.5 gives 0.7. A limit of 0 locks that direction, and one with the
// unexpected sign passes the value through unscaled.
float4 LimitMuscleToAngle(const Limit& limit, const float4& muscles)
{
    return PerLane(muscles, muscles, [&limit](float m, float, int lane) {
        const float min = Lane(limit.m_Min, lane), max = Lane(limit.m_Max, lane);
        if (m < 0)
            return min < 0 ? -m * min : (min > 0 ? m : 0.0f);
        return max > 0 ? m * max : (max < 0 ? m : 0.0f);
    });
}

float4 LimitAngleToMuscle(const Limit& limit, const float4& angles)
{
    return PerLane(angles, angles, [&limit](float a, float, int lane) {
        const float min = Lane(limit.m_Min, lane), max = Lane(limit.m_Max, lane);
        if (a < 0)
            return min < 0 ? -a / min : (min > 0 ? a : 0.0f);
        return max > 0 ? a / max : (max < 0 ? a : 0.0f);
    });
}

float4 HalfTanApprox(const float4& angles)
{
    return {HalfTanApproxLane(angles.x), HalfTanApproxLane(angles.y), HalfTanApproxLane(angles.z), HalfTanApproxLane(angles.w)};
}

float4 AxesMuscleToRotation(const Axes& axes, const float4& muscles)
{
    float4 q;
    if (axes.m_Type == 3)
        q = EulerToQuat(muscles);
    else
    {
        const float4 v = MuscleHalfTangents(axes, muscles);
        // This is the product (0, y, z, 1) ⊗ (x, 0, 0, 1) written out, so the twist about x acts
        // first. Type 2 multiplies in the other order, which flips the signs of the cross terms.
        if (axes.m_Type == 1)
            q = normalize(float4{v.x, v.y + v.z * v.x, v.z - v.y * v.x, 1});
        else if (axes.m_Type == 2)
            q = normalize(float4{v.x, v.y - v.x * v.z, v.z + v.y * v.x, 1});
        else
            q = quatFromHalfTan(v);
    }
    return normalize(quatMul(quatMul(axes.m_PreQ, q), quatConj(axes.m_PostQ)));
}

float4 AxesRotationToMuscle(const Axes& axes, const float4& rotation)
{
    const float4 q = normalize(quatMul(quatMul(quatConj(axes.m_PreQ), rotation), axes.m_PostQ));
    if (axes.m_Type == 3)
        return LimitAngleToMuscle(axes.m_Limit, QuatToEuler(q));
    const float4 t = quatToHalfTan(q);
    // Inverts the cross terms of AxesMuscleToRotation. For type 1, (1, 0.5, 0) was combined into
    // (1, 0.5, -0.5); here twist is 2, so y is (0.5 + 0.5) / 2 = 0.5 and z is (0.5 - 0.5) / 2 = 0.
    const float twist = 1 + t.x * t.x;
    float4 half = t;
    if (axes.m_Type == 1)
        half = float4{t.x, (t.y - t.z * t.x) / twist, (t.y * t.x + t.z) / twist, 0};
    else if (axes.m_Type == 2)
        half = float4{t.x, (t.z * t.x + t.y) / twist, (t.z - t.y * t.x) / twist, 0};
    half = half * Signs(axes.m_Sgn);
    const float4 angles{2 * std::atan(half.x), 2 * std::atan(half.y), 2 * std::atan(half.z), 0};
    return LimitAngleToMuscle(axes.m_Limit, angles);
}

void SkeletonSetNodeMuscles(const Skeleton& skeleton, SkeletonPose& localPose, const float4& muscles, int node)
{
    const SInt32 axesId = skeleton.m_Node[node].m_AxesId;
    localPose.m_X[node].q = axesId == -1 ? normalize(float4{muscles.x, muscles.y, muscles.z, 1})
                                         : AxesMuscleToRotation(skeleton.m_AxesArray[axesId], muscles);
}

float4 SkeletonGetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& localPose, int node)
{
    const SInt32 axesId = skeleton.m_Node[node].m_AxesId;
    const float4& q = localPose.m_X[node].q;
    return axesId == -1 ? quatToHalfTan(q) : AxesRotationToMuscle(skeleton.m_AxesArray[axesId], q);
}
