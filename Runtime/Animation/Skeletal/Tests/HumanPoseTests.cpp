/*
 * Checks the numbering that ties muscles to bone axes, then the operations on whole human poses:
 * blending, layering, mirroring, masked copies, sums and the folding of absent bones. Most inputs
 * are random poses from RandomPose, so the expected values are computed from the inputs. SamePose
 * compares two poses and gets tolerance 0 where an operation must give back its input, or the
 * result of another path, exactly.
 */
#include "Runtime/Animation/Skeletal/Human.h"
#include "Runtime/Animation/Skeletal/HumanDescription.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

using namespace skeletaltest;

namespace
{
// The generator comes in by reference and moves on with each draw, so two calls on it give two
// different poses.
HumanPose RandomPose(RandomValues& random)
{
    HumanPose pose;
    pose.m_RootX = random.Transform();
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = random.Transform();
        goal.m_WeightT = random.Uniform(0, 1);
    }
    for (float& value : pose.m_DoFArray)
        value = random.Uniform(-1, 1);
    for (size_t i = 0; i < HandPose::kDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = random.Uniform(-1, 1);
        pose.m_RightHandPose.m_DoFArray[i] = random.Uniform(-1, 1);
    }
    return pose;
}

::testing::AssertionResult SamePose(const HumanPose& a, const HumanPose& b, float tolerance = 1e-5f)
{
    for (size_t i = 0; i < HumanPose::kDoFCount; ++i)
        if (!Near(a.m_DoFArray[i], b.m_DoFArray[i], tolerance))
            return ::testing::AssertionFailure() << "muscle " << i;
    for (size_t i = 0; i < HandPose::kDoFCount; ++i)
        if (!Near(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance) ||
            !Near(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance))
            return ::testing::AssertionFailure() << "hand muscle " << i;
    // Goal weights are left out of the comparison: a full masked copy keeps the destination's
    // weights and must still count as the same pose.
    for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
        if (!Near(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance))
            return ::testing::AssertionFailure() << "goal " << g << ": " << Near(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance).message();
    return Near(a.m_RootX, b.m_RootX, tolerance);
}
} // namespace

TEST(HumanDescriptionTest, BoneAndMuscleLookups)
{
    // The rows sit at the edges of the numbering. Muscle 51 is the last one before the fingers,
    // which start at muscle 52 on bone 24. The second hand starts twenty muscles and fifteen bones
    // later, 52 + 20 = 72 on bone 24 + 15 = 39, and ends at muscle 91 on bone 53.
    struct Case
    {
        int muscle, bone, axis;
    } const cases[] = {{0, human::kSpine, human::kAxisZ},       {2, human::kSpine, human::kAxisX},
                       {25, human::kLeftToes, human::kAxisZ},   {33, human::kRightToes, human::kAxisZ},
                       {51, human::kRightHand, human::kAxisY},  {52, 24, human::kAxisZ},
                       {53, 24, human::kAxisY},                 {55, 26, human::kAxisZ},
                       {71, 38, human::kAxisZ},                 {72, 39, human::kAxisZ},
                       {91, 53, human::kAxisZ}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(human::MuscleToHumanBone(c.muscle), c.bone) << c.muscle;
        EXPECT_EQ(human::HumanBoneAxisToMuscle(c.bone, c.axis), c.muscle) << c.muscle;
        EXPECT_EQ(human::MuscleToAxis(c.muscle), c.axis) << c.muscle;
    }
    EXPECT_EQ(human::MuscleToHumanBone(92), -1);
    EXPECT_EQ(human::MuscleToHumanBone(-1), -1);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(human::HumanBoneAxisToMuscle(0, axis), -1);
    // This finger bone has muscles 52 and 53 for its Z and Y axes but none for X. Bone 54 below is
    // one past the last bone.
    EXPECT_EQ(human::HumanBoneAxisToMuscle(24, human::kAxisX), -1);
    EXPECT_EQ(human::HumanBoneAxisToMuscle(54, human::kAxisZ), -1);

    // Every muscle drives exactly one bone axis.
    for (int muscle = 0; muscle < human::kMuscleCount; ++muscle)
        EXPECT_EQ(human::HumanBoneAxisToMuscle(human::MuscleToHumanBone(muscle), human::MuscleToAxis(muscle)), muscle);

    // The default masses are fractions of the whole body, so they must sum to 1.
    float massSum = 0;
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        massSum += human::HumanBoneDefaultMass(bone);
    EXPECT_NEAR(massSum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(human::HumanBoneDefaultMass(human::kChest), 24.0f / 82.5f);
}

TEST(HumanPoseTest, BlendScalesByTheWeightsAndFillsUpWithTheIdentityRotation)
{
    RandomValues random;
    const HumanPose pose = RandomPose(random);
    // Both slots hold the same pose, so the muscles of a blend are this pose's times the sum of
    // the weights.
    const HumanPose* poses[] = {&pose, &pose};
    const float single[] = {0.4f};
    HumanPose out = RandomPose(random);
    HumanPoseBlend(out, poses, single, 1);
    EXPECT_TRUE(Near(out.m_DoFArray[7], 0.4f * pose.m_DoFArray[7]));
    EXPECT_TRUE(Near(out.m_LeftHandPose.m_DoFArray[3], 0.4f * pose.m_LeftHandPose.m_DoFArray[3]));
    EXPECT_TRUE(Near(out.m_RootX.t, pose.m_RootX.t * 0.4f));
    // The weight missing from 1 goes to the identity: 1 - 0.4 = 0.6 is added to w before
    // normalising. Muscles and translations get no such part and shrink towards zero.
    EXPECT_TRUE(Near(out.m_GoalArray[2].m_X.q, math::normalize(pose.m_GoalArray[2].m_X.q * 0.4f + float4{0, 0, 0, 0.6f})));

    // Above 1 in total: no identity rotation is added.
    const float heavy[] = {0.7f, 0.6f};
    HumanPoseBlend(out, poses, heavy, 2);
    // The rotation sum, 1.3 times q, normalises back to q. Muscles are not divided by the total
    // and come out 1.3 times as large.
    EXPECT_TRUE(Near(out.m_RootX.q, pose.m_RootX.q));
    EXPECT_TRUE(Near(out.m_DoFArray[0], 1.3f * pose.m_DoFArray[0]));
}

TEST(HumanPoseTest, OverrideLayerWeightZeroKeepsAndWeightOneCopiesTheMaskedParts)
{
    RandomValues random;
    const HumanPose source = RandomPose(random);
    const HumanPose original = RandomPose(random);
    HumanPose destination = original;
    HumanPoseOverrideLayer(destination, source, 0, HumanPoseMask::Full());
    EXPECT_TRUE(SamePose(destination, original, 0));

    // The mask picks one part of each kind. Muscle 6, goal 2 and the left hand stay outside it and
    // must keep the destination's values.
    HumanPoseMask mask;
    mask.Set(HumanPoseMask::kRootBit);
    mask.Set(HumanPoseMask::kFirstMuscleBit + 5);
    mask.Set(HumanPoseMask::kFirstGoalBit + 3);
    mask.Set(HumanPoseMask::kRightHandBit);
    HumanPoseOverrideLayer(destination, source, 1, mask);
    EXPECT_EQ(destination.m_DoFArray[5], source.m_DoFArray[5]);
    EXPECT_EQ(destination.m_DoFArray[6], original.m_DoFArray[6]);
    EXPECT_EQ(destination.m_RightHandPose.m_DoFArray[9], source.m_RightHandPose.m_DoFArray[9]);
    EXPECT_EQ(destination.m_LeftHandPose.m_DoFArray[9], original.m_LeftHandPose.m_DoFArray[9]);
    EXPECT_EQ(destination.m_GoalArray[3].m_X.t.y, source.m_GoalArray[3].m_X.t.y);
    EXPECT_EQ(destination.m_GoalArray[2].m_X.t.y, original.m_GoalArray[2].m_X.t.y);
    EXPECT_EQ(destination.m_RootX.q.x, source.m_RootX.q.x);
}

TEST(HumanPoseTest, MirroringTwiceGivesThePoseBack)
{
    RandomValues random;
    const HumanPose pose = RandomPose(random);
    HumanPose mirrored = pose;
    HumanPoseMirror(mirrored);
    // Muscles 18 and 26 trade values, muscle 1 changes sign and muscle 0 stays. These are only
    // swaps and sign changes, hence the exact comparisons.
    EXPECT_EQ(mirrored.m_DoFArray[18], pose.m_DoFArray[26]);
    EXPECT_EQ(mirrored.m_DoFArray[1], -pose.m_DoFArray[1]);
    EXPECT_EQ(mirrored.m_DoFArray[0], pose.m_DoFArray[0]);
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[4], pose.m_RightHandPose.m_DoFArray[4]);
    EXPECT_EQ(mirrored.m_GoalArray[1].m_X.t.x, -pose.m_GoalArray[0].m_X.t.x);
    HumanPoseMirror(mirrored);
    EXPECT_TRUE(SamePose(mirrored, pose));
}

TEST(HumanPoseTest, CopiesSumsAndWeights)
{
    RandomValues random;
    const HumanPose a = RandomPose(random), b = RandomPose(random);

    // The full mask copies as a plain copy does: goal weights stay the destination's.
    HumanPose destination = b;
    HumanPoseCopyMasked(destination, a, HumanPoseMask::Full());
    EXPECT_TRUE(SamePose(destination, a, 0));
    EXPECT_EQ(destination.m_GoalArray[1].m_WeightT, b.m_GoalArray[1].m_WeightT);

    // Parts left out of a mask are reset.
    HumanPoseMask mask;
    mask.Set(HumanPoseMask::kFirstMuscleBit + 51);
    HumanPoseCopyMasked(destination, a, mask);
    EXPECT_EQ(destination.m_DoFArray[51], a.m_DoFArray[51]);
    EXPECT_EQ(destination.m_DoFArray[50], 0.0f);
    EXPECT_TRUE(Near(destination.m_RootX, xform{}));

    // (a − b) + b gives a back; weight 0 gives the identity.
    HumanPose difference, sum, none;
    // The difference is taken against b, so b must be the base it is added to. Two rounded steps
    // need the wider tolerance.
    HumanPoseSub(difference, a, b);
    HumanPoseAdd(sum, b, difference);
    EXPECT_TRUE(SamePose(sum, a, 1e-4f));
    HumanPoseWeight(none, a, 0);
    EXPECT_TRUE(Near(none.m_GoalArray[0].m_X, xform{}));
    EXPECT_EQ(none.m_DoFArray[3], 0.0f);

    // Adding a weighted pose in one pass gives the bits of weighting, then adding.
    for (float w : {0.0f, 0.37f, 1.0f})
    {
        // HumanPoseAddWeighted adds into its first argument, so fused has to start as a copy of a.
        HumanPose weighted, expected, fused = a;
        HumanPoseWeight(weighted, b, w);
        HumanPoseAdd(expected, a, weighted);
        HumanPoseAddWeighted(fused, b, w);
        EXPECT_TRUE(SamePose(fused, expected, 0)) << w;
    }

    EXPECT_TRUE(HumanPoseMaskHasLegs(HumanPoseMask::Full()));
    EXPECT_FALSE(HumanPoseMaskHasLegs(mask));
}

TEST(HumanPoseTest, MusclesOfAbsentBonesFoldIntoTheirNeighbours)
{
    Human human;
    // An index of -1 marks a bone as absent; here every body bone is present until three are taken
    // out.
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        human.m_HumanBoneIndex[bone] = bone;
    human.m_HumanBoneIndex[human::kLeftShoulder] = -1;
    human.m_HumanBoneIndex[human::kRightShoulder] = -1;
    human.m_HumanBoneIndex[human::kNeck] = -1;
    HumanPose pose;
    // With every muscle at 1, a result reads as 1 plus the share it took over.
    for (size_t m = 0; m < HumanPose::kDoFCount; ++m)
        pose.m_DoFArray[m] = 1.0f;
    HumanPoseFoldAbsentBones(human, pose);
    for (int muscle : {34, 35, 43, 44, 6, 7, 8})
        EXPECT_EQ(pose.m_DoFArray[muscle], 0.0f) << muscle;
    // The shoulder passes on only part of its values, 1 + 0.15 and 1 + 0.28125, with the same
    // shares nine muscles further on for the right side.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 1.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 1.28125f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[45], 1.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[46], 1.28125f);
    // The neck's value passes on whole: 1 + 1 = 2.
    EXPECT_EQ(pose.m_DoFArray[9], 2.0f);
    EXPECT_EQ(pose.m_DoFArray[3], 1.0f); // the chest is there
}
