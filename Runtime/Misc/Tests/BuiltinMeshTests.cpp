// The built-in primitives' meshes found by name in a built-in resources file written as the sample
// game's data folder writes it.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One object of the resources file: the identifier it is stored under, the name it is looked up
// by, and the shape to build.
struct BuiltinMesh
{
    SInt32 localIdentifier;
    const char* name;
    PrimitiveMeshType type;
};
// The cube has one entry. The other four shapes have two each, with and without "New-", under
// different identifiers.
const BuiltinMesh kBuiltinMeshes[] = {
    {10202, "Cube.fbx", kPrimitiveMeshCube},          {10206, "New-Cylinder.fbx", kPrimitiveMeshCylinder},
    {10207, "New-Sphere.fbx", kPrimitiveMeshSphere},  {10208, "New-Capsule.fbx", kPrimitiveMeshCapsule},
    {10209, "New-Plane.fbx", kPrimitiveMeshPlane},    {10200, "Sphere.fbx", kPrimitiveMeshSphere},
    {10203, "Cylinder.fbx", kPrimitiveMeshCylinder},  {10204, "Plane.fbx", kPrimitiveMeshPlane},
    {10205, "Capsule.fbx", kPrimitiveMeshCapsule}};

class BuiltinMeshTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void SetUp() override
    {
        m_Persistent = std::make_unique<TestPersistentManager>();
        const std::string file = m_Folder.File("zelta default resources");
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        for (const BuiltinMesh& entry : kBuiltinMeshes)
        {
            Mesh* mesh = Object::Produce<Mesh>();
            mesh->SetName(entry.name);
            BuildPrimitiveMesh(entry.type, *mesh);
            writer.AddObject(entry.localIdentifier, *mesh);
            // The mesh is deleted before the file is written, so AddObject must take its data at
            // once. It also means the test's lookups cannot find these instances in memory.
            DeleteObjectInternal(mesh);
        }
        ASSERT_TRUE(writer.WriteToFile(file));
        // Reads of the built-in resource path now go to the scratch file, so this has to be in
        // place before resources are looked up.
        m_Persistent->SetPathRemap(kResourcePath, file);
    }
    void TearDown() override
    {
        DeleteFileObjects();
        m_Persistent.reset();
    }

    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Persistent;
    BuiltinResourceManager m_Manager;
};
} // namespace

TEST_F(BuiltinMeshTest, EveryPrimitiveIsFoundByName)
{
    // Registration comes first, as the lookups below go by the registered names.
    m_Manager.RegisterBuiltinResources();
    for (const BuiltinMesh& entry : kBuiltinMeshes)
    {
        Mesh* mesh = m_Manager.GetResource<Mesh>(entry.name);
        ASSERT_NE(nullptr, mesh) << entry.name;
        EXPECT_STREQ(entry.name, mesh->GetName());
        // A non-zero index count shows that the geometry was read as well as the name.
        EXPECT_NE(0u, mesh->GetSubMesh(0).indexCount) << entry.name;
    }
    Mesh* cube = m_Manager.GetResource<Mesh>("Cube.fbx");
    // Each of the 6 faces has 4 vertices of its own, making 24, and 2 triangles of 3 indices,
    // making 36.
    EXPECT_EQ(24u, cube->GetVertexCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
}
