#pragma once
// Quaternionf: Hamilton quaternion x, y, z, w (16 bytes, held in place in serialized and managed
// memory); identity (0, 0, 0, 1). A unit quaternion q rotates v as q·v·q*, so a·b applies b first.
// Angles are radians everywhere; Euler angles turn about z first, then x, then y.

#include "Runtime/Math/Vector3.h"

struct Matrix3x3f;
struct Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    // Serialized as "Quaternionf".
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    Quaternionf() = default; // left uninitialized, as the other maths types
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    // this = this·q; every component is computed from the old values, so q may be *this.
    Quaternionf& operator*=(const Quaternionf& q)
    {
        float nx = w * q.x + x * q.w + y * q.z - z * q.y;
        float ny = w * q.y + y * q.w + z * q.x - x * q.z;
        float nz = w * q.z + z * q.w + x * q.y - y * q.x;
        float nw = w * q.w - x * q.x - y * q.y - z * q.z;
        x = nx;
        y = ny;
        z = nz;
        w = nw;
        return *this;
    }
    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// Hamilton product a·b.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    Quaternionf r = a;
    r *= b;
    return r;
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return q * s;
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}

inline float Magnitude(const Quaternionf& q)
{
    return Sqrt(Dot(q, q));
}

// (-x, -y, -z, w): the inverse of a unit quaternion.
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}

// Each component divided by the length; no zero check.
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

// The identity when the length is below 0.00001, else Normalize.
inline Quaternionf SafeNormalize(const Quaternionf& q)
{
    float mag = Magnitude(q);
    if (mag < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / mag;
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b,
                                 float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) < epsilon * epsilon;
}

// v rotated by the unit quaternion q (the rotation matrix of QuaternionToMatrix3x3 applied to v).
inline Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// Component-wise blend along the shorter arc (b negated when a·b < 0), normalized.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// Spherical blend along the shorter arc; Lerp when the arc is short (dot >= 0.95). Not renormalized.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Euler angles in radians, applied about z, then x, then y: q = (qy·qx)·qz.
Quaternionf EulerToQuaternion(const Vector3f& eulerRadians);
// The inverse of EulerToQuaternion away from the poles; each angle wrapped into [0, 2pi).
Vector3f QuaternionToEuler(const Quaternionf& q);

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// The unit quaternion of a rotation matrix (trace method, normalized).
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// The rotation taking from to to; the identity when either is shorter than 0.00001.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
inline Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternionSafe(from, to);
}
// The rotation looking along forward with its y axis as near up as possible; false (out unchanged)
// when no such frame exists.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
