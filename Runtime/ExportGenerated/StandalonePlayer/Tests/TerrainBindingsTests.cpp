// The terrain data and terrain collider bindings as scripts use them: heights and splat maps written
// and read back, and the rectangles the bindings refuse before anything is written.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
// Runs the terrain fixtures against native terrain data, colliders, trees, wind zones and
// renderers, comparing the script's summary text with the expected one and, in places, with the
// native object. Tests that need terrain data build it by hand: Reset first, then the heightmap
// resolution and any detail prototypes, then usually AwakeFromLoad. Much of the checking concerns
// refused input, which has to raise or log and leave the stored data as it was. Objects a test
// makes natively are destroyed at its end.
class TerrainBindings : public BindingTest
{
};

TEST_F(TerrainBindings, HeightRectanglesOffTheGridRaiseAndWriteNothing)
{
    // The same text is expected five times, once for each refused rectangle in the list below.
    const char outOfBounds[] = "ZeltaException: Trying to access out-of-bounds terrain height information.";
    EXPECT_EQ(CallStrings("TerrainFixture", "Heights"),
              (std::vector<std::string>{"33 33 33 2 10", "0.5 0.25 1 0 0.75 0.125", "5", outOfBounds,
                                        outOfBounds, outOfBounds, outOfBounds, outOfBounds, "0"}));
}

TEST_F(TerrainBindings, ASizeThatIsNoNumberOrNegativeIsRefused)
{
    ScopedLogCatcher log;
    // Each refused size has one bad axis: -1, NaN or minus infinity. The good axes aren't taken on
    // their own; the size still reads 64 10 32 afterwards.
    EXPECT_EQ(Call("TerrainFixture", "RefusedSizes"), "64 10 32");
    EXPECT_TRUE(log.Contains(
        "Terrain size must be a finite, non-negative number on each axis; (64, -1, 32) refused."));
    EXPECT_TRUE(log.Contains("nan, 10, 32) refused.")); // C#'s NaN has its sign bit set
    EXPECT_TRUE(log.Contains("(64, 10, -inf) refused."));
}

TEST_F(TerrainBindings, AlphamapBlocksRoundTripAndBadBlocksRaise)
{
    // The weights 0.251 and 0.749 are 64/255 and 191/255 to three places: values near a quarter
    // and three quarters come back in steps of 1/255, so an exact 0.25 can't be expected.
    EXPECT_EQ(CallStrings("TerrainFixture", "Alphamaps"),
              (std::vector<std::string>{"2 1 16 True True", "0.251 0.749 1 0", "4 5 15",
                                        "ArgumentException: Width or height out of bounds",
                                        "ArgumentException: X or Y base out of bounds",
                                        "ArgumentException: Float array size wrong (layers changed?)",
                                        "NullReferenceException: (null)", "2"}));
}

TEST_F(TerrainBindings, ATerrainColliderTakesAndDropsItsData)
{
    // The physics manager is made sure of before the collider is added, as the collider belongs to
    // the physics side.
    EnsureManager(ManagerContext::kPhysicsManager, ClassID(PhysicsManager));
    GameObject& ground = NewGameObject("Terrain Ground");
    auto* collider = static_cast<TerrainCollider*>(AddComponent(ground, ClassID(TerrainCollider)));
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    // 33 samples along a side span 32 cells; heightmap sides are a power of two plus one.
    data->GetHeightmap().SetResolution(33);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Call("TerrainFixture", "Collider",
                   {ObjectToScriptingObject(collider), ObjectToScriptingObject(data)}),
              "True True");
    // The script has seen the data both taken and dropped; this confirms that the native collider
    // ends with no terrain data.
    EXPECT_EQ(collider->GetTerrainData(), nullptr);
    DestroyObjectHighLevel(&ground);
    DestroyObjectHighLevel(data);
}

TEST_F(TerrainBindings, TreesRoundTripThroughTheTerrainData)
{
    // A bare game object with nothing to render is enough as a tree prefab here, because the test
    // is about stored values and not drawing.
    GameObject& prefab = NewGameObject("Oak");
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    ScopedLogCatcher log; // neither prototype can be drawn
    EXPECT_EQ(
        Call("TerrainFixture", "Trees", {ObjectToScriptingObject(data), ObjectToScriptingObject(&prefab)}),
        "2 True 0.5 True | 0 1 1 1 | 1 1 0.25 2 1 | 2 False (null)");
    // With two prototypes the valid indices are 0 and 1, so 7 and, further down, -1 fall outside
    // on either side.
    EXPECT_TRUE(
        log.Contains("Tree prototype index 7 is out of range: the terrain data has 2 tree prototypes."));
    // One bad tree refuses the whole assignment: the earlier trees stay, instead of the good
    // entries being taken and the bad one skipped. The match starts at "nan" so that a sign in
    // front of it doesn't matter.
    EXPECT_TRUE(
        log.Contains("nan, 0, 0.5), width scale 1, height scale 2; the trees are kept as they were."));
    EXPECT_TRUE(log.Contains("not position (0.5, 0, 0.5), width scale 1, height scale inf"));
    EXPECT_TRUE(
        log.Contains("Tree prototype index -1 is out of range: the terrain data has 2 tree prototypes."));
    DestroyObjectHighLevel(data);
    DestroyObjectHighLevel(&prefab);
}

TEST_F(TerrainBindings, DetailLayersRoundTripThroughTheTerrainData)
{
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    // One prototype gives the script a detail layer to write to and read from.
    data->GetDetailDatabase().GetDetailPrototypes().resize(1);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The two oversized rectangles have areas beyond 32 bits: 100000 x 100000 is 10000000000,
    // which would wrap to 1410065408, and 2147483647 x 2 would wrap to -2. The sides must
    // therefore be compared with the grid, not the product. The first is measured against a grid
    // of 0 x 0, before there is a resolution; the later ones against 32 x 32, where 33 rows are
    // one too many.
    EXPECT_EQ(
        Call("TerrainFixture", "Details", {ObjectToScriptingObject(data)}),
        "0.5 2 0.5 32 32 4 255 0 1 0 0 1024"
        " | Width or height out of bounds: a 2147483647 x 2 rectangle is larger than the detail grid (0 x 0)"
        " | Width or height out of bounds: a 100000 x 100000 rectangle is larger than the detail grid (32 x 32)"
        " | 33 rows refused"
        " | X or Y base out of bounds: a 3 x 3 rectangle at (-5, -5) lies outside the detail grid (32 x 32)"
        " | far edge refused | write refused | query refused | 4 7");
    DestroyObjectHighLevel(data);
}

TEST_F(TerrainBindings, DetailPrototypesRoundTripAndTakeTheDefaultLightmapFactor)
{
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    data->GetDetailDatabase().GetDetailPrototypes().resize(1);
    // Set to something other than 1, so that the check at the end can tell a factor replaced by
    // the default from one left untouched.
    data->GetDetailDatabase().GetDetailPrototypes()[0].lightmapFactor = 0.25f;
    EXPECT_EQ(Call("TerrainFixture", "DetailPrototypes", {ObjectToScriptingObject(data)}),
              "null element 2 0.25 1 GrassBillboard 2 True 3 Grass True");
    // An assertion, because the next line indexes the list and must not run if it came back with
    // the wrong size.
    ASSERT_EQ(data->GetDetailDatabase().GetDetailPrototypes().size(), 2u);
    EXPECT_EQ(data->GetDetailDatabase().GetDetailPrototypes()[0].lightmapFactor, 1.0f);
    DestroyObjectHighLevel(data);
}

TEST_F(TerrainBindings, ATreeRendererRaisesOnceCleanedUp)
{
    // One game object carries both the camera and the light the tree renderer is given, so
    // destroying it at the end removes both.
    GameObject& viewer = NewGameObject("Tree Viewer");
    auto* camera = static_cast<Camera*>(AddComponent(viewer, ClassID(Camera)));
    auto* light = static_cast<Light*>(AddComponent(viewer, ClassID(Light)));
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The text lists the outcomes in call order. Calls made after the clean-up must end in a
    // managed exception and not reach a native renderer that is gone.
    EXPECT_EQ(Call("TerrainFixture", "TreeRendererLifetime",
                   {ObjectToScriptingObject(data), ObjectToScriptingObject(camera), ObjectToScriptingObject(light)}),
              "3 ok NullReferenceException ok ok NullReferenceException NullReferenceException");
    DestroyObjectHighLevel(data);
    DestroyObjectHighLevel(&viewer);
}

TEST_F(TerrainBindings, TerrainRendererCallsAfterDisposeOrWithoutAWrapperRaise)
{
    auto* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The first use succeeds; the three calls after it have no live native renderer behind them
    // and raise.
    EXPECT_EQ(Call("TerrainFixture", "TerrainRendererLifetime", {ObjectToScriptingObject(data)}),
              "ok NullReferenceException NullReferenceException NullReferenceException");
    DestroyObjectHighLevel(data);
}

TEST_F(TerrainBindings, WindZonePropertiesStoreWhatTheyAreGivenAndTreeDataStaysNull)
{
    GameObject& windy = NewGameObject("Windy Tree");
    auto* zone = static_cast<WindZone*>(AddComponent(windy, ClassID(WindZone)));
    auto* tree = static_cast<Tree*>(AddComponent(windy, ClassID(Tree)));
    EXPECT_EQ(
        Call("TerrainFixture", "WindAndTree", {ObjectToScriptingObject(zone), ObjectToScriptingObject(tree)}),
        "3 -1 2.5 0.25 4 0.5 True");
    // A negative radius is kept as given: the native zone holds -1, neither clamped to 0 nor
    // refused.
    EXPECT_EQ(zone->GetRadius(), -1.0f);
    DestroyObjectHighLevel(&windy);
}
} // namespace
