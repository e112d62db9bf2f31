// Mesh: the stored forms. Class version 8 (current), the legacy sequence of version 6 for files marked
// by the reader, the conversions of older stored versions, and the check of what was read.
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshLegacyRecords.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace
{
// Used with if constexpr, so the old-version code is instantiated for SafeBinaryRead alone and
// other transfer types need not offer its version queries.
template <class TransferFunction> constexpr bool IsTypeTreeReader()
{
    return std::is_same_v<TransferFunction, SafeBinaryRead>;
}
template <class TransferFunction> bool IsPlainWriter(const TransferFunction& transfer)
{
    return transfer.IsWriting() && !transfer.IsReading();
}
} // namespace

// What older stored versions carry beyond the current fields; filled only by the type-tree reader.
struct MeshOldVersionData
{
    // Kept apart from lods because an empty list that was read must still clear the index buffer
    // and sub-meshes.
    bool lodRead = false;
    std::vector<MeshLegacyLOD> lods;
    std::vector<MeshLegacyTangent> tangents;
    // Set up to version 4, where FinishRead computes the vertex ranges and bounds of the
    // sub-meshes.
    bool rangesMissing = false;
    bool convertStrips = false;
};

// ---- Version 8 -------------------------------------------------------------------------------------

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    if (transfer.GetFlags() & kTransferLegacyFile)
    {
        TransferLegacyLayout(transfer);
        return;
    }
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Stored colours are always R, G, B, A.
    const bool swizzled = m_ColorsSwizzled;
    // Undone before the geometry is passed, because both the plain vertex data and the compressor
    // take the colours from this mesh.
    if (swizzled)
    {
        SwizzleColors();
        m_ColorsSwizzled = false;
    }
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_Shapes, "m_Shapes", kHideInEditorMask);
    // A shape record ends in two bools without padding of its own, so the padding is added once
    // after the whole array.
    transfer.Align();
    transfer.Transfer(m_ShapeVertices, "m_ShapeVertices", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kHideInEditorMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kHideInEditorMask);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kHideInEditorMask);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kHideInEditorMask);
    transfer.Align();
    // m_MeshCompression has been passed by now: a reader chooses the layout by the value it has
    // just read.
    TransferGeometry(transfer, m_MeshCompression != 0);
    transfer.Align();
    const bool compressedFits = TransferCompressedMesh(transfer);
    // A reader's colours arrive as R, G, B, A too, so swizzling them here makes them agree with
    // the flag again.
    if (swizzled)
    {
        SwizzleColors();
        m_ColorsSwizzled = true;
    }
    TransferTail(transfer, compressedFits, false);
}

template <class TransferFunction> void Mesh::TransferGeometry(TransferFunction& transfer, bool compressed)
{
    // The index buffer is passed as bytes, so the transfer cannot swap its 16-bit values: index
    // 258 (0x0102) would come out as 513 (0x0201). Only readers need this, as no swapped writer is
    // instantiated.
    const bool swapBytes = transfer.IsReading() && transfer.ConvertEndianess();
    if (compressed)
    {
        // The geometry lives in the compressed mesh; these stand in for it and what is read is dropped.
        IndexBuffer indices;
        // A writer passes these locals empty, which keeps the field sequence the same in both
        // cases.
        std::vector<BoneInfluence> skin;
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
        return;
    }
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
    transfer.Align();
    if (swapBytes)
        SwapIndexBytes();
    transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
    if (swapBytes)
        m_VertexData.SwapEndianess();
}

// Passes the compressed record in every case, left empty by a writer when the mesh is not
// compressed, so the sequence stays fixed. Returns false only when a reader's data does not
// decompress; the result travels on to FinishRead, which then clears the mesh.
template <class TransferFunction> bool Mesh::TransferCompressedMesh(TransferFunction& transfer)
{
    CompressedMesh compressed;
    if (IsPlainWriter(transfer) && m_MeshCompression != 0)
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    if (transfer.IsReading() && m_MeshCompression != 0)
        return compressed.Decompress(*this);
    return true;
}

// The last fields of both sequences; a reader then checks and converts what it read.
template <class TransferFunction>
void Mesh::TransferTail(TransferFunction& transfer, bool compressedFits, bool convertStrips)
{
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.TransferWithTypeString(m_MeshUsageFlags, "m_MeshUsageFlags", "int", kHideInEditorMask);
    if (!transfer.IsReading())
        return;
    MeshOldVersionData old;
    // Other readers leave old at its defaults, so for them FinishRead checks the data and at most
    // converts strips.
    if constexpr (IsTypeTreeReader<TransferFunction>())
        TransferOldVersions(transfer, old);
    // TransferOldVersions assigns the flag, so the legacy sequence's own request is joined in
    // afterwards.
    old.convertStrips = old.convertStrips || convertStrips;
    FinishRead(compressedFits, old);
}

// ---- Legacy sequence (version 6) -------------------------------------------------------------------

template <class TransferFunction> void Mesh::TransferLegacyLayout(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if (m_ColorsSwizzled)
    {
        SwizzleColors();
        m_ColorsSwizzled = false;
    }
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    if constexpr (IsTypeTreeReader<TransferFunction>())
    {
        // Up to version 3 the level read is ignored, which sends the mesh down the uncompressed
        // branch below.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_MeshCompression = 0;
    }
    transfer.Align();
    if (m_MeshCompression == 0)
        TransferGeometry(transfer, false);
    else
    {
        // Unlike version 8, a compressed mesh here has one array per vertex attribute in place of
        // the vertex data. They are read to get past them and then dropped; only the bind poses
        // are kept.
        IndexBuffer indices;
        std::vector<Vector3f> vertices, normals;
        std::vector<BoneInfluence> skin;
        std::vector<Vector2f> uv, uv1;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(uv, "m_UV", kHideInEditorMask);
        transfer.Transfer(uv1, "m_UV1", kHideInEditorMask);
        transfer.Transfer(tangents, "m_Tangents", kHideInEditorMask);
        transfer.Transfer(normals, "m_Normals", kHideInEditorMask);
        transfer.Transfer(colors, "m_Colors", kHideInEditorMask);
    }
    transfer.Align();
    ConsolePrintf("Reading compressed mesh...\n");
    const bool compressedFits = TransferCompressedMesh(transfer);
    // Every legacy file may hold strips.
    TransferTail(transfer, compressedFits, true);
}

// ---- Older stored versions (type-tree reader) ------------------------------------------------------

namespace
{
// Copies up to the shorter of the array and the vertex count: with 100 vertices, 80 values fill
// the first 80 and 120 values stop at 100. A channel with a null iterator takes nothing.
template <class T> void CopyIntoChannel(const std::vector<T>& values, StrideIterator<T> channel, UInt32 count)
{
    for (UInt32 v = 0; !channel.IsNull() && v < std::min<size_t>(values.size(), count); ++v)
        channel[v] = values[v];
}
} // namespace

// The version tests build on each other. A version 7 mesh only asks for strip conversion; version
// 5 also has loose vertex arrays; version 4 lacks sub-mesh ranges; version 2 adds tangent frames
// and version 1 the level-of-detail lists. Only the vertex arrays are applied here; the rest waits
// in old until FinishRead has checked the data.
template <class TransferFunction> void Mesh::TransferOldVersions(TransferFunction& transfer, MeshOldVersionData& old)
{
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        std::vector<Vector3f> vertices, normals;
        std::vector<Vector2f> uv, uv1;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
        UInt32 channels = 0;
        const std::pair<bool, int> present[] = {{!vertices.empty(), kVertexChannelPosition},
                                                {!tangents.empty(), kVertexChannelTangent},
                                                {!normals.empty(), kVertexChannelNormal},
                                                {!uv.empty(), kVertexChannelUV0},
                                                {!uv1.empty(), kVertexChannelUV1},
                                                {!colors.empty(), kVertexChannelColor}};
        for (const auto& [has, channel] : present)
            if (has)
                channels |= 1u << channel;
        const UInt32 count = UInt32(vertices.size());
        if (count != GetVertexCount() || channels != GetAvailableChannels())
            FormatVertices(count, channels);
        CopyIntoChannel(vertices, GetVertexBegin(), count);
        CopyIntoChannel(normals, GetNormalBegin(), count);
        CopyIntoChannel(tangents, GetTangentBegin(), count);
        CopyIntoChannel(uv, GetUvBegin(0), count);
        CopyIntoChannel(uv1, GetUvBegin(1), count);
        CopyIntoChannel(colors, GetColorBegin(), count);
    }
    old.rangesMissing = transfer.IsVersionSmallerOrEqual(4);
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        transfer.Transfer(old.lods, "m_LODData");
        old.lodRead = true;
    }
    if (transfer.IsVersionSmallerOrEqual(2))
        transfer.Transfer(old.tangents, "m_TangentSpace");
    old.convertStrips = transfer.IsVersionSmallerOrEqual(7);
}

// ---- After reading ---------------------------------------------------------------------------------

void Mesh::FinishRead(bool compressedFits, MeshOldVersionData& old)
{
    // The conversions below walk the sub-mesh ranges: they run only over data that holds together.
    if (!compressedFits)
    {
        ClearCorruptMesh("compressed mesh");
        return;
    }
    if (const char* fault = ValidateReadData())
    {
        ClearCorruptMesh(fault);
        return;
    }
    // Order matters: this rebuilds the sub-meshes, so the ranges have to be computed after it. A
    // version 1 mesh sets both flags.
    if (old.lodRead)
        LoadFromLODData(old.lods);
    if (old.rangesMissing)
    {
        for (UInt32 s = 0; s < m_SubMeshes.size(); ++s)
        {
            UpdateSubMeshVertexRange(s);
            RecalculateSubMeshBoundsInternal(m_SubMeshes[s]);
        }
    }
    // An empty or missing tangent array carries nothing to import.
    if (!old.tangents.empty())
        ImportLegacyTangents(old.tangents.data(), UInt32(old.tangents.size()));
    // Sub-meshes built from level-of-detail lists are triangles already and are passed over.
    if (old.convertStrips)
        ConvertStripsToTriangles();
    // The conversions can break what held before: 90 tangents on a mesh of 100 vertices reformat
    // it to 90, and an index of 95 is then out of range.
    if (const char* fault = ValidateReadData())
        ClearCorruptMesh(fault);
}

// Returns the name of the first fault, worded to fit ClearCorruptMesh's message, or null when the
// data holds together.
const char* Mesh::ValidateReadData() const
{
    if (!m_VertexData.IsConsistent())
        return "vertex data";
    if (m_IndexBuffer.size() % 2 != 0)
        return "index buffer";
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        if (subMesh.topology < 0 || subMesh.topology >= kPrimitiveTypeCount)
            return "sub-mesh topology";
        // Summed in 64 bits: an indexCount of 0x80000000 doubled in 32 bits would wrap to 0 and
        // pass. A range may end exactly at the buffer's end, as 12 + 2 * 6 does in 24 bytes.
        if (subMesh.firstByte % 2 != 0 ||
            UInt64(subMesh.firstByte) + 2 * UInt64(subMesh.indexCount) > m_IndexBuffer.size())
            return "sub-mesh range";
    }
    if (HasIndexAtOrAbove(GetVertexCount()))
        return "indices";
    if (!m_Skin.empty() && m_Skin.size() != GetVertexCount())
        return "skin";
    return nullptr;
}

// Reports the fault against this object and leaves an empty mesh rather than failing the load.
void Mesh::ClearCorruptMesh(const char* fault)
{
    const std::string message = std::string("Mesh '") + GetName() + "' has invalid " + fault +
                                " and was cleared.";
    ErrorStringObject(message.c_str(), GetInstanceID());
    Clear(false);
    m_BindPose.clear();
    m_ShapeVertices.clear();
    m_LocalAABB = AABB::zero;
}

void Mesh::LoadFromLODData(const std::vector<MeshLegacyLOD>& lods)
{
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    // The mesh was emptied first, so a file without levels gives an empty mesh, not the old
    // sub-meshes.
    if (lods.empty())
        return;
    const std::vector<MeshLegacyMeshData>& records = lods[0].m_MeshData;
    SetSubMeshCount(UInt32(records.size()));
    std::vector<UInt16> indices;
    for (UInt32 i = 0; i < records.size(); ++i)
    {
        indices.clear();
        // Two faces give 6 indices. Strips are used only without faces: the strip 0, 1, 2, 3 gives
        // two triangles, so also 6.
        if (!records[i].faces.empty())
            for (const MeshLegacyFace& face : records[i].faces)
                indices.insert(indices.end(), {face.v1, face.v2, face.v3});
        else
            AppendStripAsTriangles(records[i].strips.data(), int(records[i].strips.size()), indices);
        SetIndices(indices.data(), UInt32(indices.size()), i, kPrimitiveTriangles, kMeshIndicesUInt16);
    }
}

void Mesh::ConvertStripsToTriangles()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    std::vector<UInt16> triangles;
    for (UInt32 s = 0; s < m_SubMeshes.size(); ++s)
    {
        if (m_SubMeshes[s].topology != kPrimitiveTriangleStrip)
            continue;
        triangles.clear();
        // Gathered in a separate array, since the source lies in the buffer being rewritten, and
        // looked up anew for each sub-mesh: a strip of 4 indices can become 6, so a range may
        // grow.
        AppendStripAsTriangles(GetSubMeshIndices(s), int(m_SubMeshes[s].indexCount), triangles);
        WriteSubMeshIndices(s, UInt32(triangles.size()), triangles.data(), kPrimitiveTriangles, kMeshIndicesUInt16);
    }
}

void Mesh::ImportLegacyTangents(const MeshLegacyTangent* tangents, UInt32 count)
{
    const UInt32 frame = (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
    // Reformatting asks for the channels the mesh has plus normal and tangent. Where the counts
    // differ, the number of tangent records wins.
    if (count != GetVertexCount() || (GetAvailableChannels() & frame) != frame)
        FormatVertices(count, GetAvailableChannels() | frame);
    StrideIterator<Vector3f> normals = GetNormalBegin();
    StrideIterator<Vector4f> tangentChannel = GetTangentBegin();
    for (UInt32 v = 0; v < count && !normals.IsNull() && !tangentChannel.IsNull(); ++v)
    {
        normals[v] = tangents[v].normal;
        const Vector3f& t = tangents[v].tangent;
        tangentChannel[v] = Vector4f(t.x, t.y, t.z, tangents[v].handedness);
    }
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Mesh)
