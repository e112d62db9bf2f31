// The AVX-512 skinning kernels for the packed skin layout, chosen at run time where the processor has
// AVX-512 F (the AVX2 and SSE2 kernels serve the others). Sixteen vertices at a time: a vertex's whole
// blended pose (rows 0 to 2, a 128-bit chunk each, and the slot's row 3 riding along) is one 512-bit
// register, so a four-bone vertex takes 4 multiplies and 3 adds where the AVX2 kernels take 8 and 6. The
// sixteen poses are then turned so that a register holds one entry of all sixteen, and the vertices so that
// a register holds one component of all sixteen; every later step serves sixteen vertices an instruction.
//
// Turned, lane 4j + i holds vertex 4i + j (not vertex 4j + i): the poses' turn is a chunk turn across each
// four vertices then a turn within chunks, which leaves that order, and the vertices' windows are read
// and written in the same order. Every lane's operations are the SSE2 kernels' in the same order (no
// fused multiply-add, and the 256-bit reciprocal square root estimate, not the finer 512-bit one), so every
// family writes the same bits.
//
// Only these functions are compiled for AVX-512 (a target attribute each, not the build's flags), so the
// engine still runs where AVX-512 is missing.

#include "Runtime/GfxDevice/SkinMeshPacked.h"

#include <immintrin.h>

#define SKIN_AVX512 __attribute__((target("avx512f")))
// Forced inline where the build optimises, as the AVX2 kernels' steps are (see SKIN_AVX2_INLINE).
#ifdef __OPTIMIZE__
#define SKIN_AVX512_INLINE inline __attribute__((target("avx512f"), always_inline))
#else
#define SKIN_AVX512_INLINE inline __attribute__((target("avx512f")))
#endif

namespace packedskin
{
namespace
{
const int kSixteenGroupSize = 16;

// One three-component quantity of sixteen vertices, a register per component.
struct SixteenLanes
{
    __m512 x, y, z;
};

// The sixteen vertices' poses turned: cN holds column N of the sixteen poses, its x, y, z registers rows
// 0 to 2.
struct SixteenPoseLanes
{
    SixteenLanes c0, c1, c2, c3;
};

struct SixteenAttributes
{
    SixteenLanes position, normal, tangent;
    __m512 w;
};

SKIN_AVX512_INLINE __m512 WeightedPose(const float* boneRows, const float* weight)
{
    return _mm512_mul_ps(_mm512_loadu_ps(boneRows), _mm512_set1_ps(*weight));
}

// The vertex's pose rows blended as the SSE2 kernels blend them: products summed pairwise. Bones is how
// many of the record's bones are blended; RecordBones its layout.
template <int Bones, int RecordBones>
SKIN_AVX512_INLINE __m512 BlendVertexPose(const float* rows, const UInt8* influence)
{
    const UInt8* indices = influence + RecordBones * sizeof(float);
    const float* weights = reinterpret_cast<const float*>(influence);
    if (Bones == 1)
    {
        const float* p = BoneRows(rows, RecordBones == 1 ? influence : indices);
        if (RecordBones == 1)
            return _mm512_loadu_ps(p);
        // A weighted record keeps its weight: the kernels do not renormalise.
        return WeightedPose(p, weights);
    }
    __m512 out = _mm512_add_ps(WeightedPose(BoneRows(rows, indices), weights),
                               WeightedPose(BoneRows(rows, indices + 4), weights + 1));
    if (Bones == 4)
        out = _mm512_add_ps(out, _mm512_add_ps(WeightedPose(BoneRows(rows, indices + 8), weights + 2),
                                               WeightedPose(BoneRows(rows, indices + 12), weights + 3)));
    return out;
}

// Four registers turned within each 128-bit chunk: chunk k of register c becomes element c of chunk k of
// the four.
SKIN_AVX512_INLINE void TurnWithinChunks(__m512& a, __m512& b, __m512& c, __m512& d)
{
    const __m512 ab0 = _mm512_unpacklo_ps(a, b), cd0 = _mm512_unpacklo_ps(c, d);
    const __m512 ab1 = _mm512_unpackhi_ps(a, b), cd1 = _mm512_unpackhi_ps(c, d);
    a = _mm512_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm512_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm512_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm512_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
}

// Elements 2 and 3 of the same turn, where only those are wanted.
SKIN_AVX512_INLINE void TurnUpperElements(__m512 a, __m512 b, __m512 c, __m512 d, __m512& second, __m512& third)
{
    const __m512 ab1 = _mm512_unpackhi_ps(a, b), cd1 = _mm512_unpackhi_ps(c, d);
    second = _mm512_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
    third = _mm512_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
}

// Rows 0 to 2 of four vertices' poses, a register per row holding that row of the four, a chunk each.
struct FourPoseRows
{
    __m512 r[3];
};

template <int Bones, int RecordBones>
SKIN_AVX512_INLINE FourPoseRows BlendFourPoses(const float* rows, const UInt8* influence)
{
    const int influenceSize = InfluenceSize(RecordBones);
    const __m512 p0 = BlendVertexPose<Bones, RecordBones>(rows, influence);
    const __m512 p1 = BlendVertexPose<Bones, RecordBones>(rows, influence + influenceSize);
    const __m512 p2 = BlendVertexPose<Bones, RecordBones>(rows, influence + 2 * influenceSize);
    const __m512 p3 = BlendVertexPose<Bones, RecordBones>(rows, influence + 3 * influenceSize);
    const __m512 rows01Low = _mm512_shuffle_f32x4(p0, p1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m512 rows01High = _mm512_shuffle_f32x4(p2, p3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m512 row2Low = _mm512_shuffle_f32x4(p0, p1, _MM_SHUFFLE(2, 2, 2, 2));
    const __m512 row2High = _mm512_shuffle_f32x4(p2, p3, _MM_SHUFFLE(2, 2, 2, 2));
    return {{_mm512_shuffle_f32x4(rows01Low, rows01High, _MM_SHUFFLE(2, 0, 2, 0)),
             _mm512_shuffle_f32x4(rows01Low, rows01High, _MM_SHUFFLE(3, 1, 3, 1)),
             _mm512_shuffle_f32x4(row2Low, row2High, _MM_SHUFFLE(2, 0, 2, 0))}};
}

// The sixteen vertices' blended poses, turned: entry (r, c) of vertex 4i + j becomes lane 4j + i of
// column c's row r register.
template <int Bones, int RecordBones>
SKIN_AVX512_INLINE SixteenPoseLanes BlendSixteenPoses(const float* rows, const UInt8* influence)
{
    const int fourSize = 4 * InfluenceSize(RecordBones);
    FourPoseRows q[4] = {BlendFourPoses<Bones, RecordBones>(rows, influence),
                         BlendFourPoses<Bones, RecordBones>(rows, influence + fourSize),
                         BlendFourPoses<Bones, RecordBones>(rows, influence + 2 * fourSize),
                         BlendFourPoses<Bones, RecordBones>(rows, influence + 3 * fourSize)};
    SixteenPoseLanes m;
    TurnWithinChunks(q[0].r[0], q[1].r[0], q[2].r[0], q[3].r[0]);
    TurnWithinChunks(q[0].r[1], q[1].r[1], q[2].r[1], q[3].r[1]);
    TurnWithinChunks(q[0].r[2], q[1].r[2], q[2].r[2], q[3].r[2]);
    m.c0 = {q[0].r[0], q[0].r[1], q[0].r[2]};
    m.c1 = {q[1].r[0], q[1].r[1], q[1].r[2]};
    m.c2 = {q[2].r[0], q[2].r[1], q[2].r[2]};
    m.c3 = {q[3].r[0], q[3].r[1], q[3].r[2]};
    return m;
}

// The 16-byte windows of four consecutive vertices, a chunk each.
SKIN_AVX512_INLINE __m512 LoadFourWindows(const UInt8* v, int stride)
{
    __m512 w = _mm512_castps128_ps512(LoadWindow(v));
    w = _mm512_insertf32x4(w, LoadWindow(v + stride), 1);
    w = _mm512_insertf32x4(w, LoadWindow(v + 2 * stride), 2);
    return _mm512_insertf32x4(w, LoadWindow(v + 3 * stride), 3);
}

SKIN_AVX512_INLINE void StoreFourWindows(UInt8* v, int stride, __m512 w)
{
    _mm_storeu_ps(reinterpret_cast<float*>(v), _mm512_castps512_ps128(w));
    _mm_storeu_ps(reinterpret_cast<float*>(v + stride), _mm512_extractf32x4_ps(w, 1));
    _mm_storeu_ps(reinterpret_cast<float*>(v + 2 * stride), _mm512_extractf32x4_ps(w, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(v + 3 * stride), _mm512_extractf32x4_ps(w, 3));
}

// The 16-byte windows at the vertices' `v`, untouched: register i holds vertices 4i to 4i + 3.
SKIN_AVX512_INLINE void LoadSixteenWindows(const UInt8* v, int stride, __m512 (&w)[4])
{
    for (int i = 0; i < 4; ++i)
        w[i] = LoadFourWindows(v + 4 * i * stride, stride);
}

SKIN_AVX512_INLINE void StoreSixteenWindows(UInt8* v, int stride, __m512 (&w)[4])
{
    TurnWithinChunks(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i)
        StoreFourWindows(v + 4 * i * stride, stride, w[i]);
}

SKIN_AVX512_INLINE __m256d LoadDoubleWindow(const UInt8* p)
{
    return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
}

// With tangents, a vertex's first 32 bytes go in one read and one write where two windows took two (the
// stream ran about 5 % faster): register `first` holds the four vertices' windows at 0, `second` those at
// 16.
SKIN_AVX512_INLINE void LoadFourDoubleWindows(const UInt8* v, int stride, __m512& first, __m512& second)
{
    const __m512 v01 = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(LoadDoubleWindow(v)), LoadDoubleWindow(v + stride), 1));
    const __m512 v23 = _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(LoadDoubleWindow(v + 2 * stride)),
                                                           LoadDoubleWindow(v + 3 * stride), 1));
    first = _mm512_shuffle_f32x4(v01, v23, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm512_shuffle_f32x4(v01, v23, _MM_SHUFFLE(3, 1, 3, 1));
}

SKIN_AVX512_INLINE void StoreFourDoubleWindows(UInt8* v, int stride, __m512 first, __m512 second)
{
    // In 64-bit elements: chunk 0 of each, then chunk 1 of each (vertices 0 and 1); then chunks 2 and 3.
    const __m512i low = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i high = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const __m512d v01 = _mm512_permutex2var_pd(_mm512_castps_pd(first), low, _mm512_castps_pd(second));
    const __m512d v23 = _mm512_permutex2var_pd(_mm512_castps_pd(first), high, _mm512_castps_pd(second));
    _mm256_storeu_pd(reinterpret_cast<double*>(v), _mm512_castpd512_pd256(v01));
    _mm256_storeu_pd(reinterpret_cast<double*>(v + stride), _mm512_extractf64x4_pd(v01, 1));
    _mm256_storeu_pd(reinterpret_cast<double*>(v + 2 * stride), _mm512_castpd512_pd256(v23));
    _mm256_storeu_pd(reinterpret_cast<double*>(v + 3 * stride), _mm512_extractf64x4_pd(v23, 1));
}

// Positions only: the SSE2 kernels' reads of 12 bytes a vertex, chunk j taking vertices j, j + 4, j + 8
// and j + 12 (so lane 4j + i holds vertex 4i + j here too).
SKIN_AVX512_INLINE __m512 JoinChunks(__m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
    const __m512 low = _mm512_insertf32x4(_mm512_castps128_ps512(c0), c1, 1);
    return _mm512_insertf32x4(_mm512_insertf32x4(low, c2, 2), c3, 3);
}

SKIN_AVX512_INLINE SixteenLanes LoadSixteenPositions(const UInt8* v, int stride)
{
    GroupAttributes g[4];
    for (int j = 0; j < 4; ++j)
        g[j] = LoadGroup<false, false>(v + j * stride, 4 * stride);
    return {JoinChunks(g[0].position.x, g[1].position.x, g[2].position.x, g[3].position.x),
            JoinChunks(g[0].position.y, g[1].position.y, g[2].position.y, g[3].position.y),
            JoinChunks(g[0].position.z, g[1].position.z, g[2].position.z, g[3].position.z)};
}

template <int Chunk> SKIN_AVX512_INLINE Lanes ChunkOf(const SixteenLanes& v)
{
    return {_mm512_extractf32x4_ps(v.x, Chunk), _mm512_extractf32x4_ps(v.y, Chunk),
            _mm512_extractf32x4_ps(v.z, Chunk)};
}

template <int Chunk> SKIN_AVX512_INLINE void StorePositionChunk(UInt8* v, int stride, const SixteenLanes& p)
{
    GroupAttributes g;
    g.position = ChunkOf<Chunk>(p);
    StoreGroup<false, false>(v + Chunk * stride, 4 * stride, g);
}

// The attributes sit in the vertex's first 12, 24 or 40 bytes and are read no further: with normals,
// 16-byte windows at 0 and 8 (24 bytes), or 32 bytes at 0 and a window at 24 (40 bytes), an overlapping
// window giving only its last elements.
template <bool Normals, bool Tangents>
SKIN_AVX512_INLINE SixteenAttributes LoadSixteenGroup(const UInt8* v, int stride)
{
    SixteenAttributes a;
    if (!Normals)
    {
        a.position = LoadSixteenPositions(v, stride);
        return a;
    }
    __m512 w[4];
    if (!Tangents)
    {
        LoadSixteenWindows(v, stride, w);
        TurnWithinChunks(w[0], w[1], w[2], w[3]);
        a.position = {w[0], w[1], w[2]};
        a.normal.x = w[3];
        LoadSixteenWindows(v + 8, stride, w);
        TurnUpperElements(w[0], w[1], w[2], w[3], a.normal.y, a.normal.z);
        return a;
    }
    __m512 u[4];
    for (int i = 0; i < 4; ++i)
        LoadFourDoubleWindows(v + 4 * i * stride, stride, w[i], u[i]);
    TurnWithinChunks(w[0], w[1], w[2], w[3]);
    TurnWithinChunks(u[0], u[1], u[2], u[3]);
    a.position = {w[0], w[1], w[2]};
    a.normal = {w[3], u[0], u[1]};
    a.tangent.x = u[2];
    a.tangent.y = u[3];
    LoadSixteenWindows(v + 24, stride, w);
    TurnUpperElements(w[0], w[1], w[2], w[3], a.tangent.z, a.w);
    return a;
}

// Written back through the same windows; where two overlap they write the same values twice.
template <bool Normals, bool Tangents>
SKIN_AVX512_INLINE void StoreSixteenGroup(UInt8* v, int stride, const SixteenAttributes& a)
{
    if (!Normals)
    {
        StorePositionChunk<0>(v, stride, a.position);
        StorePositionChunk<1>(v, stride, a.position);
        StorePositionChunk<2>(v, stride, a.position);
        StorePositionChunk<3>(v, stride, a.position);
        return;
    }
    __m512 w[4] = {a.position.x, a.position.y, a.position.z, a.normal.x};
    if (!Tangents)
    {
        StoreSixteenWindows(v, stride, w);
        __m512 u[4] = {a.position.z, a.normal.x, a.normal.y, a.normal.z};
        StoreSixteenWindows(v + 8, stride, u);
        return;
    }
    __m512 u[4] = {a.normal.y, a.normal.z, a.tangent.x, a.tangent.y};
    TurnWithinChunks(w[0], w[1], w[2], w[3]);
    TurnWithinChunks(u[0], u[1], u[2], u[3]);
    for (int i = 0; i < 4; ++i)
        StoreFourDoubleWindows(v + 4 * i * stride, stride, w[i], u[i]);
    __m512 t[4] = {a.tangent.x, a.tangent.y, a.tangent.z, a.w};
    StoreSixteenWindows(v + 24, stride, t);
}

SKIN_AVX512_INLINE __m512 SixteenRow(const SixteenLanes& column, int row)
{
    return row == 0 ? column.x : row == 1 ? column.y : column.z;
}

SKIN_AVX512_INLINE __m512 RotateSixteenRow(const SixteenPoseLanes& m, const SixteenLanes& v, int row)
{
    return _mm512_add_ps(
        _mm512_add_ps(_mm512_mul_ps(SixteenRow(m.c0, row), v.x), _mm512_mul_ps(SixteenRow(m.c1, row), v.y)),
        _mm512_mul_ps(SixteenRow(m.c2, row), v.z));
}

SKIN_AVX512_INLINE SixteenLanes RotateSixteenVectors(const SixteenPoseLanes& m, const SixteenLanes& v)
{
    return {RotateSixteenRow(m, v, 0), RotateSixteenRow(m, v, 1), RotateSixteenRow(m, v, 2)};
}

SKIN_AVX512_INLINE SixteenLanes SkinSixteenPoints(const SixteenPoseLanes& m, const SixteenLanes& v)
{
    return {_mm512_add_ps(RotateSixteenRow(m, v, 0), m.c3.x), _mm512_add_ps(RotateSixteenRow(m, v, 1), m.c3.y),
            _mm512_add_ps(RotateSixteenRow(m, v, 2), m.c3.z)};
}

// The SSE2 kernels' estimate, a 256-bit half at a time: the 512-bit instruction's estimate is finer and so
// gives other bits.
SKIN_AVX512_INLINE __m512 ReciprocalSqrtEstimate(__m512 v)
{
    const __m256 low = _mm256_rsqrt_ps(_mm512_castps512_ps256(v));
    const __m256 high = _mm256_rsqrt_ps(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)), _mm256_castps_pd(high), 1));
}

// The SSE2 kernels' normalisation: the same estimate, and a zero direction stays zero.
SKIN_AVX512_INLINE SixteenLanes NormalizeSixteenZeroSafe(const SixteenLanes& v)
{
    const __m512 squared = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(v.x, v.x), _mm512_mul_ps(v.y, v.y)),
                                         _mm512_mul_ps(v.z, v.z));
    const __m512 scale = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(squared, _mm512_setzero_ps(), _CMP_GT_OQ),
                                             ReciprocalSqrtEstimate(squared));
    return {_mm512_mul_ps(v.x, scale), _mm512_mul_ps(v.y, scale), _mm512_mul_ps(v.z, scale)};
}

template <int Bones, int RecordBones, bool Normals, bool Tangents>
SKIN_AVX512_INLINE void SkinSixteenGroup(const UInt8* in, UInt8* out, const float* rows, const UInt8* influence,
                                         int inStride, int outStride)
{
    const SixteenPoseLanes m = BlendSixteenPoses<Bones, RecordBones>(rows, influence);
    SixteenAttributes a = LoadSixteenGroup<Normals, Tangents>(in, inStride);
    a.position = SkinSixteenPoints(m, a.position);
    if (Normals)
        a.normal = NormalizeSixteenZeroSafe(RotateSixteenVectors(m, a.normal));
    if (Tangents)
        a.tangent = NormalizeSixteenZeroSafe(RotateSixteenVectors(m, a.tangent));
    StoreSixteenGroup<Normals, Tangents>(out, outStride, a);
}

// GroupBones for sixteen four-bone records, read as eight 64-byte registers and or-ed together: the
// compiler gathered GroupBones' sixteen scalar loads, which cost a tenth of the kernel.
SKIN_AVX512_INLINE int SixteenGroupBones(const UInt8* influence)
{
    __m512i bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = _mm512_loadu_si512(influence + 64 * i);
    for (int width = 4; width >= 1; width /= 2)
        for (int i = 0; i < width; ++i)
            bits[i] = _mm512_or_si512(bits[i], bits[i + width]);
    // Each 256-bit half now holds a record's or: weights 0 and 1, weights 2 and 3, then the indices.
    const __m256i record = _mm256_or_si256(_mm512_castsi512_si256(bits[0]), _mm512_extracti64x4_epi64(bits[0], 1));
    if ((UInt64(_mm256_extract_epi64(record, 1)) & kWeightPairMagnitude) != 0)
        return 4;
    return FewerBonesWeighed(UInt64(_mm256_extract_epi64(record, 0)));
}

// The SSE2 kernels' loop over groups (which cannot be shared: a loop compiled without AVX-512 may not take
// these groups inline).
template <int Bones, bool Normals, bool Tangents>
SKIN_AVX512 void SkinAVX512(const UInt8* in, UInt8* out, int groups, const float* rows, const UInt8* influence,
                            int inStride, int outStride)
{
    const int influenceSize = InfluenceSize(Bones);
    for (int g = 0; g < groups; ++g)
    {
        PrefetchAhead<kSixteenGroupSize>(in, influence, inStride, influenceSize);
        if constexpr (Bones != 4)
            SkinSixteenGroup<Bones, Bones, Normals, Tangents>(in, out, rows, influence, inStride, outStride);
        else
            switch (SixteenGroupBones(influence))
            {
            case 1: SkinSixteenGroup<1, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            case 2: SkinSixteenGroup<2, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            default: SkinSixteenGroup<4, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            }
        in += kSixteenGroupSize * inStride;
        out += kSixteenGroupSize * outStride;
        influence += kSixteenGroupSize * influenceSize;
    }
}

const KernelFamily kAVX512Family = {
    kSixteenGroupSize,
    {{&SkinAVX512<1, false, false>, &SkinAVX512<2, false, false>, &SkinAVX512<4, false, false>},
     {&SkinAVX512<1, true, false>, &SkinAVX512<2, true, false>, &SkinAVX512<4, true, false>},
     {&SkinAVX512<1, true, true>, &SkinAVX512<2, true, true>, &SkinAVX512<4, true, true>}}};
} // namespace
} // namespace packedskin

#undef SKIN_AVX512
#undef SKIN_AVX512_INLINE

bool CanSkinWithAVX512()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

bool SkinMeshOptimizedAVX512(SkinMeshInfo& info)
{
    return CanSkinWithAVX512() && packedskin::SkinPackedLayout(info, packedskin::kAVX512Family);
}
