// Collision data of meshes: gathering (strips, welding, refusals), the descriptors cooked (recording
// kit), hulls and mirrored triangle meshes (Bullet), dirty marking, and pre-cooking on a loading thread.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/RecordingKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Non-null only between UseRecordingKit and TearDown, which also reads it to tell whether the test
// installed the recording kit.
KitSDK* s_CollisionTestSDK = nullptr;
// The mesh code is given a function that returns the SDK, not the SDK itself, so this getter takes
// the place of GetPhysicsSDK while a recording test runs.
KitSDK* CollisionTestSDK()
{
    return s_CollisionTestSDK;
}

// Meshes cook with an SDK of the back end asked for, set up and released around each test.
class CollisionMeshDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeObjectModelForTests(); }
    // The kit is installed before the SDK is created, so that the SDK comes from the recording
    // kit. Tests that don't call this run on the SDK of GetPhysicsSDK.
    void UseRecordingKit()
    {
        RecordingKit::Install();
        s_CollisionTestSDK = CreateKitSDK(kKitVersion, nullptr, nullptr);
        SetCollisionMeshPhysicsSDK(&CollisionTestSDK);
    }
    // Undoes UseRecordingKit in reverse: the SDK is released while its kit is still installed, and
    // the getter goes back to GetPhysicsSDK so that the next test doesn't cook with a released
    // SDK.
    void TearDown() override
    {
        if (s_CollisionTestSDK == nullptr)
            return;
        s_CollisionTestSDK->Release();
        s_CollisionTestSDK = nullptr;
        RecordingKit::Uninstall();
        SetCollisionMeshPhysicsSDK(&GetPhysicsSDK);
    }
    // Vertices go in before the indices, because SetIndices refuses an index that has no vertex.
    static void MakeTriangleMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<UInt32>& indices)
    {
        mesh.SetVertices(positions.data(), UInt32(positions.size()));
        mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
    }
};

} // namespace

// A single triangle is handed to the cooker twice, so the description holds 0 1 2 0 1 2 and the
// log says 2 triangles. The point stride of 12 is three floats, the triangle stride of 6 three
// 16-bit indices. The hull is cooked from the points alone, with 0 triangles.
TEST_F(CollisionMeshDataTest, OneTriangleCooksAsTwo)
{
    UseRecordingKit();
    ScopedMesh mesh;
    MakeTriangleMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    KitTriangleMesh* triangles = mesh->GetSharedTriangleMesh();
    ASSERT_NE(nullptr, triangles);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 0, 1, 2}), DescribedTriangles(*triangles));
    EXPECT_TRUE(RecordingKit::Called("Cooking.CookTriangleMesh(vertices 3, triangles 2, point stride 12, triangle "
                                     "stride 6, flags 0x2, materials 0, axis 255, extent 0, pmap 0, convex edge 0.001)"));
    ASSERT_NE(nullptr, mesh->GetSharedConvexMesh());
    EXPECT_TRUE(RecordingKit::Called("Cooking.CookConvexMesh(vertices 3, triangles 0, point stride 12, flags 0x4)"));
    EXPECT_EQ(triangles, mesh->GetSharedTriangleMesh()) << "the shared mesh is cooked once";
}

// The cube has four vertices for each of six faces, 24 in all, and each corner is shared by three
// faces, which leaves 24 / 3 = 8 positions. Welding keeps the index count: 12 triangles of 3 make
// 36.
TEST_F(CollisionMeshDataTest, CubeOf24VerticesWeldsTo8)
{
    ScopedMesh mesh;
    BuildPrimitiveMesh(kPrimitiveMeshCube, *mesh);
    ASSERT_EQ(24u, mesh->GetVertexCount());
    std::vector<Vector3f> positions;
    std::vector<UInt16> indices;
    std::vector<UInt32> remap;
    ASSERT_TRUE(CollisionMeshData::CreateFromMesh(*mesh, positions, indices, remap));
    EXPECT_EQ(8u, positions.size());
    ASSERT_EQ(36u, indices.size());
    std::vector<UInt32> original;
    mesh->GetTriangles(original);
    // Ties the three outputs together: an index of the gathered mesh must name the same position
    // as the original index in its place, and remap must lead from the original vertex to that
    // welded one.
    for (size_t i = 0; i < indices.size(); ++i)
    {
        ASSERT_LT(indices[i], 8);
        EXPECT_EQ(mesh->GetVertexBegin()[original[i]], positions[indices[i]]);
        EXPECT_EQ(remap[original[i]], indices[i]);
    }
}

// Five strip indices give 5 - 2 = 3 triangles, of which only (1 2 3) has three different corners.
// It is appended to the list triangle of the first sub-mesh, so both sub-meshes end up in one
// index array.
TEST_F(CollisionMeshDataTest, StripSubMeshesAreUnrolledWithoutDegenerates)
{
    ScopedMesh mesh;
    mesh->SetVertices(MakePositions(5).data(), 5);
    mesh->SetSubMeshCount(2);
    const UInt32 list[] = {0, 1, 2};
    const UInt32 strip[] = {1, 2, 3, 3, 4}; // (1 2 3), (3 2 3) and (3 3 4) are degenerate
    mesh->SetIndices(list, 3, 0, kPrimitiveTriangles);
    mesh->SetIndices(strip, 5, 1, kPrimitiveTriangleStrip);
    std::vector<Vector3f> positions;
    std::vector<UInt16> indices;
    std::vector<UInt32> remap;
    ASSERT_TRUE(CollisionMeshData::CreateFromMesh(*mesh, positions, indices, remap));
    EXPECT_EQ((std::vector<UInt16>{0, 1, 2, 1, 2, 3}), indices);
}

// Each case asks for both shapes and expects null twice and no cooking at all. A mesh that is
// refused with a message logs it at each request, as the failure isn't remembered; a mesh without
// vertices stays silent.
TEST_F(CollisionMeshDataTest, MeshesThatCannotBeGatheredCookNothing)
{
    UseRecordingKit();
    const struct
    {
        const char* name;
        int topology; // of a second sub-mesh; -1: none
        bool readable;
        UInt32 vertices;
        const char* message; // null: silent
    } cases[] = {
        {"lines", kPrimitiveLines, true, 4, "Failed to extract collision data: non-triangle mesh."},
        {"points", kPrimitivePoints, true, 4, "Failed to extract collision data: non-triangle mesh."},
        {"quads", kPrimitiveQuads, true, 4, "Failed to extract collision data: non-triangle mesh."},
        {"not readable", -1, false, 4,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {"no vertices", -1, true, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMesh mesh;
        if (c.vertices > 0)
            MakeFan(*mesh, c.vertices);
        // The first sub-mesh keeps its valid triangles, so these cases show that one sub-mesh of
        // another topology is enough to refuse the whole mesh.
        if (c.topology >= 0)
        {
            const UInt32 indices[] = {0, 1, 2, 3};
            mesh->SetSubMeshCount(2);
            mesh->SetIndices(indices, 4, 1, c.topology);
        }
        mesh->SetIsReadable(c.readable);
        // Calls of the case before would otherwise be found by the check for "Cooking." at the
        // end.
        RecordingKit::Calls().clear();
        LogListenerCapture log;
        EXPECT_EQ(nullptr, mesh->GetSharedTriangleMesh());
        EXPECT_EQ(nullptr, mesh->GetSharedConvexMesh());
        const std::vector<CapturedLogEntry> entries = log.GetEntries();
        if (c.message == nullptr)
            EXPECT_TRUE(entries.empty());
        else
        {
            ASSERT_EQ(2u, entries.size());
            EXPECT_EQ(std::string(c.message) + "\n\n", entries[0].text);
            EXPECT_EQ(entries[0].text, entries[1].text) << "each request logs once";
        }
        EXPECT_FALSE(RecordingKit::Called("Cooking."));
    }
}

// The flag, not the matrix, turns the winding: both meshes get the same mirroring matrix, but only
// the one with kCollisionMeshMirrorScale has the last two indices of each triangle swapped, so (2
// 1 3) becomes (2 3 1).
TEST_F(CollisionMeshDataTest, MirroredScaleCooksFlippedNormals)
{
    ScopedMesh mesh;
    MakeTriangleMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    Matrix4x4f mirror = Matrix4x4f::identity;
    mirror.Get(0, 0) = -2.0f;
    const ScaledCollisionMesh plain = CreateScaledCollisionMesh(*mesh, false, mirror, 1);
    const ScaledCollisionMesh mirrored = CreateScaledCollisionMesh(*mesh, false, mirror, kCollisionMeshMirrorScale);
    ASSERT_NE(nullptr, plain.triangles);
    ASSERT_NE(nullptr, mirrored.triangles);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 2, 1, 3}), DescribedTriangles(*plain.triangles));
    EXPECT_EQ((std::vector<unsigned>{0, 2, 1, 2, 3, 1}), DescribedTriangles(*mirrored.triangles));
    KitTriangleMeshDesc desc;
    mirrored.triangles->SaveToDesc(desc);
    // The scale is baked into the points: vertex 1 at x = 1 is cooked at 1 * -2 = -2.
    EXPECT_FLOAT_EQ(-2.0f, static_cast<const Vector3f*>(desc.points)[1].x);
    // Scaled meshes belong to the caller, unlike the shared ones, and are released through the SDK
    // that made them.
    GetPhysicsSDK()->ReleaseTriangleMesh(*plain.triangles);
    GetPhysicsSDK()->ReleaseTriangleMesh(*mirrored.triangles);
}

// Recalculating the normals marks collision data dirty only once something has been cooked, hence
// the same call before and after GetSharedConvexMesh. The hull of the unit cube has 8 corners and
// a volume of 1.
TEST_F(CollisionMeshDataTest, SharedHullOfTheCubeAndDirtyMarking)
{
    ScopedMesh mesh;
    BuildPrimitiveMesh(kPrimitiveMeshCube, *mesh);
    mesh->RecalculateNormals();
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty()) << "nothing cooked yet, nothing to be out of date";
    KitConvexMesh* hull = mesh->GetSharedConvexMesh();
    ASSERT_NE(nullptr, hull);
    KitConvexMeshDesc desc;
    hull->SaveToDesc(desc);
    EXPECT_EQ(8, desc.numVertices);
    EXPECT_NEAR(1.0, DescribedHullVolume(*hull), 1e-6);
    mesh->RecalculateNormals();
    EXPECT_TRUE(mesh->GetCollisionData().IsDirty());
}

// Bit 2 of the usage flags asks for the convex hull and bit 4 for the triangle mesh, so 6 asks for
// both. Cooking has to happen during the threaded load, while integration on the main thread only
// creates kit meshes from the result.
TEST_F(CollisionMeshDataTest, UsageFlagsPrecookOnTheLoadingThread)
{
    UseRecordingKit();
    const struct
    {
        int usage;
        bool triangles, convex;
    } cases[] = {{0, false, false}, {2, false, true}, {4, true, false}, {6, true, true}};
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usage);
        const std::string path = folder.File("mesh" + std::to_string(c.usage) + ".assets");
        {
            ScopedMesh source;
            // The loaded mesh has 5 vertices and the one used by the main thread has 6, so
            // "vertices 5" in the log can only mean the loaded one. A fan of 5 vertices has 5 - 2
            // = 3 triangles.
            MakeFan(*source, 5);
            source->SetMeshUsageFlags(c.usage);
            SerializedFileWriter writer{SerializedFileWriter::Settings()};
            ASSERT_TRUE(writer.AddObject(1, *source, 0));
            dynamic_array<UInt8> bytes;
            ASSERT_TRUE(writer.Finish(bytes));
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
        }
        TestPersistentManager manager;
        ScopedMesh other;
        MakeFan(*other, 6);
        RecordingKit::Calls().clear();
        std::vector<SInt32> identifiers, ids;
        // Set by the loader and polled by the main thread, so it has to be atomic. The two vectors
        // are read only after join.
        std::atomic<bool> read(false);
        std::thread loader([&]() {
            manager.LoadFileCompletelyThreaded(path, &identifiers, &ids, -1, false, nullptr);
            read = true;
        });
        // The main thread goes on using the kit meanwhile.
        while (!read)
        {
            // Cleanup drops the hull, so the next request has to cook again and the two threads
            // keep meeting in the cooker.
            other->GetCollisionData().Cleanup();
            other->GetSharedConvexMesh();
        }
        loader.join();
        EXPECT_EQ(c.triangles, RecordingKit::Called("Cooking.CookTriangleMesh(vertices 5"));
        EXPECT_EQ(c.convex, RecordingKit::Called("Cooking.CookConvexMesh(vertices 5"));

        // Cleared after the loader has ended, so that whatever is recorded from here on was called
        // by the main thread.
        RecordingKit::Calls().clear();
        manager.IntegrateAllThreadedObjects();
        ASSERT_EQ(1u, ids.size());
        Mesh* loaded = dynamic_pptr_cast<Mesh>(Object::IDToPointer(ids[0]));
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(c.triangles, RecordingKit::Called("SDK.CreateTriangleMesh(triangles 3)"));
        EXPECT_EQ(c.convex, RecordingKit::Called("SDK.CreateConvexMesh(vertices 5)"));
        // The shapes are requested only where they were pre-cooked. A request for any other would
        // cook it here and break the check that the main thread cooks nothing.
        if (c.triangles)
        {
            EXPECT_NE(nullptr, loaded->GetSharedTriangleMesh());
        }
        if (c.convex)
        {
            EXPECT_NE(nullptr, loaded->GetSharedConvexMesh());
        }
        EXPECT_FALSE(RecordingKit::Called("Cooking.")) << "nothing is cooked on the main thread";
        DestroyObjectHighLevel(loaded, true);
    }
}

// Collision data is held first as cooked streams and, after the main thread's awake, as kit
// meshes. Cleanup has to tell the two apart, since only kit meshes are released through the SDK.
TEST_F(CollisionMeshDataTest, StreamsAndKitMeshesAreFreedEachByItsOwnCall)
{
    UseRecordingKit();
    {
        // Pre-cooked, then cleaned up before the main thread's awake: only streams to free.
        ScopedMesh mesh;
        MakeFan(*mesh, 4);
        mesh->SetMeshUsageFlags(6);
        mesh->AwakeFromLoadThreaded();
        RecordingKit::Calls().clear();
        mesh->GetCollisionData().Cleanup();
        EXPECT_TRUE(RecordingKit::Calls().empty());
    }
    ScopedMesh mesh;
    MakeFan(*mesh, 4);
    mesh->SetMeshUsageFlags(6);
    mesh->AwakeFromLoadThreaded();
    // This awake turns the streams into kit meshes, so Cleanup now makes SDK calls. The whole log
    // is compared, which also fixes their order: triangle mesh first, then hull.
    mesh->AwakeFromLoad(kDidLoadThreaded);
    RecordingKit::Calls().clear();
    mesh->GetCollisionData().Cleanup();
    EXPECT_EQ((std::vector<std::string>{"SDK.ReleaseTriangleMesh", "SDK.ReleaseConvexMesh"}), RecordingKit::Calls());
}
