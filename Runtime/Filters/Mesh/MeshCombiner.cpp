/*
 * Joins several meshes, each placed by its own transform, into one destination mesh. CombineMeshes
 * checks the inputs, then has the vertices combined, then the indices, and finishes with the
 * bounds and the device form of the vertices. The vertex step makes one pass to work out the
 * channels and totals and a second to append each instance to shared arrays. The index step walks
 * the instances again in the same order and shifts their indices by the vertices that came before.
 * All the passes skip the same invalid instances, which keeps vertices and indices in step.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
// The layout, vertex and index passes all use this one test. If they disagreed about an instance,
// the vertex bases of those after it would be off. The null check comes first because the other
// tests read the mesh.
bool IsValidInstance(const MeshCombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->GetVertexCount() != 0 && instance.subMeshIndex >= 0 &&
           UInt32(instance.subMeshIndex) < instance.mesh->GetSubMeshCount();
}

bool HasDefaultTilingOffset(const MeshCombineInstance& instance)
{
    // x and y scale the coordinates, z and w shift them, so (1, 1, 0, 0) changes nothing. The
    // comparison is exact: a value that is only close to it is applied.
    const Vector4f& t = instance.lightmapTilingOffset;
    return t.x == 1.0f && t.y == 1.0f && t.z == 0.0f && t.w == 0.0f;
}

// How one instance's normals and tangents turn: the rotation part (divided by a uniform scale), or the
// inverse transpose under a non-uniform scale, whose results are then renormalised.
struct NormalTransform
{
    Matrix3x3f matrix;
    // False when the matrix already keeps lengths, which spares a square root per vector.
    bool renormalise;
};

NormalTransform ComputeNormalTransform(const Matrix4x4f& transform)
{
    float uniformScale = 1.0f;
    const TransformType type = ComputeTransformType(transform, uniformScale, 1e-5f);
    if ((type & kNonUniformScaleTransform) == 0)
    {
        Matrix3x3f rotation(transform);
        // Dividing by the scale leaves a pure turn: under a uniform scale of 2 the matrix is
        // halved, and unit normals stay unit length.
        rotation *= 1.0f / uniformScale;
        return {rotation, false};
    }
    Matrix4x4f inverse;
    InvertAffineMatrix4x4(transform, inverse);
    Matrix3x3f normals(inverse);
    // Under a stretch the plain matrix would tilt normals off their surface. With scale (2, 1, 1)
    // the inverse transpose takes (1, 1, 0) to (0.5, 1, 0), which is renormalised to about (0.447,
    // 0.894, 0).
    normals.Transpose();
    return {normals, true};
}

Vector3f Renormalised(const Vector3f& v, bool renormalise)
{
    if (!renormalise)
        return v;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

// Which channels and skin the result has, and its vertex and bind-pose totals.
struct CombinedLayout
{
    UInt32 vertexCount = 0;
    bool normals = false, tangents = false, uv = false, uv2 = false, colors = false;
    bool anyWeights = false;
    size_t bindPoseCount = 0;
    // Weights without bind poses, or bind poses without weights, do not make a skinned result, and
    // neither is then copied.
    bool Skinned() const { return anyWeights && bindPoseCount != 0; }
};

CombinedLayout ComputeLayout(const MeshCombineInstances& instances)
{
    CombinedLayout layout;
    // A channel is present in the result as soon as one valid instance has it; AppendInstance
    // fills in defaults for the others.
    for (const MeshCombineInstance& instance : instances)
    {
        if (!IsValidInstance(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const UInt32 channels = mesh.GetAvailableChannels();
        layout.vertexCount += mesh.GetVertexCount();
        layout.normals |= (channels & (1u << kVertexChannelNormal)) != 0;
        layout.tangents |= (channels & (1u << kVertexChannelTangent)) != 0;
        layout.uv |= (channels & (1u << kVertexChannelUV0)) != 0;
        // A tiling or offset needs a second set to be written to, even if the mesh has none of its
        // own.
        layout.uv2 |= (channels & (1u << kVertexChannelUV1)) != 0 || !HasDefaultTilingOffset(instance);
        layout.colors |= (channels & (1u << kVertexChannelColor)) != 0;
        layout.anyWeights |= !mesh.GetSkin().empty();
        layout.bindPoseCount += mesh.GetBindposes().size();
    }
    return layout;
}

// The channel arrays of the result, filled instance by instance.
struct CombinedVertices
{
    // The vertex arrays run in parallel: each is either empty, when the layout lacks the channel,
    // or ends with one entry per combined vertex. bindPoses is counted in bones instead.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv, uv2;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
};

// Adds exactly the mesh's vertex count to every array the layout asks for, using a default where
// the mesh lacks the channel. Skipping an array would shift the values of all later instances onto
// the wrong vertices.
void AppendInstance(const MeshCombineInstance& instance, const CombinedLayout& layout, bool useTransforms,
                    CombinedVertices& out)
{
    const Mesh& mesh = *instance.mesh;
    const UInt32 count = mesh.GetVertexCount();
    const UInt32 channels = mesh.GetAvailableChannels();
    const auto has = [channels](int channel) { return (channels & (1u << channel)) != 0; };
    const NormalTransform normalTransform = ComputeNormalTransform(instance.transform);

    const StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
    for (UInt32 v = 0; v < count; ++v)
        out.positions.push_back(useTransforms ? instance.transform.MultiplyPoint3(positions[v]) : positions[v]);
    if (layout.normals)
    {
        const StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
        for (UInt32 v = 0; v < count; ++v)
        {
            // The result has normals because another mesh brought them, so this one contributes
            // straight up for each vertex.
            if (normals.IsNull())
                out.normals.push_back(Vector3f(0, 1, 0));
            else
                out.normals.push_back(useTransforms ? Renormalised(normalTransform.matrix.MultiplyVector3(normals[v]),
                                                                   normalTransform.renormalise)
                                                    : normals[v]);
        }
    }
    if (layout.tangents)
    {
        const StrideIterator<Vector4f> tangents = mesh.GetTangentBegin();
        for (UInt32 v = 0; v < count; ++v)
        {
            if (tangents.IsNull())
            {
                out.tangents.push_back(Vector4f(1, 0, 0, 1));
                continue;
            }
            const Vector4f& t = tangents[v];
            const Vector3f turned = Renormalised(normalTransform.matrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)),
                                                 normalTransform.renormalise);
            // Only the direction turns; w is carried over as it was.
            out.tangents.push_back(useTransforms ? Vector4f(turned, t.w) : t);
        }
    }
    if (layout.uv)
    {
        const StrideIterator<Vector2f> uv = mesh.GetUvBegin(0);
        for (UInt32 v = 0; v < count; ++v)
            out.uv.push_back(uv.IsNull() ? Vector2f(0, 0) : uv[v]);
    }
    if (layout.uv2)
    {
        // The lightmap coordinates: the second set, else the first, else zero; tiled and offset.
        const StrideIterator<Vector2f> uv = mesh.GetUvBegin(has(kVertexChannelUV1) ? 1 : 0);
        const Vector4f& t = instance.lightmapTilingOffset;
        for (UInt32 v = 0; v < count; ++v)
        {
            const Vector2f value = uv.IsNull() ? Vector2f(0, 0) : uv[v];
            // With tiling 0.5, 0.5 and offset 0.25, 0, the coordinate (1, 1) becomes (0.75, 0.5).
            out.uv2.push_back(HasDefaultTilingOffset(instance) ? value
                                                               : Vector2f(value.x * t.x + t.z, value.y * t.y + t.w));
        }
    }
    if (layout.colors)
    {
        // Filled with white first, so a mesh without colours adds white and one with colours
        // overwrites it.
        std::vector<ColorRGBA32> colors(count, ColorRGBA32(255, 255, 255, 255));
        if (has(kVertexChannelColor))
            mesh.GetColors32(colors.data());
        out.colors.insert(out.colors.end(), colors.begin(), colors.end());
    }
    if (layout.Skinned())
    {
        // Bone indices move past the bind poses of the meshes before this one.
        const SInt32 base = SInt32(out.bindPoses.size());
        const std::vector<BoneInfluence>& skin = mesh.GetSkin();
        for (UInt32 v = 0; v < count; ++v)
        {
            BoneInfluence influence;
            if (v < skin.size())
            {
                influence = skin[v];
                // All four indices move, whatever their weight. If earlier meshes brought 20 bind
                // poses, bone 3 becomes bone 23.
                for (SInt32& bone : influence.boneIndex)
                    bone += base;
            }
            out.skin.push_back(influence);
        }
        const std::vector<Matrix4x4f>& poses = mesh.GetBindposes();
        // The poses are added whole and in order, which is what makes the shifted bone indices
        // point at them.
        out.bindPoses.insert(out.bindPoses.end(), poses.begin(), poses.end());
    }
}

// The instance's triangles with its vertex base added, reversed under a mirroring transform.
void AppendInstanceIndices(const MeshCombineInstance& instance, UInt32 vertexBase, std::vector<UInt16>& out)
{
    std::vector<UInt32> triangles;
    instance.mesh->GetTrianglesOfSubMesh(triangles, UInt32(instance.subMeshIndex));
    if (Matrix3x3f(instance.transform).GetDeterminant() < 0.0f)
        std::reverse(triangles.begin(), triangles.end());
    // With running bases the narrowing loses nothing, because CombineMeshVertices refuses more
    // than 65535 vertices and the highest index is then 65534.
    for (UInt32 index : triangles)
        out.push_back(UInt16(index + vertexBase));
}
} // namespace

// Returns false, with the destination unchanged, only when the total is too large. On success the
// destination has vertices and one empty sub-mesh; its indices come from CombineMeshIndices.
bool CombineMeshVertices(const MeshCombineInstances& instances, const char* name, Mesh& destination,
                         bool useTransforms)
{
    const CombinedLayout layout = ComputeLayout(instances);
    // 16-bit indices would wrap past the limit: refused before the destination is touched.
    if (layout.vertexCount > kMaxMeshVertexCount)
    {
        ErrorString(Format("Cannot combine %u vertices into mesh %s: a mesh may not have more than %u vertices.",
                           unsigned(layout.vertexCount), destination.GetName(), unsigned(kMaxMeshVertexCount)));
        return false;
    }
    CombinedVertices vertices;
    for (const MeshCombineInstance& instance : instances)
        if (IsValidInstance(instance))
            AppendInstance(instance, layout, useTransforms, vertices);

    destination.Clear(false);
    destination.SetName(name);
    destination.SetVertices(vertices.positions.data(), layout.vertexCount);
    // Arrays of channels the layout lacks are empty, and a setter given no values leaves its
    // channel out.
    destination.SetNormals(vertices.normals.data(), UInt32(vertices.normals.size()));
    destination.SetTangents(vertices.tangents.data(), UInt32(vertices.tangents.size()));
    destination.SetUv(0, vertices.uv.data(), UInt32(vertices.uv.size()));
    destination.SetUv(1, vertices.uv2.data(), UInt32(vertices.uv2.size()));
    destination.SetColors32(vertices.colors.data(), UInt32(vertices.colors.size()));
    if (layout.Skinned())
    {
        destination.SetBoneWeights(vertices.skin.data(), UInt32(vertices.skin.size()));
        destination.SetBindposes(vertices.bindPoses.data(), UInt32(vertices.bindPoses.size()));
    }
    return true;
}

void CombineMeshIndices(const MeshCombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                        bool useVertexOffsets)
{
    // At least one sub-mesh is asked for even when there are no instances, because a count of 0
    // would remove them all.
    destination.SetSubMeshCount(mergeSubMeshes ? 1 : UInt32(std::max<size_t>(instances.size(), 1)));
    std::vector<UInt16> indices;
    UInt32 runningBase = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const MeshCombineInstance& instance = instances[i];
        if (!mergeSubMeshes)
            indices.clear();
        if (IsValidInstance(instance))
        {
            // The base is either the offset stored in the instance or the number of vertices of
            // the valid instances so far. After a mesh of 24 vertices, index 3 of the next one
            // becomes 27.
            AppendInstanceIndices(instance, useVertexOffsets ? UInt32(instance.vertexOffset) : runningBase, indices);
            runningBase += instance.mesh->GetVertexCount();
        }
        // This runs for invalid instances too, with an empty list, so that sub-mesh i still
        // belongs to instance i. The flag has to match the 16-bit element type of the list.
        if (!mergeSubMeshes)
            destination.SetIndices(indices.data(), UInt32(indices.size()), UInt32(i), kPrimitiveTriangles,
                                   kMeshIndicesUInt16);
    }
    if (mergeSubMeshes)
        destination.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, kMeshIndicesUInt16);
}

void CombineMeshes(const MeshCombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                   bool useTransforms)
{
    if (!destination.GetIsReadable())
    {
        ErrorString(Format("Cannot combine into mesh that does not allow access: %s", destination.GetName()));
        return;
    }
    // All instances are checked before the destination changes, so one unreadable mesh stops the
    // work with the destination intact. A null mesh or bad sub-mesh index only gives a warning,
    // and IsValidInstance skips it later.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i));
            continue;
        }
        const int subMesh = instances[i].subMeshIndex;
        if (subMesh < 0 || UInt32(subMesh) >= mesh->GetSubMeshCount())
            WarningString(Format("Submesh index %d is invalid for mesh %s.", subMesh, mesh->GetName()));
        if (!mesh->GetIsReadable())
        {
            ErrorString(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()));
            return;
        }
    }
    // Held as a copy, because the name is set again on the same mesh it was read from.
    const EngineString name = destination.GetName();
    if (!CombineMeshVertices(instances, name.c_str(), destination, useTransforms))
        return;
    CombineMeshIndices(instances, destination, mergeSubMeshes, false);
    // The bounds come after the indices, since each sub-mesh box is built from the vertices its
    // indices reach. The device form comes last, when the colour channel that may need swapping
    // has been written.
    destination.RecalculateBounds();
    destination.PrepareVertexDataForDevice();
}
