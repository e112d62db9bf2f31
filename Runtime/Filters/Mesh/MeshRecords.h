#pragma once
// The records a mesh keeps besides its vertex data: sub-mesh ranges, skin influences and blend shapes,
// with their serialized forms.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>

// A sub-mesh's primitive kind is the device's: 0 triangles, 1 strip, 2 quads, 3 lines, 4 line strip,
// 5 points.
typedef GfxPrimitiveType MeshTopology;

// One index range drawn with one material. Ranges lie back to back in the mesh's index buffer.
struct SubMesh
{
    UInt32 firstByte = 0;  // of the first 16-bit index in the index buffer
    UInt32 indexCount = 0; // 16-bit indices
    SInt32 topology = kPrimitiveTriangles;
    UInt32 firstVertex = 0; // lowest index used
    UInt32 vertexCount = 0; // highest used index - firstVertex + 1; 0 when empty
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (transfer.GetFlags() & kTransferLegacyFile)
        {
            // Class version 1: a strip flag and a triangle count in place of the topology.
            UInt32 isTriStrip = topology == kPrimitiveTriangleStrip ? 1 : 0;
            UInt32 triangleCount = 0;
            transfer.Transfer(firstByte, "firstByte");
            transfer.Transfer(indexCount, "indexCount");
            transfer.Transfer(isTriStrip, "isTriStrip");
            transfer.Transfer(triangleCount, "triangleCount");
            transfer.Transfer(firstVertex, "firstVertex");
            transfer.Transfer(vertexCount, "vertexCount");
            transfer.Transfer(localAABB, "localAABB");
            if (transfer.IsReading())
                topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
            return;
        }
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.TransferWithTypeString(topology, "topology", "int");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// Four weights, then the four bones they apply to (indices into the bind poses).
struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    SInt32 boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeightNames[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBoneNames[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]",
                                                  "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeightNames[i]);
        for (int i = 0; i < 4; ++i)
            transfer.TransferWithTypeString(boneIndex[i], kBoneNames[i], "int");
    }
};

struct MeshBlendShapeVertex
{
    Vector3f vertex = Vector3f::zero; // deltas
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;
    SInt32 index = 0; // the mesh vertex they apply to

    static const char* GetTypeString() { return "MeshBlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.TransferWithTypeString(index, "index", "int");
    }
};

struct MeshBlendShape
{
    std::string name;
    UInt32 firstVertex = 0; // first element of the shape's range in the shape vertices
    UInt32 vertexCount = 0;
    Vector3f aabbMinDelta = Vector3f::zero;
    Vector3f aabbMaxDelta = Vector3f::zero;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    // No align after the two bools: the next record's name may start two bytes past a multiple of 4.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(aabbMinDelta, "aabbMinDelta");
        transfer.Transfer(aabbMaxDelta, "aabbMaxDelta");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
    }
};
