/*
 * Drives level-of-detail groups through their own interface and checks what reaches their records
 * in the global manager. A group finds its record by index: above 0 while registered, 0 while
 * disabled, -1 once its object is inactive, and the index can change when another group leaves.
 * Size and reference point are kept relative to the group's transform while the record holds world
 * values, so transform changes have to be passed on. A renderer points back to the first group
 * that listed it.
 */
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Renderer/LODGroupManager.h"

#include <gtest/gtest.h>

namespace
{
class LODGroupTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }

    LODGroup& AddGroup(Transform& transform)
    {
        return *static_cast<LODGroup*>(AddComponent(transform.GetGameObject(), ClassID(LODGroup)));
    }

    // Levels with the given renderers (null entries allowed), heights 0.6, 0.3, 0.1 ...
    static LODGroup::LODArray Levels(const std::vector<std::vector<PPtr<Renderer>>>& renderers)
    {
        LODGroup::LODArray lods(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            // Each level halves the height before it: 0.6, 0.3, then 0.6 / 4 = 0.15. The heights
            // fall strictly, so the level distances rise.
            lods[i].screenRelativeHeight = 0.6f / float(1 << i);
            for (PPtr<Renderer> renderer : renderers[i])
                lods[i].renderers.push_back(LODRenderer{renderer});
        }
        return lods;
    }

    static int ForcedMask(LODGroup& group)
    {
        // Needs a registered group, because the index is used directly to find the record; an
        // inactive group's index is -1.
        return GetLODGroupManager().GetRecord(group.GetLODGroupIndex()).forceLODMask;
    }

    ScopedGameObjects m_Objects;
};

const char kForceWarning[] = "SetLODs: Attempting to force a LOD outside the number available LODs";
} // namespace

// ==== ForceLOD ===========================================================================================

TEST_F(LODGroupTest, ForceLODWritesTheManagerRecord)
{
    LODGroup& group = AddGroup(m_Objects.Make("Group"));
    group.SetLODs(Levels({{}, {}, {}}));
    // Index 0 is what disabled groups hold, so the group needs a higher one before its forced mask
    // can be read from a record of its own.
    ASSERT_GT(group.GetLODGroupIndex(), 0);

    struct Case
    {
        int index;
        int mask; // afterwards
        bool warns;
    };
    // Level n becomes the mask 1 << n, and a negative index clears the forcing. The cases build on
    // each other: 3 and 40 are refused and must leave the 0x4 that level 2 set, and -7 then clears
    // it, which shows that negatives other than -1 work as well.
    const Case cases[] = {
        {1, 0x2, false}, {0, 0x1, false}, {-1, 0, false},
        {2, 0x4, false}, {3, 0x4, true}, // the level count: refused, the last forcing stays
        {40, 0x4, true}, {-7, 0, false},
    };
    for (const Case& c : cases)
    {
        // A fresh catcher per case keeps the warning of a refused index from being counted for the
        // next one.
        ScopedLogCatcher log;
        group.ForceLOD(c.index);
        EXPECT_EQ(c.mask, ForcedMask(group)) << c.index;
        EXPECT_EQ(c.warns, log.Contains(kForceWarning)) << c.index;
    }
}

TEST_F(LODGroupTest, ForceLODOnAnUnregisteredGroupWarns)
{
    Transform& transform = m_Objects.Make("Group");
    LODGroup& group = AddGroup(transform);
    group.SetLODs(Levels({{}, {}}));
    // Deactivating the object takes the group out of the manager and leaves index -1, unlike
    // disabling the group, which leaves 0.
    transform.GetGameObject().Deactivate();
    EXPECT_EQ(-1, group.GetLODGroupIndex());

    ScopedLogCatcher log;
    // Level 0 exists in the group, so the warning comes from the missing record and not from the
    // index.
    group.ForceLOD(0);
    EXPECT_TRUE(log.Contains(kForceWarning));
}

// ==== RecalculateBounds ==================================================================================

TEST_F(LODGroupTest, NoRenderersGiveTheDefaultBounds)
{
    struct Case
    {
        float scale;
        float size;
    };
    // The default is one world unit, stored divided by the largest absolute scale: scale (2, 1, 2)
    // gives 1 / 2 = 0.5 and -4 gives 1 / 4 = 0.25. A scale as near zero as 0.00001 leaves the size
    // at 1 instead of dividing to 100000.
    const Case cases[] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {-4.0f, 0.25f}, {0.00001f, 1.0f}};
    for (const Case& c : cases)
    {
        Transform& transform = m_Objects.Make("Group");
        transform.SetLocalScale(Vector3f(c.scale, c.scale * 0.5f, c.scale));
        LODGroup& group = AddGroup(transform);
        // A handle to an object that does not exist, and an empty level.
        group.SetLODs(Levels({{PPtr<Renderer>::FromInstanceID(-999998)}, {}}));
        // Starts from a point other than zero so that the reset by RecalculateBounds can be seen.
        group.SetLocalReferencePoint(Vector3f(1, 2, 3));

        group.RecalculateBounds();
        EXPECT_EQ(Vector3f::zero, group.GetLocalReferencePoint()) << c.scale;
        EXPECT_FLOAT_EQ(c.size, group.GetSize()) << c.scale;
    }
}

TEST_F(LODGroupTest, BoundsAreMeasuredInTheGroupsSpace)
{
    Transform& groupTransform = m_Objects.Make("Group");
    groupTransform.SetPosition(Vector3f(10, 0, 0));
    groupTransform.SetLocalScale(Vector3f(2, 2, 2));
    TestRenderer& near = MakeRenderer(m_Objects, "Near", &groupTransform);
    TestRenderer& far = MakeRenderer(m_Objects, "Far", &groupTransform);
    // Near spans 4 world units along x (local extent 1 under the scale of 2); far sits 1 unit further
    // along z in local space with a small box.
    near.m_Bounds = AABB(Vector3f::zero, Vector3f(1, 0.5f, 0.5f));
    far.m_Bounds = AABB(Vector3f::zero, Vector3f(0.25f, 0.25f, 0.25f));
    // Far's box now covers z 0.75..1.25 in the group's space. Together with near's -0.5..0.5 the
    // union runs from -0.5 to 1.25, whose centre is 0.375.
    far.GetGameObject().GetComponent<Transform>().SetLocalPosition(Vector3f(0, 0, 1));

    LODGroup& group = AddGroup(groupTransform);
    // Near is listed in two levels; the bounds are a union, so counting it twice changes nothing.
    group.SetLODs(Levels({{&near}, {&far, &near}}));
    group.RecalculateBounds();

    // In the group's space: x -1..1, y -0.5..0.5, z -0.5..1.25 -> largest span 2 local units, which
    // is 4 world units; the size is stored divided by the world scale: 2 / 2 = 1.
    const Vector3f point = group.GetLocalReferencePoint();
    EXPECT_NEAR(0.0f, point.x, 1e-5f);
    EXPECT_NEAR(0.0f, point.y, 1e-5f);
    EXPECT_NEAR(0.375f, point.z, 1e-5f);
    EXPECT_NEAR(1.0f, group.GetSize(), 1e-5f);

    // The manager record follows: world point through the transform, world size = size × scale.
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
    // The local point (0, 0, 0.375) goes through scale 2 and the offset of 10 along x, giving (10,
    // 0, 0.75).
    EXPECT_NEAR(10.0f, record.worldReferencePoint.x, 1e-5f);
    EXPECT_NEAR(0.75f, record.worldReferencePoint.z, 1e-5f);
    // The stored size 1 times the scale 2 is a world size of 2, and the first level ends at size /
    // height = 2 / 0.6 = 3.33.
    EXPECT_NEAR(2.0f / 0.6f, record.distances[0], 1e-4f);
}

TEST_F(LODGroupTest, InvisibleRendererFallsBackToItsMeshFilter)
{
    Transform& groupTransform = m_Objects.Make("Group");
    TestRenderer& renderer = MakeRenderer(m_Objects, "R", &groupTransform);
    // With the renderer invisible, its own bounds are not used and the mesh filter's box stands in
    // for them.
    renderer.SetVisible(false);
    AddComponent(renderer.GetGameObject(),
                 ClassID(MeshFilter)); // bounds centre (0, 5, 0), extent (1, 2, 3)

    LODGroup& group = AddGroup(groupTransform);
    group.SetLODs(Levels({{&renderer}}));
    group.RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 5, 0), group.GetLocalReferencePoint());
    // The size is the largest full span, twice the extent along z: 2 × 3 = 6.
    EXPECT_FLOAT_EQ(6.0f, group.GetSize());
}

// ==== Registration
// ===========================================================================================

TEST_F(LODGroupTest, RendererStaysWithTheFirstGroup)
{
    Transform& firstTransform = m_Objects.Make("First");
    Transform& secondTransform = m_Objects.Make("Second");
    TestRenderer& renderer = MakeRenderer(m_Objects, "R");
    LODGroup& first = AddGroup(firstTransform);
    LODGroup& second = AddGroup(secondTransform);
    // The order matters: the group whose levels are set first keeps the renderer, and the second
    // call logs a warning without taking it over.
    first.SetLODs(Levels({{&renderer}}));

    ScopedLogCatcher log;
    second.SetLODs(Levels({{&renderer}}));
    EXPECT_EQ(&first, renderer.GetLODGroup());
    // The group that logs names itself first.
    EXPECT_TRUE(
        log.Contains("Renderer 'R' is registered with more than one LODGroup ('Second' and 'First')."));
}

TEST_F(LODGroupTest, RemovingAGroupMovesTheLastRecord)
{
    LODGroup& a = AddGroup(m_Objects.Make("A"));
    LODGroup& b = AddGroup(m_Objects.Make("B"));
    a.SetLODs(Levels({{}}));
    b.SetLODs(Levels({{}}));
    const int aIndex = a.GetLODGroupIndex();
    // B must come after A, or removing A would not move B's record.
    ASSERT_GT(b.GetLODGroupIndex(), aIndex);
    // Marks B's record, so the check at the end shows that its contents moved along and not just
    // its index.
    b.ForceLOD(0);

    // A's slot is filled by the last record, B's, and B is told its new index; a stale index would
    // make B read and write another group's record.
    a.GetGameObject().Deactivate();
    EXPECT_EQ(-1, a.GetLODGroupIndex());
    EXPECT_EQ(aIndex, b.GetLODGroupIndex());
    EXPECT_EQ(&b, GetLODGroupManager().GetRecord(aIndex).group);
    EXPECT_EQ(1, ForcedMask(b));
}

// ==== Transform changes, enabling, defaults ===============================================================

TEST_F(LODGroupTest, AScaleChangeRewritesSizeAndPointOtherChangesOnlyThePoint)
{
    Transform& transform = m_Objects.Make("Group");
    LODGroup& group = AddGroup(transform);
    group.SetSize(10.0f);
    group.SetLODs(Levels({{}, {}, {}}));
    ASSERT_GT(group.GetLODGroupIndex(), 0);
    // The reference is kept across the transform changes to see them arrive in place. It depends
    // on no group leaving meanwhile, since a removal moves records between slots.
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
    EXPECT_FLOAT_EQ(record.distances[0], 10.0f / 0.6f);

    // A move changes where the group is measured from but not its size, so the first distance
    // stays 10 / 0.6 = 16.67.
    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(record.worldReferencePoint, Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(record.distances[0], 10.0f / 0.6f);

    // Doubling the scale doubles the world size, so the first distance becomes 20 / 0.6 = 33.33.
    // The local point is at the origin, so its world position stays at x = 3.
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(record.distances[0], 20.0f / 0.6f);
    EXPECT_EQ(record.worldReferencePoint, Vector3f(3.0f, 0.0f, 0.0f));
}

TEST_F(LODGroupTest, ADisabledGroupHoldsIndexZeroAndItsRenderersWithIt)
{
    Transform& transform = m_Objects.Make("Group");
    TestRenderer& renderer = MakeRenderer(m_Objects, "R", &transform);
    LODGroup& group = AddGroup(transform);
    group.SetLODs(Levels({{PPtr<Renderer>(&renderer)}}));
    ASSERT_EQ(renderer.GetLODGroup(), &group);
    // Counts are compared with this starting value, so groups registered elsewhere do not matter.
    const int records = GetLODGroupManager().GetLODGroupCount();
    ASSERT_GT(group.GetLODGroupIndex(), 0);

    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(GetLODGroupManager().GetLODGroupCount(), records - 1);
    // Disabling keeps the membership, so enabling the group again needs no new SetLODs call.
    EXPECT_EQ(renderer.GetLODGroup(), &group);
    // Index 0's mask is never set, so the renderer is drawn at no distance.
    EXPECT_EQ(GetLODGroupManager().GetRecord(0).lodCount, 0);

    group.SetEnabled(true);
    // The group is promised a record of its own again, not the index it had before.
    EXPECT_GT(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(GetLODGroupManager().GetLODGroupCount(), records);
}

// A group added to an object is smart-reset.
TEST_F(LODGroupTest, SmartResetGivesThreeEmptyLevels)
{
    LODGroup& group = AddGroup(m_Objects.Make("Group"));
    ASSERT_EQ(group.GetLODCount(), 3);
    EXPECT_EQ(group.GetLODs()[0].screenRelativeHeight, 0.6f);
    EXPECT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.3f);
    // The last default height is 0.1, not the 0.15 that halving would give.
    EXPECT_EQ(group.GetLODs()[2].screenRelativeHeight, 0.1f);
    EXPECT_TRUE(group.GetLODs()[2].renderers.empty());
}

TEST_F(LODGroupTest, TheMaximumLODLevelStaysAShiftableLevel)
{
    LODGroupManager& manager = GetLODGroupManager();
    const int saved = manager.GetMaximumLODLevel();
    // Levels are clamped to 0..7 because a level mask is one byte: 1 << 7 still fits, while 1 <<
    // 40 would not even be a valid shift of an int.
    for (const auto& [level, expected] : std::vector<std::pair<int, int>>{{40, 7}, {-1, 0}, {3, 3}, {7, 7}})
    {
        manager.SetMaximumLODLevel(level);
        EXPECT_EQ(manager.GetMaximumLODLevel(), expected) << level;
    }
    // The manager is global, so the value found at the start goes back for later tests.
    manager.SetMaximumLODLevel(saved);
}
