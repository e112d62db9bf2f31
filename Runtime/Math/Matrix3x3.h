#pragma once
// Matrix3x3f: 9 floats, column-major: element (row r, column c) at index 3c + r. Vectors are columns
// multiplied on the right (M·v), so A·B applies B first.

#include "Runtime/Math/Vector3.h"

struct Matrix4x4f;

struct Matrix3x3f
{
    float m_Data[9];

    Matrix3x3f() = default; // left uninitialized: builders overwrite every element
    // The arguments read row by row (mRC is row R, column C), as the matrix is written on paper.
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                         float m21, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    // The upper-left 3x3 part of a 4x4 matrix.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Diagonal s.x, s.y, s.z.
    Matrix3x3f& SetScale(const Vector3f& s);
    // The three vectors as the rows.
    Matrix3x3f& SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rodrigues' rotation about a unit axis by angle radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);

    // this = this·other.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(float s);

    Matrix3x3f& Transpose();
    // Through the general 4x4 inverse of this matrix with zero translation; false (this unchanged)
    // when that inverse fails.
    bool Invert();
    // The inverse transpose (normals' matrix); false (this unchanged) when the inverse fails.
    bool InvertTranspose();
    float GetDeterminant() const;

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
inline constexpr Matrix3x3f Matrix3x3f::zero(0, 0, 0, 0, 0, 0, 0, 0, 0);

inline Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r = a;
    r *= b;
    return r;
}

// Rodrigues' rotation matrix of a unit axis and an angle in radians.
inline void AxisAngleToMatrix3x3(const Vector3f& axis, float angle, Matrix3x3f& out)
{
    out.SetAxisAngle(axis, angle);
}

// Euler angles (radians, applied z, x, y) of a rotation matrix, wrapped into [0, 2pi); false near the
// poles (|m(1, 2)| >= 0.999), where z is set to 0 and x to +-pi/2.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);

// Each component below -0.0001 gets 2pi added, each above 2pi - 0.0001 gets 2pi subtracted, once.
void WrapEulerAngles(Vector3f& euler);

// The rotation taking the unit vector from to the unit vector to (Moller and Hughes).
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
inline Matrix3x3f FromToRotationMatrix(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotation(from, to, m);
    return m;
}

// Columns x, y, z of the frame looking along forward with y as near up as possible. False with out
// set to the identity when forward or up x forward is shorter than 0.00001; false with out unchanged
// when the frame comes out non-orthonormal.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon);
