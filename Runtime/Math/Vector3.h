#pragma once
// Vector3f: three floats x, y, z (12 bytes, no padding: serialized data and managed field memory hold
// it in place) and the vector functions of the engine.

#include "Runtime/Math/FloatConversion.h"

struct Vector3f
{
    float x, y, z;

    // Serialized as "Vector3f".
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    Vector3f() = default; // left uninitialized: arrays of vectors are filled right after
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* array) : x(array[0]), y(array[1]), z(array[2]) {}

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    static const float epsilon;        // 0.00001: the length below which a vector counts as zero
    static const float infinity;       // float +infinity
    static const Vector3f zero;        // (0, 0, 0)
    static const Vector3f one;         // (1, 1, 1)
    static const Vector3f infinityVec; // (+inf, +inf, +inf)
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

// Constant-initialized, so they are valid before any start-up code runs.
inline constexpr float Vector3f::epsilon = 0.00001f;
inline constexpr float Vector3f::infinity = kInfinity;
inline constexpr Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::infinityVec(kInfinity, kInfinity, kInfinity);
inline constexpr Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v)
{
    return Sqrt(Dot(v, v));
}

// v/|v| without a check: callers guarantee a non-zero length.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

// v/|v|, or the zero vector when |v| is not above epsilon.
inline Vector3f SafeNormalize(const Vector3f& v)
{
    float mag = Magnitude(v);
    if (mag > Vector3f::epsilon)
        return v / mag;
    return Vector3f::zero;
}

// v/|v|; only an exactly zero vector stays zero.
inline Vector3f NormalizeZeroSafe(const Vector3f& v)
{
    return v * InverseSqrtOrZero(SqrMagnitude(v));
}

inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(Abs(v.x), Abs(v.y), Abs(v.z));
}

inline Vector3f MinVector3f(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

inline Vector3f MaxVector3f(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(b - a) < epsilon * epsilon;
}

inline bool IsFinite(const Vector3f& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

// A unit vector perpendicular to n (n need not be unit, but must not be zero).
Vector3f OrthoNormalVector(const Vector3f& n);

// a normalized ((1, 0, 0) when |a| <= epsilon); b made perpendicular to a and normalized, or
// OrthoNormalVector(a) when nothing of it remains.
void OrthoNormalize(Vector3f& a, Vector3f& b);
// As above for a and b; c loses its components along a and b, or becomes a x b when nothing remains.
void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c);

// Overflow-safe normalization: components below epsilon count as 0 and the rest are divided by the
// largest magnitude before squaring. A vector that counts as zero gives (0, 1, 0) and invLength 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);
inline Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength;
    return NormalizeRobust(v, invLength);
}

// Moves current towards target by at most maxDelta.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);

// Turns the direction of current towards target by at most maxRadians and moves its length towards
// target's by at most maxMagnitude.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude);

// Spherical interpolation of direction with linear interpolation of length; t is not clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
