// The SSE2 skinning kernels for the packed skin layout: position at 0, normal at 12, tangent at 24,
// source and destination strides of at most 48 bytes. Vertices go four at a time: each one's bones' pose
// rows (laid out once a job) are blended in registers, with no branch on a vertex's weights (a group of
// four whose last weights are all zero blends fewer bones); then the four poses and the four vertices
// are turned so that a register holds one component of all four (x of four positions, ...).
// Turned, the transform and the normalisation take no shuffle and no lane is wasted. Only the skinned
// attributes' bytes are read and written; a last group of fewer than four goes through scratch.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
const int kPackedNormalOffset = 12;
const int kPackedTangentOffset = 24;
const int kMaxPackedStride = 48;
const int kGroupSize = 4;
// Up to this many bones the pose rows live on the stack (16 KB); a larger skeleton's take a heap block.
const int kStackPoseBones = 256;
const int kRowSlotFloats = 16;
const int kPrefetchGroups = 8;

// One three-component quantity of the four vertices of a group, a register per component.
struct Lanes
{
    __m128 x, y, z;
};

// The four vertices' poses turned: cN holds column N of the four poses, its x, y, z registers rows 0 to 2.
struct PoseLanes
{
    Lanes c0, c1, c2, c3;
};

template <int Lane> inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// pshufd copies while it shuffles: a splat that leaves its source for the next one takes one instruction,
// not a register copy and a shufps.
template <int Lane> inline __m128 SplatCopy(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

// Rows 0 to 2 of each bone's pose, what skinning uses of it (so blending takes twelve products rather
// than sixteen), in a 64-byte slot: a bone's rows share one cache line and its offset is its index
// shifted, one instruction where a 48-byte slot took four.
void PoseRows(const Matrix4x4f* poses, int boneCount, float* rows)
{
    for (int b = 0; b < boneCount; ++b)
    {
        const float* p = poses[b].m_Data;
        __m128 c0 = _mm_load_ps(p), c1 = _mm_load_ps(p + 4), c2 = _mm_load_ps(p + 8), c3 = _mm_load_ps(p + 12);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        _mm_store_ps(rows + kRowSlotFloats * b, c0);
        _mm_store_ps(rows + kRowSlotFloats * b + 4, c1);
        _mm_store_ps(rows + kRowSlotFloats * b + 8, c2);
    }
}

struct BlendedRows
{
    __m128 r0, r1, r2;
};

inline __m128 WeightedRow(const float* boneRows, int row, __m128 weight)
{
    return _mm_mul_ps(_mm_load_ps(boneRows + 4 * row), weight);
}

// A bone's rows by the index in the influence record. Indices are never negative (the renderer refuses
// such a skin), so the zero-extending load serves and no sign extension is spent.
inline const float* BoneRows(const float* rows, const UInt8* index)
{
    UInt32 bone;
    std::memcpy(&bone, index, sizeof(bone));
    return rows + size_t(bone) * kRowSlotFloats;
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
    const int influenceSize = RecordBones == 1 ? 4 : RecordBones == 2 ? 16 : 32;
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

// How many bones a group of four-bone records weighs: 1 when every record's last three weights are zero,
// 2 when its last two are, else 4. A zero weight's products add nothing, so such a group blends only the
// bones before it: a mesh's rigid and two-bone parts skip half or more of the blend. The test runs on the
// weights' bits in the integer units, which the blend leaves idle: or-ed over the four records with the
// sign bits masked off, a pair of weights is zero exactly when all are ±0 (a NaN or a denormal is not).
inline UInt64 LoadBits64(const UInt8* p)
{
    UInt64 bits;
    std::memcpy(&bits, p, sizeof(bits));
    return bits;
}

inline int GroupBones(const UInt8* influence)
{
    const UInt64 magnitude = 0x7FFFFFFF7FFFFFFFull;
    const UInt64 lastTwo = LoadBits64(influence + 8) | LoadBits64(influence + 40) | LoadBits64(influence + 72) |
                           LoadBits64(influence + 104);
    if ((lastTwo & magnitude) != 0)
        return 4;
    const UInt64 firstTwo = LoadBits64(influence) | LoadBits64(influence + 32) | LoadBits64(influence + 64) |
                            LoadBits64(influence + 96);
    return (firstTwo & (magnitude & ~0xFFFFFFFFull)) == 0 ? 1 : 2;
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

// A group's skinned attributes, turned: one register per component; w is the tangent's, kept as it came.
struct GroupAttributes
{
    Lanes position, normal, tangent;
    __m128 w;
};

// Two floats at the same offset of four vertices, turned into two registers.
inline __attribute__((always_inline)) void LoadTurnedPairs(const UInt8* v, int stride, __m128& first, __m128& second)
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
void SkinSSE2(const UInt8* in, UInt8* out, int groups, const float* rows, const UInt8* influence, int inStride,
              int outStride)
{
    const int influenceSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    for (int g = 0; g < groups; ++g)
    {
        // Source and influences are asked for eight groups ahead: from memory, the stream otherwise waited
        // on them (a prefetch past the end does not fault).
        const UInt8* nextIn = in + kPrefetchGroups * kGroupSize * inStride;
        const UInt8* nextInfluence = influence + kPrefetchGroups * kGroupSize * influenceSize;
        for (int line = 0; line < kGroupSize * kMaxPackedStride; line += 64)
            _mm_prefetch(reinterpret_cast<const char*>(nextIn + line), _MM_HINT_NTA);
        for (int line = 0; line < kGroupSize * influenceSize; line += 64)
            _mm_prefetch(reinterpret_cast<const char*>(nextInfluence + line), _MM_HINT_NTA);
        if constexpr (Bones != 4)
            SkinGroup<Bones, Bones, Normals, Tangents>(in, out, rows, influence, inStride, outStride);
        else
            switch (GroupBones(influence))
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

typedef void (*SSE2Kernel)(const UInt8*, UInt8*, int, const float*, const UInt8*, int, int);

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

void SkinGroups(SSE2Kernel kernel, const SkinMeshInfo& info, const float* rows)
{
    const UInt8* in = static_cast<const UInt8*>(info.inVertices);
    UInt8* out = static_cast<UInt8*>(info.outVertices);
    const UInt8* influence = static_cast<const UInt8*>(info.compactSkin);
    const size_t influenceSize = info.bonesPerVertex == 1 ? 4 : info.bonesPerVertex == 2 ? 16 : 32;
    const int groups = info.vertexCount / kGroupSize;
    kernel(in, out, groups, rows, influence, info.inStride, info.outStride);
    const int rest = info.vertexCount - groups * kGroupSize;
    if (rest == 0)
        return;
    // The last vertices through a full group of scratch; its spare vertices repeat the first one's bones.
    const size_t first = size_t(groups) * kGroupSize;
    alignas(16) UInt8 source[kGroupSize * kMaxPackedStride] = {};
    alignas(16) UInt8 destination[kGroupSize * kMaxPackedStride] = {};
    alignas(16) UInt8 influences[kGroupSize * 32];
    std::memcpy(source, in + first * size_t(info.inStride), size_t(rest * info.inStride));
    std::memcpy(destination, out + first * size_t(info.outStride), size_t(rest * info.outStride));
    for (int v = 0; v < kGroupSize; ++v)
        std::memcpy(influences + size_t(v) * influenceSize,
                    influence + (first + size_t(v < rest ? v : 0)) * influenceSize, influenceSize);
    kernel(source, destination, 1, rows, influences, info.inStride, info.outStride);
    std::memcpy(out + first * size_t(info.outStride), destination, size_t(rest * info.outStride));
}
} // namespace

// Every x86-64 processor has SSE2, so only the job's shape (or no memory for the rows of a skeleton too
// large for the stack) can make this decline.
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
    alignas(64) float stackRows[kRowSlotFloats * kStackPoseBones];
    float* rows = stackRows;
    if (info.boneCount > kStackPoseBones)
    {
        rows = static_cast<float*>(
            ENGINE_MALLOC_NULL(kMemSkinning, sizeof(float) * kRowSlotFloats * size_t(info.boneCount)));
        if (rows == nullptr)
            return false;
    }
    PoseRows(info.cachedPose, info.boneCount, rows);
    SkinGroups(kernel, info, rows);
    if (rows != stackRows)
        ENGINE_FREE(kMemSkinning, rows);
    return true;
}
