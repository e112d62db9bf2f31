/*
 * Exercises the table of manager pointers that is read and written by slot number, along with the
 * defaults of the manager base classes and the interface pointers for navigation and terrain. The
 * tests fill slots through SetManagerPtrInContext, read them back through the getters and destroy
 * the managers to see which slots empty. Slots and interface pointers are global state shared
 * between tests, so whatever a test installs has to be taken out again before the next one runs.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/Geometry/Ray.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTests(); }
    void TearDown() override
    {
        // The slot test expects null everywhere, so a pointer left behind by an earlier test would
        // make it fail.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }
};
} // namespace

TEST_F(ManagerContextTest, EverySlotTakesTheClassIDOfItsName)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(78, context.m_ManagerClassIDs[ManagerContext::kTagManager]);
    EXPECT_EQ(196, context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings]);
    EXPECT_EQ(21, int(ManagerContext::kNavMeshSettings));
    EXPECT_EQ(17, int(ManagerContext::kGlobalManagerCount));
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        SCOPED_TRACE(GetManagerContextSlotClassName(slot));
        EXPECT_EQ(Object::StringToClassID(GetManagerContextSlotClassName(slot)),
                  context.m_ManagerClassIDs[slot]);
        // Equality alone would also hold if both sides were -1, so that value is ruled out
        // separately.
        EXPECT_NE(-1, context.m_ManagerClassIDs[slot]);
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot));
    }
    // -1 lies below the first slot and 22 is one past kNavMeshSettings; both must answer null.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(-1));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(22));
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesOnlyItsSlots)
{
    TagManager* tags = Object::Produce<TagManager>();
    TagManager* other = Object::Produce<TagManager>();
    ASSERT_NE(nullptr, tags);
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    // The same object sits in two slots, so its destruction has to clear by pointer and not by the
    // slot that bears its class name.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, tags);
    SetManagerPtrInContext(ManagerContext::kTimeManager, other);
    EXPECT_EQ(tags, &GetManagerFromContext(ManagerContext::kTagManager));

    DeleteObjectInternal(tags);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
    EXPECT_EQ(other, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    DeleteObjectInternal(other);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(ManagerContextTest, ManagerBasesAnswerTheirDefaults)
{
    TagManager* tags = Object::Produce<TagManager>();
    EXPECT_STREQ("TagManager", tags->GetName());
    EXPECT_TRUE(tags->ShouldIgnoreInGarbageDependencyTracking());
    EXPECT_FALSE(tags->PhysicsRaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 1.0f, -1));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(TagManager), ClassID(GlobalGameManager)));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(GlobalGameManager), ClassID(GameManager)));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(LevelGameManager), ClassID(GameManager)));
    // These base classes cannot be made from a class ID. Produce answers null for them, which code
    // that creates objects by ID has to allow for.
    EXPECT_EQ(nullptr, Object::Produce(ClassID(GameManager)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(LevelGameManager)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(NamedObject)));
    EXPECT_TRUE(IsWorldPlaying());
    DeleteObjectInternal(tags);
}

TEST_F(ManagerContextTest, RenamingANamedObjectToItsOwnNameKeepsTheStoredText)
{
    TestNamedObject* asset = Object::Produce<TestNamedObject>();
    EXPECT_STREQ("", asset->GetName());
    asset->SetName("Rock texture");
    const char* stored = asset->GetName();
    asset->SetName("Rock texture");
    // This compares addresses, not text: setting an equal name must leave the buffer alone, so
    // that a pointer from an earlier GetName stays usable.
    EXPECT_EQ(stored, asset->GetName());
    asset->SetName("Sand texture");
    EXPECT_STREQ("Sand texture", asset->GetName());
    EXPECT_FALSE(asset->IsPrefabParent());
    DeleteObjectInternal(asset);
}

TEST_F(ManagerContextTest, InterfacePointersAreStoredAsGiven)
{
    struct NavMeshStandIn : INavMeshManager
    {
    } navigation;
    struct TerrainStandIn : ITerrainManager
    {
        bool SampleHeight(Object*, const Vector3f&, const Vector3f&, float&) const override { return false; }
    } terrain;
    // The terrain data class installs its manager while it is initialised, and the navigation manager
    // exists from the engine's class start-up on; both are put back afterwards.
    ITerrainManager* const installed = GetITerrainManager();
    INavMeshManager* const engineNavigation = GetINavMeshManager();
    SetINavMeshManager(&navigation);
    SetITerrainManager(&terrain);
    EXPECT_EQ(&navigation, GetINavMeshManager());
    EXPECT_EQ(&terrain, GetITerrainManager());
    SetINavMeshManager(nullptr);
    SetITerrainManager(installed);
    EXPECT_EQ(nullptr, GetINavMeshManager());
    SetINavMeshManager(engineNavigation);
}
