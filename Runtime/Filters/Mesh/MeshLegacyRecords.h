/*
 * Holds plain records that Mesh::TransferOldVersions fills and Mesh::FinishRead turns into current
 * mesh data. Each Transfer passes its fields in order under their stored names, and the nesting
 * runs from level of detail through mesh data to faces.
 */
#pragma once
// Records of old mesh files, read only while converting them: per-face indices, strips grouped by
// level of detail, and tangent frames.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

struct MeshLegacyFace
{
    UInt16 v1 = 0, v2 = 0, v3 = 0;

    static const char* GetTypeString() { return "Face"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};

struct MeshLegacyMeshData
{
    // When this is not empty, LoadFromLODData takes it and ignores the strips.
    std::vector<MeshLegacyFace> faces;
    std::vector<UInt16> strips;
    SInt32 triangleCount = 0; // not used

    static const char* GetTypeString() { return "MeshData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(faces, "faces");
        transfer.Transfer(strips, "strips");
        transfer.TransferWithTypeString(triangleCount, "triangleCount", "int");
    }
};

struct MeshLegacyLOD
{
    // Each record becomes one sub-mesh, and only the first level's records are converted.
    std::vector<MeshLegacyMeshData> m_MeshData;

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MeshData, "m_MeshData");
    }
};

struct MeshLegacyTangent
{
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;
    // Becomes w of the mesh's four-component tangent, so (1, 0, 0) with -1 is imported as (1, 0,
    // 0, -1).
    float handedness = 0;

    static const char* GetTypeString() { return "Tangent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(handedness, "handedness");
    }
};
