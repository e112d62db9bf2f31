// The AVX2 skinning kernels for the packed skin layout, chosen at run time where the processor has AVX2
// (the SSE2 kernels serve the others). They are the SSE2 kernels' scheme eight vertices at a time: a
// vertex's pose rows 0 and 1 are blended in one 256-bit register and row 2 in a 128-bit one (8 multiplies
// for a four-bone vertex where the SSE2 kernels take 12); the eight blended poses are turned so that a
// register holds one entry of all eight, and the vertices so that a register holds one component of all
// eight, the 16-byte windows of vertices i and i + 4 sharing a register so that one turn serves both.
//
// The operations are the SSE2 kernels' in the same order, so both families write the same bits and a mesh
// looks the same on every processor. Hence no fused multiply-add: the reciprocal square root estimate
// jumps between neighbouring inputs (by up to 0.04 % on the processors measured), so a squared length
// rounded differently would move a normal by that much.
//
// Only these functions are compiled for AVX2 (a target attribute each, not the build's flags), so the
// engine still runs where AVX2 is missing.

#include "Runtime/GfxDevice/SkinMeshPacked.h"

#include <immintrin.h>

#define SKIN_AVX2 __attribute__((target("avx2")))
// The group steps are forced inline where the build optimises (as calls, their registers went back through
// the stack); an unoptimised build (the sanitizers') compiles each once instead, in a ninth of the time.
#ifdef __OPTIMIZE__
#define SKIN_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))
#else
#define SKIN_AVX2_INLINE inline __attribute__((target("avx2")))
#endif

namespace packedskin
{
namespace
{
const int kWideGroupSize = 8;

// One three-component quantity of eight vertices, a register per component.
struct WideLanes
{
    __m256 x, y, z;
};

// The eight vertices' poses turned: cN holds column N of the eight poses, its x, y, z registers rows 0
// to 2.
struct WidePoseLanes
{
    WideLanes c0, c1, c2, c3;
};

struct WideAttributes
{
    WideLanes position, normal, tangent;
    __m256 w;
};

// One vertex's blended pose rows: rows 0 and 1 side by side, row 2 alone.
struct VertexRows
{
    __m256 r01;
    __m128 r2;
};

SKIN_AVX2_INLINE VertexRows WeightedRows(const float* boneRows, const float* weight)
{
    const __m256 w = _mm256_broadcast_ss(weight);
    return {_mm256_mul_ps(_mm256_loadu_ps(boneRows), w),
            _mm_mul_ps(_mm_load_ps(boneRows + 8), _mm256_castps256_ps128(w))};
}

SKIN_AVX2_INLINE VertexRows Sum(const VertexRows& a, const VertexRows& b)
{
    return {_mm256_add_ps(a.r01, b.r01), _mm_add_ps(a.r2, b.r2)};
}

// The vertex's pose rows blended as the SSE2 kernels blend them: products summed pairwise. Bones is how
// many of the record's bones are blended; RecordBones its layout.
template <int Bones, int RecordBones>
SKIN_AVX2_INLINE VertexRows BlendVertexRows(const float* rows, const UInt8* influence)
{
    const UInt8* indices = influence + RecordBones * sizeof(float);
    const float* weights = reinterpret_cast<const float*>(influence);
    if (Bones == 1)
    {
        const float* p = BoneRows(rows, RecordBones == 1 ? influence : indices);
        if (RecordBones == 1)
            return {_mm256_loadu_ps(p), _mm_load_ps(p + 8)};
        // A weighted record keeps its weight: the kernels do not renormalise.
        return WeightedRows(p, weights);
    }
    VertexRows out = Sum(WeightedRows(BoneRows(rows, indices), weights),
                         WeightedRows(BoneRows(rows, indices + 4), weights + 1));
    if (Bones == 4)
        out = Sum(out, Sum(WeightedRows(BoneRows(rows, indices + 8), weights + 2),
                           WeightedRows(BoneRows(rows, indices + 12), weights + 3)));
    return out;
}

// Four registers turned within each 128-bit half: half h of register c becomes element c of half h of
// the four.
SKIN_AVX2_INLINE void TurnHalves(__m256& a, __m256& b, __m256& c, __m256& d)
{
    const __m256 ab0 = _mm256_unpacklo_ps(a, b), cd0 = _mm256_unpacklo_ps(c, d);
    const __m256 ab1 = _mm256_unpackhi_ps(a, b), cd1 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
}

SKIN_AVX2_INLINE __m256 LowHalves(__m256 a, __m256 b)
{
    return _mm256_permute2f128_ps(a, b, 0x20);
}

SKIN_AVX2_INLINE __m256 HighHalves(__m256 a, __m256 b)
{
    return _mm256_permute2f128_ps(a, b, 0x31);
}

// Four vertices' blended rows, turned within halves: half 0 of register c holds row 0 of column c of the
// four, half 1 row 1; and their row 2 registers.
struct HalfGroupRows
{
    __m256 r01[4];
    __m128 r2[4];
};

template <int Bones, int RecordBones>
SKIN_AVX2_INLINE HalfGroupRows BlendHalfGroup(const float* rows, const UInt8* influence)
{
    const int influenceSize = InfluenceSize(RecordBones);
    const VertexRows v0 = BlendVertexRows<Bones, RecordBones>(rows, influence);
    const VertexRows v1 = BlendVertexRows<Bones, RecordBones>(rows, influence + influenceSize);
    const VertexRows v2 = BlendVertexRows<Bones, RecordBones>(rows, influence + 2 * influenceSize);
    const VertexRows v3 = BlendVertexRows<Bones, RecordBones>(rows, influence + 3 * influenceSize);
    HalfGroupRows h = {{v0.r01, v1.r01, v2.r01, v3.r01}, {v0.r2, v1.r2, v2.r2, v3.r2}};
    TurnHalves(h.r01[0], h.r01[1], h.r01[2], h.r01[3]);
    return h;
}

// The eight vertices' blended rows, turned: entry (r, c) of vertex i becomes lane i of column c's row r
// register. Rows 0 and 1: each four vertices' registers turned within their halves, then the row 0
// halves joined and the row 1 halves. Row 2: vertices i and i + 4 share a register, then turned.
template <int Bones, int RecordBones>
SKIN_AVX2_INLINE WidePoseLanes BlendWideGroupPoses(const float* rows, const UInt8* influence)
{
    const HalfGroupRows a = BlendHalfGroup<Bones, RecordBones>(rows, influence);
    const HalfGroupRows b = BlendHalfGroup<Bones, RecordBones>(rows, influence + 4 * InfluenceSize(RecordBones));
    __m256 z0 = _mm256_set_m128(b.r2[0], a.r2[0]), z1 = _mm256_set_m128(b.r2[1], a.r2[1]),
           z2 = _mm256_set_m128(b.r2[2], a.r2[2]), z3 = _mm256_set_m128(b.r2[3], a.r2[3]);
    TurnHalves(z0, z1, z2, z3);
    return {{LowHalves(a.r01[0], b.r01[0]), HighHalves(a.r01[0], b.r01[0]), z0},
            {LowHalves(a.r01[1], b.r01[1]), HighHalves(a.r01[1], b.r01[1]), z1},
            {LowHalves(a.r01[2], b.r01[2]), HighHalves(a.r01[2], b.r01[2]), z2},
            {LowHalves(a.r01[3], b.r01[3]), HighHalves(a.r01[3], b.r01[3]), z3}};
}

SKIN_AVX2_INLINE WideLanes Join(const Lanes& low, const Lanes& high)
{
    return {_mm256_set_m128(high.x, low.x), _mm256_set_m128(high.y, low.y), _mm256_set_m128(high.z, low.z)};
}

SKIN_AVX2_INLINE Lanes Half(const WideLanes& v, int half)
{
    if (half == 0)
        return {_mm256_castps256_ps128(v.x), _mm256_castps256_ps128(v.y), _mm256_castps256_ps128(v.z)};
    return {_mm256_extractf128_ps(v.x, 1), _mm256_extractf128_ps(v.y, 1), _mm256_extractf128_ps(v.z, 1)};
}

SKIN_AVX2_INLINE __m128 HalfOf(__m256 v, int half)
{
    return half == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
}

// The 16-byte windows at `offset` of the eight vertices, turned: register c holds element c of the
// windows of vertices 0 to 3, then of 4 to 7 (vertex i shares a register with vertex i + 4).
SKIN_AVX2_INLINE void LoadTurnedWindows(const UInt8* v, int stride, __m256 (&w)[4])
{
    for (int i = 0; i < 4; ++i)
        w[i] = _mm256_loadu2_m128(reinterpret_cast<const float*>(v + (i + 4) * stride),
                                  reinterpret_cast<const float*>(v + i * stride));
    TurnHalves(w[0], w[1], w[2], w[3]);
}

SKIN_AVX2_INLINE void StoreTurnedWindows(UInt8* v, int stride, __m256 (&w)[4])
{
    TurnHalves(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i)
        _mm256_storeu2_m128(reinterpret_cast<float*>(v + (i + 4) * stride), reinterpret_cast<float*>(v + i * stride),
                            w[i]);
}

// Two floats at the same offset of the eight vertices, four at a time as the SSE2 kernels load them.
SKIN_AVX2_INLINE void LoadWideTurnedPairs(const UInt8* v, int stride, __m256& first, __m256& second)
{
    __m128 lowFirst, lowSecond, highFirst, highSecond;
    LoadTurnedPairs(v, stride, lowFirst, lowSecond);
    LoadTurnedPairs(v + 4 * stride, stride, highFirst, highSecond);
    first = _mm256_set_m128(highFirst, lowFirst);
    second = _mm256_set_m128(highSecond, lowSecond);
}

SKIN_AVX2_INLINE void StoreWideTurnedPairs(UInt8* v, int stride, __m256 first, __m256 second)
{
    for (int half = 0; half < 2; ++half)
        StoreTurnedPairs(v + half * 4 * stride, stride, HalfOf(first, half), HalfOf(second, half));
}

// The attributes read as the SSE2 kernels read them, never past the vertex's first 12, 24 or 40 bytes;
// the windows of two vertices go into one register, so that one turn serves eight vertices.
template <bool Normals, bool Tangents>
SKIN_AVX2_INLINE WideAttributes LoadWideGroup(const UInt8* v, int stride)
{
    WideAttributes a;
    if (!Normals)
    {
        const GroupAttributes low = LoadGroup<false, false>(v, stride);
        const GroupAttributes high = LoadGroup<false, false>(v + 4 * stride, stride);
        a.position = Join(low.position, high.position);
        return a;
    }
    __m256 w[4];
    LoadTurnedWindows(v, stride, w);
    a.position = {w[0], w[1], w[2]};
    a.normal.x = w[3];
    if (!Tangents)
    {
        LoadWideTurnedPairs(v + 16, stride, a.normal.y, a.normal.z);
        return a;
    }
    LoadTurnedWindows(v + 16, stride, w);
    a.normal.y = w[0];
    a.normal.z = w[1];
    a.tangent.x = w[2];
    a.tangent.y = w[3];
    LoadWideTurnedPairs(v + 32, stride, a.tangent.z, a.w);
    return a;
}

template <bool Normals, bool Tangents>
SKIN_AVX2_INLINE void StoreWideGroup(UInt8* v, int stride, const WideAttributes& a)
{
    if (!Normals)
    {
        for (int half = 0; half < 2; ++half)
        {
            GroupAttributes g;
            g.position = Half(a.position, half);
            StoreGroup<false, false>(v + half * 4 * stride, stride, g);
        }
        return;
    }
    __m256 w[4] = {a.position.x, a.position.y, a.position.z, a.normal.x};
    StoreTurnedWindows(v, stride, w);
    if (!Tangents)
    {
        StoreWideTurnedPairs(v + 16, stride, a.normal.y, a.normal.z);
        return;
    }
    __m256 u[4] = {a.normal.y, a.normal.z, a.tangent.x, a.tangent.y};
    StoreTurnedWindows(v + 16, stride, u);
    StoreWideTurnedPairs(v + 32, stride, a.tangent.z, a.w);
}

SKIN_AVX2_INLINE __m256 WideRow(const WideLanes& column, int row)
{
    return row == 0 ? column.x : row == 1 ? column.y : column.z;
}

SKIN_AVX2_INLINE __m256 RotateWideRow(const WidePoseLanes& m, const WideLanes& v, int row)
{
    return _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(WideRow(m.c0, row), v.x), _mm256_mul_ps(WideRow(m.c1, row), v.y)),
        _mm256_mul_ps(WideRow(m.c2, row), v.z));
}

SKIN_AVX2_INLINE WideLanes RotateWideVectors(const WidePoseLanes& m, const WideLanes& v)
{
    return {RotateWideRow(m, v, 0), RotateWideRow(m, v, 1), RotateWideRow(m, v, 2)};
}

SKIN_AVX2_INLINE WideLanes SkinWidePoints(const WidePoseLanes& m, const WideLanes& v)
{
    return {_mm256_add_ps(RotateWideRow(m, v, 0), m.c3.x), _mm256_add_ps(RotateWideRow(m, v, 1), m.c3.y),
            _mm256_add_ps(RotateWideRow(m, v, 2), m.c3.z)};
}

// The SSE2 kernels' normalisation: the same estimate, and a zero direction stays zero.
SKIN_AVX2_INLINE WideLanes NormalizeWideZeroSafe(const WideLanes& v)
{
    const __m256 squared = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.x, v.x), _mm256_mul_ps(v.y, v.y)),
                                         _mm256_mul_ps(v.z, v.z));
    const __m256 scale =
        _mm256_and_ps(_mm256_rsqrt_ps(squared), _mm256_cmp_ps(squared, _mm256_setzero_ps(), _CMP_GT_OQ));
    return {_mm256_mul_ps(v.x, scale), _mm256_mul_ps(v.y, scale), _mm256_mul_ps(v.z, scale)};
}

template <int Bones, int RecordBones, bool Normals, bool Tangents>
SKIN_AVX2_INLINE void SkinWideGroup(const UInt8* in, UInt8* out, const float* rows, const UInt8* influence,
                                    int inStride, int outStride)
{
    const WidePoseLanes m = BlendWideGroupPoses<Bones, RecordBones>(rows, influence);
    WideAttributes a = LoadWideGroup<Normals, Tangents>(in, inStride);
    a.position = SkinWidePoints(m, a.position);
    if (Normals)
        a.normal = NormalizeWideZeroSafe(RotateWideVectors(m, a.normal));
    if (Tangents)
        a.tangent = NormalizeWideZeroSafe(RotateWideVectors(m, a.tangent));
    StoreWideGroup<Normals, Tangents>(out, outStride, a);
}

// The SSE2 kernels' loop over groups (which cannot be shared: a loop compiled without AVX2 may not take
// these groups inline).
template <int Bones, bool Normals, bool Tangents>
SKIN_AVX2 void SkinAVX2(const UInt8* in, UInt8* out, int groups, const float* rows, const UInt8* influence,
                        int inStride, int outStride)
{
    const int influenceSize = InfluenceSize(Bones);
    for (int g = 0; g < groups; ++g)
    {
        PrefetchAhead<kWideGroupSize>(in, influence, inStride, influenceSize);
        if constexpr (Bones != 4)
            SkinWideGroup<Bones, Bones, Normals, Tangents>(in, out, rows, influence, inStride, outStride);
        else
            switch (GroupBones<kWideGroupSize>(influence))
            {
            case 1: SkinWideGroup<1, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            case 2: SkinWideGroup<2, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            default: SkinWideGroup<4, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            }
        in += kWideGroupSize * inStride;
        out += kWideGroupSize * outStride;
        influence += kWideGroupSize * influenceSize;
    }
}

const KernelFamily kAVX2Family = {
    kWideGroupSize,
    {{&SkinAVX2<1, false, false>, &SkinAVX2<2, false, false>, &SkinAVX2<4, false, false>},
     {&SkinAVX2<1, true, false>, &SkinAVX2<2, true, false>, &SkinAVX2<4, true, false>},
     {&SkinAVX2<1, true, true>, &SkinAVX2<2, true, true>, &SkinAVX2<4, true, true>}}};
} // namespace
} // namespace packedskin

#undef SKIN_AVX2
#undef SKIN_AVX2_INLINE

bool CanSkinWithAVX2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool SkinMeshOptimizedAVX2(SkinMeshInfo& info)
{
    return CanSkinWithAVX2() && packedskin::SkinPackedLayout(info, packedskin::kAVX2Family);
}
