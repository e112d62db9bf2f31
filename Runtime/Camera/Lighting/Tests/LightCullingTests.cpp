// Per-camera light culling: which lights get records, their visibility, shadow range, bounds and
// screen rectangles; and the culling run as a job giving what the inline culling gives.
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Matches by the light's address and gives null when the light has no record. The result points
// into the list, so the list must outlive it.
const VisibleLight* FindRecord(const VisibleLightList& records, const Light& light)
{
    for (const VisibleLight& record : records)
    {
        if (record.light == &light)
            return &record;
    }
    return nullptr;
}

// The camera's lights culled inline.
VisibleLightList CullInline(const TestCameraCulling& camera)
{
    GetLightManager().StartLightCulling(camera.parameters, false);
    GetLightManager().FinishLightCulling();
    // The copy has to be made before EndLightCulling, which empties the manager's own list.
    VisibleLightList records(GetLightManager().GetVisibleLights());
    GetLightManager().EndLightCulling();
    return records;
}
} // namespace

// The lights share one place in front of the camera, so a missing record can only come from the
// property set on that light: an empty culling mask, too little intensity, the area type or
// baked-only lightmapping.
TEST_F(LightingTest, CullingSkipsLightsThatLightNothing)
{
    TestCameraCulling camera;
    Light& masked = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    masked.SetCullingMask(0);
    Light& dim = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    dim.SetIntensity(0.005f);
    Light& area = MakeLight(kLightArea, Vector3f(0, 0, -10));
    Light& baked = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    baked.SetActuallyLightmapped(true);
    baked.SetLightmapping(kLightmappingBakedOnly);
    Light& kept = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    // Together with the 0.005 above, this brackets the intensity limit: 0.01 still gets a record.
    kept.SetIntensity(0.01f);

    const VisibleLightList records = CullInline(camera);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].light, &kept);
    EXPECT_EQ(FindRecord(records, masked), nullptr);
    EXPECT_EQ(FindRecord(records, dim), nullptr);
    EXPECT_EQ(FindRecord(records, area), nullptr);
    EXPECT_EQ(FindRecord(records, baked), nullptr);
}

// A light that can light something keeps its record even when it is not visible. All five lights
// are therefore found here, and the FindRecord results can be dereferenced once the size has been
// asserted.
TEST_F(LightingTest, CullingRecordsVisibilityBoundsAndScreenRectangles)
{
    TestCameraCulling camera;
    Light& sun = MakeLight(kLightDirectional);
    Light& ahead = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    ahead.SetRange(2.0f);
    Light& behind = MakeLight(kLightPoint, Vector3f(0, 0, 20));
    behind.SetRange(5.0f);
    // A rectangle that is not zero beforehand, so the zeros expected below show that culling wrote
    // them.
    behind.SetScreenRect(0.5f, 0.5f, 0.5f, 0.5f);
    Light& bakedFar = MakeLight(kLightPoint, Vector3f(0, 0, -80));
    bakedFar.SetActuallyLightmapped(true); // auto lightmapping beyond the shadow distance
    bakedFar.SetRange(5.0f);
    // A spot pointing down -z (turned 180 degrees about y) from 5 units ahead.
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, -5), Quaternionf(0, 1, 0, 0));
    spot.SetRange(10.0f);
    spot.SetSpotAngle(90.0f);
    spot.Precalc();

    const VisibleLightList records = CullInline(camera);
    ASSERT_EQ(records.size(), 5u);

    const VisibleLight& sunRecord = *FindRecord(records, sun);
    EXPECT_TRUE(sunRecord.visible);
    EXPECT_TRUE(sunRecord.inShadowRange);
    // Minus infinity puts a directional light ahead of any finite depth, as it has no place along
    // the view.
    EXPECT_EQ(sunRecord.viewDepth, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isinf(sunRecord.bounds.GetExtent().x));
    EXPECT_EQ(sunRecord.bounds.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(std::vector<float>(sun.GetScreenRect(), sun.GetScreenRect() + 4),
              (std::vector<float>{0, 0, 1, 1}));

    const VisibleLight& aheadRecord = *FindRecord(records, ahead);
    EXPECT_TRUE(aheadRecord.visible);
    EXPECT_TRUE(aheadRecord.inShadowRange);
    EXPECT_FLOAT_EQ(aheadRecord.viewDepth, 10.0f);
    EXPECT_EQ(aheadRecord.bounds.GetCenter(), Vector3f(0, 0, -10));
    EXPECT_EQ(aheadRecord.bounds.GetExtent(), Vector3f(2, 2, 2));
    // The box of +-2 at depth 8 (its near face) spans 2 / (8 tan 30) of the half view each way.
    const float halfWidth = 2.0f / (8.0f * std::tan(30.0f * 3.14159265f / 180.0f)) * 0.5f;
    // halfWidth is 2 / 4.619 * 0.5 = 0.2165, so the rectangle starts at 0.2835 and is 0.433 wide.
    // The height is expected to be the same because the test view is square.
    EXPECT_NEAR(ahead.GetScreenRect()[0], 0.5f - halfWidth, 1e-4f);
    EXPECT_NEAR(ahead.GetScreenRect()[2], 2.0f * halfWidth, 1e-4f);
    EXPECT_NEAR(ahead.GetScreenRect()[3], 2.0f * halfWidth, 1e-4f);

    const VisibleLight& behindRecord = *FindRecord(records, behind);
    EXPECT_FALSE(behindRecord.visible);
    EXPECT_EQ(std::vector<float>(behind.GetScreenRect(), behind.GetScreenRect() + 4),
              (std::vector<float>{0, 0, 0, 0}));

    const VisibleLight& bakedRecord = *FindRecord(records, bakedFar);
    // Unlike the baked-only light of the test above, an auto light that is already in the
    // lightmaps keeps its record; out of shadow range it just stops being visible.
    EXPECT_FALSE(bakedRecord.inShadowRange);
    EXPECT_FALSE(bakedRecord.visible);

    const VisibleLight& spotRecord = *FindRecord(records, spot);
    EXPECT_TRUE(spotRecord.visible);
    // The pyramid: apex at z -5, far corners at z -15, +-10 in x and y.
    EXPECT_NEAR(spotRecord.bounds.GetCenter().z, -10.0f, 1e-4f);
    // Half of the 90 degree angle has a tangent of 1, so the range of 10 gives a half width of 10
    // at the far end.
    EXPECT_NEAR(spotRecord.bounds.GetExtent().x, 10.0f, 1e-4f);
    EXPECT_NEAR(spotRecord.bounds.GetExtent().z, 5.0f, 1e-4f);
}

// Culls the same random lights twice, inline and then as a job, and expects the same records in
// the same order. The inline result is a copy, so it survives the second culling.
TEST_F(LightingTest, CullingAsAJobEqualsInlineCulling)
{
    // A scheduler that already exists is used and left running; the test destroys only one it
    // created itself.
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
        CreateJobScheduler(4);
    TestCameraCulling camera;
    // The fixed seed gives the same lights on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
    {
        // Point lights are listed twice and so make up about half of the lights. The factor 3.999
        // below keeps the truncated index at 3 or less even if the random value reaches 1.
        const int types[] = {kLightSpot, kLightDirectional, kLightPoint, kLightPoint};
        const Quaternionf rotation = SafeNormalize(
            Quaternionf(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f));
        Light& light =
            MakeLight(types[int(unit(random) * 3.999f)],
                      Vector3f(coordinate(random), coordinate(random), coordinate(random)), rotation);
        light.SetRange(1.0f + 20.0f * unit(random));
        light.SetSpotAngle(10.0f + 100.0f * unit(random));
        // About one light in twenty gets no intensity and hence no record, which makes the two
        // runs leave out the same lights too.
        light.SetIntensity(unit(random) < 0.05f ? 0.0f : 1.0f);
        light.SetActuallyLightmapped(unit(random) < 0.3f);
        light.Precalc();
    }

    const VisibleLightList inlineRecords = CullInline(camera);
    LightManager& manager = GetLightManager();
    manager.StartLightCulling(camera.parameters, true);
    // The job's records may be read only after this call.
    manager.FinishLightCulling();
    // A reference to the manager's list, not a copy, so the comparison has to be over before
    // EndLightCulling.
    const VisibleLightList& jobRecords = manager.GetVisibleLights();
    ASSERT_EQ(jobRecords.size(), inlineRecords.size());
    // About 950 of the 1000 lights should remain; the bound keeps two nearly empty lists from
    // passing as equal.
    EXPECT_GT(inlineRecords.size(), 900u);
    int visible = 0;
    for (size_t i = 0; i < jobRecords.size(); ++i)
    {
        const VisibleLight& a = inlineRecords[i];
        const VisibleLight& b = jobRecords[i];
        // Stops at the first light out of order, since comparing the fields of two different
        // lights would say nothing.
        ASSERT_EQ(a.light, b.light);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.inShadowRange, b.inShadowRange);
        // Exact equality is meant: both ways must do the same arithmetic, and the minus infinity
        // of directional lights compares equal as well.
        EXPECT_EQ(a.viewDepth, b.viewDepth);
        EXPECT_EQ(a.bounds.GetCenter(), b.bounds.GetCenter());
        visible += b.visible ? 1 : 0;
    }
    // Guards against a set-up in which nearly all lights are culled and the visibility comparison
    // proves little.
    EXPECT_GT(visible, 10);
    manager.EndLightCulling();
    EXPECT_TRUE(manager.GetVisibleLights().empty());
    if (ownScheduler)
        DestroyJobScheduler();
}
