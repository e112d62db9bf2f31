// Human IK: hands and feet brought to their goals (whole, from straight limbs, half weighted, out of
// reach with the stretch), the look-at clamp, the twist spread between a limb's bones, nothing done
// without weights, and the human skeleton written into the avatar's. Positions are checked by forward
// kinematics in GLM.

#include "Runtime/Animation/Skeletal/HumanIK.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/Tests/HumanFixture.h"

using namespace humanfixture;
using namespace skeletaltest;

namespace
{
float Distance(const float4& a, const float4& b) { return math::length3(a - b); }
} // namespace

TEST(HumanIKTest, AFullWeightBringsAReachableHandAndFootOntoTheirGoals)
{
    HumanAvatarRig ik;
    const float4 handGoal{-0.5f, 1.3f, 0.2f, 0}, footGoal{-0.15f, 0.3f, 0.3f, 0};
    ik.Pose().m_GoalArray[2].m_X.t = handGoal;
    ik.Pose().m_GoalArray[2].m_WeightT = 1;
    ik.Pose().m_GoalArray[0].m_X.t = footGoal;
    ik.Pose().m_GoalArray[0].m_WeightT = 1.5f; // clamped to 1
    ik.Pass();
    EXPECT_LT(Distance(ik.Position(kLeftHandNode), handGoal), 1e-4f);
    EXPECT_LT(Distance(ik.Position(kLeftFootNode), footGoal), 1e-4f);
    EXPECT_EQ(ik.Pose().m_GoalArray[2].m_WeightT, 0.0f) << "requests last one frame";
    EXPECT_TRUE(Near(ik.memory->m_LeftFootX.t, footGoal)) << "the feet goals are remembered";
}

// A straight limb shows no plane to bend in: its middle joint bends about its own z axis.
TEST(HumanIKTest, StraightArmsAndLegsBendToReachTheirGoals)
{
    HumanAvatarRig ik(0.0f);
    // 0.436 m from the shoulder for a 0.55 m arm, 0.7 m from the hip for a 0.9 m leg.
    const float4 leftShoulder{-0.2f, 1.5f, 0, 0}, rightShoulder{0.2f, 1.5f, 0, 0};
    const float4 leftHip{-0.1f, 1, 0, 0}, rightHip{0.1f, 1, 0, 0};
    const struct
    {
        int goal, end;
        float4 target;
    } limbs[] = {{2, kLeftHandNode, leftShoulder + float4{-0.3f, -0.2f, 0.248f, 0}},
                 {3, kRightHandNode, rightShoulder + float4{0.436f, 0, 0, 0}},
                 {0, kLeftFootNode, leftHip + float4{0, -0.65f, 0.26f, 0}},
                 {1, kLeftFootNode + 1, rightHip + float4{0, -0.7f, 0, 0}}};
    for (const auto& limb : limbs)
    {
        ik.Pose().m_GoalArray[limb.goal].m_X.t = limb.target;
        ik.Pose().m_GoalArray[limb.goal].m_WeightT = 1;
    }
    ik.Pass();
    for (const auto& limb : limbs)
        EXPECT_LT(Distance(ik.Position(limb.end), limb.target), 1e-3f) << "goal " << limb.goal;
}

TEST(HumanIKTest, AStraightLimbBendsTheWayItsRangeAllows)
{
    const struct
    {
        float min, max, sign;
    } ranges[] = {{0, 1.2f, 1}, {-1.2f, 0, -1}, {-0.2f, 1.2f, 1}, {-1.2f, 0.2f, -1}};
    for (const auto& range : ranges)
    {
        HumanAvatarRig ik(0.0f);
        Axes& elbow =
            ik.rig.human->m_Skeleton->m_AxesArray[ik.rig.Bones().m_Node[kLeftLowerArmNode].m_AxesId];
        elbow.m_Type = 1;
        elbow.m_Limit.m_Min.z = range.min;
        elbow.m_Limit.m_Max.z = range.max;
        const float4 goal{-0.5f, 1.2f, 0.1f, 0};
        ik.Pose().m_GoalArray[2].m_X.t = goal;
        ik.Pose().m_GoalArray[2].m_WeightT = 1;
        ik.Pass();
        EXPECT_LT(Distance(ik.Position(kLeftHandNode), goal), 1e-3f) << range.min << ".." << range.max;
        EXPECT_GT(ik.Local().m_X[kLeftLowerArmNode].q.z * range.sign, 0.05f)
            << range.min << ".." << range.max;
    }
}

// A joint an earlier pass straightened keeps a muscle of rounding size, whose sign changes with the
// character's heading: it must not decide the side, which the joint's range alone decides.
TEST(HumanIKTest, AStraightLimbsSideIsNotDecidedByRounding)
{
    for (float rounding : {-5e-4f, 0.0f, 5e-4f})
    {
        HumanAvatarRig ik(0.0f);
        Axes& elbow = ik.rig.human->m_Skeleton->m_AxesArray[ik.rig.Bones().m_Node[kLeftLowerArmNode].m_AxesId];
        elbow.m_Type = 1;
        elbow.m_Limit.m_Min.z = -1.2f;
        elbow.m_Limit.m_Max.z = 1.2f;
        SkeletonSetNodeMuscles(*ik.rig.human->m_Skeleton, ik.Local(), float4{0, 0, rounding, 0}, kLeftLowerArmNode);
        const float4 goal{-0.5f, 1.2f, 0.1f, 0};
        ik.Pose().m_GoalArray[2].m_X.t = goal;
        ik.Pose().m_GoalArray[2].m_WeightT = 1;
        ik.Pass();
        EXPECT_LT(Distance(ik.Position(kLeftHandNode), goal), 1e-3f) << rounding;
        EXPECT_GT(ik.Local().m_X[kLeftLowerArmNode].q.z, 0.05f) << rounding;
    }
}

// The sample game's Figure as the asset tool builds it frames its legs along y, not along their axes'
// x: a knee bent about z goes sideways, and the twist spread, keeping each bone's x axis where it was,
// swung its legs away from their goals. Straight limbs reach their goals in what is written into the
// avatar skeleton, each knee in front of the line from hip to foot, each middle joint turned only about
// the axes its range opens.
TEST(HumanIKTest, AToolMadeFiguresStraightLimbsReachTheirGoalsBendingTheWayTheirRangesAllow)
{
    const float4 leftHip{-0.1f, 1, 0, 0}, rightHip{0.1f, 1, 0, 0};
    const float4 leftShoulder{-0.2f, 1.5f, 0, 0}, rightShoulder{0.2f, 1.5f, 0, 0};
    // Feet 0.776 m from the hip (legs 0.9 m), hands 0.4 m from the shoulder (arms 0.55 m).
    const float4 down{0, -0.776f, 0, 0}, forward{0, -0.6208f, 0.4656f, 0}, backward{0, -0.6208f, -0.4656f, 0};
    const float4 towardsRight{0.4656f, -0.6208f, 0, 0}, towardsLeft{-0.4656f, -0.6208f, 0, 0};
    const struct
    {
        float4 leftFoot, rightFoot, leftHand, rightHand;
    } rounds[] = {{leftHip + forward, rightHip + down, leftShoulder + float4{-0.24f, -0.32f, 0, 0},
                   rightShoulder + float4{0.32f, 0, 0.24f, 0}},
                  {leftHip + towardsLeft, rightHip + backward, leftShoulder + float4{0, -0.4f, 0, 0},
                   rightShoulder + float4{0.24f, 0.32f, 0, 0}},
                  {leftHip + towardsRight, rightHip + towardsRight,
                   leftShoulder + float4{-0.32f, 0, -0.24f, 0}, rightShoulder + float4{0, 0, 0.4f, 0}}};
    // Per goal: left foot, right foot, left hand, right hand.
    const int tops[] = {kLeftUpperLegNode, kLeftUpperLegNode + 1, kLeftUpperArmNode, kRightUpperArmNode};
    const int middles[] = {kLeftLowerLegNode, kLeftLowerLegNode + 1, kLeftLowerArmNode, kRightLowerArmNode};
    const int ends[] = {kLeftFootNode, kLeftFootNode + 1, kLeftHandNode, kRightHandNode};
    for (const auto& round : rounds)
    {
        HumanAvatarRig ik(0.0f);
        ik.rig.UseFigureAxes();
        SkeletonPose& again = *ik.rig.NewPose();
        const float4 goals[] = {round.leftFoot, round.rightFoot, round.leftHand, round.rightHand};
        for (int g = 0; g < 4; ++g)
        {
            ik.Pose().m_GoalArray[g].m_X.t = goals[g];
            ik.Pose().m_GoalArray[g].m_WeightT = 1;
        }
        ik.Pass();
        for (int g = 0; g < 4; ++g)
        {
            // Turned only about axes with range: a turn about a closed axis would be lost going through
            // the muscles.
            const float4 muscles = SkeletonGetNodeMuscles(ik.rig.Bones(), ik.Local(), middles[g]);
            SkeletonPoseCopy(ik.Local(), again);
            SkeletonSetNodeMuscles(ik.rig.Bones(), again, muscles, middles[g]);
            EXPECT_TRUE(SameRotation(again.m_X[middles[g]].q, ik.Local().m_X[middles[g]].q, 1e-3f))
                << "goal " << g;
        }
        ik.Write();
        const SkeletonPose& written = *ik.output->m_SkeletonPose;
        for (int g = 0; g < 4; ++g)
            EXPECT_LT(Distance(ik.Position(ends[g], written), goals[g]), 1e-3f)
                << "goal " << g << " at " << goals[g].x << ", " << goals[g].y << ", " << goals[g].z;
        for (int leg = 0; leg < 2; ++leg)
        {
            // The knee's way off the line from hip to foot, and the front's (+z) way across that line.
            const float4 hip = ik.Position(tops[leg], written), knee = ik.Position(middles[leg], written);
            const float4 line = (goals[leg] - hip) * (1 / Distance(goals[leg], hip));
            const auto across = [&line](const float4& v) { return v - line * math::dot(v, line); };
            const float4 out = across(knee - hip), front = across(float4{0, 0, 1, 0});
            EXPECT_GT(math::dot(out, front), 0.9f * math::length3(out) * math::length3(front))
                << "knee " << leg;
        }
    }
}

// The goal rotation's twist handed to the Figure's shin or forearm turns it about its own axis only, not
// about its frame's x axis, which for a leg would swing the foot off the goal it had reached.
TEST(HumanIKTest, AToolMadeFiguresHandsAndFeetTakeTheirGoalRotationsWhereTheyReached)
{
    const float s = 0.25881904f, c = 0.96592583f; // 30 degrees
    const float4 foot{-0.1f, 0.3f, 0.2f, 0}, hand{-0.4f, 1.2f, 0, 0};
    for (const float4& turn : {float4{s, 0, 0, c}, float4{0, s, 0, c}, float4{0, 0, s, c}})
    {
        HumanAvatarRig ik(0.0f);
        ik.rig.UseFigureAxes();
        const struct
        {
            int goal, end;
            float4 target;
        } limbs[] = {{0, kLeftFootNode, foot}, {2, kLeftHandNode, hand}};
        for (const auto& limb : limbs)
        {
            HumanGoal& goal = ik.Pose().m_GoalArray[limb.goal];
            goal.m_X.t = limb.target;
            goal.m_X.q = turn;
            goal.m_WeightT = goal.m_WeightR = 1;
        }
        ik.Pass();
        ik.Write();
        const std::vector<glm::mat4> written = ik.Globals(*ik.output->m_SkeletonPose);
        for (const auto& limb : limbs)
        {
            const glm::mat4& end = written[size_t(limb.end)];
            EXPECT_LT(Distance(FromGlm3(glm::vec3(end[3])), limb.target), 1e-3f) << "goal " << limb.goal;
            EXPECT_TRUE(SameRotation(FromGlmQuat(glm::quat_cast(glm::mat3(end))), turn, 1e-3f))
                << "goal " << limb.goal;
        }
    }
}

TEST(HumanIKTest, AHalfWeightTurnsTheMiddleHalfWayAndTheTopAlmostAllTheWay)
{
    const float4 goal{-0.5f, 1.3f, 0.2f, 0};
    HumanAvatarRig full, half;
    const float4 keptMiddle = half.Local().m_X[kLeftLowerArmNode].q;
    const float4 keptTop = half.Local().m_X[kLeftUpperArmNode].q;
    for (HumanAvatarRig* ik : {&full, &half})
    {
        ik->Pose().m_GoalArray[2].m_X.t = goal;
        ik->Pose().m_GoalArray[2].m_WeightT = ik == &full ? 1.0f : 0.5f;
        ik->Pass();
    }
    EXPECT_TRUE(SameRotation(half.Local().m_X[kLeftLowerArmNode].q,
                             math::quatLerp(keptMiddle, full.Local().m_X[kLeftLowerArmNode].q, 0.5f), 1e-4f));

    // The top's own solve, from its kept rotation with the middle as the half weight left it.
    const float4 solvedTop = half.Local().m_X[kLeftUpperArmNode].q;
    half.Local().m_X[kLeftUpperArmNode].q = keptTop;
    const std::vector<glm::mat4> globals = half.Globals();
    const glm::vec3 a(globals[kLeftUpperArmNode][3]), c(globals[kLeftHandNode][3]);
    const glm::quat arc = glm::rotation(glm::normalize(c - a), glm::normalize(ToGlm3(goal) - a));
    const glm::quat parent = glm::quat_cast(glm::mat3(globals[kChestNode]));
    const glm::quat topGlobal = glm::quat_cast(glm::mat3(globals[kLeftUpperArmNode]));
    const float4 newTop = FromGlmQuat(glm::normalize(glm::inverse(parent) * arc * topGlobal));
    EXPECT_TRUE(SameRotation(solvedTop, math::quatLerp(newTop, keptTop, 0.0625f), 1e-4f)) << "1 − 0.0625 of the way";
}

TEST(HumanIKTest, AGoalOutOfReachStretchesTheLimbAtMostByItsStretch)
{
    for (float weight : {1.0f, 0.5f})
    {
        HumanAvatarRig ik;
        const float before = Distance(ik.Position(kLeftUpperArmNode), ik.Position(kLeftLowerArmNode)) +
                             Distance(ik.Position(kLeftLowerArmNode), ik.Position(kLeftHandNode));
        const float4 goal{-3, 1.5f, 0.5f, 0};
        ik.Pose().m_GoalArray[2].m_X.t = goal;
        ik.Pose().m_GoalArray[2].m_WeightT = weight;
        ik.Pass();
        const float4 a = ik.Position(kLeftUpperArmNode), hand = ik.Position(kLeftHandNode);
        const float after = Distance(a, ik.Position(kLeftLowerArmNode)) + Distance(ik.Position(kLeftLowerArmNode), hand);
        EXPECT_NEAR(after / before, 1 + 0.05f * weight, 1e-4f) << "weight " << weight;
        if (weight == 1)
        {
            const float4 aim = (hand - a) * (1 / math::length3(hand - a));
            const float4 wanted = (goal - a) * (1 / math::length3(goal - a));
            EXPECT_TRUE(Near(aim, wanted, 1e-4f)) << "aimed at the goal";
        }

        // A second pass in the same frame (the feet's, then a layer's) works on the stretched pose: the
        // limb stays at the stretch one pass gives, and goes back to its length for a goal in reach.
        ik.Pose().m_GoalArray[2].m_WeightT = weight;
        ik.Pass();
        const float again = Distance(a, ik.Position(kLeftLowerArmNode)) +
                            Distance(ik.Position(kLeftLowerArmNode), ik.Position(kLeftHandNode));
        EXPECT_NEAR(again / before, 1 + 0.05f * weight, 1e-4f) << "second pass, weight " << weight;
        ik.Pose().m_GoalArray[2].m_X.t = a + (goal - a) * (0.3f / math::length3(goal - a));
        ik.Pose().m_GoalArray[2].m_WeightT = weight;
        ik.Pass();
        const float near = Distance(a, ik.Position(kLeftLowerArmNode)) +
                           Distance(ik.Position(kLeftLowerArmNode), ik.Position(kLeftHandNode));
        EXPECT_NEAR(near / before, 1, 1e-4f) << "in reach, weight " << weight;
    }
}

TEST(HumanIKTest, TheLookAtClampOnlyLimitsTargetsBeyondItsAngle)
{
    const auto headAfter = [](float clamp, const float4& offset) {
        HumanAvatarRig ik;
        const float4 head = ik.Position(kHeadNode);
        ik.Pose().m_LookAtPosition = head + offset;
        ik.Pose().m_LookAtWeight = float4{clamp, 0, 1, 0};
        ik.Pass();
        EXPECT_EQ(ik.Pose().m_LookAtWeight.z, 0.0f);
        return ik.Local().m_X[kHeadNode].q;
    };
    // The head aims down its −y axis; a target 17° from it is within a clamp of 0.5 (90°).
    const float4 near{0.3f, -1, 0, 0}, far{0, 1, 0.2f, 0};
    EXPECT_TRUE(SameRotation(headAfter(0.5f, near), headAfter(0, near), 1e-5f));
    EXPECT_FALSE(SameRotation(headAfter(0.5f, far), headAfter(0, far), 1e-3f));
    EXPECT_FALSE(SameRotation(headAfter(0, near), math::quatIdentity(), 1e-3f)) << "the head turned";
}

TEST(HumanIKTest, TheArmTwistDecidesWhichBoneKeepsTheTwist)
{
    for (float armTwist : {1.0f, 0.0f})
    {
        HumanAvatarRig ik;
        Human& human = *ik.rig.human;
        human.m_ArmTwist = armTwist;
        human.m_ForeArmTwist = 1;
        SkeletonPose& local = ik.Local();
        SkeletonSetNodeMuscles(ik.rig.Bones(), local, float4{0.6f, 0, 0, 0}, kLeftUpperArmNode);
        const glm::quat lowerBefore = glm::quat_cast(glm::mat3(ik.Globals()[kLeftLowerArmNode]));
        HumanTwistSolve(human, local, *ik.workspace->m_HumanSkeletonPoses[2]);
        const float4 muscles = SkeletonGetNodeMuscles(ik.rig.Bones(), local, kLeftUpperArmNode);
        EXPECT_NEAR(muscles.x, 0.6f * armTwist, 1e-4f) << "arm twist " << armTwist;
        const glm::quat lowerAfter = glm::quat_cast(glm::mat3(ik.Globals()[kLeftLowerArmNode]));
        EXPECT_TRUE(SameRotation(FromGlmQuat(lowerAfter), FromGlmQuat(lowerBefore), 1e-4f)) << "the lower arm took the rest";
    }
}

TEST(HumanIKTest, WithoutWeightsThePoseStaysAsItWas)
{
    HumanAvatarRig ik;
    std::vector<xform> before(ik.Local().m_X.Get(), ik.Local().m_X.Get() + ik.Local().m_Count);
    ik.Pose().m_GoalArray[1].m_X.t = float4{1, 2, 3, 0};
    ik.Pass();
    for (UInt32 i = 0; i < ik.Local().m_Count; ++i)
        EXPECT_TRUE(Near(ik.Local().m_X[i], before[i])) << "node " << i;
    EXPECT_TRUE(Near(ik.memory->m_RightFootX.t, float4{1, 2, 3, 0}));
    HumanIKPass(*ik.avatar, ik.input, *ik.output, *ik.memory, *ik.workspace, nullptr); // no controller: nothing
}

TEST(HumanIKTest, TheHumanSkeletonIsWrittenIntoTheAvatarSkeleton)
{
    HumanAvatarRig ik;
    ik.memory->m_AvatarX.t = float4{0, 0, 2, 0};
    SkeletonPoseCopy(*ik.rig.human->m_SkeletonPose, *ik.workspace->m_SkeletonPoses[0]);
    ik.Local().m_X[0] = ik.memory->m_AvatarX;
    std::fill(ik.workspace->m_NodeFlags, ik.workspace->m_NodeFlags + ik.workspace->m_NodeCount, 0u);
    HumanSkeletonToAvatarPose(*ik.avatar, ik.input, *ik.output, *ik.memory, *ik.workspace);
    const SkeletonPose& pose = *ik.output->m_SkeletonPose;
    EXPECT_TRUE(Near(pose.m_X[0].t, float4{0, 0, 2, 0})) << "the root placed by the animated root";
    for (int node = kHipsNode; node <= kFingerNode; ++node)
    {
        EXPECT_TRUE(Near(pose.m_X[node], ik.workspace->m_HumanSkeletonPoses[1]->m_X[node])) << "node " << node;
        EXPECT_EQ(ik.workspace->m_NodeFlags[node] & 0xF7000u, 0xF7000u) << "node " << node;
    }
}
