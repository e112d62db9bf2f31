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
// In the vector unit, four lanes an instruction: each lane is the same single operation as in scalar
// code, so the results are the same bits.
inline __m128 load4(const float4& v) { return _mm_loadu_ps(&v.x); }
inline float4 store4(__m128 v)
{
    float4 r;
    _mm_storeu_ps(&r.x, v);
    return r;
}

inline float4 operator+(const float4& a, const float4& b) { return store4(_mm_add_ps(load4(a), load4(b))); }
inline float4 operator-(const float4& a, const float4& b) { return store4(_mm_sub_ps(load4(a), load4(b))); }
inline float4 operator*(const float4& a, const float4& b) { return store4(_mm_mul_ps(load4(a), load4(b))); }
inline float4 operator/(const float4& a, const float4& b) { return store4(_mm_div_ps(load4(a), load4(b))); }
inline float4 operator*(const float4& a, float s) { return store4(_mm_mul_ps(load4(a), _mm_set1_ps(s))); }
inline float4 operator-(const float4& a) { return store4(_mm_xor_ps(load4(a), _mm_set1_ps(-0.0f))); }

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

// Each lane raised to the power w; the usual unit scale is answered by one comparison of all four lanes.
inline float4 scaleWeight(const float4& s, float w)
{
    if (_mm_movemask_ps(_mm_cmpeq_ps(load4(s), _mm_set1_ps(1.0f))) == 0xF)
        return {1, 1, 1, 1};
    return {powLane(s.x, w), powLane(s.y, w), powLane(s.z, w), powLane(s.w, w)};
}

// ---- quaternions -------------------------------------------------------------------------------------
inline float4 quatIdentity() { return {0, 0, 0, 1}; }

inline float4 quatConj(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }

// a ⊗ b: b first, then a. Not normalised. Lane by lane (a subtraction is the addition of the product
// with a negated factor, which rounds the same):
//   x = a.w b.x + a.x b.w + a.y b.z - a.z b.y      y = a.w b.y - a.x b.z + a.y b.w + a.z b.x
//   z = a.w b.z + a.x b.y - a.y b.x + a.z b.w      w = a.w b.w - a.x b.x - a.y b.y - a.z b.z
inline float4 quatMul(const float4& a, const float4& b)
{
    const __m128 va = load4(a), vb = load4(b);
    const __m128 aw = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 ax = _mm_shuffle_ps(va, va, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 ay = _mm_shuffle_ps(va, va, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 az = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 bWZYX = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(0, 1, 2, 3));
    const __m128 bZWXY = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 bYXWZ = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 signsX = _mm_setr_ps(1, -1, 1, -1), signsY = _mm_setr_ps(1, 1, -1, -1), signsZ = _mm_setr_ps(-1, 1, 1, -1);
    __m128 r = _mm_mul_ps(aw, vb);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(ax, signsX), bWZYX));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(ay, signsY), bZWXY));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(az, signsZ), bYXWZ));
    return store4(r);
}

// v rotated by the unit quaternion q; w stays v.w. Lane by lane, with c = q × v and
// qv = q.x v.x + q.y v.y + q.z v.z: 2 q.w c + 2 q.w q.w v + 2 qv q - v.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const __m128 vq = load4(q), vv = load4(v);
    const __m128 qYZX = _mm_shuffle_ps(vq, vq, _MM_SHUFFLE(3, 0, 2, 1)), qZXY = _mm_shuffle_ps(vq, vq, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 vYZX = _mm_shuffle_ps(vv, vv, _MM_SHUFFLE(3, 0, 2, 1)), vZXY = _mm_shuffle_ps(vv, vv, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 c = _mm_sub_ps(_mm_mul_ps(qYZX, vZXY), _mm_mul_ps(qZXY, vYZX));
    const float qv = q.x * v.x + q.y * v.y + q.z * v.z;
    const float ww = 2.0f * q.w * q.w;
    const float w2 = 2.0f * q.w;
    __m128 r = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(w2), c), _mm_mul_ps(_mm_set1_ps(ww), vv));
    r = _mm_sub_ps(_mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(2.0f * qv), vq)), vv);
    // Lane w from v: (r.x, r.y, r.z, v.w).
    const __m128 zw = _mm_unpackhi_ps(r, vv); // r.z, v.z, r.w, v.w
    return store4(_mm_shuffle_ps(r, zw, _MM_SHUFFLE(3, 0, 1, 0)));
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
// The five below stay out of line: each is dozens of instructions and an evaluation calls them from
// dozens of places, so inlined they made a controller frame's code overflow the instruction cache.
[[gnu::noinline]] inline xform xformMul(const xform& x, const xform& y)
{
    return {x.t + quatMulVec(x.q, x.s * y.t), normalize(quatMul(x.q, y.q)), x.s * y.s};
}

// x⁻¹ ∘ y, with exact division by x's scale.
[[gnu::noinline]] inline xform xformInvMul(const xform& x, const xform& y)
{
    const float4 conj = quatConj(x.q);
    return {quatMulVec(conj, y.t - x.t) / x.s, normalize(quatMul(conj, y.q)), y.s / x.s};
}

// x ∘ y⁻¹, with y's scale inverted by the refined reciprocal estimate.
[[gnu::noinline]] inline xform xformMulInv(const xform& x, const xform& y)
{
    const float4 r = rcpRefined(y.s);
    const float4 conj = quatConj(y.q);
    return {x.t + quatMulVec(x.q, x.s * r * quatMulVec(conj, -y.t)), normalize(quatMul(x.q, conj)), r * x.s};
}

// Weight 0 gives the identity, weight 1 gives x.
[[gnu::noinline]] inline xform xformWeight(const xform& x, float w) { return {x.t * w, quatWeight(x.q, w), scaleWeight(x.s, w)}; }

[[gnu::noinline]] inline xform xformLerp(const xform& a, const xform& b, float w)
{
    return {a.t + (b.t - a.t) * w, quatLerp(a.q, b.q, w), scaleWeight(a.s, 1.0f - w) * scaleWeight(b.s, w)};
}
} // namespace math
