/*
 * Packs a mesh's channels, indices and skin into bit vectors and rebuilds them. Compress quantises
 * the floats and drops what can be derived: the z of normals and tangents shrinks to a sign, and a
 * fourth bone weight is left out. Decompress checks the item counts first, then sizes the mesh,
 * fills each channel and reads the skin last. An empty vector stands for an absent channel. The
 * two directions share their layout only by convention, so a change to the order or count of items
 * on one side must be matched on the other.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Bits for one stored float, not for a whole vertex: at level 1 a position takes 3 * 20 = 60 bits,
// at level 3 it takes 3 * 10 = 30.
struct CompressionBits
{
    int vertices, uv, normals, tangents;
};
// Levels 1 (low) to 3 (high); any other level packs 0 bits.
const CompressionBits kCompressionBits[4] = {{0, 0, 0, 0}, {20, 16, 8, 8}, {16, 10, 8, 8}, {10, 8, 6, 6}};

// A vertex's weights are stored in steps of 1/31 that total 31. The skin reader relies on that
// total to tell where one vertex ends and the next begins.
const int kWeightSteps = 31;
// A file may claim any count; more items than this are refused rather than allocated.
const UInt32 kMaxCompressedItems = 1u << 24;
// Indices are 16 bits wide; with 65535 vertices the highest one is 65534.
const UInt32 kMaxCompressedVertices = 65535;

UInt32 Bit(int channel)
{
    return 1u << channel;
}

// The z of a unit vector from x and y; quantisation can push x² + y² past 1.
float UnitZ(float x, float y)
{
    // Without the clamp the root of a negative number would be NaN: x = 0.8 and y = 0.61 give 1 -
    // 0.64 - 0.3721 = -0.0121, which becomes 0.
    return std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
}
} // namespace

// ---- Compress --------------------------------------------------------------------------------------

void CompressedMesh::Compress(Mesh& mesh, int compressionLevel)
{
    // Vectors of absent channels are left untouched, so Compress expects a fresh object; old items
    // would otherwise be read back as a channel of this mesh.
    const CompressionBits bits = compressionLevel >= 1 && compressionLevel <= 3 ? kCompressionBits[compressionLevel]
                                                                                 : kCompressionBits[0];
    const VertexData& data = mesh.m_VertexData;
    const int vertexCount = int(data.GetVertexCount());
    // A static mesh may have released its vertex block while keeping its description: nothing to pack.
    auto has = [&data](int channel) { return data.GetChannelPointer(channel) != nullptr; };

    if (UInt8* positions = data.GetChannelPointer(kVertexChannelPosition))
        m_Vertices.PackFloats(reinterpret_cast<float*>(positions), 3,
                              data.GetChannelStride(kVertexChannelPosition), vertexCount, bits.vertices, false);
    // The index buffer is held as bytes, two for each index, hence the halved size.
    m_Triangles.PackInts(reinterpret_cast<const UInt16*>(mesh.m_IndexBuffer.data()),
                         UInt32(mesh.m_IndexBuffer.size() / 2));

    if (has(kVertexChannelUV0))
    {
        if (has(kVertexChannelUV1))
        {
            // PackFloats takes one pointer and one stride, so the two sets are first copied end to
            // end: all of UV0, then all of UV1. With 100 vertices that makes 400 floats, and UV1
            // starts at float 200.
            std::vector<Vector2f> both(size_t(vertexCount) * 2);
            mesh.CopyUv(0, both.data());
            mesh.CopyUv(1, both.data() + vertexCount);
            m_UV.PackFloats(&both[0].x, 2, sizeof(Vector2f), vertexCount * 2, bits.uv, true);
        }
        else
            m_UV.PackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kVertexChannelUV0)), 2,
                            data.GetChannelStride(kVertexChannelUV0), vertexCount, bits.uv, true);
    }
    else if (has(kVertexChannelUV1))
        ErrorStringObject("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                          "UVs will be dropped.",
                          mesh.GetInstanceID());

    if (has(kVertexChannelNormal))
    {
        StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
        // Two components are read from each normal, and the stride steps over z. A unit normal's z
        // can be recovered from x and y except for its sign, which goes into m_NormalSigns; a z of
        // exactly 0 counts as negative.
        m_Normals.PackFloats(&normals[0].x, 2, normals.stride, vertexCount, bits.normals, false);
        std::vector<UInt32> signs(static_cast<size_t>(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        m_NormalSigns.PackInts(signs.data(), UInt32(vertexCount));
    }
    if (has(kVertexChannelTangent))
    {
        StrideIterator<Vector4f> tangents = mesh.GetTangentBegin();
        m_Tangents.PackFloats(&tangents[0].x, 2, tangents.stride, vertexCount, bits.tangents, false);
        // Each vertex has two neighbouring entries, z at 2v and w at 2v + 1. Only the sign of w
        // survives, so it comes back as 1 or -1 whatever its size was.
        std::vector<UInt32> signs(size_t(vertexCount) * 2);
        for (int v = 0; v < vertexCount; ++v)
        {
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), UInt32(signs.size()));
    }
    if (has(kVertexChannelColor))
    {
        StrideIterator<UInt32> colors = data.MakeStrideIterator<UInt32>(kVertexChannelColor);
        // PackInts is given no stride, so the colours are first gathered into a contiguous array.
        std::vector<UInt32> words(static_cast<size_t>(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
            words[v] = colors[v];
        m_Colors.PackInts(words.data(), UInt32(vertexCount));
    }
    if (!mesh.m_Skin.empty())
        CompressSkin(mesh);
}

void CompressedMesh::CompressSkin(const Mesh& mesh)
{
    std::vector<UInt32> weights;
    std::vector<UInt32> bones;
    for (const BoneInfluence& influence : mesh.m_Skin)
    {
        // Finds the last slot in use. Zero slots before it are still written, because the reader
        // assigns slots by position.
        int last = 0;
        for (int t = 0; t < 4; ++t)
            if (influence.weight[t] != 0.0f)
                last = t;
        // Stores at most three weights. For 0.4, 0.3, 0.2, 0.1 the steps are 12, 9 and 6, so sum
        // is 27; the fourth bone is stored alone and its weight is read back as 4/31. A vertex
        // with full weight in slot 0 reaches 31 at once and stores a single pair.
        int sum = 0;
        for (int t = 0; t < 3 && t <= last && sum < kWeightSteps; ++t)
        {
            // The cast rounds down. Rounding to nearest would turn weights 0.5 and 0.5 into 16
            // each, 32 in total and past the limit; rounding down gives 15 and 15.
            const int q = int(influence.weight[t] * float(kWeightSteps));
            weights.push_back(UInt32(q));
            bones.push_back(UInt32(influence.boneIndex[t]));
            sum += q;
        }
        // When no fourth slot is used, the missing steps go to the last stored weight, so 15 and
        // 15 become 15 and 16. Without this the reader would not reach 31 and would take the next
        // vertex's entries. A vertex with no weight at all ends up with all 31 steps on its first
        // bone.
        if (last == 3 && sum < kWeightSteps)
            bones.push_back(UInt32(influence.boneIndex[3])); // its weight is the remainder
        else if (sum < kWeightSteps)
            weights.back() += UInt32(kWeightSteps - sum);
    }
    m_Weights.PackInts(weights.data(), UInt32(weights.size()));
    m_BoneIndices.PackInts(bones.data(), UInt32(bones.size()));
}

// ---- Decompress ------------------------------------------------------------------------------------

bool CompressedMesh::IsConsistent(UInt32 vertexCount) const
{
    const PackedBitVectorFloat* floats[] = {&m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents};
    const PackedBitVector* ints[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles,
                                     &m_Colors};
    for (const PackedBitVectorFloat* vector : floats)
        if (!vector->IsConsistent() || vector->m_NumItems > kMaxCompressedItems)
            return false;
    for (const PackedBitVector* vector : ints)
        if (!vector->IsConsistent() || vector->m_NumItems > kMaxCompressedItems)
            return false;
    // A channel is either absent or complete. With no vertices the expected count is 0, so
    // normals, tangents, colours or UVs without positions are refused.
    auto noneOr = [](UInt32 items, UInt32 expected) { return items == 0 || items == expected; };
    // The vertex limit is tested before the products, so 4 * vertexCount is at most 262140 and
    // cannot wrap. The sign and colour counts must match exactly, since Decompress unpacks them
    // into arrays sized from vertexCount. Weights and bone indices vary per vertex, so
    // DecompressSkin checks them as it reads.
    return m_Vertices.m_NumItems % 3 == 0 && vertexCount <= kMaxCompressedVertices &&
           (noneOr(m_UV.m_NumItems, 2 * vertexCount) || m_UV.m_NumItems == 4 * vertexCount) &&
           m_BindPoses.m_NumItems % 16 == 0 && noneOr(m_Normals.m_NumItems, 2 * vertexCount) &&
           m_NormalSigns.m_NumItems == (m_Normals.m_NumItems != 0 ? vertexCount : 0) &&
           noneOr(m_Tangents.m_NumItems, 2 * vertexCount) &&
           m_TangentSigns.m_NumItems == (m_Tangents.m_NumItems != 0 ? 2 * vertexCount : 0) &&
           noneOr(m_Colors.m_NumItems, vertexCount);
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // The division drops a remainder: 10 items would give 3 vertices. IsConsistent refuses such a
    // count before the mesh is touched.
    const UInt32 vertexCount = m_Vertices.m_NumItems / 3;
    if (!IsConsistent(vertexCount))
        return false;

    mesh.m_IndexBuffer.resize(size_t(m_Triangles.m_NumItems) * 2);
    m_Triangles.UnpackInts(reinterpret_cast<UInt16*>(mesh.m_IndexBuffer.data()));

    UInt32 channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= Bit(kVertexChannelPosition);
    if (m_Normals.m_NumItems != 0)
        channels |= Bit(kVertexChannelNormal);
    if (m_Colors.m_NumItems != 0)
        channels |= Bit(kVertexChannelColor);
    if (m_UV.m_NumItems != 0)
        channels |= Bit(kVertexChannelUV0);
    // The test for zero vertices is needed because 0 == 4 * 0 would otherwise announce a second UV
    // set for an empty mesh.
    if (m_UV.m_NumItems == 4 * vertexCount && vertexCount != 0)
        channels |= Bit(kVertexChannelUV1);
    if (m_Tangents.m_NumItems != 0)
        channels |= Bit(kVertexChannelTangent);
    // Floats are unpacked in place, so the channels are laid out as floats; the device preparation
    // after loading chooses the final formats.
    mesh.ResizeVertices(vertexCount, channels, mesh.GetStreamsLayout(), kChannelsLayoutDefault);
    // Channel pointers are fetched only after ResizeVertices has laid out the block they point
    // into.
    const VertexData& data = mesh.m_VertexData;

    if (UInt8* positions = data.GetChannelPointer(kVertexChannelPosition))
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions), 3, data.GetChannelStride(kVertexChannelPosition));
    if (UInt8* uv = data.GetChannelPointer(kVertexChannelUV0))
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv), 2, data.GetChannelStride(kVertexChannelUV0), 0,
                          int(vertexCount));
    // The start is counted in floats and the length in vertices: the second set begins after the 2
    // * vertexCount floats of the first.
    if (UInt8* uv = data.GetChannelPointer(kVertexChannelUV1))
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv), 2, data.GetChannelStride(kVertexChannelUV1),
                          int(2 * vertexCount), int(vertexCount));
    // The guard also protects the access to element 0 below. Each matrix takes 16 items, so 32
    // items make two bind poses.
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize(m_BindPoses.m_NumItems / 16);
        m_BindPoses.UnpackFloats(mesh.m_BindPose[0].GetPtr(), 16, sizeof(Matrix4x4f));
    }
    if (data.HasChannel(kVertexChannelNormal))
    {
        std::vector<float> xy(size_t(vertexCount) * 2);
        std::vector<UInt32> signs(vertexCount);
        m_Normals.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        m_NormalSigns.UnpackInts(signs.data());
        StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
        for (UInt32 v = 0; v < vertexCount; ++v)
        {
            // For x = 0.6 and y = 0 this gives z = 0.8, or -0.8 when the stored sign is 0.
            const float z = UnitZ(xy[2 * v], xy[2 * v + 1]);
            normals[v] = Vector3f(xy[2 * v], xy[2 * v + 1], signs[v] != 0 ? z : -z);
        }
    }
    if (data.HasChannel(kVertexChannelTangent))
    {
        std::vector<float> xy(size_t(vertexCount) * 2);
        std::vector<UInt32> signs(size_t(vertexCount) * 2);
        m_Tangents.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        m_TangentSigns.UnpackInts(signs.data());
        StrideIterator<Vector4f> tangents = mesh.GetTangentBegin();
        for (UInt32 v = 0; v < vertexCount; ++v)
        {
            const float z = UnitZ(xy[2 * v], xy[2 * v + 1]);
            tangents[v] = Vector4f(xy[2 * v], xy[2 * v + 1], signs[2 * v] != 0 ? z : -z,
                                   signs[2 * v + 1] != 0 ? 1.0f : -1.0f);
        }
    }
    if (data.HasChannel(kVertexChannelColor))
    {
        std::vector<UInt32> words(vertexCount);
        m_Colors.UnpackInts(words.data());
        StrideIterator<UInt32> colors = data.MakeStrideIterator<UInt32>(kVertexChannelColor);
        for (UInt32 v = 0; v < vertexCount; ++v)
            colors[v] = words[v];
    }
    // No weights means the mesh has no skin, which is a valid result and not a failure.
    if (m_Weights.m_NumItems == 0)
        return true;
    return DecompressSkin(mesh, vertexCount);
}

bool CompressedMesh::DecompressSkin(Mesh& mesh, UInt32 vertexCount) const
{
    std::vector<UInt32> weights(m_Weights.m_NumItems);
    std::vector<UInt32> bones(m_BoneIndices.m_NumItems);
    m_Weights.UnpackInts(weights.data());
    m_BoneIndices.UnpackInts(bones.data());
    // The skin is built aside and swapped in only when complete, so a list that ends early leaves
    // m_Skin as it was.
    std::vector<BoneInfluence> skin(vertexCount);
    size_t nextWeight = 0;
    size_t nextBone = 0;
    for (BoneInfluence& influence : skin)
    {
        int sum = 0;
        for (int u = 0;; ++u)
        {
            if (nextWeight >= weights.size() || nextBone >= bones.size())
                return false; // the lists end before the vertices do
            const int w = int(weights[nextWeight++]);
            influence.weight[u] = float(w) / float(kWeightSteps);
            influence.boneIndex[u] = SInt32(bones[nextBone++]);
            sum += w;
            // This test has to come before the one for the third slot: three weights that already
            // total 31 have no fourth bone stored, and reading one would shift the rest of the
            // list.
            if (sum >= kWeightSteps)
                break; // the later slots keep weight 0 and bone 0
            if (u == 2)
            {
                if (nextBone >= bones.size())
                    return false;
                // sum is below 31 here, so the remainder is positive. The break below also keeps u
                // from passing 2, within the four slots.
                influence.weight[3] = float(kWeightSteps - sum) / float(kWeightSteps);
                influence.boneIndex[3] = SInt32(bones[nextBone++]);
                break;
            }
        }
    }
    mesh.m_Skin.swap(skin);
    return true;
}
