// Retargeting: muscles onto the human skeleton's bones (zero muscles, hands present or not), the body's
// centre and orientation, the scale and avatar transform of the body, the feet goals and a goal pose
// supplying the limbs; the animator's humanoid pose step.

#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/Retargeting.h"
#include "Runtime/Animation/Skeletal/Tests/HumanFixture.h"

using namespace humanfixture;
using namespace skeletaltest;

namespace
{
// One rig with everything a retargeting run writes. The rig has to be declared before the two
// poses, because members are initialised in declaration order and the poses are made by it.
struct Retargeted
{
    HumanRig rig;
    HumanPose work;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.NewPose();

    // Leaves the bones in local and global and the adjusted human pose in work. Calling it again
    // reuses all three, so a later run has to overwrite what an earlier one left.
    void Run(const HumanPose& pose, const HumanPose* goalPose = nullptr, const xform& avatarX = xform())
    {
        RetargetHumanPose(*rig.human, pose, goalPose, avatarX, work, *local, *global);
    }
};
} // namespace

TEST(RetargetingTest, ZeroMusclesGiveTheZeroMuscleRotationsAndReferenceTranslations)
{
    Retargeted r;
    RandomValues random;
    ::Skeleton& skeleton = *r.rig.human->m_Skeleton;
    for (UInt32 a = 0; a < skeleton.m_AxesCount; ++a)
    {
        // Random frames make the zero-muscle rotation differ from the identity and from node to
        // node, so a bone left unset or given another bone's axes shows up.
        skeleton.m_AxesArray[a].m_PreQ = random.Quaternion();
        skeleton.m_AxesArray[a].m_PostQ = random.Quaternion();
    }
    r.Run(HumanPose());
    const SkeletonPose& reference = *r.rig.human->m_SkeletonPose;
    for (int node = kHipsNode + 1; node <= kFingerNode; ++node)
    {
        // The axes record is looked up with the node's own index, which relies on the rig
        // numbering its axes like its nodes.
        EXPECT_TRUE(SameRotation(r.local->m_X[node].q, AxesMuscleToRotation(skeleton.m_AxesArray[node], float4{})))
            << "node " << node;
        EXPECT_TRUE(Near(r.local->m_X[node].t, reference.m_X[node].t)) << "node " << node;
        EXPECT_TRUE(Near(r.local->m_X[node].s, reference.m_X[node].s)) << "node " << node;
    }
}

TEST(RetargetingTest, FingersFollowTheirMusclesOnlyForAHandTheHumanHas)
{
    for (bool hasHand : {true, false})
    {
        Retargeted r;
        r.rig.human->m_HasLeftHand = hasHand;
        // A reference rotation other than the identity tells a finger that keeps its reference
        // pose from one that is merely reset.
        const float4 referenceRotation = math::normalize(float4{0.1f, 0.2f, 0.3f, 1});
        r.rig.human->m_SkeletonPose->m_X[kFingerNode].q = referenceRotation;
        HumanPose pose;
        pose.m_LeftHandPose.m_DoFArray[0] = 0.5f; // first finger: stretch of phalanx 0 (z)
        pose.m_LeftHandPose.m_DoFArray[1] = 0.25f; // its spread (y)
        r.Run(pose);
        // The first value of the hand pose lands on z and the second on y, so 0.5 and 0.25 give
        // the muscles (0, 0.25, 0.5). Without the hand the same values are ignored.
        const float4 expected = hasHand ? AxesMuscleToRotation(r.rig.Bones().m_AxesArray[kFingerNode], float4{0, 0.25f, 0.5f, 0})
                                        : referenceRotation;
        EXPECT_TRUE(SameRotation(r.local->m_X[kFingerNode].q, expected)) << (hasHand ? "with" : "without") << " the hand";
    }
}

TEST(RetargetingTest, BodyCentresMassAndOrientation)
{
    HumanRig rig;
    SkeletonPose* global = rig.NewPose();
    SkeletonPoseLocalToGlobal(rig.Bones(), *rig.human->m_SkeletonPose, *global);
    const auto p = [&](int node) { return global->m_X[node].t; };
    // A bone's centre is half way between its own node and the next one along the body, here the
    // chest.
    EXPECT_TRUE(Near(HumanBoneCentre(*rig.human, *global, human::kSpine), (p(kSpineNode) + p(kChestNode)) * 0.5f));
    // The chest stays unmapped for the rest of the test, so the centre of mass and the body
    // rotation below are also worked out without it.
    rig.human->m_HumanBoneIndex[human::kChest] = -1;
    EXPECT_TRUE(Near(HumanBoneCentre(*rig.human, *global, human::kSpine),
                     (p(kLeftUpperArmNode) + p(kRightUpperArmNode)) * 0.45f + p(kSpineNode) * 0.1f))
        << "no chest: the arms 0.45 each, the spine 0.1";
    EXPECT_TRUE(Near(HumanBoneCentre(*rig.human, *global, human::kLeftLowerArm), (p(kLeftLowerArmNode) + p(kLeftHandNode)) * 0.5f));
    EXPECT_TRUE(Near(HumanBoneCentre(*rig.human, *global, human::kHead), p(kHeadNode)));

    // The centre of mass weighs every mapped bone's centre; none mapped: the origin.
    float4 sum{};
    float mass = 0;
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        if (rig.human->m_HumanBoneIndex[bone] >= 0)
        {
            // Unmapped bones add neither position nor mass. Dividing by the mass actually summed
            // keeps the result a true average even though the chest's share is now absent.
            sum = sum + HumanBoneCentre(*rig.human, *global, bone) * rig.human->m_HumanBoneMass[bone];
            mass += rig.human->m_HumanBoneMass[bone];
        }
    EXPECT_TRUE(Near(HumanCentreOfMass(*rig.human, *global), sum * (1 / mass)));
    // A human with no mapped bone has a total mass of zero, so the average needs this case of its
    // own.
    Human empty;
    EXPECT_TRUE(Near(HumanCentreOfMass(empty, *global), float4{0, 0, 0, 0}));

    // The reference stands upright facing +z: turning the whole skeleton turns the body by as much.
    RandomValues random;
    for (int i = 0; i < 20; ++i)
    {
        const float4 turn = random.Quaternion();
        SkeletonPose* local = rig.NewPose();
        SkeletonPoseCopy(*rig.human->m_SkeletonPose, *local);
        // Only the root's local rotation changes; the conversion to global carries the turn to the
        // nodes below it. As the reference body rotation is the identity, the measured rotation
        // equals the turn itself.
        local->m_X[kRootNode].q = turn;
        SkeletonPoseLocalToGlobal(rig.Bones(), *local, *global);
        EXPECT_TRUE(SameRotation(HumanBodyRotation(*rig.human, *global), turn, 1e-4f));
    }
}

TEST(RetargetingTest, TheBodyIsScaledAndPlacedAndTheFeetGoalsLifted)
{
    Retargeted r;
    r.rig.human->m_Scale = 2;
    HumanPose pose;
    pose.m_RootX.t = float4{1, 0, 0, 0};
    pose.m_GoalArray[0].m_X.t = float4{0.5f, 0, 0, 0};
    r.Run(pose);
    EXPECT_TRUE(Near(r.local->m_X[kRootNode].t, float4{2, 0, 0, 0})) << "scale 2 puts (1, 0, 0) at (2, 0, 0)";
    // The goal is scaled before the foot's length is taken off: 0.5 * 2 - 0.1 = 0.9. In the other
    // order it would be (0.5 - 0.1) * 2 = 0.8.
    EXPECT_TRUE(Near(r.work.m_GoalArray[0].m_X.t, float4{1 - 0.1f, 0, 0, 0})) << "the foot's length above its sole";

    const xform avatarX{float4{0, 0, 5, 0}, math::normalize(float4{0, 1, 0, 1}), float4{1, 1, 1, 1}};
    r.Run(pose, nullptr, avatarX);
    // The scale comes first and gives (2, 0, 0), the quarter turn about y takes that to (0, 0,
    // -2), and adding the translation of 5 along z ends at (0, 0, 3).
    EXPECT_TRUE(Near(r.local->m_X[kRootNode].t, float4{0, 0, 3, 0})) << "then the avatar transform: a quarter turn about y";
}

TEST(RetargetingTest, AGoalPoseGivesTheLimbsWhileTheFirstPosePlacesTheHips)
{
    Retargeted alone, withGoal;
    HumanPose pose, goal;
    // The same muscle gets opposite signs in the two poses, so the resulting arm shows which pose
    // it was taken from.
    const int muscle = human::HumanBoneAxisToMuscle(human::kLeftLowerArm, human::kAxisZ);
    pose.m_DoFArray[muscle] = 0.3f;
    goal.m_DoFArray[muscle] = -0.6f;
    alone.Run(pose);
    withGoal.Run(pose, &goal);
    // Translation, rotation and scale of the hips must all match the run without a goal pose.
    EXPECT_TRUE(Near(withGoal.local->m_X[kHipsNode], alone.local->m_X[kHipsNode]));
    EXPECT_TRUE(SameRotation(withGoal.local->m_X[kLeftLowerArmNode].q,
                             AxesMuscleToRotation(withGoal.rig.Bones().m_AxesArray[kLeftLowerArmNode], float4{0, 0, -0.6f, 0})));
    // The work pose ends up holding the goal's limb muscle too, so code reading it after the run
    // sees the values that shaped the bones.
    EXPECT_EQ(withGoal.work.m_DoFArray[muscle], -0.6f);
}

TEST(RetargetingTest, ThePoseStepRetargetsTheOutputWithUpperLayersShapingOnlyTheLimbs)
{
    const int muscle = human::HumanBoneAxisToMuscle(human::kLeftLowerArm, human::kAxisZ);
    // Reads the muscle back from the retargeted bones rather than from a human pose, so it covers
    // the whole way through the step.
    const auto lowerArmMuscle = [&](HumanAvatarRig& a) {
        return SkeletonGetNodeMuscles(a.rig.Bones(), *a.workspace->m_HumanSkeletonPoses[0], kLeftLowerArmNode).z;
    };
    struct StepCase
    {
        UInt32 layers;
        bool layersAffectMassCenter;
        float expected; // the lower arm's muscle: 0.3 from the output pose, -0.6 from the IK pose
    };
    // With one layer the IK pose is ignored although it holds -0.6. With two layers it shapes the
    // arm whether or not the layers affect the centre of mass.
    for (const StepCase& c : {StepCase{1, false, 0.3f}, StepCase{2, false, -0.6f}, StepCase{2, true, -0.6f}})
    {
        // Every case starts from a new rig, so no result can be left over from the case before.
        HumanAvatarRig a;
        a.controller.m_LayerCount = c.layers;
        a.input.m_LayersAffectMassCenter = c.layersAffectMassCenter;
        a.memory->m_AvatarX.t = float4{0, 0, 1, 0};
        a.output->m_HumanPose->m_DoFArray[muscle] = 0.3f;
        a.output->m_HumanPose->m_RootX.t = float4{1, 0, 0, 0};
        a.output->m_HumanPoseIK->m_DoFArray[muscle] = -0.6f;
        a.output->m_SkeletonPose->m_X[3].t = float4{7, 7, 7, 0};
        HumanPoseStep(*a.avatar, a.input, *a.output, *a.memory, *a.workspace, &a.controller);
        EXPECT_NEAR(lowerArmMuscle(a), c.expected, 1e-4f) << c.layers << " layers";
        // Without the flag the output pose's root offset (1, 0, 0) adds to the avatar's (0, 0, 1).
        // With it that offset no longer counts and the avatar's position alone remains.
        const float4 root = c.layersAffectMassCenter ? float4{0, 0, 1, 0} : float4{1, 0, 1, 0};
        EXPECT_TRUE(Near(a.workspace->m_HumanSkeletonPoses[0]->m_X[kRootNode].t, root)) << "placed by the animated root";
        // The output's generic skeleton pose reaches the workspace as well, next to the human one.
        EXPECT_TRUE(Near(a.workspace->m_SkeletonPoses[0]->m_X[3].t, float4{7, 7, 7, 0}));
    }

    HumanAvatarRig untouched;
    untouched.output->m_HumanPose->m_DoFArray[muscle] = 0.3f;
    HumanPoseStep(*untouched.avatar, untouched.input, *untouched.output, *untouched.memory, *untouched.workspace, nullptr);
    // The output pose holds 0.3, so a zero here shows that it was not copied into the IK pose.
    EXPECT_EQ(untouched.output->m_HumanPoseIK->m_DoFArray[muscle], 0.0f) << "no controller: nothing";
}
