// Controller records and layer evaluation: the records a controller's animator keeps (defaults, the
// leaf capacity, release on a refusal), the state machines driven together, and one layer's clips
// turned into its pose, delta, gravity weight and curve values, with the interruption snapshot.

#include "Runtime/Animation/Skeletal/Tests/ControllerFixture.h"

#include <cstring>

using namespace controllerfixture;
using skeletaltest::Near;

namespace
{
// A layer output as the controller evaluation prepares it.
struct LayerOutput
{
    BlendingState state;

    explicit LayerOutput(Rig& rig)
    {
        // The state writes into buffers of the rig's workspaces, so it is set up after Build and
        // the rig must outlive it. Evaluating again overwrites the same pose, and a test that
        // needs an earlier result has to copy it first.
        state.m_Pose.Reset(rig.controllerWorkspace->m_LayerPose);
        state.m_SkeletonPose.Reset(rig.workspace->m_SkeletonPoses[0]);
        state.m_SkeletonPoseMaskCount = rig.workspace->m_NodeCount;
        state.m_SkeletonPoseMask.Reset(rig.workspace->m_NodeFlags);
    }
    const xform& Node(UInt32 node) const { return state.m_SkeletonPose->m_X[node]; }
};

void EvaluateBaseLayer(Rig& rig, LayerOutput& output, UInt32 layer = 0)
{
    // The step comes first because the layer is evaluated from the state machine output that the
    // step produces.
    rig.Step();
    EvaluateLayer(layer, *rig.avatar, rig.input, output.state, *rig.memory, *rig.workspace, *rig.controller, rig.tables);
}

float LayerValue(Rig& rig, const char* name)
{
    // Two index spaces meet here: the name's hash finds the parameter's place among all
    // parameters, and m_Index is its place among the values of its own type. The name must be that
    // of a float parameter.
    const ValueConstant& p = rig.controller->m_Values->m_ValueArray[FindValueIndex(rig.controller->m_Values.Get(), ID(name))];
    return rig.controllerWorkspace->m_LayerValues->m_FloatValues[p.m_Index];
}

float LayerWeight(Rig& rig, const char* name)
{
    // Weights are kept per parameter whatever its type, so the place among all parameters is used
    // directly, without m_Index.
    return rig.controllerWorkspace->m_ParameterWeights[FindValueIndex(rig.controller->m_Values.Get(), ID(name))];
}
} // namespace

TEST(ControllerMemoryTest, NewRecordsHoldTheDefaultsAndTheWorstCaseCapacity)
{
    Rig rig;
    rig.Build({LayerSetup{}, LayerSetup{}});
    EXPECT_FLOAT_EQ(rig.Parameter("Curve"), 7) << "default values";
    EXPECT_FALSE(rig.controllerMemory->m_IsAdditionalArray[0]);
    EXPECT_EQ(rig.controllerMemory->m_LayerWeights[1], 0.0f);
    EXPECT_EQ(rig.controllerMemory->m_InteruptedTransitionsBlendingStateArray[1].m_AdditionalValueCount, 3u);
    EXPECT_EQ(rig.controllerWorkspace->m_Blending->m_Capacity, 4u) << "a transition of two 2-leaf states";
    EXPECT_EQ(rig.memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(rig.memory->m_FirstEval);
    EXPECT_EQ(rig.workspace->m_HumanSkeletonPoses[0], nullptr) << "a generic avatar";

    // Every creator refused at each of its allocations in turn releases what it built.
    for (bool human : {false, true})
    {
        const AvatarConstant& avatar = *avatartest::BuildAvatarConstant(rig.arena, human);
        // Each round lets one more allocation through before the refusal. The loop has no upper
        // bound of its own and ends with the first round in which all four creators succeed.
        for (int refuse = 0;; ++refuse)
        {
            skeletaltest::RefusingAllocator allocator(refuse);
            // Each record is created only if the one before it was, so a refusal leaves the later
            // pointers null.
            AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, allocator);
            AvatarOutput* output = workspace != nullptr ? CreateAvatarOutput(avatar, allocator) : nullptr;
            ControllerMemory* memory = output != nullptr ? CreateControllerMemory(*rig.controller, avatar, allocator) : nullptr;
            ControllerWorkspace* controllerWorkspace =
                memory != nullptr ? CreateControllerWorkspace(*rig.controller, avatar, allocator) : nullptr;
            const bool built = controllerWorkspace != nullptr;
            if (human && built)
            {
                EXPECT_NE(workspace->m_HumanSkeletonPoses[2], nullptr);
            }
            // Runs after failed rounds as well, in reverse order of creation, with null for the
            // records that were not built. Nothing may remain held afterwards, neither by these
            // records nor by the creator that was refused halfway.
            DestroyControllerWorkspace(controllerWorkspace, allocator);
            DestroyControllerMemory(memory, allocator);
            DestroyAvatarOutput(output, allocator);
            DestroyAvatarWorkspace(workspace, allocator);
            ASSERT_EQ(allocator.Held(), 0u) << "refused at " << refuse;
            if (built)
                break;
        }
    }
}

TEST(ControllerMemoryTest, StateMachinesAdvanceTogetherAndOnlyTheFirstTakesAForcedTime)
{
    Rig rig;
    rig.Build({LayerSetup{}, LayerSetup{}});
    rig.input.m_ForceStateTime = true;
    rig.input.m_ForcedNormalizedTime = 0.5f;
    rig.Step();
    // Layer 0 takes the forced 0.5, while layer 1 advances by the ordinary step to 0.1.
    EXPECT_FLOAT_EQ(rig.controllerWorkspace->m_StateMachineOutput[0]->m_Left.m_NormalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(rig.controllerWorkspace->m_StateMachineOutput[1]->m_Left.m_NormalizedTime, 0.1f);
    EXPECT_TRUE(rig.workspace->m_IKOnFeet) << "the states ask for feet IK";
    UpdateStateMachines(*rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace, nullptr);
    EXPECT_FLOAT_EQ(rig.controllerWorkspace->m_StateMachineOutput[1]->m_Left.m_NormalizedTime, 0.1f) << "no controller";
}

TEST(LayerEvaluationTest, ALayerWithoutLeavesGivesTheDefaultPoseAndNoGravity)
{
    for (bool human : {false, true})
    {
        Rig rig(human);
        LayerSetup empty;
        // State 2 is "Empty", which has no clips to play.
        empty.defaultState = 2;
        rig.Build({empty});
        LayerOutput output(rig);
        // Stale values go in first, so the zeros expected below show that the evaluation clears
        // them instead of leaving them alone.
        output.state.m_GravityWeight = 0.5f;
        rig.controllerWorkspace->m_LayerPose->m_DoFArray[3] = 0.25f;
        rig.controllerWorkspace->m_ParameterWeights[2] = 1;
        EvaluateBaseLayer(rig, output);
        for (UInt32 node = 0; node < 5; ++node)
            EXPECT_TRUE(Near(output.Node(node), rig.avatar->m_SkeletonPose->m_X[node])) << "node " << node;
        EXPECT_EQ(output.state.m_GravityWeight, 0.0f);
        EXPECT_EQ(LayerWeight(rig, "Curve"), 0.0f) << "no clip drives a parameter";
        if (human)
        {
            EXPECT_EQ(rig.controllerWorkspace->m_LayerPose->m_DoFArray[3], 0.0f) << "a cleared human pose";
        }
    }
}

TEST(LayerEvaluationTest, OneClipGivesItsPoseCurvesDeltaAndGravity)
{
    Rig rig;
    rig.Build({LayerSetup{}});
    LayerOutput output(rig);
    EvaluateBaseLayer(rig, output);
    EXPECT_TRUE(Near(output.Node(kAnimatedNode).t, float4{0.1f, 2, 0, 0})) << "x from the clip, y from the default pose";
    EXPECT_TRUE(Near(output.Node(0), rig.avatar->m_SkeletonPose->m_X[0]));
    const UInt32 spineFlags = rig.workspace->m_NodeFlags[kAnimatedNode];
    // All three bits must be set; other bits of the node's flags are not looked at.
    EXPECT_EQ(spineFlags & 0x2001001u, 0x2001001u) << "channel, frame channel and layer bits";
    EXPECT_FLOAT_EQ(output.state.m_GravityWeight, 0) << "the clip's gravity curve";
    EXPECT_FLOAT_EQ(LayerValue(rig, "Curve"), 2);
    EXPECT_FLOAT_EQ(LayerWeight(rig, "Curve"), 1);
    EXPECT_TRUE(Near(output.state.m_DX, rig.controllerWorkspace->m_ClipOutputs[0][0]->m_MotionDeltaX));
    // Without this the comparison above would also pass if both deltas were the identity.
    EXPECT_GT(output.state.m_DX.t.x, 0.05f) << "the motion of the frame";
}

TEST(LayerEvaluationTest, TwoClipsBlendPosesCurvesAndGravityByWeight)
{
    Rig rig;
    LayerSetup blended;
    blended.defaultState = 1;
    rig.Build({blended});
    rig.SetParameter("Blend", 0.75f);
    LayerOutput output(rig);
    EvaluateBaseLayer(rig, output);
    // "Blend" at 0.75 weighs the two clips 0.25 and 0.75, so x is 0.025 + 7.5 = 7.525 and the
    // curve below is 0.5 + 3 = 3.5.
    EXPECT_NEAR(output.Node(kAnimatedNode).t.x, 0.25f * 0.1f + 0.75f * 10, 1e-4f);
    EXPECT_FLOAT_EQ(output.state.m_GravityWeight, 0.75f) << "gravity 0 and 1 at 0.25 and 0.75";
    EXPECT_FLOAT_EQ(LayerValue(rig, "Curve"), 0.25f * 2 + 0.75f * 4);
    EXPECT_FLOAT_EQ(LayerWeight(rig, "Curve"), 1);
}

TEST(LayerEvaluationTest, AnInterruptedTransitionStartsFromTheLastSnapshot)
{
    for (bool atomic : {false, true})
    {
        Rig rig;
        LayerSetup setup;
        // "Single": 0 → "Empty" when "Blend" is above 0.5, 1 → "Blended" on "Go"; both last a state's length.
        ConditionConstant* above = rig.Condition(3, "Blend");
        above->m_EventThreshold = 0.5f;
        // Both transitions leave the default state. The one on "Go" runs first, as "Blend" is not
        // raised until later; raising it then lets the other one interrupt.
        setup.fromDefault = {rig.Transition(2, 1, false, {above}), rig.Transition(1, 1, atomic, {rig.Condition(1, "Go")})};
        rig.Build({setup});
        BlendingState& snapshot = rig.controllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
        LayerOutput output(rig);
        rig.SetParameter("Go", 1);
        EvaluateBaseLayer(rig, output);
        EvaluateBaseLayer(rig, output);
        if (atomic)
        {
            // The snapshot keeps what it was created with: identity transforms and room for all
            // three parameters.
            EXPECT_TRUE(Near(snapshot.m_SkeletonPose->m_X[kAnimatedNode], xform())) << "no snapshot of an atomic transition";
            EXPECT_EQ(snapshot.m_AdditionalValueCount, 3u);
            continue;
        }
        EXPECT_TRUE(Near(snapshot.m_SkeletonPose->m_X[kAnimatedNode], output.Node(kAnimatedNode)));
        // Several clips blend every float parameter, the bool is left alone.
        EXPECT_EQ(snapshot.m_AdditionalValueCount, 2u);
        // The two float parameters are listed by index, and -1 marks the entry left over.
        EXPECT_EQ(snapshot.m_AdditionalValueIndexArray[0], 1);
        EXPECT_EQ(snapshot.m_AdditionalValueIndexArray[1], 2);
        EXPECT_EQ(snapshot.m_AdditionalValueIndexArray[2], -1);
        // Copied by value, because the next evaluation writes into the same pose and value
        // buffers.
        const xform last = output.Node(kAnimatedNode);
        const float lastCurve = LayerValue(rig, "Curve");

        // Above the threshold of 0.5, so the transition to "Empty" interrupts the one to
        // "Blended".
        rig.SetParameter("Blend", 1);
        EvaluateBaseLayer(rig, output);
        ASSERT_TRUE(rig.controllerMemory->m_StateMachineMemory[0]->m_InInterruptedTransition);
        EXPECT_TRUE(Near(output.Node(kAnimatedNode), last)) << "the destination plays nothing: the snapshot alone";
        EXPECT_TRUE(Near(output.state.m_DX, xform())) << "a snapshot does not move";
        EXPECT_FLOAT_EQ(LayerValue(rig, "Curve"), lastCurve);
    }
}

TEST(LayerEvaluationTest, AnAdditiveLayerGivesThePoseRelativeToTheReference)
{
    Rig rig;
    LayerSetup additive;
    additive.blending = kLayerBlendingAdditive;
    rig.Build({additive});
    SkeletonPose& reference = *rig.Leaf(0, 0).m_ReferenceSkeletonPose;
    // The reference starts equal to the default pose, so nodes the clip does not drive differ from
    // it by nothing. Moving the animated node's x to 0.5 makes the expected difference 0.1 - 0.5 =
    // -0.4.
    for (UInt32 node = 0; node < 5; ++node)
        reference.m_X[node] = rig.avatar->m_SkeletonPose->m_X[node];
    reference.m_X[kAnimatedNode].t.x = 0.5f;
    LayerOutput output(rig);
    EvaluateBaseLayer(rig, output);
    EXPECT_TRUE(Near(output.Node(kAnimatedNode).t, float4{-0.4f, 0, 0, 0}));
    EXPECT_TRUE(Near(output.Node(1), xform())) << "an unanimated node: no difference";
}

TEST(LayerEvaluationTest, XFormBlendWeighsTranslationsRotationsAndScales)
{
    skeletaltest::RandomValues random;
    for (int i = 0; i < 100; ++i)
    {
        const xform a = random.Transform(), b = random.Transform();
        const float weights[2] = {0.25f, 0.5f}; // a quarter missing: towards the identity rotation
        const xform transforms[2] = {a, b};
        const xform blended = XFormBlend(weights, transforms, 2);
        // q and -q are the same rotation, so b is flipped to a's side before summing; otherwise
        // the two could cancel each other out.
        const float4 qb = math::dot(a.q, b.q) < 0 ? -b.q : b.q;
        const glm::quat q = glm::normalize(skeletaltest::ToGlmQuat(a.q * 0.25f + qb * 0.5f + float4{0, 0, 0, 0.25f}));
        EXPECT_TRUE(Near(blended.t, a.t * 0.25f + b.t * 0.5f));
        EXPECT_TRUE(skeletaltest::SameRotation(blended.q, skeletaltest::FromGlmQuat(q), 1e-4f));
        // Scales blend as a product of powers, and the missing quarter counts as a factor of 1.
        // Scales of 16 and 4 would give 16^0.25 * 4^0.5 = 2 * 2 = 4.
        EXPECT_NEAR(blended.s.x, std::pow(a.s.x, 0.25f) * std::pow(b.s.x, 0.5f), 1e-4f);
    }
}

// Clips that drive no node blend the workspace's renormalised default pose; the layer's pose must stay,
// bit for bit, the blend of each clip's own pose built on its own.
TEST(LayerEvaluationTest, ClipsDrivingNoNodeBlendAsTheirOwnPoses)
{
    struct Case
    {
        bool slotOneDrives;
        bool slotTwoDrives;
    };
    for (const Case& test : {Case{false, false}, Case{true, false}, Case{false, true}})
    {
        Rig rig;
        // Unnormalised default rotations, so that each slot's renormalisation shows.
        SkeletonPose& defaults = *rig.avatar->m_SkeletonPose;
        // Node 0 has a squared length of 0.09 + 0.49 + 1.69 = 2.27, well away from 1, and it grows
        // with the node number.
        for (UInt32 node = 0; node < defaults.m_Count; ++node)
            defaults.m_X[node].q = float4{0.1f * float(node), -0.3f, 0.7f, 1.3f};
        LayerSetup blended;
        blended.defaultState = 1;
        rig.Build({blended});
        rig.SetParameter("Blend", 0.3f);
        const bool drives[2] = {test.slotOneDrives, test.slotTwoDrives};
        // Slot 0 is the clip of the "Single" state; slots 1 and 2 are those of "Blended". An empty
        // binding on channel 0 leaves a clip driving no node.
        for (UInt32 slot = 1; slot <= 2; ++slot)
            if (!drives[slot - 1])
                BindClipChannel(*rig.Leaf(0, slot).m_ClipMemory, 0, ChannelBinding{});
        LayerOutput output(rig);
        EvaluateBaseLayer(rig, output);

        const BlendingWorkspace& slots = *rig.controllerWorkspace->m_Blending;
        std::vector<SkeletonPose*> own;
        // Separate flags keep these builds from writing to the workspace's node flags.
        std::vector<UInt32> flags(defaults.m_Count);
        for (UInt32 slot = 1; slot <= 2; ++slot)
        {
            own.push_back(CreateSkeletonPose(*rig.avatar->m_Skeleton, rig.heap));
            // Reads the clip outputs that the evaluation above left behind, so it has to come
            // after it. The poses are added in slot order to line up with the blend weights.
            ClipValuesToSkeletonPose(*rig.avatar, *own.back(), flags.data(), defaults,
                                     slot == 1 ? *rig.clipA : *rig.clipB, *rig.controllerWorkspace->m_ClipOutputs[0][slot],
                                     *rig.Leaf(0, slot).m_ClipMemory);
        }
        SkeletonPose* expected = CreateSkeletonPose(*rig.avatar->m_Skeleton, rig.heap);
        SkeletonPoseBlend(*expected, own.data(), slots.m_BlendWeights, 2);
        for (UInt32 node = 0; node < defaults.m_Count; ++node)
            EXPECT_EQ(std::memcmp(&output.Node(node), &expected->m_X[node], sizeof(xform)), 0)
                << "node " << node << ", slots driving " << test.slotOneDrives << test.slotTwoDrives;
        for (SkeletonPose* pose : own)
            DestroySkeletonPose(pose, rig.heap);
        DestroySkeletonPose(expected, rig.heap);
    }
}
