// The run of a job through a SIMD kernel family: the job's shape checked, the pose rows laid out, whole
// groups through the kernel and a last short group through scratch.

#include "Runtime/GfxDevice/SkinMeshPacked.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace packedskin
{
namespace
{
// Up to this many bones the pose rows live on the stack (16 KB); a larger skeleton's take a heap block.
const int kStackPoseBones = 256;

// Rows 0 to 2 of each bone's pose, what skinning uses of it (so blending takes twelve products rather
// than sixteen), each in its slot, and row 3 after them.
void PoseRows(const Matrix4x4f* poses, int boneCount, float* rows)
{
    for (int b = 0; b < boneCount; ++b)
    {
        const float* p = poses[b].m_Data;
        __m128 c0 = _mm_load_ps(p), c1 = _mm_load_ps(p + 4), c2 = _mm_load_ps(p + 8),
               c3 = _mm_load_ps(p + 12);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        _mm_store_ps(rows + kRowSlotFloats * b, c0);
        _mm_store_ps(rows + kRowSlotFloats * b + 4, c1);
        _mm_store_ps(rows + kRowSlotFloats * b + 8, c2);
        _mm_store_ps(rows + kRowSlotFloats * b + 12, c3);
    }
}

bool HasPackedSkinLayout(const SkinMeshInfo& info)
{
    const int needed = info.skinTangents ? kTangentOffset + 16 : info.skinNormals ? kNormalOffset + 12 : 12;
    return info.inStride >= needed && info.outStride >= needed && info.inStride <= kMaxStride &&
           info.outStride <= kMaxStride && (!info.skinNormals || info.normalOffset == kNormalOffset) &&
           (!info.skinTangents || info.tangentOffset == kTangentOffset);
}

GroupKernel PickGroupKernel(const KernelFamily& family, const SkinMeshInfo& info)
{
    const int channels = info.skinTangents ? 2 : info.skinNormals ? 1 : 0;
    switch (info.bonesPerVertex)
    {
    case 1: return family.kernels[channels][0];
    case 2: return family.kernels[channels][1];
    case 4: return family.kernels[channels][2];
    default: return nullptr;
    }
}

void SkinGroups(GroupKernel kernel, int groupSize, const SkinMeshInfo& info, const float* rows)
{
    const UInt8* in = static_cast<const UInt8*>(info.inVertices);
    UInt8* out = static_cast<UInt8*>(info.outVertices);
    const UInt8* influence = static_cast<const UInt8*>(info.compactSkin);
    const size_t influenceSize = size_t(InfluenceSize(info.bonesPerVertex));
    const int groups = info.vertexCount / groupSize;
    kernel(in, out, groups, rows, influence, info.inStride, info.outStride);
    const int rest = info.vertexCount - groups * groupSize;
    if (rest == 0)
        return;
    // The last vertices through a full group of scratch; its spare vertices repeat the first one's bones.
    const size_t first = size_t(groups) * size_t(groupSize);
    alignas(32) UInt8 source[kMaxGroupSize * kMaxStride] = {};
    alignas(32) UInt8 destination[kMaxGroupSize * kMaxStride] = {};
    alignas(32) UInt8 influences[kMaxGroupSize * kMaxInfluenceSize];
    std::memcpy(source, in + first * size_t(info.inStride), size_t(rest * info.inStride));
    std::memcpy(destination, out + first * size_t(info.outStride), size_t(rest * info.outStride));
    for (int v = 0; v < groupSize; ++v)
        std::memcpy(influences + size_t(v) * influenceSize,
                    influence + (first + size_t(v < rest ? v : 0)) * influenceSize, influenceSize);
    kernel(source, destination, 1, rows, influences, info.inStride, info.outStride);
    std::memcpy(out + first * size_t(info.outStride), destination, size_t(rest * info.outStride));
}
} // namespace
} // namespace packedskin

bool packedskin::SkinPackedLayout(SkinMeshInfo& info, const KernelFamily& family)
{
    if (info.extraCopySize != 0 || (info.skinTangents && !info.skinNormals) || !HasPackedSkinLayout(info))
        return false;
    const GroupKernel kernel = PickGroupKernel(family, info);
    if (kernel == nullptr)
        return false;
    if (info.vertexCount <= 0)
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
    SkinGroups(kernel, family.groupSize, info, rows);
    if (rows != stackRows)
        ENGINE_FREE(kMemSkinning, rows);
    return true;
}
