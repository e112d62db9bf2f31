/*
 * Provides a two-float vector with inline arithmetic, so the operators and free functions need no
 * source file. The compound operators change the vector in place and return it, while the free
 * ones build new values. Length, normalization and approximate comparison are built on Dot.
 * Pointer and index access start at x and rely on y following it directly.
 */
#pragma once
// Vector2f: two floats x, y (8 bytes, no padding; held in place in serialized and managed memory).

#include "Runtime/Math/FloatConversion.h"

struct Vector2f
{
    float x, y;

    // Serialized as "Vector2f".
    static const char* GetTypeString() { return "Vector2f"; }
    // The order and the names passed here define the serialized form; changing either changes how
    // stored vectors are read.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    Vector2f() = default; // left uninitialized, as the other maths types
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must be 0 or 1; nothing checks it.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison: 0 equals -0, and a vector holding a NaN is unequal even to itself.
    // CompareApproximately is the tolerant form.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f infinityVec; // (+inf, +inf)
};

// Defined after the struct because its type is still incomplete inside its own body; inline lets
// many sources include the definitions.
inline constexpr Vector2f Vector2f::zero(0.0f, 0.0f);
inline constexpr Vector2f Vector2f::one(1.0f, 1.0f);
inline constexpr Vector2f Vector2f::infinityVec(kInfinity, kInfinity);

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator*(float s, const Vector2f& v)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator/(const Vector2f& v, float s)
{
    return Vector2f(v.x / s, v.y / s);
}

inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}

inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

// Saves the square root where lengths are only compared.
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector2f& v)
{
    return Sqrt(Dot(v, v));
}

// v must not have zero length: 0 / 0 would give NaN components.
inline Vector2f Normalize(const Vector2f& v)
{
    return v / Magnitude(v);
}

// t is not clamped: from (0, 0) to (1, 0), t = 2 gives (2, 0).
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
{
    return a + (b - a) * t;
}

// Compares squares to avoid a root. The test is strict, so an epsilon of 0 rejects even identical
// vectors.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(b - a) < epsilon * epsilon;
}
