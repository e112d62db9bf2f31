// Controller evaluation: layers blended in order into the avatar's output (the base layer whatever
// its weight, upper layers only with a weight, override and additive, with and without the root),
// curve-driven parameters, the feet pivot, the motion integrated into the animated root frame after
// frame without allocating, and the feet held in place.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"
#include "Runtime/Animation/Skeletal/Tests/ControllerFixture.h"

using namespace controllerfixture;
using namespace skeletaltest;

namespace
{
// Runs one whole animator frame. The state machines must step first, since they settle which
// states and times the evaluation samples, and the integration comes last because it adds the
// motion the evaluation wrote to the output.
void Frame(Rig& rig)
{
    rig.Step();
    EvaluateController(*rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace, *rig.controller, rig.tables);
    IntegrateRootMotion(*rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace);
    rig.memory->m_FirstEval = false; // as the animator does after its first evaluation
}

// The layer starts in the "Blended" state. With "Blend" at 1 it plays "ClipB" alone, whose
// constant 10 for the node and 4 for "Curve" are easy to tell from the base layer's "ClipA".
LayerSetup BlendedLayer(SInt32 blending = kLayerBlendingOverride)
{
    LayerSetup layer;
    layer.defaultState = 1;
    layer.blending = blending;
    return layer;
}
} // namespace

// `single` serves as the reference for both blending modes: its first frame shows what the base
// layer gives on its own.
TEST(ControllerEvaluationTest, TheBaseLayerAlwaysAppliesAndAnUpperLayerOnlyWithAWeight)
{
    Rig single;
    single.Build({LayerSetup{}});
    Frame(single);
    EXPECT_EQ(single.controllerMemory->m_LayerWeights[0], 0.0f);
    // One step of 0.1 s into a clip that moves the node from 0 to 1 in 1 s gives 0.1.
    EXPECT_NEAR(single.output->m_SkeletonPose->m_X[kAnimatedNode].t.x, 0.1f, 1e-5f) << "the base layer ignores its weight";
    // The fixture sets this parameter's default to 7, so 2 can only have come from the clip.
    EXPECT_FLOAT_EQ(single.Parameter("Curve"), 2) << "a curve-driven parameter takes the clip's value";

    for (SInt32 blending : {kLayerBlendingOverride, kLayerBlendingAdditive})
    {
        Rig rig;
        rig.Build({LayerSetup{}, BlendedLayer(blending)});
        rig.SetParameter("Blend", 1);
        Frame(rig);
        EXPECT_TRUE(Near(rig.output->m_SkeletonPose->m_X[kAnimatedNode], single.output->m_SkeletonPose->m_X[kAnimatedNode]))
            << "an upper layer at weight 0 changes nothing";
        EXPECT_TRUE(Near(rig.output->m_MotionX, single.output->m_MotionX));
        EXPECT_FLOAT_EQ(rig.Parameter("Curve"), 2) << "parameters included";

        // The next Frame is the rig's second, so the base layer's clip has reached 0.2 by then.
        // Override replaces that with 10, and additive gives 10.2.
        rig.controllerMemory->m_LayerWeights[1] = 1;
        Frame(rig);
        if (blending == kLayerBlendingOverride)
        {
            EXPECT_NEAR(rig.output->m_SkeletonPose->m_X[kAnimatedNode].t.x, 10, 1e-4f);
        }
        else
        {
            // The additive clip pose without a reference (identity) adds its whole translation.
            EXPECT_NEAR(rig.output->m_SkeletonPose->m_X[kAnimatedNode].t.x, 0.2f + 10, 1e-4f);
        }
        EXPECT_FLOAT_EQ(rig.Parameter("Curve"), 2 + 4) << "upper layers add their curve values";
    }
}

TEST(ControllerEvaluationTest, AHumanOverrideLayerWithoutTheRootKeepsTheMotionAndGravity)
{
    Rig single(true);
    single.Build({LayerSetup{}});
    // With no time passing both foot speeds are 0, and the weight formula at the end of this test
    // gives 0.5 · 0.5 / 0.5 = 0.5.
    single.input.m_DeltaTime = 0; // no foot moves
    single.Step();
    EvaluateController(*single.avatar, single.input, *single.output, *single.memory, *single.workspace,
                       *single.controller, single.tables);
    EXPECT_EQ(single.memory->m_PivotWeight, 0.5f) << "first evaluation, feet still";
    EXPECT_TRUE(Near(single.output->m_MotionX, single.controllerWorkspace->m_ClipOutputs[0][0]->m_MotionDeltaX))
        << "no pivot correction on the first evaluation";

    for (bool withRoot : {false, true})
    {
        Rig base(true), layered(true);
        base.Build({LayerSetup{}});
        LayerSetup upper = BlendedLayer();
        upper.bodyMask = HumanPoseMask::Full();
        // Bit 0 of the mask's first word stands for the root. Clearing it leaves the rest of the
        // body to the upper layer but keeps its gravity weight and motion out of the result.
        if (!withRoot)
            upper.bodyMask.word0 &= ~1u;
        layered.Build({LayerSetup{}, upper});
        // The layer needs its weight and "Blend" at 1 to show "ClipB" in full: gravity 1 against
        // the 0 of the base layer's "ClipA".
        layered.controllerMemory->m_LayerWeights[1] = 1;
        layered.SetParameter("Blend", 1);
        Frame(base);
        Frame(layered);
        if (withRoot)
        {
            EXPECT_FLOAT_EQ(layered.output->m_GravityWeight, 1) << "the upper layer's clip";
        }
        else
        {
            EXPECT_FLOAT_EQ(layered.output->m_GravityWeight, 0) << "the base layer's clip";
            EXPECT_TRUE(Near(layered.output->m_MotionX, base.output->m_MotionX));
        }
        // The expected weight is computed from the speeds the evaluation measured, so it holds
        // whatever the clips make the feet do. Equal speeds give 0.5, and a faster left foot
        // raises it: speeds of 1 and 0 give 0.5 · 2.5 / 1.5, about 0.83.
        const float l = layered.workspace->m_LeftFootSpeedT, r = layered.workspace->m_RightFootSpeedT;
        EXPECT_FLOAT_EQ(layered.memory->m_PivotWeight, std::clamp(0.5f * (2 * l + 0.5f) / (l + 0.5f + r), 0.0f, 1.0f));
    }
}

TEST(ControllerEvaluationTest, RootMotionIntegratesTheFrameDeltasWithoutAllocating)
{
    Rig rig;
    // A looping clip whose cycle ends where its motion curves stop: moving on and turning each cycle.
    rig.clipA->m_LoopBlend = true;
    // The stop transform must be set before the rig runs and must match the ends of the motion
    // curves, or the root would jump where the clip wraps.
    rig.clipA->m_MotionStopX.t = float4{1, 0, 0, 0};
    // 0.41421356 is tan(22.5°), the tangent of half the angle, so the normalised quaternion turns
    // 45 degrees about y.
    rig.clipA->m_MotionStopX.q = math::normalize(float4{0, 0.41421356f, 0, 1});
    rig.Build({LayerSetup{}});
    // At 0.1 s a frame this covers about ten cycles of the 1 s clip, so the seam of the loop is
    // crossed many times.
    constexpr int kFrames = 100;
    std::vector<xform> deltas;
    // Reserving here keeps push_back from allocating inside the measured loop.
    deltas.reserve(kFrames);
    const size_t allocatedBefore = GetMemoryManager().GetTotalAllocatedSize();
    for (int i = 0; i < kFrames; ++i)
    {
        Frame(rig);
        deltas.push_back(rig.output->m_MotionX);
    }
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedSize(), allocatedBefore);

    glm::mat4 root(1.0f);
    // Each delta is given in the frame the root has reached, so it is multiplied on the right.
    // Swapping the order would move the root along the world axes and ignore the turns so far.
    for (const xform& delta : deltas)
        root = root * glm::translate(glm::mat4(1.0f), ToGlm3(delta.t)) * glm::mat4_cast(ToGlmQuat(delta.q)) *
               glm::scale(glm::mat4(1.0f), ToGlm3(delta.s));
    const xform& avatarX = rig.memory->m_AvatarX;
    EXPECT_TRUE(Near(avatarX.t, FromGlm3(glm::vec3(root[3])), 1e-4f));
    EXPECT_TRUE(SameRotation(avatarX.q, FromGlmQuat(glm::normalize(glm::quat_cast(glm::mat3(root)))), 1e-4f));
    // Guards against a vacuous pass, since a root that never moved would also match the product of
    // identity deltas.
    EXPECT_GT(std::fabs(avatarX.t.x) + std::fabs(avatarX.t.z), 1.0f) << "the clip moved the root";
}

// StabilizeFoot is called directly on goals written by hand. No frame is stepped, so the measured
// foot speeds play no part unless a test sets them.
TEST(ControllerEvaluationTest, FeetAreSpacedAndHeldToTheirLimits)
{
    Rig rig(true);
    rig.Build({LayerSetup{}});
    Human& human = *rig.avatar->m_Human;
    human.m_FeetSpacing = 0.1f;
    human.m_Scale = 2;
    rig.input.m_StabilizeFeet = true;
    HumanPose& pose = *rig.output->m_HumanPoseIK;
    pose.m_GoalArray[0].m_X.t = float4{1, 0, 0, 0};
    pose.m_GoalArray[1].m_X.t = float4{1, 0, 0, 0};
    rig.input.m_DeltaTime = 0.1f;
    // First evaluation: nothing held, only spaced, and full IK weights.
    StabilizeFoot(true, *rig.avatar, rig.input, *rig.memory, *rig.workspace, *rig.output);
    StabilizeFoot(false, *rig.avatar, rig.input, *rig.memory, *rig.workspace, *rig.output);
    // The spacing is scaled by the human: 0.1 · 2 = 0.2 along z, negative for the left foot and
    // positive for the right.
    EXPECT_TRUE(Near(pose.m_GoalArray[0].m_X.t, float4{1, 0, -0.2f, 0}));
    EXPECT_TRUE(Near(pose.m_GoalArray[1].m_X.t, float4{1, 0, 0.2f, 0}));
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 1.0f);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightR, 1.0f);

    // Later, a foot whose speed and the root's stay under the limit does not move from where it was.
    rig.memory->m_FirstEval = false;
    // The held position is put at the origin, and the goal 0.005 away asks for a move of 0.005 /
    // 0.1 s = 0.05 units a second.
    rig.memory->m_LeftFootX = xform();
    pose.m_GoalArray[0].m_X.t = float4{0.005f, 0, 0, 0};
    StabilizeFoot(true, *rig.avatar, rig.input, *rig.memory, *rig.workspace, *rig.output);
    EXPECT_TRUE(Near(rig.memory->m_LeftFootX.t, float4{0, 0, 0, 0}));
    // The goal is the held position plus the spacing. The held position itself stays at z = 0; if
    // the spacing were stored with it, the foot would drift outwards by 0.2 each frame.
    EXPECT_TRUE(Near(pose.m_GoalArray[0].m_X.t, float4{0, 0, -0.2f, 0}));
}

TEST(ControllerEvaluationTest, ASkeletonMaskKeepsAnUpperLayerOffItsNodes)
{
    for (float maskWeight : {1.0f, 0.0f})
    {
        Rig rig;
        rig.Build({LayerSetup{}, BlendedLayer()});
        rig.controllerMemory->m_LayerWeights[1] = 1;
        rig.SetParameter("Blend", 1);
        const SkeletonMaskElement element{kAnimatedNode, maskWeight};
        SkeletonMask* mask = CreateSkeletonMask(1, &element, rig.heap);
        rig.controllerMemory->m_LayerSkeletonMask[1].Reset(mask);
        Frame(rig);
        // With mask weight 1 the upper layer's 10 replaces the node's value. With 0 the base
        // layer's 0.1 after one step remains, although the layer's own weight is 1.
        EXPECT_NEAR(rig.output->m_SkeletonPose->m_X[kAnimatedNode].t.x, maskWeight > 0 ? 10 : 0.1f, 1e-4f);
        // The test owns the mask and must free it while the rig is alive, as the rig's destructor
        // expects its heap to hold nothing.
        DestroySkeletonMask(mask, rig.heap);
    }
}

TEST(ControllerEvaluationTest, AfterTheFirstEvaluationTheMotionTurnsAboutTheFeetPivot)
{
    for (float active : {1.0f, 0.0f})
    {
        Rig rig(true);
        rig.Build({LayerSetup{}});
        rig.input.m_DeltaTime = 0; // feet still: the pivot weight stays 0.5
        rig.input.m_FeetPivotActive = active;
        // Set by hand to take the path of later frames, since the first evaluation applies no
        // pivot correction.
        rig.memory->m_FirstEval = false;
        // The height of 5 differs from the other components on purpose of the check below: the
        // correction drops y, so it must not appear in the motion.
        rig.memory->m_Pivot = float4{1, 5, 2, 0};
        rig.Step();
        EvaluateController(*rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace, *rig.controller, rig.tables);
        const ClipOutput& clip = *rig.controllerWorkspace->m_ClipOutputs[0][0];
        // At pivot weight 0.5 the pivot lies halfway between the two feet, here at the clip's
        // previous foot positions.
        const float4 pivot = (clip.m_LeftFootPrevX.t + clip.m_RightFootPrevX.t) * 0.5f;
        // The gap between the stored pivot and this frame's is scaled by the activity, so at 0 the
        // motion is the clip's delta alone. The gap is turned by the delta's rotation before it is
        // added.
        float4 v = (float4{1, 5, 2, 0} - pivot) * active;
        v.y = 0;
        EXPECT_TRUE(Near(rig.output->m_MotionX.t, clip.m_MotionDeltaX.t + math::quatMulVec(clip.m_MotionDeltaX.q, v)))
            << "feet pivot active " << active;
        const HumanPose& ik = *rig.output->m_HumanPoseIK;
        // The pivot is stored anew from this frame's foot goals, ready to be compared in the next
        // one.
        EXPECT_TRUE(Near(rig.memory->m_Pivot, (ik.m_GoalArray[0].m_X.t + ik.m_GoalArray[1].m_X.t) * 0.5f));
    }
}

TEST(ControllerEvaluationTest, AFootTurnsOnlyAsFastAsItsLimitAllows)
{
    const float4 turn{0, std::sin(0.05f), 0, std::cos(0.05f)}; // 0.1 rad about y
    struct TurnCase
    {
        float footAngularSpeed; // rad/s measured for the foot this frame
        bool turns;
    };
    // Limits: 0.17 rad/s or less hold the foot still; above 1.75 rad/s they double.
    for (const TurnCase& c : {TurnCase{0, false}, TurnCase{0.1f, false}, TurnCase{2, true}})
    {
        Rig rig(true);
        rig.Build({LayerSetup{}});
        rig.input.m_StabilizeFeet = true;
        rig.input.m_DeltaTime = 0.1f;
        rig.memory->m_FirstEval = false;
        rig.workspace->m_LeftFootSpeedQ = c.footAngularSpeed;
        rig.output->m_HumanPoseIK->m_GoalArray[0].m_X.q = turn;
        StabilizeFoot(true, *rig.avatar, rig.input, *rig.memory, *rig.workspace, *rig.output);
        EXPECT_TRUE(SameRotation(rig.memory->m_LeftFootX.q, c.turns ? turn : math::quatIdentity(), 1e-4f))
            << "foot speed " << c.footAngularSpeed;
        // Whether the foot turns or not, the goal must take over the held rotation, or the IK
        // would still turn it.
        EXPECT_TRUE(SameRotation(rig.output->m_HumanPoseIK->m_GoalArray[0].m_X.q, rig.memory->m_LeftFootX.q));
    }
}
