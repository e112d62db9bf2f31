// The Animation component's blending: normalised weights, layers, quaternion signs, additive states,
// mixing transforms and rebinding after a target went away.

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

namespace
{
// The tests give an Animation component clips with known values, set the layer, weight and blend
// mode of its states, sample once, and compare the fields of the animated objects with a result
// worked out by hand. Most clips hold a constant, so the outcome depends on the weights and not on
// the time. ConstantClip makes such a clip, and MakeNumberedAnimation adds many states at once to
// pass the 32-state limits. States are found again by name through GetState, so clip names and
// lookups must agree. Later tests cover mixing transforms, material curves and rebinding.
class AnimationBlendingTest : public AnimationComponentTest
{
protected:
    // A clip holding x of the local position of path at value for its whole second.
    AnimationClip& ConstantClip(const char* name, const char* path, float value)
    {
        AnimationClip& clip = MakeClip(name, kWrapModeLoop);
        // Equal keys at both ends make the sampled time irrelevant to the result.
        AddCurve(clip, path, ClassID(Transform), "m_LocalPosition.x", {{0, value}, {1, value}});
        return clip;
    }
    // An Animation on root with count states named prefix0, prefix1, ...; state i plays makeClip(name, i).
    template <class MakeClip>
    Animation& MakeNumberedAnimation(Transform& root, const char* prefix, int count, MakeClip makeClip)
    {
        Animation& animation = AddTestComponent<Animation>(root, ClassID(Animation));
        for (int i = 0; i < count; ++i)
        {
            // The same string names the clip and its state, and the tests rebuild it from prefix
            // and number to find the state.
            const std::string name = prefix + std::to_string(i);
            animation.AddClip(makeClip(name, i), name, Animation::kWholeClipFirstFrame,
                              Animation::kWholeClipLastFrame, false);
        }
        return animation;
    }
};

TEST_F(AnimationBlendingTest, WeightsAreShareOutByLayerAndNormalised)
{
    Transform& root = m_Objects->Make("Root");
    AnimationClip& low = ConstantClip("low", "", 10.0f);
    AnimationClip& high = ConstantClip("high", "", 20.0f);
    AnimationClip& other = ConstantClip("other", "", 30.0f);
    Animation& animation = MakeAnimation(root, {&low, &high, &other});

    AnimationState& lowState = *animation.GetState("low");
    AnimationState& highState = *animation.GetState("high");
    AnimationState& otherState = *animation.GetState("other");
    // Only "high" changes its layer; the other two states share the lower one. Second row: 0.7 ×
    // 20 + 0.3 × 10 = 17. Last row: layer 1 takes 0.5 and leaves 0.5, of which "low" at weight 0.5
    // takes 0.25, so the sum is 10 + 2.5 = 12.5, and dividing by the total weight 0.75 gives 50/3.
    const struct
    {
        float low, high, other;
        int highLayer;
        float expected;
    } cases[] = {
        {0.5f, 0.0f, 0.0f, 0, 10.0f},  // alone at 0.5: applied in full
        {1.0f, 0.7f, 0.0f, 1, 17.0f},  // layer 1 at 0.7 over layer 0: 0.7 and 0.3
        {1.0f, 1.0f, 0.0f, 0, 15.0f},  // same layer at 1 and 1: halves
        {1.0f, 1.0f, 0.0f, 1, 20.0f},  // a full higher layer silences the lower
        {1.0f, 1.0f, 1.0f, 1, 20.0f},  // ... both lower states
        {0.5f, 0.5f, 0.0f, 1, 50.0f / 3.0f}}; // 0.5 of layer 1, 0.25 below, normalised
    for (const auto& c : cases)
    {
        // The same three states serve every row, so layer, enabling and weight are all set anew; a
        // value left from the previous row would change the sums.
        highState.SetLayer(c.highLayer);
        AnimationState* states[] = {&lowState, &highState, &otherState};
        const float weights[] = {c.low, c.high, c.other};
        for (int i = 0; i < 3; ++i)
        {
            states[i]->SetEnabled(weights[i] > 0.0f);
            states[i]->SetWeightImmediate(weights[i], false);
        }
        animation.Sample();
        EXPECT_NEAR(root.GetLocalPosition().x, c.expected, 1e-4f)
            << c.low << " " << c.high << "@" << c.highLayer << " " << c.other;
    }
}

TEST_F(AnimationBlendingTest, MoreThanThirtyTwoStatesBlendAlike)
{
    // Beyond 32 active states every state is tested for every curve; the weights come out the same.
    Transform& root = m_Objects->Make("Root");
    // One more than 32, the smallest count that takes the path without the limit.
    const int kStates = 33;
    Animation& animation = MakeNumberedAnimation(root, "pose", kStates,
                                                 [&](const std::string& name, int i) -> AnimationClip&
                                                 { return ConstantClip(name.c_str(), "", float(i)); });
    for (int i = 0; i < kStates; ++i)
    {
        AnimationState& state = *animation.GetState("pose" + std::to_string(i));
        state.SetEnabled(true);
        state.SetWeightImmediate(1.0f, false);
        // pose0, whose clip holds 0, is alone on layer 1. The other 32 states share layer 0 with
        // equal weights.
        state.SetLayer(i == 0 ? 1 : 0);
    }
    animation.Sample();
    EXPECT_NEAR(root.GetLocalPosition().x, 0.0f, 1e-4f) << "layer 1 at full weight silences the rest";
    animation.GetState("pose0")->SetWeightImmediate(0.5f, false);
    animation.Sample();
    // The values 1 to 32 add up to 528, and 528 / 32 = 16.5. Layer 1 contributes 0.5 × 0, so the
    // expected x is 8.25.
    EXPECT_NEAR(root.GetLocalPosition().x, 0.5f * 16.5f, 1e-3f) << "half to layer 1, the mean of 1..32 for the rest";
}

TEST_F(AnimationBlendingTest, LayersSilenceOnlyTheCurvesTheyAnimate)
{
    Transform& root = m_Objects->Make("Root");
    AnimationClip& base = ConstantClip("base", "", 1.0f);
    AddCurve(base, "", ClassID(Transform), "m_LocalPosition.y", {{0, 5}, {1, 5}});
    AnimationClip& top = MakeClip("top", kWrapModeLoop);
    // The top clip has a scale curve and none for the position. At full weight on layer 1 it would
    // silence "base" altogether if layers were weighed per state instead of per curve.
    AddCurve(top, "", ClassID(Transform), "m_LocalScale.z", {{0, 3}, {1, 3}});
    Animation& animation = MakeAnimation(root, {&base, &top});
    // The layer has to be set before playing: Play with kStopSameLayer stops the states on the
    // same layer, and "top" would otherwise stop "base".
    animation.GetState("top")->SetLayer(1);
    animation.Play("base", Animation::kStopSameLayer);
    animation.Play("top", Animation::kStopSameLayer);
    animation.Sample();
    EXPECT_FLOAT_EQ(root.GetLocalPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(root.GetLocalScale().z, 3.0f);
}

TEST_F(AnimationBlendingTest, OppositeQuaternionsBlendToTheirRotation)
{
    Transform& root = m_Objects->Make("Root");
    // About 0.7071; the quaternion (0, s, 0, s) is a unit quaternion that turns by 90 degrees
    // about y.
    const float s = std::sqrt(0.5f);
    const float signs[] = {1.0f, -1.0f};
    const char* names[] = {"plus", "minus"};
    AnimationClip* clips[2];
    for (int i = 0; i < 2; ++i)
    {
        AnimationClip& clip = MakeClip(names[i], kWrapModeLoop);
        const float q[] = {0.0f, s, 0.0f, s};
        const char* components[] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z",
                                    "m_LocalRotation.w"};
        // For "minus" all four components are negated, which describes the same rotation. Adding
        // the two with equal weights and no sign correction would give the zero quaternion.
        for (int c = 0; c < 4; ++c)
            AddCurve(clip, "", ClassID(Transform), components[c], {{0, signs[i] * q[c]}, {1, signs[i] * q[c]}});
        clips[i] = &clip;
    }
    Animation& animation = MakeAnimation(root, {clips[0], clips[1]});
    for (const char* name : names)
    {
        animation.GetState(name)->SetEnabled(true);
        animation.GetState(name)->SetWeightImmediate(1.0f, false);
    }
    animation.Sample();
    const Quaternionf rotation = root.GetLocalRotation();
    // Both q and -q are correct results, so the components are compared without their sign.
    EXPECT_NEAR(std::fabs(rotation.y), s, 1e-5f);
    EXPECT_NEAR(std::fabs(rotation.w), s, 1e-5f);
    // The product has the same sign for q and -q: s × s = 0.5 either way. The opposite turn would
    // give -0.5 and a cancelled sum 0.
    EXPECT_NEAR(rotation.y * rotation.w, 0.5f, 1e-5f) << "same rotation, not cancelled";
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    Transform& root = m_Objects->Make("Root");
    AnimationClip& base = ConstantClip("base", "", 0.0f); // the whole position at 0
    AnimationClip& lift = MakeClip("lift", kWrapModeClampForever);
    // x stays at 3, so its change from the first key is 0 and it adds nothing. Adding the value
    // itself would move x by 0.5 × 3 = 1.5.
    AddCurve(lift, "", ClassID(Transform), "m_LocalPosition.x", {{0, 3}, {1, 3}});
    // At time 1 the change is 3 - 2 = 1, which at weight 0.5 raises y by 0.5 over the base pose.
    AddCurve(lift, "", ClassID(Transform), "m_LocalPosition.y", {{0, 2}, {1, 3}});
    AddCurve(lift, "", ClassID(Transform), "m_LocalPosition.z", {{0, 0}, {1, 0}});
    Animation& animation = MakeAnimation(root, {&base, &lift});
    AnimationState& additive = *animation.GetState("lift");
    additive.SetBlendMode(kAnimationBlendModeAdditive);
    animation.Play("base", Animation::kStopSameLayer);
    additive.SetEnabled(true);
    additive.SetWeightImmediate(0.5f, false);
    // This is the time of the last key. The clip clamps, so it is sampled at its end and does not
    // wrap round to the first key.
    additive.SetTime(1.0);
    animation.Sample();
    EXPECT_NEAR(root.GetLocalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(root.GetLocalPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(root.GetLocalPosition().z, 0.0f, 1e-5f);
}

TEST_F(AnimationBlendingTest, MoreThanThirtyTwoAdditiveStatesAllAdd)
{
    // Beyond 32 additive states the list moves to the heap; every state still adds its change.
    Transform& root = m_Objects->Make("Root");
    const int kStates = 33;
    Animation& animation = MakeNumberedAnimation(
        root, "lift", kStates,
        [&](const std::string& name, int) -> AnimationClip&
        {
            AnimationClip& clip = MakeClip(name.c_str(), kWrapModeClampForever);
            // The ramp runs from 0 to 1, so a state at time 1 with full weight adds exactly 1.
            AddCurve(clip, "", ClassID(Transform), "m_LocalPosition.x", {{0, 0}, {1, 1}});
            return clip;
        });
    for (int i = 0; i < kStates; ++i)
    {
        AnimationState& state = *animation.GetState("lift" + std::to_string(i));
        state.SetBlendMode(kAnimationBlendModeAdditive);
        state.SetEnabled(true);
        state.SetWeightImmediate(1.0f, false);
        state.SetTime(1.0);
    }
    animation.Sample();
    // Additive weights are not normalised against each other: 33 states give 33, where an average
    // would give 1. A state lost when the list moves to the heap would show as a smaller sum.
    EXPECT_NEAR(root.GetLocalPosition().x, float(kStates), 1e-4f);
}

TEST_F(AnimationBlendingTest, MixingTransformsLimitTransformCurvesAfterRebinding)
{
    Transform& root = m_Objects->Make("Root");
    Transform& arm = m_Objects->Make("Arm", &root);
    Transform& leg = m_Objects->Make("Leg", &root);
    AnimatedTestComponent& field = AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
    AnimationClip& clip = ConstantClip("walk", "Arm", 2.0f);
    AddCurve(clip, "Leg", ClassID(Transform), "m_LocalPosition.x", {{0, 3}, {1, 3}});
    AddCurve(clip, "", ClassID(AnimatedTestComponent), "m_Speed", {{0, 4}, {1, 4}});
    Animation& animation = MakeAnimation(root, {&clip});
    AnimationState& state = *animation.GetState("walk");
    // With a mixing transform set, the state animates the listed transform and leaves out other
    // transforms' curves: Arm gets its 2, while Leg has a curve holding 3 and stays at 0.
    state.AddMixingTransform(arm, false);
    animation.Play("walk", Animation::kStopSameLayer);
    animation.UpdateAnimation(0.0);
    EXPECT_FLOAT_EQ(arm.GetLocalPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(leg.GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(field.m_Speed, 4.0f) << "float curves are not limited";
}

TEST_F(AnimationBlendingTest, MaterialCurvesBlendIntoTheRenderersOwnMaterial)
{
    UseRendererMaterialCopies();
    Transform& root = m_Objects->Make("Root");
    TestRenderer& renderer = MakeRenderer(*m_Objects, "Body", &root);
    Material* shared = Material::CreateMaterial(nullptr, 0);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(shared, 0);
    AnimationClip& dim = MakeClip("dim", kWrapModeLoop);
    // Both states have weight 1 on the same layer, so the alpha expected below is the mean, (0.2 +
    // 0.6) / 2 = 0.4.
    AddCurve(dim, "Body", ClassID(Material), "_Color.a", {{0, 0.2f}, {1, 0.2f}});
    AnimationClip& bright = MakeClip("bright", kWrapModeLoop);
    AddCurve(bright, "Body", ClassID(Material), "_Color.a", {{0, 0.6f}, {1, 0.6f}});
    Animation& animation = MakeAnimation(root, {&dim, &bright});
    for (const char* name : {"dim", "bright"})
    {
        animation.GetState(name)->SetEnabled(true);
        animation.GetState(name)->SetWeightImmediate(1.0f, false);
    }
    animation.Sample();
    Material* own = renderer.GetMaterialArray()[0];
    // Blended values must not reach the shared material, which other renderers could use too.
    // Stopping here also matters for the clean-up: were the two pointers equal, the calls below
    // would destroy one object twice.
    ASSERT_NE(own, shared);
    FastPropertyName color;
    color.SetName("_Color");
    EXPECT_FLOAT_EQ(own->GetColor(color).a, 0.4f);
    DestroyObjectHighLevel(own);
    DestroyObjectHighLevel(shared);
}

TEST_F(AnimationBlendingTest, DestroyedTargetsAreRebound)
{
    Transform& root = m_Objects->Make("Root");
    Transform& arm = m_Objects->Make("Arm", &root);
    AnimationClip& clip = ConstantClip("wave", "Arm", 2.0f);
    Animation& animation = MakeAnimation(root, {&clip});
    animation.Play("wave", Animation::kStopSameLayer);
    animation.UpdateAnimation(0.0);
    // Proves that the curve was bound to the first Arm, so that the second half really tests a
    // rebind.
    ASSERT_FLOAT_EQ(arm.GetLocalPosition().x, 2.0f);

    // The reference `arm` is invalid from here on. The new object has the same name and parent, so
    // the clip's path "Arm" leads to it.
    DestroyObjectHighLevel(&arm.GetGameObject());
    Transform& newArm = m_Objects->Make("Arm", &root);
    // The slot bound earlier points into the destroyed transform, so this update has to look the
    // path up again before it writes.
    animation.UpdateAnimation(0.5);
    EXPECT_FLOAT_EQ(newArm.GetLocalPosition().x, 2.0f);
}
} // namespace
