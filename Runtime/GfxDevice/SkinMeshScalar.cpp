// The scalar skinning kernels (one template for bones per vertex 1, 2, 4 times position; position and
// normal; position, normal and tangent), the job entry points and the pose array.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
// Rows 0 to 2 of a column-major pose, the only part skinning uses.
struct BlendedPose
{
    float m[12]; // column c, row r at 3c + r
};

inline void AddWeightedPose(BlendedPose& out, const Matrix4x4f& pose, float weight)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            out.m[3 * c + r] += weight * pose.m_Data[4 * c + r];
}

template <int Bones> BlendedPose BlendPoses(const Matrix4x4f* poses, const UInt8* influence);

template <> BlendedPose BlendPoses<1>(const Matrix4x4f* poses, const UInt8* influence)
{
    SInt32 bone;
    std::memcpy(&bone, influence, sizeof(bone));
    BlendedPose out = {};
    AddWeightedPose(out, poses[bone], 1.0f);
    return out;
}

// Two and four bones: the weights, then as many 32-bit bone indices.
template <int Bones> BlendedPose BlendPoses(const Matrix4x4f* poses, const UInt8* influence)
{
    float weights[Bones];
    SInt32 bones[Bones];
    std::memcpy(weights, influence, sizeof(weights));
    std::memcpy(bones, influence + sizeof(weights), sizeof(bones));
    BlendedPose out = {};
    for (int k = 0; k < Bones; ++k)
        AddWeightedPose(out, poses[bones[k]], weights[k]);
    return out;
}

inline void TransformPoint(const BlendedPose& m, const float* in, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r] * in[0] + m.m[3 + r] * in[1] + m.m[6 + r] * in[2] + m.m[9 + r];
}

// The upper 3x3 times the vector, scaled to unit length (a zero vector stays zero).
inline void TransformDirection(const BlendedPose& m, const float* in, float* out)
{
    float v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = m.m[r] * in[0] + m.m[3 + r] * in[1] + m.m[6 + r] * in[2];
    const float scale = FastInverseSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int r = 0; r < 3; ++r)
        out[r] = v[r] * scale;
}

template <int Bones, bool Normals, bool Tangents> void SkinScalar(const SkinMeshInfo& info)
{
    const int influenceSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    const UInt8* in = static_cast<const UInt8*>(info.inVertices);
    UInt8* out = static_cast<UInt8*>(info.outVertices);
    const UInt8* influence = static_cast<const UInt8*>(info.compactSkin);
    for (int k = 0; k < info.vertexCount; ++k)
    {
        const BlendedPose m = BlendPoses<Bones>(info.cachedPose, influence);
        float value[4];
        float position[3];
        std::memcpy(value, in, 12);
        TransformPoint(m, value, position);
        std::memcpy(out, position, 12);
        if (Normals)
        {
            std::memcpy(value, in + info.normalOffset, 12);
            TransformDirection(m, value, value);
            std::memcpy(out + info.normalOffset, value, 12);
        }
        if (info.extraCopySize > 0)
            std::memcpy(out + info.extraCopyOffset, in + info.extraCopyOffset, size_t(info.extraCopySize));
        if (Tangents)
        {
            // The handedness sign in w survives unchanged.
            std::memcpy(value, in + info.tangentOffset, 16);
            TransformDirection(m, value, value);
            std::memcpy(out + info.tangentOffset, value, 16);
        }
        in += info.inStride;
        out += info.outStride;
        influence += influenceSize;
    }
}

typedef void (*ScalarKernel)(const SkinMeshInfo&);

template <bool Normals, bool Tangents> ScalarKernel PickScalarKernel(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1: return &SkinScalar<1, Normals, Tangents>;
    case 2: return &SkinScalar<2, Normals, Tangents>;
    case 4: return &SkinScalar<4, Normals, Tangents>;
    default: return nullptr;
    }
}
} // namespace

float FastInverseSqrt(float x)
{
    UInt32 bits;
    std::memcpy(&bits, &x, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof(y));
    return y * (1.5f - y * (y * (0.5f * x)));
}

void SkinMeshScalar(SkinMeshInfo& info)
{
    // Tangents flagged without normals are not written: only positions are skinned then.
    ScalarKernel kernel = info.skinNormals && info.skinTangents ? PickScalarKernel<true, true>(info.bonesPerVertex)
                          : info.skinNormals                 ? PickScalarKernel<true, false>(info.bonesPerVertex)
                                                             : PickScalarKernel<false, false>(info.bonesPerVertex);
    if (kernel != nullptr)
        kernel(info);
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.vertexCount <= 0)
        return; // an empty mesh has no buffers to copy between
    if (info.boneCount == 0)
    {
        std::memcpy(info.outVertices, info.inVertices, size_t(info.vertexCount) * size_t(info.inStride));
        return;
    }
    if (!SkinMeshOptimizedAVX512(info) && !SkinMeshOptimizedAVX2(info) && !SkinMeshOptimizedSSE2(info))
        SkinMeshScalar(info);
}

void* DeformSkinnedMeshJob(void* record)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(record));
    return nullptr;
}

void SkinMeshInfo::AllocatePoses()
{
    cachedPose = static_cast<Matrix4x4f*>(
        ENGINE_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * size_t(boneCount), 64));
}

void SkinMeshInfo::FreePoses()
{
    if (cachedPose != nullptr)
        ENGINE_FREE(kMemSkinning, cachedPose);
    cachedPose = nullptr;
}
