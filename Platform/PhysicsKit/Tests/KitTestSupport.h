#pragma once
// Support of the kit's tests and of the tests of its users: an output stream that keeps every
// reported error, short descriptors, and what a made mesh describes.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CollectingOutput final : public KitOutputStream
{
public:
    void ReportError(int, const char* message, const char*, int) override { m_Errors.push_back(message); }
    void Print(const char*) override {}
    std::vector<std::string> m_Errors;
};

// A triangle mesh of 16-bit indices, three a triangle, over 12-byte points.
inline KitTriangleMeshDesc ShortIndexTriangleDesc(const KitVec3* points, int pointCount, const unsigned short* indices,
                                                  int triangleCount, unsigned flags = kKitMesh16BitIndices)
{
    KitTriangleMeshDesc desc;
    desc.numVertices = pointCount;
    desc.numTriangles = triangleCount;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = points;
    desc.triangles = indices;
    desc.flags = flags;
    return desc;
}

// The volume a made convex mesh describes, by the divergence theorem: right only when every
// triangle winds outward.
inline double DescribedHullVolume(const KitConvexMesh& mesh)
{
    KitConvexMeshDesc desc;
    mesh.SaveToDesc(desc);
    const KitVec3* points = static_cast<const KitVec3*>(desc.points);
    const unsigned* triangles = static_cast<const unsigned*>(desc.triangles);
    double volume = 0.0;
    for (int t = 0; t < desc.numTriangles; ++t)
    {
        const KitVec3& a = points[triangles[3 * t]];
        const KitVec3& b = points[triangles[3 * t + 1]];
        const KitVec3& c = points[triangles[3 * t + 2]];
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) +
                   double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
    }
    return volume;
}

// The made triangle mesh's indices.
inline std::vector<unsigned> DescribedTriangles(const KitTriangleMesh& mesh)
{
    KitTriangleMeshDesc desc;
    mesh.SaveToDesc(desc);
    const unsigned* triangles = static_cast<const unsigned*>(desc.triangles);
    return std::vector<unsigned>(triangles, triangles + 3 * desc.numTriangles);
}

// One scene of the current back end (Bullet), made for each test.
class KitSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScene(KitVec3{}); }
    // The scene goes before the meshes its shapes use.
    void TearDown() override
    {
        m_SDK->ReleaseScene(*m_Scene);
        for (KitTriangleMesh* mesh : m_Meshes)
            m_SDK->ReleaseTriangleMesh(*mesh);
        m_SDK->Release();
    }
    void StartScene(KitVec3 gravity)
    {
        m_SDK = CreateKitSDK(kKitVersion, nullptr, &m_Output);
        ASSERT_NE(m_SDK, nullptr);
        KitSceneDesc desc;
        desc.gravity = gravity;
        m_Scene = m_SDK->CreateScene(desc);
    }
    KitActor* StaticBox(KitVec3 position, KitVec3 halfExtents, KitQuat rotation = KitQuat(), int group = 0,
                        unsigned flags = 0)
    {
        KitShapeDesc shape;
        shape.halfExtents = halfExtents;
        shape.group = group;
        shape.flags = flags;
        return StaticActor(shape, position, rotation);
    }
    KitActor* StaticActor(const KitShapeDesc& shape, KitVec3 position, KitQuat rotation = KitQuat())
    {
        KitActorDesc actor;
        actor.position = position;
        actor.rotation = rotation;
        actor.shapes = &shape;
        actor.shapeCount = 1;
        return m_Scene->CreateActor(actor);
    }

    // A 2 × 2 square in the y = 0 plane, facing up: triangles (0, 2, 1) and (0, 3, 2) of the corners
    // (-1, -1), (1, -1), (1, 1), (-1, 1) in x and z, split along the diagonal x = z.
    KitTriangleMesh* TwoTriangles()
    {
        static const KitVec3 points[] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        static const unsigned short indices[] = {0, 2, 1, 0, 3, 2};
        KitMemoryStream stream;
        EXPECT_TRUE(m_SDK->CookTriangleMesh(ShortIndexTriangleDesc(points, 4, indices, 2), stream));
        m_Meshes.push_back(m_SDK->CreateTriangleMesh(stream));
        return m_Meshes.back();
    }

    CollectingOutput m_Output;
    KitSDK* m_SDK = nullptr;
    KitScene* m_Scene = nullptr;
    std::vector<KitTriangleMesh*> m_Meshes; // released after the scene
};
