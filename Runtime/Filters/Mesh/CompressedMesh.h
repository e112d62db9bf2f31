#pragma once
// CompressedMesh: the lossy stored form of a mesh's geometry at compression level 1 (low) to 3 (high).
// It exists only while a mesh is written or read.

#include "Runtime/Math/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
    PackedBitVectorFloat m_Vertices; // 3 per vertex
    PackedBitVectorFloat m_UV;       // 2 per vertex; 4 when the second set follows the first
    PackedBitVectorFloat m_BindPoses; // 16 per matrix; read only
    PackedBitVectorFloat m_Normals;  // x and y
    PackedBitVectorFloat m_Tangents; // x and y
    PackedBitVector m_Weights;       // 0..31, a variable count per vertex
    PackedBitVector m_NormalSigns;   // 1 when normal z > 0
    PackedBitVector m_TangentSigns;  // tangent z > 0, tangent w > 0
    PackedBitVector m_BoneIndices;
    PackedBitVector m_Triangles; // the 16-bit index buffer
    PackedBitVector m_Colors;    // 32-bit colours

    void Compress(Mesh& mesh, int compressionLevel);
    // False when the stored vectors do not fit together (bit sizes, byte counts, item counts against
    // the vertex count, skin lists ending early); the mesh may then be half-filled and is to be cleared.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }

private:
    bool IsConsistent(UInt32 vertexCount) const;
    void CompressSkin(const Mesh& mesh);
    bool DecompressSkin(Mesh& mesh, UInt32 vertexCount) const;
};
