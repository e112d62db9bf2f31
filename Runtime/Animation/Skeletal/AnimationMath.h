#pragma once
// The vector, quaternion and transform operations of the skeletal runtime. Quaternions are (x, y, z, w)
// and compose as Hamilton products, a ⊗ b applying b first. Normalisation and the reciprocal in
// xformMulInv use the processor's estimates refined by one Newton step: results differ from exact
// arithmetic in the last bits, which the evaluation's results depend on, so they are kept as they are.
// Every operation is a pure function; none allocates.

#include "Runtime/Animation/Skeletal/MathTypes.h"

#include <cmath>
#include <xmmintrin.h>

// ---- lane-wise arithmetic ----------------------------------------------------------------------------
inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator*(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float4 operator/(const float4& a, const float4& b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }
inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 operator-(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }

namespace math
{
inline constexpr float kHalfPi = 1.5707963705062866f;
// Eight single-precision steps below π/2: the largest half angle halfTan passes to tan.
inline constexpr double kHalfTanBound = 1.5707954168319702;

// ---- vectors -----------------------------------------------------------------------------------------
// The sum of the four lane products (the runtime keeps it in all four lanes; one float here).
inline float dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The length of the x, y, z part.
inline float length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

inline float4 cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// The processor's 12-bit estimate of 1/sqrt(d), refined by one Newton step.
inline float rsqrtRefined(float d)
{
    const float r0 = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    return 0.5f * r0 * (3.0f - d * r0 * r0);
}

// No guard: a zero vector gives not-a-number lanes.
inline float4 normalize(const float4& v) { return v * rsqrtRefined(dot(v, v)); }

// The processor's estimate of 1/v, refined by one Newton step.
inline float4 rcpRefined(const float4& v)
{
    alignas(16) float4 r0;
    _mm_store_ps(&r0.x, _mm_rcp_ps(_mm_load_ps(&v.x)));
    return r0 * 2.0f - v * (r0 * r0);
}

// A lane raised to the power w, in double precision; a unit lane (the usual scale) stays 1 without the
// cost of pow, as pow itself would give.
inline float powLane(float v, float w) { return v == 1.0f ? 1.0f : float(std::pow(double(v), double(w))); }

// Each lane raised to the power w.
inline float4 scaleWeight(const float4& s, float w)
{
    return {powLane(s.x, w), powLane(s.y, w), powLane(s.z, w), powLane(s.w, w)};
}

// ---- quaternions -------------------------------------------------------------------------------------
inline float4 quatIdentity() { return {0, 0, 0, 1}; }

inline float4 quatConj(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }

// a ⊗ b: b first, then a. Not normalised.
inline float4 quatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by the unit quaternion q; w stays v.w.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 c = cross(q, v);
    const float qv = q.x * v.x + q.y * v.y + q.z * v.z;
    const float ww = 2.0f * q.w * q.w;
    const float w2 = 2.0f * q.w;
    return {w2 * c.x + ww * v.x + 2.0f * qv * q.x - v.x, w2 * c.y + ww * v.y + 2.0f * qv * q.y - v.y,
            w2 * c.z + ww * v.z + 2.0f * qv * q.z - v.z, v.w};
}

// The cheap fractional rotation: 0 gives the identity, 1 gives q.
inline float4 quatWeight(const float4& q, float w) { return normalize(float4{w * q.x, w * q.y, w * q.z, q.w}); }

// Normalised linear interpolation towards b taken on a's side (the sign bit of the dot product decides,
// so -0 flips too).
inline float4 quatLerp(const float4& a, const float4& b, float t)
{
    const float s = std::signbit(dot(a, b)) ? -1.0f : 1.0f;
    return normalize(a + (b * s - a) * t);
}

// The unnormalised rotation taking the direction `from` onto `to`.
inline float4 quatArc(const float4& from, const float4& to)
{
    const float4 c = cross(from, to);
    const float lengths = (from.x * from.x + from.y * from.y + from.z * from.z) * (to.x * to.x + to.y * to.y + to.z * to.z);
    return {c.x, c.y, c.z, std::sqrt(lengths) + from.x * to.x + from.y * to.y + from.z * to.z};
}

float4 quatYaw(const float4& q);

inline float4 quatFromHalfTan(const float4& v) { return normalize(float4{v.x, v.y, v.z, 1}); }

inline float4 quatToHalfTan(const float4& q)
{
    const float d = q.w != 0 ? q.w : 1e-6f;
    return {q.x / d, q.y / d, q.z / d, 0};
}

float halfTan(float angle);

// Mirroring across the plane x = 0.
inline float4 mirrorTranslation(const float4& t) { return {-t.x, t.y, t.z, t.w}; }
inline float4 mirrorRotation(const float4& q) { return {q.x, -q.y, -q.z, q.w}; }

// ---- transforms (x ∘ y: y expressed in the space of x, y applied first) ------------------------------
inline xform xformMul(const xform& x, const xform& y)
{
    return {x.t + quatMulVec(x.q, x.s * y.t), normalize(quatMul(x.q, y.q)), x.s * y.s};
}

// x⁻¹ ∘ y, with exact division by x's scale.
inline xform xformInvMul(const xform& x, const xform& y)
{
    const float4 conj = quatConj(x.q);
    return {quatMulVec(conj, y.t - x.t) / x.s, normalize(quatMul(conj, y.q)), y.s / x.s};
}

// x ∘ y⁻¹, with y's scale inverted by the refined reciprocal estimate.
inline xform xformMulInv(const xform& x, const xform& y)
{
    const float4 r = rcpRefined(y.s);
    const float4 conj = quatConj(y.q);
    return {x.t + quatMulVec(x.q, x.s * r * quatMulVec(conj, -y.t)), normalize(quatMul(x.q, conj)), r * x.s};
}

// Weight 0 gives the identity, weight 1 gives x.
inline xform xformWeight(const xform& x, float w) { return {x.t * w, quatWeight(x.q, w), scaleWeight(x.s, w)}; }

inline xform xformLerp(const xform& a, const xform& b, float w)
{
    return {a.t + (b.t - a.t) * w, quatLerp(a.q, b.q, w), scaleWeight(a.s, 1.0f - w) * scaleWeight(b.s, w)};
}
} // namespace math
