// The SSE2 skinning kernels for the packed skin layout: position at 0, normal at 12, tangent at 24,
// source and destination strides of at most 48 bytes. Each attribute is read and written as a 16-byte
// window; the last vertex goes through 48-byte scratch so that no window leaves the arrays. Each vertex's
// bone matrices are blended once, in registers, with no branch on its weights; the normal's and tangent's
// lengths share one reciprocal square root.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
const int kPackedNormalOffset = 12;
const int kPackedTangentOffset = 24;
const int kMaxPackedStride = 48;
// How many vertices ahead the source and the influences are fetched.
const int kPrefetchVertices = 16;

struct BlendedColumns
{
    __m128 c0, c1, c2, c3;
};

template <int Lane> inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline __m128 WeightedColumn(const float* pose, int column, __m128 weight)
{
    return _mm_mul_ps(_mm_load_ps(pose + 4 * column), weight);
}

// The vertex's pose, its bones' matrices blended by weight in registers. The weights are splatted from
// one load of the record and the products summed pairwise, so no column waits on a chain of four adds.
template <int Bones> inline BlendedColumns BlendColumns(const Matrix4x4f* poses, const UInt8* influence)
{
    SInt32 bones[Bones];
    if (Bones == 1)
    {
        std::memcpy(bones, influence, sizeof(bones));
        const float* p = poses[bones[0]].m_Data;
        return {_mm_load_ps(p), _mm_load_ps(p + 4), _mm_load_ps(p + 8), _mm_load_ps(p + 12)};
    }
    std::memcpy(bones, influence + Bones * sizeof(float), sizeof(bones));
    // Two bones: the 16-byte record is two weights, then two indices, which this load ignores.
    const __m128 weights = _mm_loadu_ps(reinterpret_cast<const float*>(influence));
    const float* p0 = poses[bones[0]].m_Data;
    const float* p1 = poses[bones[1]].m_Data;
    const __m128 w0 = Splat<0>(weights), w1 = Splat<1>(weights);
    BlendedColumns out = {_mm_add_ps(WeightedColumn(p0, 0, w0), WeightedColumn(p1, 0, w1)),
                          _mm_add_ps(WeightedColumn(p0, 1, w0), WeightedColumn(p1, 1, w1)),
                          _mm_add_ps(WeightedColumn(p0, 2, w0), WeightedColumn(p1, 2, w1)),
                          _mm_add_ps(WeightedColumn(p0, 3, w0), WeightedColumn(p1, 3, w1))};
    if (Bones == 4)
    {
        const float* p2 = poses[bones[2]].m_Data;
        const float* p3 = poses[bones[3]].m_Data;
        const __m128 w2 = Splat<2>(weights), w3 = Splat<3>(weights);
        out.c0 = _mm_add_ps(out.c0, _mm_add_ps(WeightedColumn(p2, 0, w2), WeightedColumn(p3, 0, w3)));
        out.c1 = _mm_add_ps(out.c1, _mm_add_ps(WeightedColumn(p2, 1, w2), WeightedColumn(p3, 1, w3)));
        out.c2 = _mm_add_ps(out.c2, _mm_add_ps(WeightedColumn(p2, 2, w2), WeightedColumn(p3, 2, w3)));
        out.c3 = _mm_add_ps(out.c3, _mm_add_ps(WeightedColumn(p2, 3, w2), WeightedColumn(p3, 3, w3)));
    }
    return out;
}

inline __m128 RotateVector(const BlendedColumns& m, __m128 v)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, Splat<0>(v)), _mm_mul_ps(m.c1, Splat<1>(v))),
                      _mm_mul_ps(m.c2, Splat<2>(v)));
}

inline __m128 SkinPoint(const BlendedColumns& m, __m128 v)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, Splat<0>(v)), _mm_mul_ps(m.c1, Splat<1>(v))),
                      _mm_add_ps(_mm_mul_ps(m.c2, Splat<2>(v)), m.c3));
}

// 1/sqrt(x) in each lane to the estimate's 12 bits (within 0.04 %); 0 where x is 0, so a degenerate
// direction stays finite.
inline __m128 LaneInverseSqrtOrZero(__m128 x)
{
    return _mm_and_ps(_mm_rsqrt_ps(x), _mm_cmpgt_ps(x, _mm_setzero_ps()));
}

// Lanes 0 to 2 of value, lane 3 of keep: a store that leaves the window's fourth float as it was.
inline __m128 KeepFourth(__m128 value, __m128 keep)
{
    const __m128 mask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    return _mm_or_ps(_mm_andnot_ps(mask, value), _mm_and_ps(mask, keep));
}

// Lanes 0 to 2 of value and lane 0 of next: the window of one attribute followed by the next one.
inline __m128 ThenFirstOf(__m128 value, __m128 next)
{
    const __m128 zNext = _mm_shuffle_ps(value, next, _MM_SHUFFLE(0, 0, 2, 2));
    return _mm_shuffle_ps(value, zNext, _MM_SHUFFLE(2, 0, 1, 0));
}

template <int Bones, bool Normals, bool Tangents>
void SkinSSE2(const UInt8* in, UInt8* out, int count, const Matrix4x4f* poses, const UInt8* influence,
              int inStride, int outStride)
{
    const int influenceSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    for (int k = 0; k < count; ++k)
    {
        _mm_prefetch(reinterpret_cast<const char*>(in + kPrefetchVertices * inStride), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(influence + kPrefetchVertices * influenceSize), _MM_HINT_T0);
        const BlendedColumns m = BlendColumns<Bones>(poses, influence);
        const __m128 skinned = SkinPoint(m, _mm_loadu_ps(reinterpret_cast<const float*>(in)));
        float* positionOut = reinterpret_cast<float*>(out);
        float* normalOut = reinterpret_cast<float*>(out + kPackedNormalOffset);
        // The windows overlap: each is written with the first float of the one after it, so nothing just
        // stored is read back.
        if (Tangents)
        {
            const __m128 n = RotateVector(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedNormalOffset)));
            const __m128 tangentIn = _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedTangentOffset));
            const __m128 t = RotateVector(m, tangentIn);
            // Both squared lengths at once: lane 0 the normal's, lane 1 the tangent's.
            const __m128 nn = _mm_mul_ps(n, n), tt = _mm_mul_ps(t, t);
            const __m128 xy = _mm_unpacklo_ps(nn, tt); // nx nx', tx tx', ny ny', ty ty'
            const __m128 z = _mm_unpackhi_ps(nn, tt);  // nz nz', tz tz'
            const __m128 scales = LaneInverseSqrtOrZero(_mm_add_ps(_mm_add_ps(xy, _mm_movehl_ps(xy, xy)), z));
            const __m128 normal = _mm_mul_ps(n, Splat<0>(scales));
            const __m128 scaledTangent = _mm_mul_ps(t, Splat<1>(scales));
            // x, y, z skinned, w as it came.
            const __m128 zw = _mm_shuffle_ps(scaledTangent, tangentIn, _MM_SHUFFLE(3, 3, 2, 2));
            const __m128 tangent = _mm_shuffle_ps(scaledTangent, zw, _MM_SHUFFLE(2, 0, 1, 0));
            _mm_storeu_ps(reinterpret_cast<float*>(out + kPackedTangentOffset), tangent);
            _mm_storeu_ps(normalOut, ThenFirstOf(normal, tangent));
            _mm_storeu_ps(positionOut, ThenFirstOf(skinned, normal));
        }
        else if (Normals)
        {
            const __m128 n = RotateVector(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedNormalOffset)));
            const __m128 nn = _mm_mul_ps(n, n);
            const __m128 length = _mm_add_ps(_mm_add_ps(nn, Splat<1>(nn)), Splat<2>(nn));
            const __m128 normal = _mm_mul_ps(n, Splat<0>(LaneInverseSqrtOrZero(length)));
            _mm_storeu_ps(normalOut, KeepFourth(normal, _mm_loadu_ps(normalOut)));
            _mm_storeu_ps(positionOut, ThenFirstOf(skinned, normal));
        }
        else
            _mm_storeu_ps(positionOut, KeepFourth(skinned, _mm_loadu_ps(positionOut)));
        in += inStride;
        out += outStride;
        influence += influenceSize;
    }
}

typedef void (*SSE2Kernel)(const UInt8*, UInt8*, int, const Matrix4x4f*, const UInt8*, int, int);

template <bool Normals, bool Tangents> SSE2Kernel PickSSE2Kernel(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1: return &SkinSSE2<1, Normals, Tangents>;
    case 2: return &SkinSSE2<2, Normals, Tangents>;
    case 4: return &SkinSSE2<4, Normals, Tangents>;
    default: return nullptr;
    }
}

bool HasPackedSkinLayout(const SkinMeshInfo& info)
{
    const int needed = info.skinTangents ? kPackedTangentOffset + 16
                       : info.skinNormals ? kPackedNormalOffset + 12
                                          : 12;
    return info.inStride >= needed && info.outStride >= needed && info.inStride <= kMaxPackedStride &&
           info.outStride <= kMaxPackedStride && (!info.skinNormals || info.normalOffset == kPackedNormalOffset) &&
           (!info.skinTangents || info.tangentOffset == kPackedTangentOffset);
}
} // namespace

// Every x86-64 processor has SSE2, so only the job's shape can make this decline.
bool SkinMeshOptimizedSSE2(SkinMeshInfo& info)
{
    if (info.extraCopySize != 0 || (info.skinTangents && !info.skinNormals) || !HasPackedSkinLayout(info))
        return false;
    const SSE2Kernel kernel = info.skinTangents  ? PickSSE2Kernel<true, true>(info.bonesPerVertex)
                              : info.skinNormals ? PickSSE2Kernel<true, false>(info.bonesPerVertex)
                                                 : PickSSE2Kernel<false, false>(info.bonesPerVertex);
    if (kernel == nullptr)
        return false;
    const int n = info.vertexCount;
    if (n <= 0)
        return true;
    const UInt8* in = static_cast<const UInt8*>(info.inVertices);
    UInt8* out = static_cast<UInt8*>(info.outVertices);
    const UInt8* influence = static_cast<const UInt8*>(info.compactSkin);
    const int influenceSize = info.bonesPerVertex == 1 ? 4 : info.bonesPerVertex == 2 ? 16 : 32;
    if (n > 1)
        kernel(in, out, n - 1, info.cachedPose, influence, info.inStride, info.outStride);
    // The last vertex through scratch: its 16-byte windows would read and write past the arrays.
    alignas(16) UInt8 source[kMaxPackedStride] = {};
    alignas(16) UInt8 destination[kMaxPackedStride] = {};
    const size_t last = size_t(n - 1);
    std::memcpy(source, in + last * size_t(info.inStride), size_t(info.inStride));
    std::memcpy(destination, out + last * size_t(info.outStride), size_t(info.outStride));
    kernel(source, destination, 1, info.cachedPose, influence + last * size_t(influenceSize), info.inStride,
           info.outStride);
    std::memcpy(out + last * size_t(info.outStride), destination, size_t(info.outStride));
    return true;
}
