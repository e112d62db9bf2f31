// The SSE2 skinning kernels for the packed skin layout. Vertices go four at a time: each one's bones' pose
// rows (laid out once a job) are blended in registers, with no branch on a vertex's weights (a group of
// four whose last weights are all zero blends fewer bones); then the four poses and the four vertices
// are turned so that a register holds one component of all four (x of four positions, ...).
// Turned, the transform and the normalisation take no shuffle and no lane is wasted. Only the skinned
// attributes' bytes are read and written; a last group of fewer than four goes through scratch.

#include "Runtime/GfxDevice/SkinMeshPacked.h"

namespace packedskin
{
namespace
{
const int kGroupSize = 4;

// The four vertices' poses turned: cN holds column N of the four poses, its x, y, z registers rows 0 to 2.
struct PoseLanes
{
    Lanes c0, c1, c2, c3;
};

// pshufd copies while it shuffles: a splat that leaves its source for the next one takes one instruction,
// not a register copy and a shufps.
template <int Lane> inline __m128 SplatCopy(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

struct BlendedRows
{
    __m128 r0, r1, r2;
};

inline __m128 WeightedRow(const float* boneRows, int row, __m128 weight)
{
    return _mm_mul_ps(_mm_load_ps(boneRows + 4 * row), weight);
}

// The vertex's pose rows, its bones' rows blended by weight in registers. The weights are splatted from
// one load of the record and the products summed pairwise, so no row waits on a chain of four adds.
// Bones is how many of the record's bones are blended; RecordBones its layout (a four-bone record whose
// last weights are zero blends fewer).
template <int Bones, int RecordBones = Bones>
inline __attribute__((always_inline)) BlendedRows BlendRows(const float* rows, const UInt8* influence)
{
    const UInt8* indices = influence + RecordBones * sizeof(float);
    if (Bones == 1)
    {
        const float* p = BoneRows(rows, RecordBones == 1 ? influence : indices);
        if (RecordBones == 1)
            return {_mm_load_ps(p), _mm_load_ps(p + 4), _mm_load_ps(p + 8)};
        // A weighted record keeps its weight: the kernels do not renormalise.
        const __m128 w0 = _mm_set1_ps(*reinterpret_cast<const float*>(influence));
        return {WeightedRow(p, 0, w0), WeightedRow(p, 1, w0), WeightedRow(p, 2, w0)};
    }
    // Two bones: the 16-byte record is two weights, then two indices, which this load ignores.
    const __m128 weights = _mm_loadu_ps(reinterpret_cast<const float*>(influence));
    const float* p0 = BoneRows(rows, indices);
    const float* p1 = BoneRows(rows, indices + 4);
    const __m128 w0 = SplatCopy<0>(weights), w1 = SplatCopy<1>(weights);
    BlendedRows out = {_mm_add_ps(WeightedRow(p0, 0, w0), WeightedRow(p1, 0, w1)),
                       _mm_add_ps(WeightedRow(p0, 1, w0), WeightedRow(p1, 1, w1)),
                       _mm_add_ps(WeightedRow(p0, 2, w0), WeightedRow(p1, 2, w1))};
    if (Bones == 4)
    {
        const float* p2 = BoneRows(rows, indices + 8);
        const float* p3 = BoneRows(rows, indices + 12);
        const __m128 w2 = SplatCopy<2>(weights), w3 = SplatCopy<3>(weights);
        out.r0 = _mm_add_ps(out.r0, _mm_add_ps(WeightedRow(p2, 0, w2), WeightedRow(p3, 0, w3)));
        out.r1 = _mm_add_ps(out.r1, _mm_add_ps(WeightedRow(p2, 1, w2), WeightedRow(p3, 1, w3)));
        out.r2 = _mm_add_ps(out.r2, _mm_add_ps(WeightedRow(p2, 2, w2), WeightedRow(p3, 2, w3)));
    }
    return out;
}

// The four vertices' blended rows, turned: row r of vertex i becomes lane i of the columns' registers.
// Kept inline (and so is each vertex's blend, which the compiler otherwise calls once a group has three
// ways to blend): as a call its registers go back through the stack.
template <int Bones, int RecordBones = Bones>
inline __attribute__((always_inline)) PoseLanes BlendGroupPoses(const float* rows, const UInt8* influence)
{
    const int influenceSize = InfluenceSize(RecordBones);
    const BlendedRows m0 = BlendRows<Bones, RecordBones>(rows, influence);
    const BlendedRows m1 = BlendRows<Bones, RecordBones>(rows, influence + influenceSize);
    const BlendedRows m2 = BlendRows<Bones, RecordBones>(rows, influence + 2 * influenceSize);
    const BlendedRows m3 = BlendRows<Bones, RecordBones>(rows, influence + 3 * influenceSize);
    __m128 x0 = m0.r0, x1 = m1.r0, x2 = m2.r0, x3 = m3.r0;
    _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
    __m128 y0 = m0.r1, y1 = m1.r1, y2 = m2.r1, y3 = m3.r1;
    _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
    __m128 z0 = m0.r2, z1 = m1.r2, z2 = m2.r2, z3 = m3.r2;
    _MM_TRANSPOSE4_PS(z0, z1, z2, z3);
    return {{x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
}

inline __m128 Row(const Lanes& column, int row)
{
    return row == 0 ? column.x : row == 1 ? column.y : column.z;
}

inline __attribute__((always_inline)) __m128 RotateRow(const PoseLanes& m, const Lanes& v, int row)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Row(m.c0, row), v.x), _mm_mul_ps(Row(m.c1, row), v.y)),
                      _mm_mul_ps(Row(m.c2, row), v.z));
}

inline __attribute__((always_inline)) Lanes RotateVectors(const PoseLanes& m, const Lanes& v)
{
    return {RotateRow(m, v, 0), RotateRow(m, v, 1), RotateRow(m, v, 2)};
}

inline __attribute__((always_inline)) Lanes SkinPoints(const PoseLanes& m, const Lanes& v)
{
    return {_mm_add_ps(RotateRow(m, v, 0), m.c3.x), _mm_add_ps(RotateRow(m, v, 1), m.c3.y),
            _mm_add_ps(RotateRow(m, v, 2), m.c3.z)};
}

// Unit length to the reciprocal square root estimate's 12 bits (within 0.04 %); a zero direction (a
// degenerate triangle's) stays zero rather than becoming NaN.
inline __attribute__((always_inline)) Lanes NormalizeZeroSafe(const Lanes& v)
{
    const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
    const __m128 scale = _mm_and_ps(_mm_rsqrt_ps(squared), _mm_cmpgt_ps(squared, _mm_setzero_ps()));
    return {_mm_mul_ps(v.x, scale), _mm_mul_ps(v.y, scale), _mm_mul_ps(v.z, scale)};
}

// One group: its poses (Bones of each RecordBones-bone record blended), transform and normalisation.
template <int Bones, int RecordBones, bool Normals, bool Tangents>
inline __attribute__((always_inline)) void SkinGroup(const UInt8* in, UInt8* out, const float* rows,
                                                     const UInt8* influence, int inStride, int outStride)
{
    const PoseLanes m = BlendGroupPoses<Bones, RecordBones>(rows, influence);
    GroupAttributes a = LoadGroup<Normals, Tangents>(in, inStride);
    a.position = SkinPoints(m, a.position);
    if (Normals)
        a.normal = NormalizeZeroSafe(RotateVectors(m, a.normal));
    if (Tangents)
        a.tangent = NormalizeZeroSafe(RotateVectors(m, a.tangent));
    StoreGroup<Normals, Tangents>(out, outStride, a);
}

// A four-bone group goes whole down the way for the bones it weighs: with the ways joined after the
// blend, the compiler passed the poses between them through the stack. Three ways outgrow what it
// inlines by itself, hence the forced inlining of the group's steps.
template <int Bones, bool Normals, bool Tangents>
void SkinSSE2(const UInt8* in, UInt8* out, int groups, const float* rows, const UInt8* influence,
              int inStride, int outStride)
{
    const int influenceSize = InfluenceSize(Bones);
    for (int g = 0; g < groups; ++g)
    {
        PrefetchAhead<kGroupSize>(in, influence, inStride, influenceSize);
        if constexpr (Bones != 4)
            SkinGroup<Bones, Bones, Normals, Tangents>(in, out, rows, influence, inStride, outStride);
        else
            switch (GroupBones<kGroupSize>(influence))
            {
            case 1: SkinGroup<1, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            case 2: SkinGroup<2, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            default: SkinGroup<4, 4, Normals, Tangents>(in, out, rows, influence, inStride, outStride); break;
            }
        in += kGroupSize * inStride;
        out += kGroupSize * outStride;
        influence += kGroupSize * influenceSize;
    }
}

const KernelFamily kSSE2Family = {
    kGroupSize,
    {{&SkinSSE2<1, false, false>, &SkinSSE2<2, false, false>, &SkinSSE2<4, false, false>},
     {&SkinSSE2<1, true, false>, &SkinSSE2<2, true, false>, &SkinSSE2<4, true, false>},
     {&SkinSSE2<1, true, true>, &SkinSSE2<2, true, true>, &SkinSSE2<4, true, true>}}};
} // namespace
} // namespace packedskin

// Every x86-64 processor has SSE2, so only the job's shape (or no memory for the rows of a skeleton too
// large for the stack) can make this decline.
bool SkinMeshOptimizedSSE2(SkinMeshInfo& info)
{
    return packedskin::SkinPackedLayout(info, packedskin::kSSE2Family);
}
