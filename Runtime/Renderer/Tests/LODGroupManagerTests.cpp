/*
 * Checks which levels of a group a view shows and how two neighbouring levels share the fade
 * between them. Each test places a group straight ahead of the camera, has the manager calculate
 * the mask bytes for one view, and reads the byte at the group's own index before asking for the
 * fade. Bias and maximum level are settings of the global manager, so they carry over to later
 * tests unless they are put back.
 */
#include "Runtime/Renderer/LODGroupManager.h"

#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class LODGroupManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }
    void TearDown() override
    {
        // Both settings are global; a bias of 2 left behind would halve the relative distances in
        // whatever test runs next.
        GetLODGroupManager().SetLODBias(1.0f);
        GetLODGroupManager().SetMaximumLODLevel(0);
    }

    // A group of size 10 at (0, 0, -distance) with heights 0.6, 0.3, 0.1: level distances 16.67,
    // 33.33 and 100.
    LODGroup& MakeGroup(float distance)
    {
        Transform& transform = m_Objects.Make("Group");
        transform.SetPosition(Vector3f(0, 0, -distance));
        LODGroup& group = *static_cast<LODGroup*>(AddComponent(transform.GetGameObject(), ClassID(LODGroup)));
        group.SetSize(10.0f);
        LODGroup::LODArray lods(3);
        lods[0].screenRelativeHeight = 0.6f;
        lods[1].screenRelativeHeight = 0.3f;
        lods[2].screenRelativeHeight = 0.1f;
        group.SetLODs(lods);
        return group;
    }

    ScopedGameObjects m_Objects;
};
} // namespace

TEST_F(LODGroupManagerTest, LevelFromDistanceBiasAndMaximumLevel)
{
    struct Case
    {
        float distance;
        float bias;
        int maximumLevel;
        float orthoSize; // 0: perspective, 60 degrees
        int mask;
    };
    // In perspective the relative distance is distance × 2 × tan(30°) / bias: 20 × 1.1547 = 23.1
    // lies between 16.67 and 33.33, so bit 1 is set and the mask is 2. At distance 5 the value 5.8
    // would pick level 0, but the maximum level 1 raises it to level 1.
    const Case cases[] = {
        {20.0f, 1.0f, 0, 0.0f, 2},  // relative distance 23.1: level 1
        {90.0f, 1.0f, 0, 0.0f, 0},  // 104: past the last level
        {20.0f, 2.0f, 0, 0.0f, 1},  // 11.5: level 0
        {5.0f, 1.0f, 1, 0.0f, 2},   // level 0 is never shown
        {90.0f, 1.0f, 0, 10.0f, 2}, // orthographic: the view height 20 alone, whatever the distance
        {1.0f, 1.0f, 0, 60.0f, 0},  // orthographic view height 120
    };
    for (const Case& c : cases)
    {
        ScopedGameObjects objects;
        LODGroup& group = MakeGroup(c.distance);
        GetLODGroupManager().SetLODBias(c.bias);
        GetLODGroupManager().SetMaximumLODLevel(c.maximumLevel);
        CullingParameters parameters = MakeCullingParameters(c.orthoSize != 0.0f);
        parameters.orthoSize = c.orthoSize;
        // Groups of earlier cases stay in m_Objects, so the byte is looked up by this group's
        // index, not by a fixed position.
        const UInt8* masks = GetLODGroupManager().CalculateLODMasks(parameters);
        EXPECT_EQ(c.mask, masks[group.GetLODGroupIndex()])
            << c.distance << " " << c.bias << " " << c.orthoSize;
        EXPECT_EQ(kLODFadeNone, GetLODGroupManager().GetLODFade(group.GetLODGroupIndex(), UInt32(c.mask)));
    }
}

// In the fade band of level 0 (3.33 wide) both levels are drawn, the current one fading out.
TEST_F(LODGroupManagerTest, CrossFadeNearTheEndOfALevel)
{
    // Dividing by 2 × tan(30°) = 1.1547 cancels the factor the view applies, which leaves a
    // relative distance of exactly 16.
    LODGroup& group = MakeGroup(16.0f / 1.1547005f); // relative distance 16: 0.667 before level 1
    const int index = group.GetLODGroupIndex();
    // The width is written straight into the record: 20 - 16.67 = 3.33. The remaining 0.667 of
    // level 0 is then 0.667 / 3.33 = 0.2 of the band, and level 1 gets the rest, 0.8.
    GetLODGroupManager().GetRecord(index).fadeDistance = 10.0f / 0.5f - 10.0f / 0.6f;
    const UInt8* masks = GetLODGroupManager().CalculateLODMasks(MakeCullingParameters());
    EXPECT_EQ(3, masks[index]);
    EXPECT_NEAR(0.2f, GetLODGroupManager().GetLODFade(index, 1), 1e-3f);
    EXPECT_NEAR(0.8f, GetLODGroupManager().GetLODFade(index, 2), 1e-3f);
    // A renderer in both levels (mask 3) stays drawn through the change, and one with mask 0
    // belongs to no level, so neither fades.
    EXPECT_EQ(kLODFadeNone, GetLODGroupManager().GetLODFade(index, 3));
    EXPECT_EQ(kLODFadeNone, GetLODGroupManager().GetLODFade(index, 0));

    // A forced mask replaces the calculated one: distance 16 alone would give 3 again.
    GetLODGroupManager().GetRecord(index).forceLODMask = 4;
    masks = GetLODGroupManager().CalculateLODMasks(MakeCullingParameters());
    EXPECT_EQ(4, masks[index]);
}
