#pragma once
// What the SIMD skinning kernels share. They take the packed skin layout only (position at 0, normal at
// 12, tangent at 24, source and destination strides of at most 48 bytes) and run a job the same way:
// each bone's pose rows laid out once, whole groups of vertices through the family's kernel, a last group
// of fewer through scratch. Here too are the group steps that work four vertices at a time in 128-bit
// registers, which both families use: loading and storing the attributes turned (a register holds one
// component of all four vertices) and weighing how many bones a group of four-bone records blends.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <cstring>
#include <emmintrin.h>

namespace packedskin
{
const int kNormalOffset = 12;
const int kTangentOffset = 24;
const int kMaxStride = 48;
const int kMaxGroupSize = 16;
const int kMaxInfluenceSize = 32;
// A bone's rows 0 to 2 in a 64-byte slot: they share one cache line and the slot's offset is the bone's
// index shifted, one instruction where a 48-byte slot took four. Row 3 fills the slot's last 16 bytes, so
// that a kernel reading the whole slot at once computes on defined floats (and throws the result away).
const int kRowSlotFloats = 16;
// Source and influences are asked for this many vertices ahead: from memory, the stream otherwise waited
// on them (a prefetch past the end does not fault).
const int kPrefetchVertices = 32;

// Skins `groups` whole groups of the family's group size, from `in` to `out`, with `rows` laid out as
// above.
typedef void (*GroupKernel)(const UInt8* in, UInt8* out, int groups, const float* rows,
                            const UInt8* influence, int inStride, int outStride);

// A family's kernels: by channels (position; with normal; with normal and tangent), then by bones per
// vertex (1, 2, 4).
struct KernelFamily
{
    int groupSize; // at most kMaxGroupSize
    GroupKernel kernels[3][3];
};

// False (nothing written) with an extra copy, tangents without normals, other bone counts, a layout other
// than the packed one, or no memory for the pose rows of a skeleton too large for the stack.
bool SkinPackedLayout(SkinMeshInfo& info, const KernelFamily& family);

inline constexpr int InfluenceSize(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// A bone's rows by the index in the influence record. Indices are never negative (the renderer refuses
// such a skin), so the zero-extending load serves and no sign extension is spent.
inline const float* BoneRows(const float* rows, const UInt8* index)
{
    UInt32 bone;
    std::memcpy(&bone, index, sizeof(bone));
    return rows + size_t(bone) * kRowSlotFloats;
}

template <int GroupSize>
inline __attribute__((always_inline)) void PrefetchAhead(const UInt8* in, const UInt8* influence,
                                                         int inStride, int influenceSize)
{
    const UInt8* nextIn = in + kPrefetchVertices * inStride;
    const UInt8* nextInfluence = influence + kPrefetchVertices * influenceSize;
    for (int line = 0; line < GroupSize * kMaxStride; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(nextIn + line), _MM_HINT_NTA);
    for (int line = 0; line < GroupSize * influenceSize; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(nextInfluence + line), _MM_HINT_NTA);
}

// How many bones a group of four-bone records weighs: 1 when every record's last three weights are zero,
// 2 when its last two are, else 4. A zero weight's products add nothing, so such a group blends only the
// bones before it: a mesh's rigid and two-bone parts skip half or more of the blend. The test runs on the
// weights' bits in the integer units, which the blend leaves idle: or-ed over the records with the sign
// bits masked off, a pair of weights is zero exactly when all are ±0 (a NaN or a denormal is not).
inline UInt64 LoadBits64(const UInt8* p)
{
    UInt64 bits;
    std::memcpy(&bits, p, sizeof(bits));
    return bits;
}

// A weight pair's bits with the sign bits masked off.
const UInt64 kWeightPairMagnitude = 0x7FFFFFFF7FFFFFFFull;

// 1 or 2, from the group's first two weights or-ed, once its last two are known to be zero.
inline int FewerBonesWeighed(UInt64 firstTwo)
{
    return (firstTwo & (kWeightPairMagnitude & ~0xFFFFFFFFull)) == 0 ? 1 : 2;
}

template <int Records> inline int GroupBones(const UInt8* influence)
{
    const int size = InfluenceSize(4);
    UInt64 lastTwo = 0;
    for (int r = 0; r < Records; ++r)
        lastTwo |= LoadBits64(influence + r * size + 8);
    if ((lastTwo & kWeightPairMagnitude) != 0)
        return 4;
    UInt64 firstTwo = 0;
    for (int r = 0; r < Records; ++r)
        firstTwo |= LoadBits64(influence + r * size);
    return FewerBonesWeighed(firstTwo);
}

// One three-component quantity of four vertices, a register per component.
struct Lanes
{
    __m128 x, y, z;
};

// Four vertices' skinned attributes, turned: one register per component; w is the tangent's, kept as it
// came.
struct GroupAttributes
{
    Lanes position, normal, tangent;
    __m128 w;
};

template <int Lane> inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline __m128 LoadTwo(const UInt8* p)
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
}

inline void StoreLowTwo(UInt8* p, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}

inline void StoreHighTwo(UInt8* p, __m128 v)
{
    _mm_storeh_pi(reinterpret_cast<__m64*>(p), v);
}

// Two floats at the same offset of four vertices, turned into two registers.
inline __attribute__((always_inline)) void LoadTurnedPairs(const UInt8* v, int stride, __m128& first,
                                                           __m128& second)
{
    const __m128 low = _mm_unpacklo_ps(LoadTwo(v), LoadTwo(v + stride));
    const __m128 high = _mm_unpacklo_ps(LoadTwo(v + 2 * stride), LoadTwo(v + 3 * stride));
    first = _mm_movelh_ps(low, high);
    second = _mm_movehl_ps(high, low);
}

inline __attribute__((always_inline)) void StoreTurnedPairs(UInt8* v, int stride, __m128 first, __m128 second)
{
    const __m128 low = _mm_unpacklo_ps(first, second), high = _mm_unpackhi_ps(first, second);
    StoreLowTwo(v, low);
    StoreHighTwo(v + stride, low);
    StoreLowTwo(v + 2 * stride, high);
    StoreHighTwo(v + 3 * stride, high);
}

inline __m128 LoadWindow(const UInt8* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}

// The attributes sit in the vertex's first 12, 24 or 40 bytes: read as 16-byte windows at 0 and 16 and
// pairs of floats after them, never past those bytes.
template <bool Normals, bool Tangents>
inline __attribute__((always_inline)) GroupAttributes LoadGroup(const UInt8* v, int stride)
{
    GroupAttributes a;
    if (!Normals)
    {
        LoadTurnedPairs(v, stride, a.position.x, a.position.y);
        const __m128 low = _mm_unpacklo_ps(_mm_load_ss(reinterpret_cast<const float*>(v + 8)),
                                           _mm_load_ss(reinterpret_cast<const float*>(v + stride + 8)));
        const __m128 high = _mm_unpacklo_ps(_mm_load_ss(reinterpret_cast<const float*>(v + 2 * stride + 8)),
                                            _mm_load_ss(reinterpret_cast<const float*>(v + 3 * stride + 8)));
        a.position.z = _mm_movelh_ps(low, high);
        return a;
    }
    __m128 w0 = LoadWindow(v), w1 = LoadWindow(v + stride), w2 = LoadWindow(v + 2 * stride),
           w3 = LoadWindow(v + 3 * stride);
    _MM_TRANSPOSE4_PS(w0, w1, w2, w3);
    a.position = {w0, w1, w2};
    a.normal.x = w3;
    if (!Tangents)
    {
        LoadTurnedPairs(v + 16, stride, a.normal.y, a.normal.z);
        return a;
    }
    __m128 u0 = LoadWindow(v + 16), u1 = LoadWindow(v + stride + 16), u2 = LoadWindow(v + 2 * stride + 16),
           u3 = LoadWindow(v + 3 * stride + 16);
    _MM_TRANSPOSE4_PS(u0, u1, u2, u3);
    a.normal.y = u0;
    a.normal.z = u1;
    a.tangent.x = u2;
    a.tangent.y = u3;
    LoadTurnedPairs(v + 32, stride, a.tangent.z, a.w);
    return a;
}

template <bool Normals, bool Tangents>
inline __attribute__((always_inline)) void StoreGroup(UInt8* v, int stride, const GroupAttributes& a)
{
    if (!Normals)
    {
        StoreTurnedPairs(v, stride, a.position.x, a.position.y);
        const __m128 z = a.position.z;
        _mm_store_ss(reinterpret_cast<float*>(v + 8), z);
        _mm_store_ss(reinterpret_cast<float*>(v + stride + 8), Splat<1>(z));
        _mm_store_ss(reinterpret_cast<float*>(v + 2 * stride + 8), _mm_movehl_ps(z, z));
        _mm_store_ss(reinterpret_cast<float*>(v + 3 * stride + 8), Splat<3>(z));
        return;
    }
    __m128 w0 = a.position.x, w1 = a.position.y, w2 = a.position.z, w3 = a.normal.x;
    _MM_TRANSPOSE4_PS(w0, w1, w2, w3);
    _mm_storeu_ps(reinterpret_cast<float*>(v), w0);
    _mm_storeu_ps(reinterpret_cast<float*>(v + stride), w1);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 2 * stride), w2);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 3 * stride), w3);
    if (!Tangents)
    {
        StoreTurnedPairs(v + 16, stride, a.normal.y, a.normal.z);
        return;
    }
    __m128 u0 = a.normal.y, u1 = a.normal.z, u2 = a.tangent.x, u3 = a.tangent.y;
    _MM_TRANSPOSE4_PS(u0, u1, u2, u3);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 16), u0);
    _mm_storeu_ps(reinterpret_cast<float*>(v + stride + 16), u1);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 2 * stride + 16), u2);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 3 * stride + 16), u3);
    StoreTurnedPairs(v + 32, stride, a.tangent.z, a.w);
}
} // namespace packedskin
