#include "Runtime/Animation/Skeletal/HumanIK.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

#include <algorithm>
#include <cmath>

using namespace math;
using namespace human;

namespace
{
constexpr float kPi = 3.14159265f;

struct Limb
{
    int end, top, middle;
};
// Per goal: left foot, right foot, left hand, right hand.
constexpr Limb kLimbs[HumanPose::kGoalCount] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
                                                {kRightFoot, kRightUpperLeg, kRightLowerLeg},
                                                {kLeftHand, kLeftUpperArm, kLeftLowerArm},
                                                {kRightHand, kRightUpperArm, kRightLowerArm}};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// What the IK pass works on.
struct IKContext
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;

    int Node(int bone) const { return human.m_HumanBoneIndex[bone]; }
    const Axes* AxesOf(int node) const
    {
        const SInt32 id = skeleton.m_Node[node].m_AxesId;
        return id >= 0 ? &skeleton.m_AxesArray[id] : nullptr;
    }
    float4 PostQ(int node) const
    {
        const Axes* axes = AxesOf(node);
        return axes != nullptr ? axes->m_PostQ : quatIdentity();
    }
    float4 ZeroMuscleRotation(int node) const
    {
        const Axes* axes = AxesOf(node);
        return axes != nullptr ? AxesMuscleToRotation(*axes, float4{}) : quatIdentity();
    }
    int Parent(int node) const { return skeleton.m_Node[node].m_ParentId; }
    void Refresh() { SkeletonPoseLocalToGlobal(skeleton, local, global); }
    // A node's local rotation from its (changed) global one.
    void LocalFromGlobalRotation(int node) { SkeletonPoseGlobalToLocalRotationChain(skeleton, global, local, node, node); }
};

float4 Rotate(const float4& q, const float4& v) { return quatMulVec(q, v); }

// The direction a bone points along in its own frame: towards its child. For a child on the bone's own
// origin, the x axis of its post-rotation frame, along which well-framed avatars lay their bones.
float4 BoneDirection(const IKContext& c, int bone, int child)
{
    const float4 toChild = c.local.m_X[child].t;
    return length3(toChild) > 0 ? toChild : Rotate(c.PostQ(bone), float4{1, 0, 0, 0});
}

// `rotation` turned by the shortest arc that points the bone where `kept` pointed it, so that only a
// twist about the bone's own axis is left between the two and its child stays where it was.
float4 KeepBoneDirection(const float4& rotation, const float4& kept, const float4& direction)
{
    return normalize(
        quatMul(normalize(quatArc(Rotate(rotation, direction), Rotate(kept, direction))), rotation));
}

// ---- look-at ----

float4 HeadFrame(const IKContext& c)
{
    const int head = c.Node(kHead);
    return normalize(quatMul(c.global.m_X[head].q, c.PostQ(head)));
}

float4 EyePoint(const IKContext& c)
{
    const int head = c.Node(kHead), left = c.Node(kLeftEye), right = c.Node(kRightEye);
    const xform& h = c.global.m_X[head];
    if (left < 0 || right < 0)
        return h.t;
    const SkeletonPose& reference = *c.human.m_SkeletonPose;
    const float4 middle = (reference.m_X[left].t + reference.m_X[right].t) * 0.5f;
    return h.t + Rotate(h.q, middle * h.s);
}

// Turns a bone so that the aim axis of the frame, from the origin, points at the target.
void TurnBone(IKContext& c, int node, float weight, const float4& origin, const float4& frame, const float4& axis,
              const float4& target)
{
    const float4 position = c.global.m_X[node].t;
    const float4 aim = origin - Rotate(frame, axis * length3(target - origin));
    const float4 turn = quatWeight(normalize(quatArc(aim - position, target - position)), weight);
    c.global.m_X[node].q = normalize(quatMul(turn, c.global.m_X[node].q));
    c.LocalFromGlobalRotation(node);
    c.Refresh();
}

// Limits the turn from the head's aim to the target to the clamp angle.
float4 ClampLookAtTarget(const IKContext& c, const float4& target, float clamp)
{
    const float4 eye = EyePoint(c);
    const float4 d = target - eye;
    const float4 v = Rotate(HeadFrame(c), float4{0, -length3(d), 0, 0});
    float4 r = normalize(quatArc(v, d));
    if (r.w < 0)
        r = -r;
    const float g = std::cos((1 - clamp) * kPi / 2);
    if (r.w < g)
    {
        const float f = (g - r.w) / g;
        r = float4{r.x * (1 - f), r.y * (1 - f), r.z * (1 - f), g + (1 - g) * f};
    }
    return eye + Rotate(r, v);
}

void LookAt(IKContext& c, const HumanPose& pose)
{
    const float clamp = Clamp01(pose.m_LookAtWeight.x), body = Clamp01(pose.m_LookAtWeight.y);
    const float head = Clamp01(pose.m_LookAtWeight.z), eyes = Clamp01(pose.m_LookAtWeight.w);
    if ((clamp == 0 && body == 0 && head == 0 && eyes == 0) || c.Node(kHead) < 0)
        return;
    float4 target = pose.m_LookAtPosition;
    if (clamp > 0)
        target = ClampLookAtTarget(c, target, clamp);
    const float4 up{0, 1, 0, 0};
    if (body > 0)
    {
        const bool chest = c.Node(kChest) >= 0;
        if (c.Node(kSpine) >= 0)
            TurnBone(c, c.Node(kSpine), chest ? 0.5f * body : body, c.global.m_X[c.Node(kHead)].t, HeadFrame(c), up, target);
        if (chest)
            TurnBone(c, c.Node(kChest), body, c.global.m_X[c.Node(kHead)].t, HeadFrame(c), up, target);
    }
    if (head > 0)
    {
        if (c.Node(kNeck) >= 0)
            TurnBone(c, c.Node(kNeck), 0.5f * head, EyePoint(c), HeadFrame(c), up, target);
        for (int i = 0; i < 3; ++i)
            TurnBone(c, c.Node(kHead), head * head, EyePoint(c), HeadFrame(c), up, target);
    }
    if (eyes > 0)
        for (int bone : {kLeftEye, kRightEye})
        {
            const int eye = c.Node(bone);
            if (eye < 0)
                continue;
            const float4 frame = normalize(quatMul(c.global.m_X[eye].q, c.PostQ(eye)));
            TurnBone(c, eye, eyes, c.global.m_X[eye].t, frame, float4{-1, 0, 0, 0}, target);
        }
}

// ---- goal positions ----

// How far the limb is stretched already: its middle and end bones against the reference pose. The IK
// passes of one frame (the feet's, then each layer's) work on the same pose, one after the other.
float CurrentStretch(const IKContext& c, int middle, int end)
{
    const SkeletonPose& reference = *c.human.m_SkeletonPose;
    const float rest = length3(reference.m_X[middle].t) + length3(reference.m_X[end].t);
    const float now = length3(c.local.m_X[middle].t) + length3(c.local.m_X[end].t);
    return rest > 0 && now > 0 ? now / rest : 1.0f;
}

// The stretch is measured from the limb's reference lengths, so that passes run one after the other
// never take the limb past its stretch value together: each pass leaves the stretch a single pass would.
void StretchLimb(IKContext& c, const Limb& limb, const float4& goal, float weight, float stretch)
{
    const int top = c.Node(limb.top), middle = c.Node(limb.middle), end = c.Node(limb.end);
    const float4 a = c.global.m_X[top].t, b = c.global.m_X[middle].t, e = c.global.m_X[end].t;
    const float4 target = e + (goal - e) * weight;
    const float m = weight * stretch;
    const float already = CurrentStretch(c, middle, end);
    const float r = length3(target - a) * already / (length3(b - a) + length3(e - b));
    float factor = 1;
    if (m > 0 && r > 1 - m)
    {
        const float h = Clamp01((r - (1 - m)) / (2 * m));
        factor = 1 + m * h * h;
    }
    if (factor == already)
        return;
    c.local.m_X[middle].t = c.local.m_X[middle].t * (factor / already);
    c.local.m_X[end].t = c.local.m_X[end].t * (factor / already);
    SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, top);
}

float JointAngle(float ab, float bc, float l)
{
    return std::acos(std::clamp((ab * ab + bc * bc - l * l) / (2 * ab * bc), -1.0f, 1.0f));
}

// Below this sine of the angle between its two bones a limb counts as straight: it shows no plane to
// bend in.
constexpr float kStraightSine = 1e-3f;
// The muscle step a straight middle joint is first bent by, in the direction its range has room for.
constexpr float kStraightBendMuscle = 0.1f;
// One muscle bends a straight limb further than another only by more than rounding.
constexpr float kClearlyFurther = 1.01f;

bool IsStraight(const float4& ab, const float4& bc)
{
    return length3(cross(ab, bc)) <= kStraightSine * length3(ab) * length3(bc);
}

float& AxisComponent(float4& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
float AxisComponent(const float4& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A muscle this close to 0 is what rounding leaves of a straight joint (an out-of-reach goal of an
// earlier pass straightens it through an acos near π): its sign follows the character's heading, not
// its pose, so it must not pick the side a straight limb bends to.
constexpr float kStraightMuscle = 1e-3f;

// +1 when the middle joint's muscle on `axis` has at least as much room to grow as to shrink, −1 when
// less, 0 when it has none either way. A limit that does not bound a side (zero excluded) leaves it open.
float BendDirection(const IKContext& c, int middle, const float4& muscles, int axis)
{
    const Axes* axes = c.AxesOf(middle);
    if (axes == nullptr)
        return 1;
    float muscle = AxisComponent(muscles, axis);
    if (std::fabs(muscle) < kStraightMuscle)
        muscle = 0;
    const float min = AxisComponent(axes->m_Limit.m_Min, axis),
                max = AxisComponent(axes->m_Limit.m_Max, axis);
    const float grow = max > 0 ? (1 - muscle) * max : (max < 0 ? kPi : 0.0f);
    const float shrink = min < 0 ? (1 + muscle) * -min : (min > 0 ? kPi : 0.0f);
    if (grow <= 0 && shrink <= 0)
        return 0;
    return grow >= shrink ? 1.0f : -1.0f;
}

// Gives a straight limb the plane its middle joint's range allows: a small bend on whichever of the
// joint's two muscles (z and x; an elbow or knee has none about y) turns the end furthest off the
// limb's line. A muscle about an axis along the limb, or one without range, turns it not at all; which
// axis lies along the limb depends on how the avatar's bones were framed, so both are tried. z, a
// middle joint's usual bend, is tried first and kept on a tie.
void BendStraightLimb(IKContext& c, int top, int middle, int end, const float4& muscles)
{
    float furthest = 0;
    float4 chosen = muscles;
    for (int axis : {2, 0})
    {
        const float side = BendDirection(c, middle, muscles, axis);
        if (side == 0)
            continue;
        float4 bent = muscles;
        AxisComponent(bent, axis) += kStraightBendMuscle * side;
        SkeletonSetNodeMuscles(c.skeleton, c.local, bent, middle);
        SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, middle);
        const float4 ab = c.global.m_X[middle].t - c.global.m_X[top].t;
        const float4 bc = c.global.m_X[end].t - c.global.m_X[middle].t;
        const float turn = length3(cross(ab, bc)) / (length3(ab) * length3(bc));
        if (turn > furthest * kClearlyFurther)
        {
            furthest = turn;
            chosen = bent;
        }
    }
    SkeletonSetNodeMuscles(c.skeleton, c.local, chosen, middle);
    SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, middle);
}

void SolveTwoBones(IKContext& c, const Limb& limb, const float4& goal, float weight)
{
    const int top = c.Node(limb.top), middle = c.Node(limb.middle), end = c.Node(limb.end);
    const float4 keptMiddle = c.local.m_X[middle].q, keptTop = c.local.m_X[top].q;

    // Bend the middle joint only about its main axis, a little less than it was.
    const float4 muscles = SkeletonGetNodeMuscles(c.skeleton, c.local, middle) * float4{1, 0, 0.9f, 0};
    SkeletonSetNodeMuscles(c.skeleton, c.local, muscles, middle);
    SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, middle);
    if (IsStraight(c.global.m_X[middle].t - c.global.m_X[top].t,
                   c.global.m_X[end].t - c.global.m_X[middle].t))
        BendStraightLimb(c, top, middle, end, muscles); // the solve then sets the angle

    const float4 a = c.global.m_X[top].t, b = c.global.m_X[middle].t, e = c.global.m_X[end].t;
    const float4 ab = b - a, bc = e - b;
    const float current = JointAngle(length3(ab), length3(bc), length3(e - a));
    const float wanted = JointAngle(length3(ab), length3(bc), length3(goal - a));
    const float4 axis = cross(ab, bc);
    if (!IsStraight(ab, bc))
    {
        const float half = (current - wanted) / 2;
        const float4 n = axis * (std::sin(half) / length3(axis));
        c.global.m_X[middle].q = normalize(quatMul(float4{n.x, n.y, n.z, std::cos(half)}, c.global.m_X[middle].q));
        c.LocalFromGlobalRotation(middle);
    }
    c.local.m_X[middle].q = quatLerp(keptMiddle, c.local.m_X[middle].q, weight);
    SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, middle);

    const float4 arc = normalize(quatArc(c.global.m_X[end].t - a, goal - a));
    c.global.m_X[top].q = normalize(quatMul(arc, c.global.m_X[top].q));
    c.LocalFromGlobalRotation(top);
    const float keep = std::pow(1 - weight, 4.0f);
    c.local.m_X[top].q = quatLerp(c.local.m_X[top].q, keptTop, keep);
    SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, end, top);
}

// ---- goal rotations ----

// Turns the middle bone about its own axis so that the end keeps the rotation it was given while the
// middle takes the twist between them.
void HandTwistToMiddle(IKContext& c, const Limb& limb)
{
    const int top = c.Node(limb.top), middle = c.Node(limb.middle), end = c.Node(limb.end);
    c.global.m_X[top].q = quatIdentity();
    const float4 kept = c.local.m_X[middle].q;
    SkeletonPoseLocalToGlobalRotation(c.skeleton, c.local, c.global, end, middle);
    const float4 endRotation = c.global.m_X[end].q;

    const float4 zeroMiddle = c.ZeroMuscleRotation(middle);
    const float4 neutralEnd = normalize(quatMul(zeroMiddle, c.ZeroMuscleRotation(end)));
    const float4 rotation = normalize(quatMul(quatMul(endRotation, quatConj(neutralEnd)), zeroMiddle));
    c.local.m_X[middle].q = KeepBoneDirection(rotation, kept, BoneDirection(c, middle, end));
    SkeletonPoseLocalToGlobalRotation(c.skeleton, c.local, c.global, middle, middle);
    c.local.m_X[end].q = normalize(quatMul(quatConj(c.global.m_X[middle].q), endRotation));
}

void RotateGoal(IKContext& c, const Limb& limb, const float4& goalRotation, float weight)
{
    const int end = c.Node(limb.end);
    const float4 postQ = c.PostQ(end);
    const float4 current = normalize(quatMul(c.global.m_X[end].q, postQ));
    const float4 target = normalize(quatMul(quatLerp(current, goalRotation, weight), quatConj(postQ)));
    c.local.m_X[end].q = normalize(quatMul(quatConj(c.global.m_X[c.Parent(end)].q), target));
    HandTwistToMiddle(c, limb);
}

bool LimbPresent(const IKContext& c, const Limb& limb)
{
    return c.Node(limb.top) >= 0 && c.Node(limb.middle) >= 0 && c.Node(limb.end) >= 0;
}

bool IKNeeded(const HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    bool needed = look.x > 0 || look.y > 0 || look.z > 0 || look.w > 0;
    for (const HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0 || goal.m_WeightR > 0;
    return needed;
}

struct TwistPair
{
    int bone, child;
    float Human::*weight;
};
constexpr TwistPair kTwistPairs[] = {
    {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
    {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
    {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
    {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist}};
} // namespace

void HumanIKPass(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                 AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !AvatarHasHuman(avatar))
        return;
    const Human& human = *avatar.m_Human;
    HumanPose& pose = *output.m_HumanPoseIK;
    IKContext c{human, *human.m_Skeleton, *workspace.m_HumanSkeletonPoses[0], *workspace.m_HumanSkeletonPoses[1]};
    c.local.m_X[0] = pose.m_RootX;
    if (IKNeeded(pose))
    {
        c.Refresh();
        LookAt(c, pose);
        const int hips = c.Node(kHips);
        for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
        {
            const Limb& limb = kLimbs[g];
            const HumanGoal& goal = pose.m_GoalArray[g];
            if (goal.m_WeightT <= 0 || !LimbPresent(c, limb))
                continue;
            const float weight = std::min(goal.m_WeightT, 1.0f);
            SkeletonPoseLocalToGlobalNode(c.skeleton, c.local, c.global, c.Node(limb.end), hips);
            StretchLimb(c, limb, goal.m_X.t, weight, g < 2 ? human.m_LegStretch : human.m_ArmStretch);
            SolveTwoBones(c, limb, goal.m_X.t, weight);
        }
        for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
        {
            const Limb& limb = kLimbs[g];
            const HumanGoal& goal = pose.m_GoalArray[g];
            if (goal.m_WeightR <= 0 || !LimbPresent(c, limb))
                continue;
            c.Refresh();
            RotateGoal(c, limb, goal.m_X.q, std::min(goal.m_WeightR, 1.0f));
        }
        c.Refresh();
    }
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // IK requests last one frame.
    pose.m_LookAtWeight = float4{};
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0;
}

void HumanTwistSolve(const Human& human, SkeletonPose& local, SkeletonPose& scratch)
{
    IKContext c{human, *human.m_Skeleton, local, scratch};
    for (const TwistPair& pair : kTwistPairs)
    {
        const int bone = c.Node(pair.bone), child = c.Node(pair.child);
        const Axes* axes = bone >= 0 ? c.AxesOf(bone) : nullptr;
        if (bone < 0 || child < 0 || axes == nullptr || c.Parent(bone) < 0)
            continue;
        const float4 kept = local.m_X[bone].q;
        scratch.m_X[c.Parent(bone)].q = quatIdentity();
        SkeletonPoseLocalToGlobalRotation(c.skeleton, local, scratch, child, bone);
        const float4 childRotation = scratch.m_X[child].q;

        float4 muscles = AxesRotationToMuscle(*axes, kept);
        muscles.x *= human.*pair.weight;
        const float4 rotation =
            KeepBoneDirection(AxesMuscleToRotation(*axes, muscles), kept, BoneDirection(c, bone, child));
        local.m_X[bone].q = rotation;
        // The twist taken from the bone moves into its child.
        local.m_X[child].q = normalize(quatMul(quatConj(rotation), childRotation));
    }
}

void HumanSkeletonToAvatarPose(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output,
                               AvatarMemory& memory, AvatarWorkspace& workspace)
{
    if (!AvatarHasHuman(avatar) || avatar.m_HumanSkeletonIndexCount < 2)
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& avatarSkeleton = *avatar.m_Skeleton;
    const SInt32* indices = avatar.m_HumanSkeletonIndexArray.Get();
    const int e = indices[0], h = indices[1];
    SkeletonPose& humanPose = *workspace.m_HumanSkeletonPoses[1];
    SkeletonPoseCopy(*workspace.m_HumanSkeletonPoses[0], humanPose);
    HumanTwistSolve(human, humanPose, *workspace.m_HumanSkeletonPoses[2]);

    SkeletonPose& pose = *output.m_SkeletonPose;
    SkeletonPoseCopy(*workspace.m_SkeletonPoses[0], pose);
    pose.m_X[0] = xformMul(memory.m_AvatarX, pose.m_X[0]);
    // The human skeleton's root takes the place of its avatar node, the chain above it left as it was.
    SkeletonPoseLocalToGlobalNode(avatarSkeleton, pose, pose, e, 0);
    humanPose.m_X[1] = xformMul(humanPose.m_X[0], humanPose.m_X[1]);
    humanPose.m_X[0] = pose.m_X[e];
    SkeletonPoseGlobalToLocalChain(avatarSkeleton, pose, pose, e, 0);
    humanPose.m_X[1] = xformInvMul(humanPose.m_X[0], humanPose.m_X[1]);
    humanPose.m_X[0] = pose.m_X[e];
    SkeletonPoseCopyMapped(humanPose, pose, avatar.m_HumanSkeletonIndexCount, indices);

    constexpr UInt32 kWrittenChannels = 0xF7000u;
    SkeletonMaskAncestors(avatarSkeleton, workspace.m_NodeFlags, h, 0, kWrittenChannels);
    for (UInt32 node = 2; node < avatar.m_HumanSkeletonIndexCount; ++node)
        if (indices[node] >= 0 && UInt32(indices[node]) < workspace.m_NodeCount)
            workspace.m_NodeFlags[indices[node]] |= kWrittenChannels;
}
