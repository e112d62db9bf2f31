/*
 * Provides a four-float vector with inline arithmetic that treats w like the other three
 * components. Operators and free functions work component by component, and Lerp is composed from
 * them. Pointer and index access start at x and need the four floats to lie next to each other in
 * order.
 */
#pragma once
// Vector4f: four floats x, y, z, w (16 bytes; no alignment is imposed because it is held in place in
// serialized and managed memory).

#include "Runtime/Math/Vector3.h"

struct Vector4f
{
    float x, y, z, w;

    // Serialized as "Vector4f".
    static const char* GetTypeString() { return "Vector4f"; }
    // The order and names of these calls are the serialized form and must stay in step with stored
    // data.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    Vector4f() = default; // left uninitialized, as the other maths types
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // Extends a Vector3f by an explicit w, so the caller decides it; there is no default.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // array must hold at least four floats. Being explicit, it keeps a float pointer from turning
    // into a vector unnoticed.
    explicit Vector4f(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must be from 0 to 3; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact on all four components, so a differing w alone makes two vectors unequal, and a NaN
    // makes a vector unequal to itself.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    Vector4f& operator+=(const Vector4f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4f& operator-=(const Vector4f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    // w is scaled as well: (2, 4, 6, 1) * 0.5 gives (1, 2, 3, 0.5).
    Vector4f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }

    static const Vector4f zero;
};

// Defined outside the struct because the type is incomplete within it.
inline constexpr Vector4f Vector4f::zero(0.0f, 0.0f, 0.0f, 0.0f);

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}
inline Vector4f operator*(float s, const Vector4f& v)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}

// Includes the w product: (1, 2, 3, 1) with (0, 1, 0, -5) gives 2 - 5 = -3.
inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// t is not clamped, and w is interpolated like the rest. The result is not renormalized: halfway
// between two perpendicular unit vectors the length is about 0.707.
inline Vector4f Lerp(const Vector4f& a, const Vector4f& b, float t)
{
    return a + (b - a) * t;
}
