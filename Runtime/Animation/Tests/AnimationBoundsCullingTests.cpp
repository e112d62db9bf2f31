// Animations culled by their bounds: the renderer scene's list, the cameras' tests of the world culling
// bounds, and the end of the frame turning unseen animations invisible.

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"
#include "Runtime/Renderer/RendererScene.h"

#include <gtest/gtest.h>

namespace
{
// The fixture runs whole frames by hand: time steps, the animation manager updates, cameras cull,
// and the end of the frame settles what is visible. The clip moves Body so that its x equals the
// clip time, which makes BodyX a record of when the animation was last sampled. The tests move the
// root in and out of view, vary the layer and distance limits, and check the scene's list of
// bounds-culled animations when culling types change or objects are destroyed, even in the middle
// of a cull.
const int kHiddenLayer = 8;

class AnimationBoundsCullingTest : public AnimationComponentTest
{
protected:
    void SetUp() override
    {
        AnimationComponentTest::SetUp();
        m_Time->SetCaptureFramerate(4); // each time step is a quarter second
        m_Root = &m_Objects->Make("Root");
        m_Body = &m_Objects->Make("Body", m_Root);
        AnimationClip& clip = MakeClip("clip", kWrapModeLoop);
        AddRamp(clip, "Body", 10.0f);
        m_Animation = &MakeAnimation(*m_Root, {&clip});
        // The box is centred on the root and reaches 1 unit each way, so moving the root moves
        // what the cameras test.
        m_Animation->SetLocalBounds(AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f)));
        m_Animation->Play("clip", Animation::kStopSameLayer);
    }
    void TearDown() override
    {
        // The scene is shared and outlives the test, so the frame is ended and its visibility
        // cleared before the base class tears down its part.
        GetRendererScene().EndFrameVisibility();
        GetRendererScene().ClearVisibility();
        AnimationComponentTest::TearDown();
    }

    // One frame: the time steps, the manager updates, each camera culls, the frame's visibility ends.
    void Frame(std::initializer_list<CullingParameters> cameras)
    {
        // The order matters: the manager must see the new time, and visibility may end only after
        // every camera has culled, since being seen by one of them is enough.
        m_Time->Update();
        m_Manager->Update();
        for (CullingParameters parameters : cameras)
            GetRendererScene().CullRenderers(parameters, &AcceptNode, nullptr);
        GetRendererScene().EndFrameVisibility();
    }
    void PlaceRoot(const Vector3f& position) { m_Root->SetPosition(position); }
    float BodyX() const { return m_Body->GetLocalPosition().x; }

    Transform* m_Root = nullptr;
    Transform* m_Body = nullptr;
    Animation* m_Animation = nullptr;

private:
    // Accepting every node leaves the outcome to the planes, layer mask and distances in the
    // culling parameters.
    static bool AcceptNode(void*, const SceneNode&, const AABB&) { return true; }
};

// The default test camera looks along negative z, so -10 lies ahead of it and +10 behind.
const Vector3f kInView(0.0f, 0.0f, -10.0f);
const Vector3f kBehindCamera(0.0f, 0.0f, 10.0f);

TEST_F(AnimationBoundsCullingTest, StopsOutsideEveryCameraAndCatchesUpWhenInView)
{
    ASSERT_TRUE(GetRendererScene().IsBoundsCulledAnimationListed(*m_Animation));
    PlaceRoot(kBehindCamera);
    Frame({MakeCullingParameters()});
    EXPECT_FALSE(m_Animation->IsVisible());
    Frame({MakeCullingParameters()});
    Frame({MakeCullingParameters()});
    EXPECT_EQ(BodyX(), 0.0f) << "culled: neither advanced nor sampled";

    // A second camera looking the other way sees it; it is updated to the current time during the cull.
    CullingParameters backwards = MakeCullingParameters();
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    Matrix4x4f turn;
    // Negating x and z is a half turn about y, so this camera looks along positive z, where the
    // root now stands.
    turn.SetScale(Vector3f(-1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(&projection, &turn, &worldToClip);
    ExtractProjectionPlanes(worldToClip, backwards.cullingPlanes);
    Frame({MakeCullingParameters(), backwards});
    EXPECT_TRUE(m_Animation->IsVisible()) << "seen by one of the frame's cameras";
    // More than two quarter-second steps have passed, so the next check tells catching up to the
    // current time apart from resuming with one more step.
    EXPECT_GT(m_Time->GetCurTime(), 0.5);
    EXPECT_FLOAT_EQ(BodyX(), float(m_Time->GetCurTime()));

    PlaceRoot(kInView);
    Frame({MakeCullingParameters()});
    EXPECT_TRUE(m_Animation->IsVisible());
    EXPECT_FLOAT_EQ(BodyX(), float(m_Time->GetCurTime()));
}

TEST_F(AnimationBoundsCullingTest, OnlyTheCamerasLayersAndDistancesSeeIt)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        bool hiddenLayer;
        int layerCull;
        float layerDistance;
        bool seen;
    };
    const Case cases[] = {
        {"in view", kInView, false, kLayerCullPlanar, 0.0f, true},
        {"behind the camera", kBehindCamera, false, kLayerCullPlanar, 0.0f, false},
        {"layer not in the mask", kInView, true, kLayerCullPlanar, 0.0f, false},
        {"beyond the spherical distance", kInView, false, kLayerCullSpherical, 5.0f, false},
        {"within the spherical distance", kInView, false, kLayerCullSpherical, 20.0f, true},
        {"beyond the planar distance", kInView, false, kLayerCullPlanar, 5.0f, false},
    };
    // One animation passes through all the cases, so position and layer are set each time and
    // visibility must change both ways.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlaceRoot(c.position);
        m_Root->GetGameObject().SetLayer(c.hiddenLayer ? kHiddenLayer : 0);
        CullingParameters parameters = MakeCullingParameters();
        parameters.cullingMask = ~(1u << kHiddenLayer);
        // A distance of 0 in the table means that the case sets no layer distance at all.
        if (c.layerDistance != 0.0f)
        {
            float distances[kNumLayers] = {};
            // Layer 0 is the animation's layer in the distance cases. The root is 10 units ahead
            // and its bounds reach 1 unit, so a limit of 5 excludes it and 20 includes it.
            distances[0] = c.layerDistance;
            const float farPlane = 1000.0f;
            SetLayerCullDistances(parameters, distances, c.layerCull == kLayerCullSpherical, farPlane,
                                  parameters.cullingPlanes[kPlaneFrustumFar].distance - farPlane);
        }
        Frame({parameters});
        EXPECT_EQ(m_Animation->IsVisible(), c.seen);
    }
}

TEST_F(AnimationBoundsCullingTest, JoinsOnceAndLeavesWithItsCullingTypeOrDestruction)
{
    RendererScene& scene = GetRendererScene();
    m_Animation->SetCullingType(Animation::kBasedOnClipBounds);
    // Waking the animation again gives it a second chance to join the list; a double entry would
    // survive the single leave below.
    m_Animation->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(scene.IsBoundsCulledAnimationListed(*m_Animation));
    m_Animation->SetCullingType(Animation::kAlwaysAnimate);
    EXPECT_FALSE(scene.IsBoundsCulledAnimationListed(*m_Animation)) << "joined once, so one leave is enough";
    m_Animation->SetCullingType(Animation::kBasedOnRenderers);
    EXPECT_FALSE(scene.IsBoundsCulledAnimationListed(*m_Animation));

    m_Animation->SetCullingType(Animation::kBasedOnUserBounds);
    ASSERT_TRUE(scene.IsBoundsCulledAnimationListed(*m_Animation));
    // Kept for its address only: after the destruction the pointer is compared with the list and
    // not followed.
    const Animation* destroyed = m_Animation;
    PlaceRoot(kInView);
    Frame({MakeCullingParameters()});
    DestroyObjectHighLevel(m_Animation);
    EXPECT_FALSE(scene.IsBoundsCulledAnimationListed(*destroyed));
    Frame({MakeCullingParameters()}); // nothing left to call: clean under the address sanitizer
}

TEST_F(AnimationBoundsCullingTest, AnAnimationDestroyedDuringTheCullIsSkippedAndTheRestAreSeen)
{
    // Moves the fixture's own animation out of view, so that only the three made below are caught
    // up during the cull.
    PlaceRoot(kBehindCamera);
    // Three animations in view, listed in this order; the second one's catch-up destroys the first.
    Animation* listed[3] = {};
    AnimatedTestComponent* field = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        Transform& root = m_Objects->Make("Listed");
        root.SetPosition(kInView);
        AnimatedTestComponent& speed =
            AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
        if (i == 1)
            field = &speed;
        AnimationClip& clip = MakeClip("listed", kWrapModeLoop);
        AddCurve(clip, "", ClassID(AnimatedTestComponent), "m_Speed", {{0, 0}, {1, 1}}, 1.0f);
        listed[i] = &MakeAnimation(root, {&clip});
        listed[i]->SetLocalBounds(AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f)));
        listed[i]->Play("listed", Animation::kStopSameLayer);
    }
    const Animation* first = listed[0];
    // The callback runs while the second animation is caught up and writes its field. Clearing
    // listed[0] keeps later frames from destroying the object twice and lets the test see that the
    // callback ran.
    field->m_OnAwake = [&listed]
    {
        if (listed[0] != nullptr)
            DestroyObjectHighLevel(listed[0]);
        listed[0] = nullptr;
    };
    Frame({MakeCullingParameters()});
    EXPECT_EQ(listed[0], nullptr);
    EXPECT_FALSE(GetRendererScene().IsBoundsCulledAnimationListed(*first));
    EXPECT_TRUE(listed[1]->IsVisible());
    EXPECT_TRUE(listed[2]->IsVisible()) << "the entries after the destroyed one are still tested";
    Frame({MakeCullingParameters()});
    EXPECT_TRUE(listed[2]->IsVisible());
    // The callback refers to the local array `listed`, which ends with this function, while the
    // component lives on until the fixture is torn down.
    field->m_OnAwake = nullptr;
}
} // namespace
