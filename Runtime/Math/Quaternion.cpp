/*
 * Blends quaternions and converts them to and from Euler angles, rotation matrices and direction
 * pairs. Most conversions go through a 3x3 matrix: WriteRotation fills it from a quaternion, and
 * MatrixToQuaternion turns one back into a normalized quaternion. Slerp hands short arcs to Lerp.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// From this dot product on, Slerp falls back to the normalized linear blend: the arc is too short
// for sin(theta) to divide accurately.
const float kSlerpLinearDot = 0.95f;
} // namespace

// q and -q are the same rotation, so b is negated when the dot product is negative to take the
// shorter way round. At t = 1 the result may therefore be -b.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf target = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a + (target - a) * t);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        d = -d;
        target = -b;
    }
    // The target is already flipped, so Lerp does not flip it again. Below this limit theta is at
    // least about 0.32 radians and the division by its sine is harmless.
    if (d >= kSlerpLinearDot)
        return Lerp(a, target, t);

    float theta = std::acos(d);
    float invSinTheta = 1.0f / std::sin(theta);
    return (a * std::sin((1.0f - t) * theta) + target * std::sin(t * theta)) * invSinTheta;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    Quaternionf qx(sx, 0.0f, 0.0f, cx);
    Quaternionf qy(0.0f, sy, 0.0f, cy);
    Quaternionf qz(0.0f, 0.0f, sz, cz);
    // Quaternion products do not commute, so this order is part of the result. The angles are in
    // radians.
    return (qy * qx) * qz;
}

// q should be of unit length, as WriteRotation does not normalize. q and -q give the same angles,
// since the matrix holds only products of two components.
Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

namespace
{
// The nine rotation-matrix entries of a unit quaternion, column-major with stride `stride` between
// columns (3 for a 3x3 matrix, 4 for the 3x3 part of a 4x4 one).
void WriteRotation(const Quaternionf& q, float* m, int stride)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    // For 90 degrees about z, z and w are about 0.707, so zz and wz are 1: column 0 becomes (0, 1,
    // 0) and x turns into y.
    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;

    m[stride + 0] = xy - wz;
    m[stride + 1] = 1.0f - (xx + zz);
    m[stride + 2] = yz + wx;

    m[2 * stride + 0] = xz + wy;
    m[2 * stride + 1] = yz - wx;
    m[2 * stride + 2] = 1.0f - (xx + yy);
}
} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out.m_Data, 3);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    float* m = out.m_Data;
    WriteRotation(q, m, 4);
    // With stride 4 WriteRotation skips the last row and the last column, so they are filled here.
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    // For a rotation the trace is 4w² - 1. The identity has trace 3, so s is 2, w is 1 and the
    // differences vanish.
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = Sqrt(trace + 1.0f);
        out.w = s * 0.5f;
        s = 0.5f / s;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // With w small, the largest diagonal entry picks the component to divide by, which keeps s
        // away from zero. A half turn about y has diagonal -1, 1, -1: i is 1, s is 2 and y is 1.
        // The cyclic order of i, j, k keeps the sign of w right.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        float s = Sqrt(m.Get(i, i) - (m.Get(j, j) + m.Get(k, k)) + 1.0f);
        out[i] = s * 0.5f;
        s = 0.5f / s;
        out.w = (m.Get(k, j) - m.Get(j, k)) * s;
        out[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        out[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Evens out rounding and slight scale left in the input matrix.
    out = Normalize(out);
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    // A vector of almost no length has no direction, and dividing by its length would spoil the
    // matrix.
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity();
    Matrix3x3f m;
    FromToRotation(from / fromLength, to / toLength, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    // On failure out keeps its former value.
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}
