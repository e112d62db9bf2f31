// Root motion and humanoid evaluation of clips: motion deltas across the loop, the loop-blend and
// offset settings, height from the feet, targets (the stop transform, mirrored goals, many cycles
// ahead) and mirroring. The clips are dense, two frames a second apart, so values are linear in time.

#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

#include <cmath>

using namespace cliptest;
using namespace skeletaltest;
using namespace math;

namespace
{
// A channel of the index array driven by a curve going from `first` at t = 0 to `last` at t = 1.
struct Channel
{
    int channel;
    float first, last;
};

struct EvaluatedClip
{
    ArenaAllocator arena{kMemAnimation};
    HeapAllocator heap{kMemAnimation};
    ClipMuscleConstant constant;
    LeafClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;

    explicit EvaluatedClip(const std::vector<Channel>& channels)
    {
        std::vector<float> samples(channels.size() * 2);
        for (size_t c = 0; c < channels.size(); ++c)
        {
            samples[c] = channels[c].first;
            samples[channels.size() + c] = channels[c].last;
            constant.m_IndexArray[channels[c].channel] = SInt32(c);
        }
        constant.m_Clip.Reset(DenseTestClip(arena, samples, UInt32(channels.size()), 1.0f, 0.0f));
        constant.m_KeepOriginalPositionY = false;
        memory = CreateLeafClipMemory(constant, true, nullptr, heap);
        output = CreateClipOutput(constant, heap);
    }
    ~EvaluatedClip()
    {
        DestroyClipOutput(output, heap);
        DestroyLeafClipMemory(memory, heap);
    }
    const ClipOutput& Evaluate(const ClipInput& input, bool human)
    {
        if (human)
            EvaluateHumanClip(constant, input, *output, *memory);
        else
            EvaluateRootMotion(constant, input, *output, *memory);
        return *output;
    }
};

ClipInput Input(float previous, float time)
{
    ClipInput input;
    input.m_PreviousTime = previous;
    input.m_Time = time;
    return input;
}

xform Translation(float x, float y, float z) { return {{x, y, z, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}}; }

xform YawX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {{0, 0, 0, 0}, {0, std::sin(half), 0, std::cos(half)}, {1, 1, 1, 1}};
}

// Motion moving 1 along x and 0.5 up over the clip while turning a quarter about +Y.
std::vector<Channel> MotionChannels() { return {{0, 0, 1}, {1, 0, 0.5f}, {4, 0, 0.41421356f}}; }
} // namespace

TEST(MuscleClipEvaluationTest, AGenericClipWithoutMotionCurvesLeavesTheIdentity)
{
    EvaluatedClip clip({{7, 0, 1}});
    ClipOutput& output = *clip.output;
    clip.Evaluate(Input(0, 0), false);
    output.m_MotionStartX = Translation(5, 5, 5);
    output.m_MotionDeltaX = Translation(1, 1, 1);
    clip.Evaluate(Input(0.2f, 0.7f), false);
    EXPECT_TRUE(Near(output.m_MotionDeltaX, xform()));
    EXPECT_TRUE(Near(output.m_MotionX, xform()));
    EXPECT_TRUE(Near(output.m_MotionStartX, Translation(5, 5, 5)));
}

// A rotation of no length from the curves, all four zero or not a number, becomes the identity instead
// of spreading NaN through the pose and root motion, and the output says so.
TEST(MuscleClipEvaluationTest, ARotationOfNoLengthBecomesTheIdentityAndIsFlagged)
{
    struct Case
    {
        int base; // motion 0 (generic evaluation), root 7, goal 1 at 21 (human evaluation)
        float value;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{7, 0.0f}, Case{21, 0.0f}, Case{7, NAN}})
    {
        EvaluatedClip clip({{c.base, 0, 1}, {c.base + 3, c.value, c.value}, {c.base + 4, c.value, c.value},
                            {c.base + 5, c.value, c.value}, {c.base + 6, c.value, c.value}});
        const ClipOutput& output = clip.Evaluate(Input(0.2f, 0.6f), c.base != 0);
        const xform& x = c.base == 0 ? output.m_MotionX : (c.base == 7 ? output.m_Pose.m_RootX : output.m_Pose.m_GoalArray[1].m_X);
        EXPECT_TRUE(output.m_LostRotation) << c.base;
        EXPECT_TRUE(Near(xform{x.t, quatIdentity(), x.s}, x)) << c.base;
        EXPECT_TRUE(std::isfinite(output.m_MotionDeltaX.q.w) && std::isfinite(output.m_MotionDeltaX.t.x)) << c.base;
    }
    EvaluatedClip sound(MotionChannels());
    EXPECT_FALSE(sound.Evaluate(Input(0.2f, 0.6f), false).m_LostRotation);
}

TEST(MuscleClipEvaluationTest, AHumanClipWithoutCurvesGivesTheIdentityPose)
{
    EvaluatedClip clip({});
    clip.constant.m_Clip->m_Binding.Reset(nullptr);
    HeapAllocator heap(kMemAnimation);
    ClipOutput* output = CreateClipOutput(clip.constant, heap);
    ClipInput input = Input(0.2f, 0.6f);
    input.m_TargetIndex = 3;
    EvaluateHumanClip(clip.constant, input, *output, *clip.memory);
    EXPECT_TRUE(Near(output->m_Pose.m_RootX, xform()));
    EXPECT_TRUE(Near(output->m_MotionDeltaX, xform()));
    EXPECT_EQ(output->m_Pose.m_DoFArray[0], 0.0f);
    DestroyClipOutput(output, heap);
}

TEST(MuscleClipEvaluationTest, MotionDeltasFollowTheClipAcrossItsEndAndStart)
{
    struct Case
    {
        bool loop;
        float previous, time, deltaX;
    };
    const Case cases[] = {
        {false, 0.2f, 0.6f, 0.4f}, {false, 0.6f, 0.6f, 0},  {true, 0.6f, 1.6f, 0}, // equal positions
        {true, 0.9f, 1.1f, 0.2f},  {true, 0.1f, 0.9f, -0.2f},                       // over the end, over the start
        {true, 0.25f, 0.75f, 0.5f},                                                 // exactly half: no wrap
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " to " << c.time << (c.loop ? " looping" : ""));
        EvaluatedClip clip({{0, 0, 1}});
        clip.constant.m_LoopBlend = c.loop;
        clip.constant.m_MotionStopX = Translation(1, 0, 0);
        const ClipOutput& output = clip.Evaluate(Input(c.previous, c.time), false);
        EXPECT_TRUE(Near(output.m_MotionDeltaX, Translation(c.deltaX, 0, 0)));
    }
}

TEST(MuscleClipEvaluationTest, EachLoopBlendFlagRemovesItsPartOfTheDelta)
{
    struct Case
    {
        bool ClipMuscleConstant::*flag;
        bool keepsX, keepsY, keepsTurn;
    };
    const Case cases[] = {{nullptr, true, true, true},
                          {&ClipMuscleConstant::m_LoopBlendOrientation, true, true, false},
                          {&ClipMuscleConstant::m_LoopBlendPositionY, true, false, true},
                          {&ClipMuscleConstant::m_LoopBlendPositionXZ, false, true, true}};
    for (const Case& c : cases)
    {
        EvaluatedClip clip(MotionChannels());
        clip.constant.m_LoopBlend = true;
        if (c.flag != nullptr)
            clip.constant.*c.flag = true;
        const xform delta = clip.Evaluate(Input(0.0f, 0.4f), false).m_MotionDeltaX;
        EXPECT_EQ(std::fabs(delta.t.y) > 0.1f, c.keepsY);
        EXPECT_EQ(std::fabs(delta.t.x) > 0.1f || std::fabs(delta.t.z) > 0.1f, c.keepsX);
        EXPECT_EQ(std::fabs(delta.q.y) > 0.05f, c.keepsTurn);
        EXPECT_TRUE(Near(delta.q.x, 0) && Near(delta.q.z, 0));
    }
}

TEST(MuscleClipEvaluationTest, AnOrientationOffsetTurnsTheGroundFramesWithoutMovingThem)
{
    EvaluatedClip clip({{0, 1, 1}, {2, 3, 3}});
    clip.constant.m_OrientationOffsetY = 90;
    const ClipOutput& output = clip.Evaluate(Input(0.2f, 0.5f), false);
    EXPECT_TRUE(Near(output.m_MotionX.t, float4{1, 0, 3, 0}));
    EXPECT_TRUE(SameRotation(output.m_MotionX.q, YawX(90).q));
    EXPECT_TRUE(SameRotation(output.m_MotionStartX.q, YawX(90).q));
}

namespace
{
// A walk forward: the root moves 2 along z at height `rootY`; the feet stay 0.2 either side at
// heights -0.9 (left) and -0.7 (right) relative to the root, raised by `lift`; muscle 0 goes from 0 to 1.
std::vector<Channel> WalkChannels(float rootY, float lift = 0)
{
    return {{7, 0.5f, 0.5f},           {8, rootY, rootY},          {9, 0, 2},        {14, 0.2f, 0.2f},
            {15, lift - 0.9f, lift - 0.9f}, {21, -0.2f, -0.2f}, {22, lift - 0.7f, lift - 0.7f}, {42, 0, 1}};
}

void SetWalkReferences(ClipMuscleConstant& constant, float rootY, float stopZ, float lift = 0)
{
    constant.m_StartX = Translation(0.5f, rootY, 0);
    constant.m_DeltaPose.m_RootX = Translation(0, 0, -stopZ);
    constant.m_LeftFootStartX = Translation(0.2f, lift - 0.9f, 0);
    constant.m_RightFootStartX = Translation(-0.2f, lift - 0.7f, 0);
}
} // namespace

TEST(MuscleClipEvaluationTest, HeightFromFeetLowersARootAboveBothFeetOnly)
{
    struct Case
    {
        float footLift;
        bool heightFromFeet;
        float rootOverGround;
    };
    // Feet below the root lower the ground to the lower foot; feet above it leave the root's height.
    const Case cases[] = {{0, false, 0}, {0, true, 0.9f}, {1.2f, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.footLift << (c.heightFromFeet ? " from feet" : ""));
        EvaluatedClip clip(WalkChannels(1, c.footLift));
        SetWalkReferences(clip.constant, 1, 2, c.footLift);
        clip.constant.m_HeightFromFeet = c.heightFromFeet;
        const ClipOutput& output = clip.Evaluate(Input(0.25f, 0.5f), true);
        EXPECT_TRUE(Near(output.m_Pose.m_RootX.t, float4{0, c.rootOverGround, 0, 0}));
        EXPECT_TRUE(Near(output.m_Pose.m_DoFArray[0], 0.5f));
        // The goals move into the ground frame with the root.
        EXPECT_TRUE(Near(output.m_Pose.m_GoalArray[0].m_X.t, float4{0.2f, c.rootOverGround + c.footLift - 0.9f, 0, 0}));
        EXPECT_TRUE(Near(output.m_MotionDeltaX.t, float4{0, 0, 0.5f, 0}));
    }
}

TEST(MuscleClipEvaluationTest, TargetsAtTheStopInLaterCyclesAndOnMirroredGoals)
{
    struct Case
    {
        float targetTime;
        int targetIndex;
        bool loop, mirror;
        float4 expected; // target translation relative to the current ground frame at 0.25
    };
    const Case cases[] = {
        {1.0f, 1, false, false, {0, 0, 2.5f, 0}},       // the stop transform (z 3), not the curve (z 2)
        {0.999f, 1, false, false, {0, 0, 1.498f, 0}},   // sampled
        {0.25f, 2, false, false, {0.2f, -0.9f, 0, 0}},  // left foot
        {0.25f, 2, false, true, {0.2f, -0.7f, 0, 0}},   // mirrored: the right foot, mirrored
        {1000.25f, 0, true, false, {0, 0, 3000, 0}},    // a thousand cycles of 3 ahead
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.targetIndex << " at " << c.targetTime);
        EvaluatedClip clip(WalkChannels(1));
        SetWalkReferences(clip.constant, 1, 3);
        clip.constant.m_LoopBlend = c.loop;
        clip.constant.m_LoopBlendPositionY = c.loop;
        ClipInput input = Input(0.25f, 0.25f);
        input.m_TargetTime = c.targetTime;
        input.m_TargetIndex = c.targetIndex;
        input.m_Mirror = c.mirror;
        const ClipOutput& output = clip.Evaluate(input, true);
        EXPECT_TRUE(Near(output.m_TargetX.t, c.expected, 1e-4f));
    }
}

TEST(MuscleClipEvaluationTest, ATargetAThousandMillionCyclesAheadIsComposedAtOnce)
{
    EvaluatedClip clip(WalkChannels(1));
    SetWalkReferences(clip.constant, 1, 3);
    clip.constant.m_LoopBlend = true;
    ClipInput input = Input(0.25f, 0.25f);
    input.m_TargetTime = 1e9f;
    const ClipOutput& output = clip.Evaluate(input, true);
    // The step's scale, a rounding below 1, shrinks each later cycle: far ahead the sum converges.
    EXPECT_TRUE(std::isfinite(output.m_TargetX.t.z));
    EXPECT_GT(output.m_TargetX.t.z, 3e6f);
}

TEST(MuscleClipEvaluationTest, AMirroredClipGivesTheMirroredPoseDeltaAndFeet)
{
    EvaluatedClip plain(WalkChannels(1));
    EvaluatedClip mirrored(WalkChannels(1));
    for (EvaluatedClip* clip : {&plain, &mirrored})
    {
        SetWalkReferences(clip->constant, 1, 2);
        clip->constant.m_IndexArray[10 + 1] = clip->constant.m_IndexArray[9]; // the root turns as it walks
    }
    mirrored.constant.m_Mirror = true;
    const ClipOutput& a = plain.Evaluate(Input(0.2f, 0.6f), true);
    const ClipOutput& b = mirrored.Evaluate(Input(0.2f, 0.6f), true);
    HumanPose expected = a.m_Pose;
    HumanPoseMirror(expected);
    EXPECT_TRUE(Near(b.m_Pose.m_RootX, expected.m_RootX));
    for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
        EXPECT_TRUE(Near(b.m_Pose.m_GoalArray[g].m_X, expected.m_GoalArray[g].m_X)) << g;
    EXPECT_TRUE(Near(b.m_MotionDeltaX.t, mirrorTranslation(a.m_MotionDeltaX.t)));
    EXPECT_TRUE(SameRotation(b.m_MotionDeltaX.q, mirrorRotation(a.m_MotionDeltaX.q)));
    EXPECT_TRUE(Near(b.m_LeftFootPrevX.t, mirrorTranslation(a.m_RightFootPrevX.t)));
    EXPECT_TRUE(SameRotation(b.m_LeftFootPrevX.q, normalize(quatMul(mirrorRotation(a.m_RightFootPrevX.q), float4{0, 1, 0, 0}))));
}
