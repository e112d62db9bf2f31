// Sampling one clip onto a hierarchy: the wrap of the time, normalised rotations, single-key curves,
// missing targets, bool fields and material curves on the renderer's own material instance.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/WrapMode.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

namespace
{
// A curve through the given (time, value) keys with the given slope at every key.
AnimationCurve SamplingTestCurve(std::initializer_list<std::pair<float, float>> keys, float slope = 0.0f)
{
    AnimationCurve curve;
    for (const std::pair<float, float>& key : keys)
        curve.GetKeys().push_back(Keyframe{key.first, key.second, slope, slope});
    return curve;
}

// Gives each test a fresh clip and a set of scene objects. A test adds curves with SetCurve, calls
// SampleAnimation on a root and reads the result from the transforms, components or materials
// below it. TearDown destroys the clip while the scene objects still exist, since members are
// destroyed after it has run.
class SampleAnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeRendererTests();
        UseRendererMaterialCopies();
        m_Clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    }
    void TearDown() override { DestroyObjectHighLevel(m_Clip); }

    // The path is relative to the sampled root, and an empty one means the root itself. The script
    // reference is left null, so a target is described by path, class ID and attribute.
    void SetCurve(const char* path, int classID, const char* attribute, const AnimationCurve& curve)
    {
        m_Clip->SetCurve(path, classID, PPtr<MonoScript>(), attribute, &curve);
    }

    ScopedGameObjects m_Objects;
    AnimationClip* m_Clip = nullptr;
};

TEST_F(SampleAnimationTest, TimesBeyondTheClipWrapByMode)
{
    Transform& root = m_Objects.Make("Root");
    Transform& arm = m_Objects.Make("Arm", &root);
    // x = t over [0, 2] (a straight Hermite segment).
    SetCurve("Arm", ClassID(Transform), "m_LocalPosition.x", SamplingTestCurve({{0, 0}, {2, 2}}, 1.0f));
    const struct
    {
        int wrapMode;
        float expected;
    } cases[] = {{kWrapModeLoop, 0.5f},
                 {kWrapModeOnce, 2.0f},
                 {kWrapModeClampForever, 2.0f},
                 {kWrapModePingPong, 1.5f},
                 {kWrapModeDefault, 2.0f}};
    for (const auto& c : cases)
    {
        // 2.5 is half a second past the clip's end at 2. Loop wraps it to 0.5, ping-pong runs back
        // to 1.5, and the other modes, the default among them, hold the end.
        SampleAnimation(root.GetGameObject(), *m_Clip, 2.5f, c.wrapMode);
        EXPECT_NEAR(arm.GetLocalPosition().x, c.expected, 1e-5f) << "wrap mode " << c.wrapMode;
    }
    SampleAnimation(root.GetGameObject(), *m_Clip, 1.25f, kWrapModeLoop);
    EXPECT_NEAR(arm.GetLocalPosition().x, 1.25f, 1e-5f) << "inside the range the time is kept";
    // Before the range, once holds the start, while loop adds the length: -0.5 + 2 = 1.5.
    EXPECT_FLOAT_EQ(WrapClipTime(-0.5f, 0.0f, 2.0f, kWrapModeOnce), 0.0f);
    EXPECT_FLOAT_EQ(WrapClipTime(-0.5f, 0.0f, 2.0f, kWrapModeLoop), 1.5f);
}

TEST_F(SampleAnimationTest, RotationsAreStoredNormalised)
{
    Transform& root = m_Objects.Make("Root");
    Transform& a = m_Objects.Make("A", &root);
    Transform& b = m_Objects.Make("B", &root);
    // A rotation is animated as four separate float curves. x, y and z are zero for both objects,
    // so w alone decides the length of the sampled quaternion.
    for (const char* component : {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z"})
    {
        SetCurve("A", ClassID(Transform), component, SamplingTestCurve({{0, 0}, {1, 0}}));
        SetCurve("B", ClassID(Transform), component, SamplingTestCurve({{0, 0}, {1, 0}}));
    }
    SetCurve("A", ClassID(Transform), "m_LocalRotation.w", SamplingTestCurve({{0, 2}, {1, 2}}));
    SetCurve("B", ClassID(Transform), "m_LocalRotation.w", SamplingTestCurve({{0, 0}, {1, 0}}));
    // Both start away from the identity, so a w of 1 afterwards must come from sampling and not
    // from the initial rotation.
    a.SetLocalRotationWithoutNotification(Quaternionf(1, 0, 0, 0));
    b.SetLocalRotationWithoutNotification(Quaternionf(1, 0, 0, 0));
    SampleAnimation(root.GetGameObject(), *m_Clip, 0.5f, kWrapModeOnce);
    // A's sampled quaternion has length 2 and is scaled down to a w of 1. B's has length 0, which
    // cannot be divided out, hence the separate identity case.
    EXPECT_FLOAT_EQ(a.GetLocalRotation().w, 1.0f);
    EXPECT_FLOAT_EQ(a.GetLocalRotation().x, 0.0f);
    EXPECT_FLOAT_EQ(b.GetLocalRotation().w, 1.0f) << "a zero quaternion becomes the identity";
}

TEST_F(SampleAnimationTest, SingleKeysAndMissingTargetsChangeNothingSilently)
{
    Transform& root = m_Objects.Make("Root");
    AnimatedTestComponent& component = AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
    SetCurve("", ClassID(Transform), "m_LocalPosition.y", SamplingTestCurve({{0, 5}}));
    SetCurve("", ClassID(Transform), "m_LocalScale.y", SamplingTestCurve({{0, 1}, {3, 1}}));
    // No object lies at this path. The root does carry a component of this class with this field,
    // so a lookup that fell back to the root would change m_Speed to 3.
    SetCurve("Nowhere", ClassID(AnimatedTestComponent), "m_Speed", SamplingTestCurve({{0, 3}, {1, 3}}));
    // 7 differs from the curve's only value, 5, so writing the single key would show.
    root.SetLocalPosition(Vector3f(0, 7, 0));
    ScopedLogCatcher log;
    SampleAnimation(root.GetGameObject(), *m_Clip, 0.0f, kWrapModeOnce);
    EXPECT_EQ(root.GetLocalPosition().y, 7.0f) << "a single key is never sampled";
    EXPECT_EQ(component.m_Speed, 0.0f);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SampleAnimationTest, FieldsAreWrittenByKindAndTheirOwnerIsTold)
{
    Transform& root = m_Objects.Make("Root");
    AnimatedTestComponent& component = AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
    SetCurve("", ClassID(AnimatedTestComponent), "m_Speed", SamplingTestCurve({{0, 0.25f}, {1, 0.25f}}));
    // At time 0 the value 0.5 gives true, although it is well below 1. At time 1 the value 0.0005
    // counts as zero and gives false.
    SetCurve("", ClassID(AnimatedTestComponent), "m_Flag", SamplingTestCurve({{0, 0.5f}, {1, 0.0005f}}));
    const int awakes = component.m_Awakes;
    SampleAnimation(root.GetGameObject(), *m_Clip, 0.0f, kWrapModeOnce);
    EXPECT_EQ(component.m_Speed, 0.25f);
    EXPECT_TRUE(component.m_Flag);
    // One sample that writes two fields raises the count by two, so the component must cope with
    // more than one notice per sample.
    EXPECT_EQ(component.m_Awakes, awakes + 2);
    SampleAnimation(root.GetGameObject(), *m_Clip, 1.0f, kWrapModeOnce);
    EXPECT_FALSE(component.m_Flag) << "0.0005 is within the bool threshold";
}

TEST_F(SampleAnimationTest, MaterialCurvesWriteTheRenderersOwnInstance)
{
    Transform& root = m_Objects.Make("Root");
    TestRenderer& renderer = MakeRenderer(m_Objects, "Body", &root);
    Material* shared = Material::CreateMaterial(nullptr, 0);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(shared, 0);
    FastPropertyName color;
    color.SetName("_Color");
    shared->SetColor(color, ColorRGBAf(0, 0, 0, 0));
    // The suffix picks one colour component: ".g" writes green. The "[3]." prefix on the next
    // curve addresses the material at index 3, which this renderer does not have.
    SetCurve("Body", ClassID(Material), "_Color.g", SamplingTestCurve({{0, 0.75f}, {1, 0.75f}}));
    SetCurve("Body", ClassID(Material), "[3]._Color.g", SamplingTestCurve({{0, 0.5f}, {1, 0.5f}}));

    SampleAnimation(root.GetGameObject(), *m_Clip, 0.5f, kWrapModeOnce);
    // Sampling replaces the entry in the renderer's array with a copy, so the pointer has to be
    // fetched afterwards. The shared material, which other renderers could use, must keep its
    // green of 0.
    Material* own = renderer.GetMaterialArray()[0];
    ASSERT_NE(own, shared);
    EXPECT_FLOAT_EQ(own->GetColor(color).g, 0.75f);
    EXPECT_FLOAT_EQ(shared->GetColor(color).g, 0.0f);
    EXPECT_EQ(renderer.GetMaterialCount(), 1) << "a material index beyond the renderer's is not written";
    // The copy came into being during sampling and the shared material in this test; both are
    // destroyed here by hand.
    DestroyObjectHighLevel(own);
    DestroyObjectHighLevel(shared);
}
} // namespace
