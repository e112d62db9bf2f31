/*
 * Builds, multiplies and inverts 3x3 matrices, makes rotations from an axis and angle or from
 * direction vectors, and reads Euler angles back out of a rotation. The member builders overwrite
 * the matrix in place and return it for chaining, while the free functions write to an out
 * argument. Inversion widens the matrix to 4x4, runs the general inverse and copies the upper-left
 * part back.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    *this = zero;
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // The axis must already have unit length, as nothing here normalizes it. Axis (0, 0, 1) with
    // angle pi/2 gives s = 1, c = 0, t = 1, so Get(1, 0) is 1 and the x axis turns onto y.
    float s = std::sin(angle);
    float c = std::cos(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;

    Get(0, 0) = t * x * x + c;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = t * y * y + c;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = t * z * z + c;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // The product is gathered in a temporary because each element of this is needed for three
    // output columns, and other may be this same matrix.
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result.Get(r, c) =
                Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float s)
{
    for (float& e : m_Data)
        e *= s;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f extended(*this);
    Matrix4x4f inverse;
    if (!InvertMatrix4x4(extended, inverse))
        return false;
    *this = Matrix3x3f(inverse);
    return true;
}

bool Matrix3x3f::InvertTranspose()
{
    // Transposing only after a successful inverse keeps a failed call from altering the matrix.
    // Diagonal (2, 1, 1) becomes (0.5, 1, 1).
    if (!Invert())
        return false;
    Transpose();
    return true;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    // The negated less-than makes a NaN difference count as unequal; testing for >= instead would
    // let it pass.
    for (int i = 0; i < 9; ++i)
        if (!(Abs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

void WrapEulerAngles(Vector3f& euler)
{
    // The small margins keep angles that round to just below 0 or just below 2pi as they are.
    const float kLow = -0.0001f;
    const float kHigh = kTwoPI - 0.0001f;
    for (int i = 0; i < 3; ++i)
    {
        // A single turn is added or removed: -0.5 becomes about 5.783, but -7 becomes about -0.717
        // and stays negative.
        if (euler[i] < kLow)
            euler[i] += kTwoPI;
        else if (euler[i] > kHigh)
            euler[i] -= kTwoPI;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    // The pole threshold is the float 0.999 compared in double precision.
    const double kPole = static_cast<double>(0.999f);
    double m12 = m.Get(1, 2);
    bool regular;
    if (m12 < kPole && m12 > -kPole)
    {
        // In this angle order m(1, 2) is -sin x, and the four entries below share the factor cos
        // x, which is positive here and cancels inside atan2.
        out.x = std::asin(-m.Get(1, 2));
        out.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        out.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        regular = true;
    }
    else if (m12 <= -kPole)
    {
        // Looking straight up: only y + z is defined; z is taken as 0.
        out.x = kHalfPI;
        // With x at pi/2, m(0, 1) and m(0, 0) are the sine and cosine of y - z, so y takes the
        // whole turn once z is 0.
        out.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        out.z = 0.0f;
        regular = false;
    }
    else
    {
        out.x = -kHalfPI;
        // At this pole the pair holds -sin and cos of y + z, hence the sign change.
        out.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        out.z = 0.0f;
        regular = false;
    }
    WrapEulerAngles(out);
    return regular;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    const float kEpsilon = 0.000001f;
    float e = Dot(from, to);
    if (e > 1.0f - kEpsilon)
    {
        out.SetIdentity();
        return;
    }
    if (e < -1.0f + kEpsilon)
    {
        // Opposite vectors: any axis perpendicular to from works; take the half turn about it.
        Vector3f axis = Cross(from, Vector3f::xAxis);
        // A from along the x axis has no cross product with x, so y is used instead.
        if (SqrMagnitude(axis) < kEpsilon)
            axis = Cross(from, Vector3f::yAxis);
        axis = Normalize(axis);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                out.Get(r, c) = 2.0f * axis[r] * axis[c] - (r == c ? 1.0f : 0.0f);
        return;
    }
    // Moller and Hughes: R = e·I + [v]x + h·v·vT with v = from x to and h = 1 / (1 + e).
    Vector3f v = Cross(from, to);
    // The opposite case returned above, so this divisor stays clear of zero.
    float h = 1.0f / (1.0f + e);
    float hvx = h * v.x, hvz = h * v.z;
    float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    out.Get(0, 0) = e + hvx * v.x;
    out.Get(0, 1) = hvxy - v.z;
    out.Get(0, 2) = hvxz + v.y;
    out.Get(1, 0) = hvxy + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = hvyz - v.x;
    out.Get(2, 0) = hvxz - v.y;
    out.Get(2, 1) = hvyz + v.x;
    out.Get(2, 2) = e + hvz * v.z;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    float forwardLength = Magnitude(forward);
    if (forwardLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    // up need not have unit length, but a very short up fails here just as one parallel to forward
    // does.
    if (xLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    Vector3f y = Cross(z, x);
    // z and x are perpendicular unit vectors, so y must have length 1; NaN from non-finite input
    // passes the earlier tests and is caught here.
    if (!(Abs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;
    for (int r = 0; r < 3; ++r)
    {
        out.Get(r, 0) = x[r];
        out.Get(r, 1) = y[r];
        out.Get(r, 2) = z[r];
    }
    return true;
}
