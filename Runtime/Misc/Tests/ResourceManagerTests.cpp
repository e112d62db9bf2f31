// The resource manager read from a file: path lookups ignoring case, the dependency lists sorted after
// reading and the recursive preload of dependencies.
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Each test writes its own file, in which the manager is object 1, and reads the manager back
// through a fresh persistent manager.
class ResourceManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void SetUp() override
    {
        m_Persistent = std::make_unique<TestPersistentManager>();
        m_Path = m_Folder.File("mainData");
        // Assets 2 to 4; the dependency list is stored out of instance-ID order (3 before 2) and 3 and 2
        // depend on each other.
        TestBytes bytes;
        // Three path entries come first, each a string and a reference. Two dependency entries
        // follow, each an asset, a count and that many references: 3 needs 2, and 2 needs 3 and 4.
        bytes.Int(3)
            .String("textures/rock")
            .Ref(2)
            .String("textures/rock")
            .Ref(3)
            .String("sounds/wind")
            .Ref(4)
            .Int(2)
            .Ref(3)
            .Int(1)
            .Ref(2)
            .Ref(2)
            .Int(2)
            .Ref(3)
            .Ref(4);
        // WriteAssetFile deletes each asset once it is added, so assets 2 to 4 start out of
        // memory, which the preload test relies on.
        ASSERT_TRUE(WriteAssetFile(m_Path,
                                   {{2, ClassID(Texture2D), "rock"},
                                    {3, ClassID(Texture2D), "rock normals"},
                                    {4, ClassID(AudioClip), "wind"}},
                                   {{1, ClassID(ResourceManager), bytes.Bytes()}}));
        m_Manager = dynamic_pptr_cast<ResourceManager>(ReadObjectFromPersistentManager(IDOf(1)));
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override
    {
        // The file's objects go first, while the persistent manager they were read through still
        // exists.
        DeleteFileObjects();
        m_Persistent.reset();
    }
    int IDOf(int localIdentifier)
    {
        return m_Persistent->GetInstanceIDFromPathAndFileID(m_Path, localIdentifier);
    }

    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Persistent;
    std::string m_Path;
    ResourceManager* m_Manager = nullptr;
};

TEST_F(ResourceManagerTest, APathIsLookedUpInLowerCase)
{
    ResourceManager::Range range = m_Manager->GetPathRange("Textures/Rock");
    std::vector<int> ids;
    for (auto i = range.first; i != range.second; ++i)
        ids.push_back(i->second.GetInstanceID());
    EXPECT_EQ(ids, (std::vector<int>{IDOf(2), IDOf(3)}));

    // A prefix of a stored path is no match and gives an empty range.
    range = m_Manager->GetPathRange("textures/roc");
    EXPECT_EQ(range.first, range.second);
    ASSERT_EQ(m_Manager->GetAll().size(), 3u);
    // Stored last, but the container is ordered by path, so it comes first.
    EXPECT_EQ(m_Manager->GetAll().begin()->first, "sounds/wind");
}

TEST_F(ResourceManagerTest, DependenciesAreLoadedRecursivelyAndCyclesEnd)
{
    // An asset without an entry loads nothing.
    m_Manager->PreloadDependencies(IDOf(4));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(Object::IDToPointer(IDOf(i)), nullptr);

    // Asset 3 names only 2; 4 arrives through 2's own entry, and 3 itself because 2 points back to
    // it.
    m_Manager->PreloadDependencies(IDOf(3));
    for (int i = 2; i <= 4; ++i)
        EXPECT_NE(Object::IDToPointer(IDOf(i)), nullptr) << i;
}
} // namespace
