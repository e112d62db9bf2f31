// The SSE2 skinning kernels for the packed skin layout: position at 0, normal at 12, tangent at 24,
// source and destination strides of at most 48 bytes. Each attribute is read and written as a 16-byte
// window; the last vertex goes through 48-byte scratch so that no window leaves the arrays.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
const int kPackedNormalOffset = 12;
const int kPackedTangentOffset = 24;
const int kMaxPackedStride = 48;

struct BlendedColumns
{
    __m128 c0, c1, c2, c3;
};

inline void AddWeightedColumns(BlendedColumns& out, const Matrix4x4f& pose, __m128 weight)
{
    const float* p = pose.m_Data;
    out.c0 = _mm_add_ps(out.c0, _mm_mul_ps(_mm_load_ps(p), weight));
    out.c1 = _mm_add_ps(out.c1, _mm_mul_ps(_mm_load_ps(p + 4), weight));
    out.c2 = _mm_add_ps(out.c2, _mm_mul_ps(_mm_load_ps(p + 8), weight));
    out.c3 = _mm_add_ps(out.c3, _mm_mul_ps(_mm_load_ps(p + 12), weight));
}

template <int Bones> inline BlendedColumns BlendColumns(const Matrix4x4f* poses, const UInt8* influence)
{
    BlendedColumns out = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    if (Bones == 1)
    {
        SInt32 bone;
        std::memcpy(&bone, influence, sizeof(bone));
        const float* p = poses[bone].m_Data;
        return {_mm_load_ps(p), _mm_load_ps(p + 4), _mm_load_ps(p + 8), _mm_load_ps(p + 12)};
    }
    float weights[Bones];
    SInt32 bones[Bones];
    std::memcpy(weights, influence, sizeof(weights));
    std::memcpy(bones, influence + sizeof(weights), sizeof(bones));
    for (int k = 0; k < Bones; ++k)
        AddWeightedColumns(out, poses[bones[k]], _mm_set1_ps(weights[k]));
    return out;
}

inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
    case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    }
}

inline __m128 RotateVector(const BlendedColumns& m, __m128 v)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, Splat(v, 0)), _mm_mul_ps(m.c1, Splat(v, 1))),
                      _mm_mul_ps(m.c2, Splat(v, 2)));
}

// Lanes 0 to 2 of value, lane 3 of keep: a store that leaves the window's fourth float as it was.
inline __m128 KeepFourth(__m128 value, __m128 keep)
{
    const __m128 mask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    return _mm_or_ps(_mm_andnot_ps(mask, value), _mm_and_ps(mask, keep));
}

// The squared length in every lane.
inline __m128 SquaredLength3(__m128 v)
{
    const __m128 sq = _mm_mul_ps(v, v);
    return _mm_add_ps(_mm_add_ps(Splat(sq, 0), Splat(sq, 1)), Splat(sq, 2));
}

template <int Bones, bool Normals, bool Tangents>
void SkinSSE2(const UInt8* in, UInt8* out, int count, const Matrix4x4f* poses, const UInt8* influence,
              int inStride, int outStride)
{
    const int influenceSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    for (int k = 0; k < count; ++k)
    {
        _mm_prefetch(reinterpret_cast<const char*>(in + inStride), _MM_HINT_T0);
        const BlendedColumns m = BlendColumns<Bones>(poses, influence);
        const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(in));
        const __m128 skinned = _mm_add_ps(RotateVector(m, position), m.c3);
        float* positionOut = reinterpret_cast<float*>(out);
        float* normalOut = reinterpret_cast<float*>(out + kPackedNormalOffset);
        // The windows overlap: each is written after the one above it, its fourth float taken from the
        // value written there, so nothing just stored is read back.
        if (Tangents)
        {
            const __m128 n = RotateVector(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedNormalOffset)));
            const __m128 tangentIn = _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedTangentOffset));
            const __m128 t = RotateVector(m, tangentIn);
            // Both lengths at once: lanes 0-1 the normal's, 2-3 the tangent's.
            const __m128 lengths = _mm_shuffle_ps(SquaredLength3(n), SquaredLength3(t), _MM_SHUFFLE(0, 0, 0, 0));
            const __m128 scales = _mm_rcp_ps(_mm_sqrt_ps(lengths));
            const __m128 tangent = KeepFourth(_mm_mul_ps(t, Splat(scales, 2)), tangentIn);
            const __m128 normal = _mm_mul_ps(n, Splat(scales, 0));
            _mm_storeu_ps(reinterpret_cast<float*>(out + kPackedTangentOffset), tangent);
            _mm_storeu_ps(normalOut, KeepFourth(normal, Splat(tangent, 0)));
            _mm_storeu_ps(positionOut, KeepFourth(skinned, Splat(normal, 0)));
        }
        else if (Normals)
        {
            const __m128 n = RotateVector(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + kPackedNormalOffset)));
            const __m128 normal = _mm_mul_ps(n, _mm_rcp_ps(_mm_sqrt_ps(SquaredLength3(n))));
            _mm_storeu_ps(normalOut, KeepFourth(normal, _mm_loadu_ps(normalOut)));
            _mm_storeu_ps(positionOut, KeepFourth(skinned, Splat(normal, 0)));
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
