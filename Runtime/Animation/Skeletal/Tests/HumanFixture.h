#pragma once
// A full human skeleton for the retargeting and IK tests, built in an arena (identity rotations in the
// reference pose, every body bone with its axes, feet 0.1 long):
//   0 root; 1 hips (0, 1, 0); 2/3 left/right upper leg (∓0.1, 0, 0); 4/5 lower legs (0, −0.45, 0);
//   6/7 feet (0, −0.45, 0); 8 spine (0, 0.1, 0); 9 chest (0, 0.2, 0); 10 neck (0, 0.25, 0); 11 head
//   (0, 0.1, 0); 12/13 upper arms from the chest (∓0.2, 0.2, 0); 14/15 lower arms (∓0.3, 0, 0); 16/17 hands
//   (∓0.25, 0, 0); 18 the left index finger's first phalanx (−0.05, 0, 0).
// And that skeleton as a humanoid avatar's, with the avatar's runtime records.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/ControllerMemory.h"
#include "Runtime/Animation/Skeletal/HumanIK.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

namespace humanfixture
{
inline constexpr int kRootNode = 0, kHipsNode = 1, kLeftUpperLegNode = 2, kLeftLowerLegNode = 4, kLeftFootNode = 6,
                     kSpineNode = 8, kChestNode = 9, kHeadNode = 11, kLeftUpperArmNode = 12, kRightUpperArmNode = 13,
                     kLeftLowerArmNode = 14, kRightLowerArmNode = 15, kLeftHandNode = 16, kRightHandNode = 17,
                     kFingerNode = 18;

struct HumanRig
{
    ArenaAllocator arena{kMemAnimation};
    Human* human = ConstructRecords<Human>(arena, 1);

    HumanRig()
    {
        const std::vector<int> parents = {-1, 0, 1, 1, 2, 3, 4, 5, 1, 8, 9, 10, 9, 9, 12, 13, 14, 15, 16};
        const std::vector<float4> translations = {
            {0, 0, 0, 0},     {0, 1, 0, 0},     {-0.1f, 0, 0, 0}, {0.1f, 0, 0, 0},  {0, -0.45f, 0, 0},
            {0, -0.45f, 0, 0}, {0, -0.45f, 0, 0}, {0, -0.45f, 0, 0}, {0, 0.1f, 0, 0},  {0, 0.2f, 0, 0},
            {0, 0.25f, 0, 0}, {0, 0.1f, 0, 0},  {-0.2f, 0.2f, 0, 0}, {0.2f, 0.2f, 0, 0}, {-0.3f, 0, 0, 0},
            {0.3f, 0, 0, 0},  {-0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {-0.05f, 0, 0, 0}};
        std::vector<Axes> axes(parents.size());
        axes[kLeftFootNode].m_Length = axes[kLeftFootNode + 1].m_Length = 0.1f;
        Skeleton* skeleton = skeletaltest::MakeSkeleton(arena, parents, axes);
        skeleton->m_Node[0].m_AxesId = -1;
        human->m_Skeleton.Reset(skeleton);
        SkeletonPose* pose = ConstructRecords<SkeletonPose>(arena, 1);
        pose->m_Count = UInt32(parents.size());
        pose->m_X.Reset(ConstructRecords<xform>(arena, parents.size()));
        for (size_t i = 0; i < parents.size(); ++i)
            pose->m_X[i].t = translations[i];
        human->m_SkeletonPose.Reset(pose);
        const int bones[][2] = {{human::kHips, 1},         {human::kLeftUpperLeg, 2},  {human::kRightUpperLeg, 3},
                                {human::kLeftLowerLeg, 4}, {human::kRightLowerLeg, 5}, {human::kLeftFoot, 6},
                                {human::kRightFoot, 7},    {human::kSpine, 8},         {human::kChest, 9},
                                {human::kNeck, 10},        {human::kHead, 11},         {human::kLeftUpperArm, 12},
                                {human::kRightUpperArm, 13}, {human::kLeftLowerArm, 14}, {human::kRightLowerArm, 15},
                                {human::kLeftHand, 16},    {human::kRightHand, 17}};
        for (const auto& bone : bones)
            human->m_HumanBoneIndex[bone[0]] = bone[1];
        human->m_LeftHand.Reset(ConstructRecords<Hand>(arena, 1));
        human->m_LeftHand->m_HandBoneIndex[0] = kFingerNode;
        human->m_HasLeftHand = true;
    }
    const ::Skeleton& Bones() const { return *human->m_Skeleton; }
    SkeletonPose* NewPose() { return CreateSkeletonPose(*human->m_Skeleton, arena); }

    // The axes the asset tool gives the sample game's Figure, whose proportions this skeleton has:
    // identity frames (so legs and spine lie along y, not along their axes' x), type-1 muscles and the
    // Figure's ranges in degrees (x, y, z).
    void UseFigureAxes()
    {
        struct Range
        {
            int node;
            float min[3], max[3];
        };
        const Range ranges[] = {
            {8, {-40, -40, -40}, {40, 40, 40}},     {9, {-40, -40, -40}, {40, 40, 40}},
            {10, {-40, -40, -40}, {40, 40, 40}},    {11, {-40, -40, -40}, {40, 40, 40}},
            {2, {-60, -60, -90}, {60, 60, 50}},     {3, {-60, -60, -90}, {60, 60, 50}},
            {4, {-90, 0, -80}, {90, 0, 80}},        {5, {-90, 0, -80}, {90, 0, 80}},
            {6, {0, -30, -50}, {0, 30, 50}},        {7, {0, -30, -50}, {0, 30, 50}},
            {12, {-90, -100, -60}, {90, 100, 100}}, {13, {-90, -100, -60}, {90, 100, 100}},
            {14, {-90, 0, -80}, {90, 0, 80}},       {15, {-90, 0, -80}, {90, 0, 80}},
            {16, {0, -40, -80}, {0, 40, 80}},       {17, {0, -40, -80}, {0, 40, 80}}};
        const float radians = 0.017453292f;
        for (const Range& range : ranges)
        {
            Axes& axes = human->m_Skeleton->m_AxesArray[Bones().m_Node[range.node].m_AxesId];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = float4{range.min[0], range.min[1], range.min[2], 0} * radians;
            axes.m_Limit.m_Max = float4{range.max[0], range.max[1], range.max[2], 0} * radians;
        }
    }
};

// The human skeleton doubling as the avatar's, with the runtime records of an IK pass; elbows and
// knees bent by a z muscle of `middleBend` (0: straight limbs).
struct HumanAvatarRig
{
    HumanRig rig;
    AvatarConstant* avatar = ConstructRecords<AvatarConstant>(rig.arena, 1);
    skeletaltest::RefusingAllocator heap{-1};
    AvatarMemory* memory;
    AvatarWorkspace* workspace;
    AvatarOutput* output;
    ControllerConstant controller;
    AvatarInput input;

    explicit HumanAvatarRig(float middleBend = 0.5f)
    {
        avatar->m_Skeleton.Reset(rig.human->m_Skeleton.Get());
        avatar->m_SkeletonPose.Reset(rig.human->m_SkeletonPose.Get());
        avatar->m_Human.Reset(rig.human);
        const UInt32 nodes = rig.Bones().m_Count;
        avatar->m_HumanSkeletonIndexCount = nodes;
        avatar->m_HumanSkeletonIndexArray.Reset(ConstructRecords<SInt32>(rig.arena, nodes));
        for (UInt32 i = 0; i < nodes; ++i)
            avatar->m_HumanSkeletonIndexArray[i] = SInt32(i);
        memory = CreateAvatarMemory(*avatar, heap);
        workspace = CreateAvatarWorkspace(*avatar, heap);
        output = CreateAvatarOutput(*avatar, heap);
        SkeletonPoseCopy(*rig.human->m_SkeletonPose, Local());
        for (int node : {kLeftLowerArmNode, kRightLowerArmNode, kLeftLowerLegNode, kLeftLowerLegNode + 1})
            SkeletonSetNodeMuscles(rig.Bones(), Local(), float4{0, 0, middleBend, 0}, node);
    }
    ~HumanAvatarRig()
    {
        DestroyAvatarOutput(output, heap);
        DestroyAvatarWorkspace(workspace, heap);
        heap.Deallocate(memory);
    }
    SkeletonPose& Local() { return *workspace->m_HumanSkeletonPoses[0]; }
    HumanPose& Pose() { return *output->m_HumanPoseIK; }
    void Pass() { HumanIKPass(*avatar, input, *output, *memory, *workspace, &controller); }

    // The human skeleton written into the avatar's output pose, the twist spread on the way.
    void Write()
    {
        SkeletonPoseCopy(*rig.human->m_SkeletonPose, *workspace->m_SkeletonPoses[0]);
        HumanSkeletonToAvatarPose(*avatar, input, *output, *memory, *workspace);
    }

    // Global transforms of a local pose (the IK's own by default) composed as matrices.
    std::vector<glm::mat4> Globals() { return Globals(Local()); }
    std::vector<glm::mat4> Globals(const SkeletonPose& local)
    {
        const ::Skeleton& skeleton = rig.Bones();
        std::vector<glm::mat4> globals(skeleton.m_Count);
        for (UInt32 i = 0; i < skeleton.m_Count; ++i)
        {
            const xform& x = local.m_X[i];
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), skeletaltest::ToGlm3(x.t)) *
                                glm::mat4_cast(skeletaltest::ToGlmQuat(x.q)) *
                                glm::scale(glm::mat4(1.0f), skeletaltest::ToGlm3(x.s));
            const int parent = skeleton.m_Node[i].m_ParentId;
            globals[i] = parent < 0 ? m : globals[size_t(parent)] * m;
        }
        return globals;
    }
    float4 Position(int node) { return Position(node, Local()); }
    float4 Position(int node, const SkeletonPose& local)
    {
        return skeletaltest::FromGlm3(glm::vec3(Globals(local)[size_t(node)][3]));
    }
};

} // namespace humanfixture
