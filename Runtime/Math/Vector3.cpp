/*
 * Implements the vector functions that need branches for degenerate input: building perpendicular
 * frames, robust normalization, and stepping or interpolating between vectors. RotateTowards and
 * Slerp split a vector into direction and length, turn the direction with a rotation matrix and
 * scale it back. Where a direction or a rotation axis is undefined they fall back to straight-line
 * movement or to a perpendicular from OrthoNormalVector.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Matrix3x3.h"

namespace
{
// 1/sqrt(2) as a float: the |n.z| above which the perpendicular is built in the y-z plane.
const float kOneOverSqrt2 = 0.707106769f;
// Unit directions with a dot product beyond this count as parallel (or opposite).
const float kParallelDot = 0.99999f;

// The axis must already have unit length; callers pass a normalized cross product or the result of
// OrthoNormalVector.
Vector3f RotateAboutAxis(const Vector3f& v, const Vector3f& unitAxis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(unitAxis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // For a unit n this keeps the divisor away from zero: either y-z or x-y holds at least about
    // half of the squared length. With n = (0, 0, 1) the x-y branch would divide by zero.
    if (Abs(n.z) > kOneOverSqrt2)
    {
        float k = 1.0f / Sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / Sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

namespace
{
// Used by both OrthoNormalize overloads so that they agree on a. The result has unit length even
// for a zero input, which the projections that follow depend on.
void NormalizeFirstAxis(Vector3f& a)
{
    float mag = Magnitude(a);
    if (mag > Vector3f::epsilon)
        a /= mag;
    else
        a.Set(1.0f, 0.0f, 0.0f);
}
} // namespace

void OrthoNormalize(Vector3f& a, Vector3f& b)
{
    NormalizeFirstAxis(a);
    // a has unit length by now, so Dot(a, b) is exactly the length of b along a.
    b -= a * Dot(a, b);
    float mag = Magnitude(b);
    if (mag < Vector3f::epsilon)
        b = OrthoNormalVector(a);
    else
        b /= mag;
}

void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c)
{
    NormalizeFirstAxis(a);
    b -= a * Dot(a, b);
    float mag = Magnitude(b);
    if (mag > Vector3f::epsilon)
        b /= mag;
    else
        b = OrthoNormalVector(a);

    // b must be finished first: taking out the a and b parts one after the other works only
    // because those two are perpendicular unit vectors.
    c -= a * Dot(a, c);
    c -= b * Dot(b, c);
    mag = Magnitude(c);
    if (mag > Vector3f::epsilon)
        c /= mag;
    else
        c = Cross(a, b);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    Vector3f kept;
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float magnitude = Abs(v[i]);
        // The dropped components also leave the length, so invLength is the inverse length of what
        // is kept, not of v.
        kept[i] = magnitude < Vector3f::epsilon ? 0.0f : v[i];
        if (magnitude >= Vector3f::epsilon && magnitude > largest)
            largest = magnitude;
    }
    if (largest == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Dividing by the largest magnitude first keeps the squares within range for any finite input.
    Vector3f scaled = kept / largest;
    // Between 1 and sqrt(3), since the largest scaled component is 1 in magnitude.
    float scaledLength = Magnitude(scaled);
    // Two divisions, because scaledLength * largest could overflow for inputs near the float
    // limit.
    invLength = (1.0f / scaledLength) / largest;
    return scaled / scaledLength;
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    Vector3f delta = target - current;
    float sqrDistance = SqrMagnitude(delta);
    // Returning target itself ends the movement exactly there, without overshoot or rounding, and
    // saves the root.
    if (maxDelta * maxDelta >= sqrDistance)
        return target;
    float distance = Sqrt(sqrDistance);
    if (distance <= Vector3f::epsilon)
        return current;
    return current + delta * (maxDelta / distance);
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    if (currentLength > Vector3f::epsilon && targetLength > Vector3f::epsilon)
    {
        Vector3f currentDir = current / currentLength;
        Vector3f targetDir = target / targetLength;
        float d = Dot(currentDir, targetDir);
        // Nearly parallel directions have a cross product close to zero, too weak to give an axis.
        // Leaving here also keeps a d rounded above 1 away from acos, which would return NaN.
        if (d > kParallelDot)
            return MoveTowards(current, target, maxMagnitude);

        Vector3f rotated;
        // Opposite directions have no unique plane of rotation, so a perpendicular axis is picked.
        if (d < -kParallelDot)
            rotated = RotateAboutAxis(currentDir, OrthoNormalVector(currentDir), maxRadians);
        else
        {
            float angle = std::acos(d);
            Vector3f axis = Normalize(Cross(currentDir, targetDir));
            // Capping the turn at the actual angle stops it at the target direction.
            rotated = RotateAboutAxis(currentDir, axis, angle < maxRadians ? angle : maxRadians);
        }
        return rotated * MoveTowards(currentLength, targetLength, maxMagnitude);
    }
    return MoveTowards(current, target, maxMagnitude);
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float lengthA = Magnitude(a);
    float lengthB = Magnitude(b);
    // A vector this short has no usable direction, and dividing by its length could produce NaN.
    if (lengthA < Vector3f::epsilon || lengthB < Vector3f::epsilon)
        return Lerp(a, b, t);

    Vector3f dirA = a / lengthA;
    Vector3f dirB = b / lengthB;
    float d = Dot(dirA, dirB);
    if (d > kParallelDot)
        return Lerp(a, b, t);

    float length = lengthA + (lengthB - lengthA) * t;
    Vector3f rotated;
    // The gap between opposite directions is taken as pi, so t = 0.5 turns by pi/2 about the
    // chosen perpendicular.
    if (d < -kParallelDot)
        rotated = RotateAboutAxis(dirA, OrthoNormalVector(dirA), t * kPI);
    else
        rotated = RotateAboutAxis(dirA, Normalize(Cross(dirA, dirB)), t * std::acos(d));
    return rotated * length;
}
