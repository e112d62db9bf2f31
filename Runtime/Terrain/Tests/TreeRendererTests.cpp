// The tree renderer's pieces: the imposter's cells and billboard factors, when the imposter is drawn
// again, the frame's distances, which mesh trees fall back to billboards, the tree lights, the bend, and a
// terrain whose prototypes cannot be drawn.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <cmath>
#include <limits>

namespace
{
// Gives one prototype per entry, in order, with everything but the aspect ratio left at its
// default, so cell i of a layout belongs to aspects[i].
std::vector<TreeDatabase::Prototype> PrototypesOfAspects(const std::vector<float>& aspects)
{
    std::vector<TreeDatabase::Prototype> prototypes(aspects.size());
    for (size_t i = 0; i < aspects.size(); ++i)
        prototypes[i].treeAspectRatio = aspects[i];
    return prototypes;
}

TEST(TreeImposter, CellsSitSideBySideInThePowerOfTwoNearestTheirTotal)
{
    // 129 + 257 = 386: nearer 512 than 256 (130 is not below 126).
    const ImposterLayout two = LayoutImposterCells(PrototypesOfAspects({0.5f, 1.0f}));
    EXPECT_EQ(two.width, 512);
    ASSERT_EQ(two.cells.size(), 2u);
    EXPECT_FLOAT_EQ(two.cells[0].x, 1.0f / 512.0f);
    // Each cell is inset by one texel on either side: the first takes 128 texels and keeps 126,
    // from 1 to 127. The second starts at 128, which the inset turns into 129.
    EXPECT_FLOAT_EQ(two.cells[0].width, 128.0f / 512.0f - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(two.cells[1].x, 129.0f / 512.0f);
    EXPECT_FLOAT_EQ(two.cells[1].height, 1.0f);
    // Wide prototypes count as square; past 2048 texels the width stops and the last cells run off.
    const ImposterLayout many = LayoutImposterCells(PrototypesOfAspects(std::vector<float>(12, 3.0f)));
    EXPECT_EQ(many.width, 2048);
    // Eleven square cells of 256 texels come before the last one, so it starts at about 2816 /
    // 2048 = 1.375, past the right edge of the texture.
    EXPECT_GT(many.cells.back().x, 1.0f);
}

TEST(TreeImposter, OnlyPitchOrYawTurnsRedrawAndThePitchSetsTheBillboardFactors)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinite angles stand for a view that was never drawn. Wrapping an infinite difference can
    // yield NaN, which fails ordinary comparisons, and even then the answer has to be a redraw.
    EXPECT_TRUE(ImposterViewChanged(infinity, infinity, Vector3f(0, 0, 0)));
    EXPECT_FALSE(ImposterViewChanged(0.3f, 1.0f, Vector3f(0.3f, 1.0f, 2.5f))); // a roll alone
    // This turn and the next bracket the threshold: 0.0017 rad is about 0.097 degrees and 0.0018
    // about 0.103, so a tenth of a degree lies between them.
    EXPECT_FALSE(ImposterViewChanged(0.3f, 1.0f, Vector3f(0.3f + 0.0017f, 1.0f, 0)));
    EXPECT_TRUE(ImposterViewChanged(0.3f, 1.0f, Vector3f(0.3f, 1.0f + 0.0018f, 0)));
    // Angles wrap: just below 2 pi is just below 0.
    EXPECT_FALSE(ImposterViewChanged(0.0005f, 0.0f, Vector3f(kTwoPI - 0.0005f, 0.0f, 0)));
    // The result is the signed shortest turn from the first angle to the second: 2 pi is the same
    // direction as 0, so from 0.1 it is -0.1 and not almost a full turn.
    EXPECT_NEAR(DeltaAngleRad(0.1f, kTwoPI), -0.1f, 1e-5f);

    // Both start outside the expected results, so a factor that is not written shows up as a
    // failure.
    float heightFactor = -1.0f, fade = -1.0f;
    BillboardParamsForPitch(kHalfPI, heightFactor, fade);
    EXPECT_NEAR(heightFactor, 1.0f, 1e-5f);
    EXPECT_NEAR(fade, 1.0f, 1e-5f);
    BillboardParamsForPitch(0.0f, heightFactor, fade);
    EXPECT_FLOAT_EQ(heightFactor, 0.0f);
    EXPECT_FLOAT_EQ(fade, 0.1f);
    // Looking up (a pitch past 270 degrees) is a negative pitch: the same factors as looking down.
    float up = 0.0f, upFade = 0.0f;
    BillboardParamsForPitch(kTwoPI - 1.2f, up, upFade);
    BillboardParamsForPitch(1.2f, heightFactor, fade);
    EXPECT_NEAR(up, heightFactor, 1e-5f);
    EXPECT_NEAR(upFade, fade, 1e-5f);
}

TEST(TreeRendering, DistancesClampTheCrossFadeAndWithoutBillboardsEndAtTheBillboardDistance)
{
    // The first three are plain distances and a length, as a caller passes them. Of the expected
    // values the two distances are squared, while the cross fade stays a length.
    struct Case
    {
        float billboard, tree, fade;
        bool billboards;
        float sqrTree, sqrStart, crossFade;
    };
    const Case cases[] = {
        {50, 200, 10, true, 200 * 200, 50 * 50, 10},
        {50, 60, 30, true, 60 * 60, 50 * 50, 10},   // clamped to the band up to the tree distance
        {50, 200, -5, true, 200 * 200, 50 * 50, 0}, // a negative length is none
        {300, 200, 10, true, 200 * 200, 200 * 200, 0},
        {50, 200, 10, false, 50 * 50, 50 * 50, 0}, // no billboards: nothing past 50, no fade
    };
    for (const Case& c : cases)
    {
        const TreeRenderDistances d = ComputeTreeRenderDistances(c.billboard, c.tree, c.fade, c.billboards);
        EXPECT_FLOAT_EQ(d.sqrTreeDistance, c.sqrTree);
        EXPECT_FLOAT_EQ(d.sqrBillboardStart, c.sqrStart);
        EXPECT_FLOAT_EQ(d.crossFadeLength, c.crossFade);
        // The mesh end is the billboard start plus the fade, added before squaring: for the first
        // case (50 + 10)^2 = 3600, not 50^2 + 10^2.
        EXPECT_FLOAT_EQ(d.sqrMeshEnd, (std::sqrt(c.sqrStart) + c.crossFade) * (std::sqrt(c.sqrStart) + c.crossFade));
    }
    // The fade runs from 1 at the billboard start to 0 at the mesh end, and is 1 without a band.
    EXPECT_FLOAT_EQ(TreeCrossFade(40.0, 60.0, 10.0f), 1.0f);
    // Distance left to the mesh end over the fade length: (60 - 55) / 10 = 0.5. At 40 the same
    // quotient is 2, which is held at 1.
    EXPECT_FLOAT_EQ(TreeCrossFade(55.0, 60.0, 10.0f), 0.5f);
    EXPECT_FLOAT_EQ(TreeCrossFade(60.0, 60.0, 10.0f), 0.0f);
    // A zero length must not be divided by, and the fade is 1 even beyond the mesh end.
    EXPECT_FLOAT_EQ(TreeCrossFade(80.0, 60.0, 0.0f), 1.0f);
}

TEST(TreeRendering, TheFarthestMeshTreesBeyondTheMaximumBecomeBillboards)
{
    std::vector<TreeInstance> meshTrees(5);
    const float distances[] = {9, 25, 4, 16, 1};
    for (size_t i = 0; i < meshTrees.size(); ++i)
        meshTrees[i].temporaryDistance = distances[i];
    std::vector<TreeInstance> billboards(1);
    billboards[0].temporaryDistance = 100;
    // With room for three, 25 and 16 leave the mesh list and 9, 4, 1 stay. The moved trees go
    // behind the billboard already listed, so that one keeps its place.
    LimitMeshTrees(meshTrees, billboards, 3);
    ASSERT_EQ(meshTrees.size(), 3u);
    EXPECT_FLOAT_EQ(meshTrees[0].temporaryDistance, 9);
    EXPECT_FLOAT_EQ(meshTrees[2].temporaryDistance, 1);
    ASSERT_EQ(billboards.size(), 3u);
    EXPECT_FLOAT_EQ(billboards[0].temporaryDistance, 100);
    EXPECT_FLOAT_EQ(billboards[1].temporaryDistance, 25);
    EXPECT_FLOAT_EQ(billboards[2].temporaryDistance, 16);
}

// Keeps a time manager registered in the manager context for as long as a test runs.
class TreeRendererTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The base class tears down first, while the time manager is still registered. The
        // context's pointer is then cleared before the object is destroyed, so it never refers to
        // a dead manager.
        TerrainTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
    }

    // The light's direction comes from its transform's rotation; the identity faces +z.
    Light& MakeLight(const ColorRGBAf& colour, float intensity, const Quaternionf& rotation)
    {
        Transform& transform = m_Objects->Make("Light");
        transform.SetRotation(rotation);
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetColor(colour);
        light.SetIntensity(intensity);
        return light;
    }

    Object* m_Time = nullptr;
};

void ExpectGlobal(const char* name, float x, float y, float z, float w)
{
    const float* v = GetGlobalProperties().GetVector(MakeFastPropertyName(name));
    // A property that was never set comes back as null. The assertion leaves only this helper,
    // before the reads below, and the calling test goes on.
    ASSERT_NE(v, nullptr) << name;
    EXPECT_NEAR(v[0], x, 1e-5f) << name;
    EXPECT_NEAR(v[1], y, 1e-5f) << name;
    EXPECT_NEAR(v[2], z, 1e-5f) << name;
    EXPECT_NEAR(v[3], w, 1e-5f) << name;
}

TEST_F(TreeRendererTest, OnlyFourLightsReachTheShadersAndMissingOnesAreBlack)
{
    // Slot 2 starts out white, so finding it black below proves that unused slots are overwritten.
    // Global properties outlive a call and would otherwise keep an earlier light.
    GetGlobalProperties().SetVector(MakeFastPropertyName("_TerrainTreeLightColors2"), 1, 1, 1, 1);
    Light& down = MakeLight(ColorRGBAf(1, 0.5f, 0.25f, 1), 2.0f,
                            Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))); // forward is -y
    Light& ahead = MakeLight(ColorRGBAf(0, 1, 0, 1), 1.0f, Quaternionf::identity());
    SetTreeLightProperties({&down, nullptr});
    // The stored direction points towards the light, the reverse of its forward axis: -y becomes
    // +y.
    ExpectGlobal("_TerrainTreeLightDirections0", 0, 1, 0, 0);
    // Colour times intensity, alpha included: (1, 0.5, 0.25, 1) * 2.
    ExpectGlobal("_TerrainTreeLightColors0", 2, 1, 0.5f, 2);
    ExpectGlobal("_TerrainTreeLightColors1", 0, 0, 0, 0); // a null entry counts as black
    ExpectGlobal("_TerrainTreeLightColors2", 0, 0, 0, 0);
    ExpectGlobal("_TerrainTreeLightColors3", 0, 0, 0, 0);

    // The fourth entry differs from the first three, so slot 3 shows that lights keep their list
    // order. The fifth has no slot and is dropped.
    SetTreeLightProperties({&down, &down, &down, &ahead, &ahead});
    ExpectGlobal("_TerrainTreeLightDirections3", 0, 0, -1, 0);
    ExpectGlobal("_TerrainTreeLightColors3", 0, 1, 0, 1);
    // Null means the name was never set at all, which holds only while nothing else in the process
    // sets it.
    EXPECT_EQ(GetGlobalProperties().GetVector(MakeFastPropertyName("_TerrainTreeLightColors4")), nullptr);
}

TEST_F(TreeRendererTest, WithoutWindATreeStandsStraight)
{
    Matrix4x4f bend;
    // No wind zone exists here, so the wind is zero and gives no direction to bend in; the matrix
    // must still come out as the identity.
    const Vector4f wind = ComputeTreeBend(AABB(Vector3f(3, 2, 1), Vector3f(1, 2, 1)), 1.0f, 0.0f, bend);
    EXPECT_EQ(wind, Vector4f(0, 0, 0, 0));
    EXPECT_TRUE(bend.IsIdentity());
}

TEST_F(TreeRendererTest, ATerrainWhosePrototypesHaveNoMaterialsDrawsNothing)
{
    TerrainData* data = NewTerrainData(33);
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.SetTreePrototypes(std::vector<TreePrototype>(1)); // no prefab: an empty prototype
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0, 0.5f);
    // The tree is added before the renderer is built, so the missing materials, not an empty
    // instance list, are what leaves it inactive.
    trees.GetInstances().push_back(tree);
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    EXPECT_FALSE(renderer.IsActive());
    renderer.ReloadTrees();
    // Index 0 is a valid instance, yet an inactive renderer has no tree nodes to put it in: both
    // calls must return without building any.
    renderer.InjectTree(0);
    EXPECT_EQ(renderer.GetRoot(), nullptr);
    EXPECT_EQ(renderer.GetImposter(), nullptr);
    EXPECT_EQ(renderer.GetBillboardMaterial(), nullptr);
    DestroyObjectHighLevel(data);
}
} // namespace
