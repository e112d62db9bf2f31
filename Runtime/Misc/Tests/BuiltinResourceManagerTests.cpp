// The built-in resources: registration from the table, lookup by exact name and class, loading from the
// redirected resources file on first use.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Each test gets its own scratch folder, persistent manager and resource list, so a resource
// loaded or an error said in one test does not carry over to the next. The tests ask by the name
// in the table, such as "Internal-Halo.shader", while the object in the file is stored as
// "Internal-Halo".
class BuiltinResourceManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void SetUp() override
    {
        // Made first, because the redirect at the end of SetUp is set on it.
        m_Persistent = std::make_unique<TestPersistentManager>();
        const std::string file = m_Folder.File("zelta default resources");
        // "Soft.psd" is listed as a texture but the file holds a mesh there.
        ASSERT_TRUE(WriteAssetFile(file, {{105, ClassID(Shader), "Internal-Halo"},
                                          {10100, ClassID(Material), "Arial"},
                                          {10102, ClassID(Font), "Arial"},
                                          {10103, ClassID(Texture2D), "Arial"},
                                          {10001, ClassID(Mesh), "Soft"}}));
        // The manager under test keeps asking for its usual path. This redirect leads that path to
        // the scratch file, so the tests need no installed resources.
        m_Persistent->SetPathRemap(kResourcePath, file);
    }
    void TearDown() override
    {
        // The objects read from the file go before the persistent manager that read them.
        DeleteFileObjects();
        m_Persistent.reset();
    }

    // Declared before m_Persistent, so it is destroyed after it and the folder outlives the
    // manager that reads from it.
    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Persistent;
    BuiltinResourceManager m_Manager; // a fresh list per test; the engine's is the global one
};

// The file does hold this shader and this font, so the null results come from the empty list and
// not from a failed load. That is also why nothing may be logged.
TEST_F(BuiltinResourceManagerTest, NothingIsFoundBeforeRegistration)
{
    LogCatcher log;
    EXPECT_EQ(m_Manager.GetResource(ClassID(Shader), "Internal-Halo.shader"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.All().empty());
    EXPECT_FALSE(m_Manager.IsRegistered());
    EXPECT_EQ(&GetBuiltinResourceManager(), &GetBuiltinResourceManager());
}

TEST_F(BuiltinResourceManagerTest, RegistrationListsTheTableSortedByNameThenClass)
{
    m_Manager.RegisterBuiltinResources();
    EXPECT_TRUE(m_Manager.IsRegistered());
    EXPECT_EQ(m_Manager.GetResourcePath(), "Library/zelta default resources");
    const std::vector<BuiltinResourceManager::Resource>& resources = m_Manager.GetResources();
    // The exact number of entries registered. Adding an entry to the table or taking one out means
    // changing this number too.
    EXPECT_EQ(resources.size(), 126u);
    EXPECT_TRUE(std::is_sorted(resources.begin(), resources.end()));
    for (const BuiltinResourceManager::Resource& resource : resources)
        EXPECT_NE(resource.classID, -1) << resource.name;
    // The file is not opened by registration.
    EXPECT_FALSE(m_Persistent->IsStreamLoaded("Library/zelta default resources"));
    // The path differs in case from the registered one and must still give the same instance ID,
    // so paths are matched without regard to case. The resource names, in contrast, are matched
    // exactly.
    EXPECT_EQ(m_Persistent->GetInstanceIDFromPathAndFileID("library/ZELTA default resources", 105),
              std::find_if(resources.begin(), resources.end(),
                           [](const BuiltinResourceManager::Resource& r) { return r.localIdentifier == 105; })
                  ->instanceID);
}

// Three entries share the name "Arial.ttf", so the class ID alone decides which of them is
// returned.
TEST_F(BuiltinResourceManagerTest, ResourcesAreFoundByExactNameAndClass)
{
    m_Manager.RegisterBuiltinResources();
    LogCatcher log;
    Object* texture = m_Manager.GetResource(ClassID(Texture2D), "Arial.ttf");
    Object* font = m_Manager.GetResource(ClassID(Font), "Arial.ttf");
    Object* material = m_Manager.GetResource(ClassID(Material), "Arial.ttf");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(texture, font);
    EXPECT_EQ(texture->GetClassID(), ClassID(Texture2D));
    EXPECT_EQ(font->GetClassID(), ClassID(Font));
    // GetName gives the name stored in the object, without the table's extension. The std::string
    // makes this a comparison of text and not of pointers.
    EXPECT_EQ(m_Manager.GetResource(ClassID(Shader), "Internal-Halo.shader")->GetName(),
              std::string("Internal-Halo"));
    // A base class of the listed one finds nothing: the class ID must match the entry.
    EXPECT_EQ(m_Manager.GetResource(ClassID(Texture), "Arial.ttf"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Shader), "internal-halo.shader"), nullptr);
    // Asking for something the list does not hold is a silent miss. An error is for a listed entry
    // that fails to load.
    EXPECT_TRUE(log.All().empty());
}

// Said once for each entry, however often it is asked for (the GUI asks for the default font each frame).
TEST_F(BuiltinResourceManagerTest, AnEntryThatCannotBeLoadedIsAnErrorSaidOnce)
{
    m_Manager.RegisterBuiltinResources();
    struct Case
    {
        int classID;
        const char* name;
    };
    // Two ways to fail: the file has no object for "Normal-Diffuse.shader", and it holds an object
    // of another class for "Soft.psd".
    const Case cases[] = {{ClassID(Shader), "Normal-Diffuse.shader"}, {ClassID(Texture2D), "Soft.psd"}};
    for (const Case& c : cases)
    {
        // A fresh catcher for each case, so the count of one below belongs to that entry alone.
        LogCatcher log;
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(m_Manager.GetResource(c.classID, c.name), nullptr);
        const std::string said = std::string("The resource ") + c.name + " could not be loaded from the resource file!";
        const std::vector<std::string> lines = log.All();
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                                   [&said](const std::string& line) { return line.find(said) != std::string::npos; }))
            << c.name;
    }
}

// Without the file every entry fails for one reason: the file is named once, and no entry is said.
TEST_F(BuiltinResourceManagerTest, AMissingFileIsSaidOnceForEveryEntry)
{
    // Reset before the new one is made. A plain assignment would construct the second persistent
    // manager while the first is still alive.
    m_Persistent.reset();
    m_Persistent = std::make_unique<TestPersistentManager>();
    // Nothing writes this file, so the redirect below leads nowhere.
    const std::string missing = m_Folder.File("no default resources");
    m_Persistent->SetPathRemap(kResourcePath, missing);
    m_Manager.RegisterBuiltinResources();
    LogCatcher log;
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(m_Manager.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
        EXPECT_EQ(m_Manager.GetResource(ClassID(Shader), "Internal-Halo.shader"), nullptr);
    }
    const std::vector<std::string> lines = log.All();
    // Six failed requests, two entries in each of three frames, give one line. This has to be an
    // ASSERT because lines[0] is read next.
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos,
              lines[0].find("The built-in resources file \"" + missing + "\" is missing: "))
        << lines[0];
}
} // namespace

// The primitives' meshes as the sample game's data folder writes them into the built-in resources.
TEST_F(BuiltinResourceManagerTest, EveryPrimitiveMeshIsFoundByName)
{
    // Sphere, cylinder, capsule and plane are listed under two names with two identifiers each,
    // such as 10207 and 10200 for the sphere; the cube is listed once.
    struct BuiltinMesh
    {
        SInt32 localIdentifier;
        const char* name;
        PrimitiveMeshType type;
    } const meshes[] = {
        {10202, "Cube.fbx", kPrimitiveMeshCube},         {10206, "New-Cylinder.fbx", kPrimitiveMeshCylinder},
        {10207, "New-Sphere.fbx", kPrimitiveMeshSphere}, {10208, "New-Capsule.fbx", kPrimitiveMeshCapsule},
        {10209, "New-Plane.fbx", kPrimitiveMeshPlane},   {10200, "Sphere.fbx", kPrimitiveMeshSphere},
        {10203, "Cylinder.fbx", kPrimitiveMeshCylinder}, {10204, "Plane.fbx", kPrimitiveMeshPlane},
        {10205, "Capsule.fbx", kPrimitiveMeshCapsule}};
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    for (const BuiltinMesh& entry : meshes)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        // The name is stored with its extension here, unlike the fixture's objects, so that the
        // loaded mesh can be compared with the table's name directly.
        mesh->SetName(entry.name);
        BuildPrimitiveMesh(entry.type, *mesh);
        writer.AddObject(entry.localIdentifier, *mesh);
        // The mesh is gone before the file is written, so the writer must have taken what it needs
        // in AddObject.
        DeleteObjectInternal(mesh);
    }
    // In place of the fixture's file, which nothing has opened yet.
    ASSERT_TRUE(writer.WriteToFile(m_Folder.File("zelta default resources")));

    m_Manager.RegisterBuiltinResources();
    for (const BuiltinMesh& entry : meshes)
    {
        // The class ID comes from the template argument, so a mesh is found without naming its
        // class a second time.
        Mesh* mesh = m_Manager.GetResource<Mesh>(entry.name);
        ASSERT_NE(nullptr, mesh) << entry.name;
        EXPECT_STREQ(entry.name, mesh->GetName());
        EXPECT_NE(0u, mesh->GetSubMesh(0).indexCount) << entry.name;
    }
    Mesh* cube = m_Manager.GetResource<Mesh>("Cube.fbx");
    // A cube has 6 faces with 4 corners each, 24 vertices, since corners are not shared between
    // faces. At 2 triangles a face, the indices are 6 * 2 * 3 = 36.
    EXPECT_EQ(24u, cube->GetVertexCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
}
