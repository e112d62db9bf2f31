#pragma once
// One CPU skinning job: the record the skinned mesh renderer fills and the device runs, and the kernels
// that deform its skin stream (positions, optionally normals and tangents) by the pose matrices of its
// bones. Four kernel families: hand-written AVX-512, AVX2 and SSE2 kernels for the packed skin layout
// (position at 0, normal at 12, tangent at 24, strides of at most 48 bytes), which write the same bits, and
// portable scalar kernels that honour any offsets, strides and an extra-copy range.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/BaseTypes.h"

// Zero-initialised before it is filled.
struct SkinMeshInfo
{
    int bonesPerVertex = 0;             // 1, 2 or 4
    const void* compactSkin = nullptr;  // one influence record per vertex in the layout of bonesPerVertex
    int boneCount = 0;                  // 0: not skinned, the job is a plain copy
    const void* inVertices = nullptr;   // first source vertex
    void* outVertices = nullptr;        // first destination vertex
    int inStride = 0, outStride = 0;    // bytes between vertices
    int extraCopyOffset = 0;            // a byte range of each vertex copied unchanged (size a multiple of 4)
    int extraCopySize = 0;
    int normalOffset = 0, tangentOffset = 0; // the position is at offset 0
    bool skinNormals = false, skinTangents = false;
    int vertexCount = 0;
    Matrix4x4f* cachedPose = nullptr; // boneCount matrices, 64-byte aligned; owned by the job's owner

    // Allocates the pose array for boneCount matrices under the skinning label.
    void AllocatePoses();
    void FreePoses();
};

// Skins on the calling thread: a copy for bone count 0, else the AVX-512 kernels where the processor has
// AVX-512 F, else the AVX2 kernels where it has AVX2, else the SSE2 kernels, else the scalar ones.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job entry: its record is a SkinMeshInfo (followed by the device's own data). Returns null.
void* DeformSkinnedMeshJob(void* record);
// False (nothing written) without SSE2, with an extra copy, tangents without normals, other bone counts,
// a layout other than the packed skin layout, or no memory for the pose rows of over 256 bones.
bool SkinMeshOptimizedSSE2(SkinMeshInfo& info);
// False (nothing written) where the processor lacks AVX2, and for the jobs SkinMeshOptimizedSSE2 declines.
bool SkinMeshOptimizedAVX2(SkinMeshInfo& info);
// Whether this processor runs the AVX2 kernels (asked once).
bool CanSkinWithAVX2();
// False (nothing written) where the processor lacks AVX-512 F, and for the jobs SkinMeshOptimizedSSE2
// declines.
bool SkinMeshOptimizedAVX512(SkinMeshInfo& info);
// Whether this processor runs the AVX-512 kernels (asked once).
bool CanSkinWithAVX512();
void SkinMeshScalar(SkinMeshInfo& info);
// 1/sqrt(x) by the bit-level approximation and one Newton step (about 0.2 % off at worst).
float FastInverseSqrt(float x);
