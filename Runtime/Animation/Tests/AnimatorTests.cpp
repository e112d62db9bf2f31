// The Animator: listing and initialisation once avatar and controller are set, the skeleton binding
// (names below the Animator, first match in pre-order, its errors), the manager's two lists, and the
// update road driving bound Transforms to a clip's values.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/AvatarMemorySnapshot.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>


enum
{
    CLASS_RootMotionTaker = 16 // an ID the player leaves free
};

// Takes an Animator's built-in root motion and destroys whatever game object it was told to.
class RootMotionTaker : public Component
{
    REGISTER_DERIVED_CLASS(RootMotionTaker, Component)
public:
    RootMotionTaker(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    // The victim is looked up by instance ID when the message arrives, so one that is already gone
    // yields null and nothing is destroyed. The count is raised first, so the receiver is not
    // touched after the destruction.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            ClassID(RootMotionTaker), kOnAnimatorMoveBuiltin,
            [](void* receiver, int, MessageData&) {
                RootMotionTaker& taker = *static_cast<RootMotionTaker*>(receiver);
                ++taker.m_Received;
                if (Object* victim = Object::IDToPointer(taker.m_Destroy))
                    DestroyObjectHighLevel(victim);
            },
            kOnAnimatorMoveBuiltin.argumentType);
    }

    int m_Destroy = 0;
    int m_Received = 0;

protected:
    ~RootMotionTaker() override = default;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(RootMotionTaker, &RootMotionTaker::InitializeClass, nullptr, nullptr)

enum
{
    CLASS_IKGoalSetter = 19 // an ID the player leaves free
};

// Pulls its Animator's hands and feet to world goals with full weight when the animator asks for IK, as
// a script's OnAnimatorIK would.
class IKGoalSetter : public Component
{
    REGISTER_DERIVED_CLASS(IKGoalSetter, Component)
public:
    IKGoalSetter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The Animator is taken from the setter's own game object without a null check, so the two
        // components must share one object. With no goals set the loop does nothing, which gives a
        // test a frame without goals. Only positions are weighted; rotations are left alone.
        GameObject::RegisterMessageHandler(
            ClassID(IKGoalSetter), kOnAnimatorIK,
            [](void* receiver, int, MessageData&)
            {
                IKGoalSetter& setter = *static_cast<IKGoalSetter*>(receiver);
                Animator& animator = *setter.GetGameObject().QueryComponent<Animator>();
                for (size_t goal = 0; goal < setter.m_Goals.size(); ++goal)
                {
                    animator.SetIKPosition(int(goal), setter.m_Goals[goal]);
                    animator.SetIKPositionWeight(int(goal), 1);
                }
            },
            kOnAnimatorIK.argumentType);
    }
    UInt32 CalculateSupportedMessages() override { return 0x80; } // OnAnimatorIK

    std::vector<Vector3f> m_Goals; // by goal: left foot, right foot, left hand, right hand

protected:
    ~IKGoalSetter() override = default;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(IKGoalSetter, &IKGoalSetter::InitializeClass, nullptr, nullptr)

namespace
{
void RecordAnimatorTestClasses()
{
    RegisterClass_RootMotionTaker();
    RegisterClass_IKGoalSetter();
}
RECORD_TEST_CLASSES(RecordAnimatorTestClasses);

using controllertest::ID;
using controllertest::New;
using controllertest::SetArray;
using controllertest::SetReferences;


class AnimatorTest : public AnimationComponentTest
{
protected:
    // The order follows use: the base class removes the game objects with their Animators, then
    // the clips; only then do the avatars and controllers go that those Animators referred to. The
    // persistent manager is last because loaded assets came from its files.
    void TearDown() override
    {
        AnimationComponentTest::TearDown();
        for (Object* asset : m_Assets)
            DestroyObjectHighLevel(asset);
        m_Persistent.reset();
    }

    // The fixture destroys what is made here at the end of the test. The cast is unchecked, so
    // classID must be the ID of T.
    template <class T> T& MakeAsset(int classID)
    {
        T* asset = static_cast<T*>(Object::Produce(classID));
        m_Assets.push_back(asset);
        return *asset;
    }

    // Nodes named by their last part, or `byPath` by their whole path as the asset tool names them.
    Avatar& MakeAvatar(bool nameEveryNode = true, bool human = false, bool byPath = false)
    {
        Avatar& avatar = MakeAsset<Avatar>(ClassID(Avatar));
        // The constant is built in the avatar's own arena and so lives as long as the avatar does.
        AvatarConstant* root = avatartest::BuildAvatarConstant(avatar.GetBlobArena(), human);
        Avatar::TOSMap tos;
        const std::vector<const char*>& paths = avatartest::TestAvatarPaths(human);
        // The table is keyed by the hash of the whole path in both naming styles; only the stored
        // name differs. The root, node 0, gets no entry. With nameEveryNode false, node 3 is left
        // out, which is how a test gets an avatar with one unnamed node.
        for (size_t node = 1; node < paths.size(); ++node)
            if (nameEveryNode || node != 3)
                tos[UInt32(StringToHash(paths[node]))] =
                    byPath ? paths[node] : avatartest::TestAvatarNodeName(paths[node]);
        avatar.SetAsset(root, 0, tos);
        return avatar;
    }

    // A dense clip of 1 s: "Spine" moves from (0, 0, 0) to (1, 2, 3), "Hips" rotates about y by a
    // quarter turn, the motion goes 2 m along x.
    AnimationClip& MakeMuscleClip(int animationType = 2, const char* name = "Sway", float reach = 1)
    {
        AnimationClip& clip = MakeClip(name, 0);
        ArenaAllocator& arena = clip.GetMuscleClipBlobArena();
        ClipMuscleConstant* constant = ConstructRecords<ClipMuscleConstant>(arena, 1);
        const float s = 0.70710678f;
        // Twelve values are two rows of six curves, for the start and the end of the clip. Columns
        // 0 to 2 are Spine's x, y, z, columns 3 and 4 are Hips' rotation y and w, going from (0,
        // 1) to (s, s), and column 5 is the motion from 0 to 2. With reach 10, Spine ends at (10,
        // 20, 30).
        Clip* curves = cliptest::DenseTestClip(arena, {0, 0, 0, 0, 1, 0, reach, 2 * reach, 3 * reach, s, s, 2}, 6, 1.0f, 0.0f);
        const UInt32 spine = ID("Hips/Spine");
        const UInt32 hips = ID("Hips");
        // The second number is the distance from kNamedConstantPositionX: 0 to 2 are the
        // position's axes, 4 and 6 the rotation's y and w. The order of this list must match the
        // columns above.
        const std::pair<UInt32, int> bindings[] = {{spine, 0}, {spine, 1}, {spine, 2}, {hips, 4}, {hips, 6}};
        for (UInt32 i = 0; i < 5; ++i)
        {
            // m_ID takes the property and m_TypeID takes the hash of the node's path, which ties
            // the curve to a node of the avatar.
            curves->m_Binding->m_ValueArray[i].m_ID = UInt32(GetNamedConstantID(kNamedConstantPositionX + bindings[i].second));
            curves->m_Binding->m_ValueArray[i].m_TypeID = bindings[i].first;
        }
        constant->m_Clip.Reset(curves);
        // Column 5 serves twice: as the motion's x translation and, through the additional curve
        // list below, as the source of the controller parameter with the same ID.
        constant->m_IndexArray[0] = 5; // motion translation x
        curves->m_Binding->m_ValueArray[5].m_ID = ID("Curve"); // which also drives the parameter "Curve"
        constant->m_AdditionalCurveIndexCount = 1;
        constant->m_AdditionalCurveIndexArray.Reset(ConstructRecords<SInt32>(arena, 1));
        constant->m_AdditionalCurveIndexArray[0] = 5;
        constant->m_StopTime = 1;
        // Handed over once the constant is complete. The type is 2 for the generic clips here and
        // 3 where a test wants a human one.
        clip.SetMuscleClip(constant, 0, animationType);
        return clip;
    }

    // One layer, one state "Idle" playing one leaf; with a second clip, a state "Walk" playing it, which
    // "Idle" turns into at once while the bool "Walking" is set.
    AnimatorController& MakeController(AnimationClip* clip, SkeletonMask* (*mask)(ArenaAllocator&) = nullptr,
                                       AnimationClip* walk = nullptr)
    {
        AnimatorController& controller = MakeAsset<AnimatorController>(ClassID(AnimatorController));
        ArenaAllocator& arena = controller.GetBlobArena();
        BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
        // The tree is a single leaf, so the state plays its clip with the whole weight and needs
        // no blend parameter.
        SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray, {controllertest::Leaf(arena, "Sway", 1)});
        StateConstant* idle = controllertest::State(arena, "Idle", {tree}, {0}, {{ID("Sway")}});
        idle->m_Loop = true;
        std::vector<StateConstant*> states = {idle};
        if (walk != nullptr)
        {
            BlendTreeConstant* stride = New<BlendTreeConstant>(arena);
            SetReferences(arena, stride->m_NodeCount, stride->m_NodeArray, {controllertest::Leaf(arena, "Stride", 1)});
            states.push_back(controllertest::State(arena, "Walk", {stride}, {0}, {{ID("Stride")}}));
            states.back()->m_Loop = true;
            states.back()->m_LeafInfoArray[0].m_IndexOffset = 1; // the layer's second clip slot
            ConditionConstant* walking = New<ConditionConstant>(arena);
            *walking = ConditionConstant{1, ID("Walking"), 0, 0};
            TransitionConstant* toWalk = New<TransitionConstant>(arena);
            // An index into `states`, where "Walk" is added second. The transition belongs to
            // "Idle" alone, so nothing leads back from "Walk".
            toWalk->m_DestinationState = 1;
            SetReferences(arena, toWalk->m_ConditionConstantCount, toWalk->m_ConditionConstantArray, {walking});
            SetReferences(arena, idle->m_TransitionConstantCount, idle->m_TransitionConstantArray, {toWalk});
        }
        StateMachineConstant* machine = New<StateMachineConstant>(arena);
        // One motion set, matching the single blend tree index given to each state; the two must
        // agree for the controller to be accepted.
        machine->m_MotionSetCount = 1;
        SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray, states);
        HumanLayerConstant* base = New<HumanLayerConstant>(arena);
        base->m_BodyMask = HumanPoseMask::Full();
        if (mask != nullptr)
            base->m_SkeletonMask.Reset(mask(arena));
        ControllerConstant* root = New<ControllerConstant>(arena);
        SetReferences(arena, root->m_LayerCount, root->m_HumanLayerArray, {base});
        SetReferences(arena, root->m_StateMachineCount, root->m_StateMachineArray, {machine});
        // The last number of each parameter is its slot among the defaults of its type. "Speed"
        // and "Curve" are both floats with slots 0 and 1, so two float defaults follow, while the
        // other types need one each. "Count" starts at 3, which lets a test tell a default that
        // was read from a plain zero.
        root->m_Values.Reset(New<ValueArrayConstant>(arena));
        SetArray(arena, root->m_Values->m_Count, root->m_Values->m_ValueArray,
                 {ValueConstant{ID("Speed"), 0, kFloatType, 0}, ValueConstant{ID("Count"), 0, kIntType, 0},
                  ValueConstant{ID("Walking"), 0, kBoolType, 0}, ValueConstant{ID("Aim"), 0, kVectorType, 0},
                  ValueConstant{ID("Curve"), 0, kFloatType, 1}});
        ValueArray* defaults = New<ValueArray>(arena);
        SetArray(arena, defaults->m_FloatCount, defaults->m_FloatValues, {0.0f, 0.0f});
        SetArray(arena, defaults->m_IntCount, defaults->m_IntValues, {SInt32(3)});
        SetArray(arena, defaults->m_BoolCount, defaults->m_BoolValues, {false});
        SetArray(arena, defaults->m_VectorCount, defaults->m_VectorValues, {float4{0, 0, 0, 0}});
        root->m_DefaultValues.Reset(defaults);
        // The order is that of the clip slots: "Sway" has slot 0 and the walking clip slot 1, the
        // slot that the offset set on the "Walk" leaf selects.
        RuntimeAnimatorController::AnimationClips clips = {PPtr<AnimationClip>(clip)};
        if (walk != nullptr)
            clips.push_back(PPtr<AnimationClip>(walk));
        controller.SetController(root, 0, {}, clips);
        return controller;
    }

    // A root with Hips/Spine, Hips/LeftUpLeg/LeftFoot below it, and the human test avatar's other
    // nodes: Hips/RightUpLeg/RightLeg/RightFoot, the head and both arms below Spine, and LeftLeg.
    Transform& MakeFigure()
    {
        // One figure serves both avatars because nodes bind by name: the generic avatar uses five
        // of these Transforms and ignores the rest. "LeftFoot" hangs directly below "LeftUpLeg"
        // since that is its path in the generic avatar. The order of creation counts too: "Spine"
        // is made before "LeftUpLeg", so a walk over the figure meets it first.
        Transform& root = m_Objects->Make("Figure");
        Transform& hips = m_Objects->Make("Hips", &root);
        Transform& spine = m_Objects->Make("Spine", &hips);
        Transform& leftUpLeg = m_Objects->Make("LeftUpLeg", &hips);
        m_Objects->Make("LeftFoot", &leftUpLeg);
        // In the nested calls the inner object is made first and becomes the parent of the outer
        // one.
        m_Objects->Make("RightFoot", &m_Objects->Make("RightLeg", &m_Objects->Make("RightUpLeg", &hips)));
        m_Objects->Make("Head", &spine);
        m_Objects->Make("LeftHand", &m_Objects->Make("LeftForeArm", &m_Objects->Make("LeftArm", &spine)));
        m_Objects->Make("RightHand", &m_Objects->Make("RightForeArm", &m_Objects->Make("RightArm", &spine)));
        m_Objects->Make("LeftLeg", &leftUpLeg);
        return root;
    }

    // Searches the whole tree below the given Transform, not just its children. The result is
    // dereferenced unchecked, so the name must exist there.
    static Transform& Child(Transform& transform, const char* name)
    {
        return *Animator::FindTransformByName(transform, name);
    }

    // The culling mode is set because a new Animator is culled by its renderers, and these figures
    // have none, so their poses would not be written. Initialisation happens when the controller,
    // the second of the two assets, is set, so a log catcher has to exist before this call to see
    // binding messages.
    Animator& MakeAnimator(Transform& root, Avatar& avatar, AnimatorController& controller)
    {
        Animator& animator = AddTestComponent<Animator>(root, ClassID(Animator));
        animator.SetCullingMode(Animator::kAlwaysAnimate);
        animator.SetAvatar(&avatar);
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    }

    std::vector<Object*> m_Assets;
    std::unique_ptr<TestPersistentManager> m_Persistent; // the files assets were loaded from, when any were
};

// With only one of the two assets the Animator is neither initialised nor listed, and its index is
// -1. Once listed, the index is its place in the manager's frame list, so looking it up there must
// give the Animator itself.
TEST_F(AnimatorTest, IsListedAndInitialisedOnceAvatarAndControllerAreSetInEitherOrder)
{
    Avatar& avatar = MakeAvatar();
    AnimatorController& controller = MakeController(&MakeMuscleClip());
    for (bool avatarFirst : {true, false})
    {
        SCOPED_TRACE(avatarFirst);
        Animator& animator = AddTestComponent<Animator>(MakeFigure(), ClassID(Animator));
        if (avatarFirst)
            animator.SetAvatar(&avatar);
        else
            animator.SetRuntimeAnimatorController(&controller);
        EXPECT_FALSE(animator.IsInitialized());
        EXPECT_EQ(animator.FrameListIndex(), -1);
        if (avatarFirst)
            animator.SetRuntimeAnimatorController(&controller);
        else
            animator.SetAvatar(&avatar);
        EXPECT_TRUE(animator.IsInitialized());
        ASSERT_NE(animator.FrameListIndex(), -1);
        EXPECT_EQ(GetAnimatorManager().GetFrameList()[animator.FrameListIndex()], &animator);
        // Setting the same avatar again neither rebuilds nor relists.
        const AvatarMemory* memory = animator.GetAvatarMemory();
        // Memory that is still at the same address shows that nothing was rebuilt.
        animator.SetAvatar(&avatar);
        EXPECT_EQ(animator.GetAvatarMemory(), memory);
    }
}

TEST_F(AnimatorTest, BindsEachNodeToTheFirstTransformOfItsNameInPreOrderAndSkipsMissingOnes)
{
    Transform& root = MakeFigure();
    // A second "Spine" nearer the root but later in the walk, and one on the Animator's own object.
    m_Objects->Make("Spine", &root);
    // The Animator's own object is outside the name search, so this "Spine" must not be bound to
    // the Spine node.
    root.GetGameObject().SetName("Spine");
    // Destroying the upper leg takes the foot below it along, so two nodes lose their Transform
    // and two messages are expected. The Animator still initialises with the nodes that were
    // found.
    DestroyObjectHighLevel(&Child(root, "LeftUpLeg").GetGameObject());

    ScopedLogCatcher log;
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_TRUE(log.Contains("[kinetor]: BindSkeleton: cannot find Transform 'LeftUpLeg'"));
    EXPECT_TRUE(log.Contains("[kinetor]: BindSkeleton: cannot find Transform 'LeftFoot'"));
    // The two arrays run in parallel: entry i of the first is the Transform bound to the avatar
    // node in entry i of the second. Skipped nodes leave no gap, so three entries remain out of
    // five nodes.
    const dynamic_array<SInt32>& ids = animator.GetBoundTransformIDs();
    const dynamic_array<SInt32>& nodes = animator.GetBoundNodeIndices();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], root.GetInstanceID());
    EXPECT_EQ(ids[1], Child(root, "Hips").GetInstanceID());
    EXPECT_EQ(ids[2], Child(Child(root, "Hips"), "Spine").GetInstanceID());
    EXPECT_EQ(std::vector<SInt32>(nodes.begin(), nodes.end()), (std::vector<SInt32>{0, 1, 2}));
}

TEST_F(AnimatorTest, NodesNamedByTheirPathBindTheTransformAtThatPath)
{
    Transform& root = MakeFigure();
    // A "LeftFoot" met first in the walk, but not at the path "Hips/LeftUpLeg/LeftFoot".
    Transform& hips = Child(root, "Hips");
    // Spine comes before "LeftUpLeg" in the walk, so a search by the last name alone would take
    // this foot. The path decides for the other one.
    m_Objects->Make("LeftFoot", &Child(hips, "Spine"));

    ScopedLogCatcher log;
    Animator& animator = MakeAnimator(root, MakeAvatar(true, false, true), MakeController(&MakeMuscleClip()));
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_FALSE(log.Contains("cannot find Transform"));
    Transform& leftUpLeg = Child(hips, "LeftUpLeg");
    const dynamic_array<SInt32>& ids = animator.GetBoundTransformIDs();
    EXPECT_EQ(
        std::vector<SInt32>(ids.begin(), ids.end()),
        (std::vector<SInt32>{root.GetInstanceID(), hips.GetInstanceID(), Child(hips, "Spine").GetInstanceID(),
                             leftUpLeg.GetInstanceID(), Child(leftUpLeg, "LeftFoot").GetInstanceID()}));

    // A path that leads nowhere binds nothing, even where its last name exists elsewhere.
    Transform& other = MakeFigure();
    m_Objects->Make("LeftFoot", &Child(Child(other, "Hips"), "Spine"));
    // Without the upper leg the path is broken, while the foot below Spine still bears the right
    // last name. Root, Hips and Spine are the three that stay bound.
    DestroyObjectHighLevel(&Child(other, "LeftUpLeg").GetGameObject());
    Animator& broken = MakeAnimator(other, MakeAvatar(true, false, true), MakeController(&MakeMuscleClip()));
    EXPECT_TRUE(log.Contains("[kinetor]: BindSkeleton: cannot find Transform 'Hips/LeftUpLeg/LeftFoot'"));
    EXPECT_EQ(broken.GetBoundTransformIDs().size(), 3u);
}

// This is stricter than a missing Transform, which only skips its node: a node for which the
// avatar has no name fails the whole binding, and the nodes already found are not kept.
TEST_F(AnimatorTest, ANodeWithoutANameFailsTheBindingAndLeavesTheAnimatorUninitialised)
{
    ScopedLogCatcher log;
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(false), MakeController(&MakeMuscleClip()));
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_TRUE(log.Contains("Binding Skeleton to Avatar failed"));
    EXPECT_TRUE(animator.GetBoundTransformIDs().empty());
}

TEST_F(AnimatorTest, TheRoadDrivesTheBoundTransformsToTheClipValues)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    ASSERT_TRUE(animator.IsInitialized());
    Transform& foot = Child(root, "LeftFoot");
    // A value that neither the clip nor the avatar would produce, so any write to the foot would
    // show.
    foot.SetLocalPosition(Vector3f(7, 8, 9));
    Animator* one = &animator;
    // The Animators are passed as an array of pointers, here of length one. The two flags select
    // the two halves of the work: stepping with root motion, then writing the pose to the
    // Transforms.
    UpdateAnimators(&one, 1, 0.5f, true, true);

    const Vector3f spine = Child(root, "Spine").GetLocalPosition();
    EXPECT_NEAR(spine.x, 0.5f, 1e-5f);
    EXPECT_NEAR(spine.y, 1.0f, 1e-5f);
    EXPECT_NEAR(spine.z, 1.5f, 1e-5f);
    const Quaternionf hips = Child(root, "Hips").GetLocalRotation();
    // Halfway between (0, 0, 0, 1) and (0, s, 0, s): y is 0.7071 / 2 = 0.3536 and w is (1 +
    // 0.7071) / 2 = 0.8536. The components are interpolated one by one, so the result has to be
    // normalised.
    const Quaternionf expected = Normalize(Quaternionf(0, 0.35355339f, 0, 0.85355339f));
    EXPECT_NEAR(hips.y, expected.y, 1e-5f);
    EXPECT_NEAR(hips.w, expected.w, 1e-5f);
    // No curve drives the foot: it keeps its place.
    EXPECT_EQ(foot.GetLocalPosition(), Vector3f(7, 8, 9));
}

TEST_F(AnimatorTest, AnAnimatorCulledWithoutRenderersAdvancesButWritesNothing)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    // No renderer lies below the figure, so this mode leaves the Animator invisible. m_FirstEval
    // staying true shows that no pose was evaluated, not merely that none was written.
    animator.SetCullingMode(Animator::kBasedOnRenderers);
    EXPECT_FALSE(animator.IsVisible());
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.5f, true, true);
    EXPECT_EQ(Child(root, "Spine").GetLocalPosition(), Vector3f::zero);
    EXPECT_TRUE(animator.GetAvatarMemory()->m_FirstEval);
}

TEST_F(AnimatorTest, AnimatePhysicsMovesItBetweenTheListsAndRemovalKeepsTheIndicesRight)
{
    Avatar& avatar = MakeAvatar();
    AnimatorController& controller = MakeController(&MakeMuscleClip());
    Animator* animators[3];
    for (Animator*& animator : animators)
        animator = &MakeAnimator(MakeFigure(), avatar, controller);
    const AnimatorManager& manager = GetAnimatorManager();
    // Sizes are compared with this starting value rather than with a fixed number, so the check
    // does not depend on what else is listed.
    const size_t before = manager.GetFrameList().size();

    // Taking the first of the three out makes the others' stored indices stale unless they are
    // corrected. The loop below checks each one by finding the Animator at its own index.
    animators[0]->SetAnimatePhysics(true);
    EXPECT_EQ(animators[0]->FrameListIndex(), -1);
    ASSERT_NE(animators[0]->FixedListIndex(), -1);
    EXPECT_EQ(manager.GetFixedList()[animators[0]->FixedListIndex()], animators[0]);
    EXPECT_EQ(manager.GetFrameList().size(), before - 1);
    for (Animator* animator : {animators[1], animators[2]})
        EXPECT_EQ(manager.GetFrameList()[animator->FrameListIndex()], animator);

    animators[0]->SetAnimatePhysics(false);
    EXPECT_EQ(animators[0]->FixedListIndex(), -1);
    for (Animator* animator : animators)
        EXPECT_EQ(manager.GetFrameList()[animator->FrameListIndex()], animator);
}
} // namespace

namespace
{
TEST_F(AnimatorTest, RootMotionMovesTheTransformOnlyWhenAppliedAndIsReportedEitherWay)
{
    for (bool apply : {false, true})
    {
        SCOPED_TRACE(apply);
        Transform& root = MakeFigure();
        // Placed away from the origin so that adding the step can be told from setting the
        // position: the motion covers 2 m in one second, half a second gives 1 m, and the
        // Transform ends at 1 + 1 = 2 when root motion is applied and stays at 1 when it is not.
        root.SetPosition(Vector3f(1, 0, 0));
        Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
        animator.SetApplyRootMotion(apply);
        Animator* one = &animator;
        UpdateAnimators(&one, 1, 0.5f, true, true);
        // The step is reported in both cases, so a script can apply it itself when the Animator
        // does not.
        EXPECT_NEAR(animator.GetDeltaPosition().x, 1.0f, 1e-5f);
        const float expectedX = apply ? 2.0f : 1.0f;
        EXPECT_NEAR(root.GetPosition().x, expectedX, 1e-5f);
        // The animated root follows the Transform after the step.
        EXPECT_NEAR(animator.GetAvatarMemory()->m_AvatarX.t.x, expectedX, 1e-5f);
    }
}
} // namespace

namespace
{
TEST_F(AnimatorTest, AScriptMovingTheTransformMovesTheAnimatedRoot)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    // No update runs between this and the check: moving the Transform has to reach the Animator's
    // memory by itself. The reference taken below points at the live memory.
    root.SetPosition(Vector3f(4, 5, 6));
    const xform& avatarX = animator.GetAvatarMemory()->m_AvatarX;
    EXPECT_EQ(Vector3f(avatarX.t.x, avatarX.t.y, avatarX.t.z), Vector3f(4, 5, 6));
    EXPECT_EQ(avatarX.t.w, 0.0f);
}

// Lists all five nodes of the generic avatar by path hash, with 0 for the root. The foot's weight
// of 2 shows that a weight above 1 also counts as letting the node through fully.
SkeletonMask* FullMask(ArenaAllocator& arena)
{
    SkeletonMask* mask = New<SkeletonMask>(arena);
    SetArray(arena, mask->m_Count, mask->m_Data,
             {SkeletonMaskElement{0, 1}, SkeletonMaskElement{ID("Hips"), 1}, SkeletonMaskElement{ID("Hips/Spine"), 1},
              SkeletonMaskElement{ID("Hips/LeftUpLeg"), 1}, SkeletonMaskElement{ID("Hips/LeftUpLeg/LeftFoot"), 2}});
    return mask;
}

// "Nowhere" is no node of the avatar, so only the Spine entry can survive the binding.
SkeletonMask* HalfSpineMask(ArenaAllocator& arena)
{
    SkeletonMask* mask = New<SkeletonMask>(arena);
    SetArray(arena, mask->m_Count, mask->m_Data, {SkeletonMaskElement{ID("Hips/Spine"), 0.5f}, SkeletonMaskElement{ID("Nowhere"), 1}});
    return mask;
}

TEST_F(AnimatorTest, ALayerMaskLettingEveryNodeThroughIsNoMaskAndAPartialOneKeepsItsKnownNodes)
{
    Avatar& avatar = MakeAvatar();
    Animator& full = MakeAnimator(MakeFigure(), avatar, MakeController(&MakeMuscleClip(), &FullMask));
    ASSERT_TRUE(full.IsInitialized());
    // A mask that holds nothing back is dropped at binding, so a null mask means that the layer
    // applies to each node in full.
    EXPECT_TRUE(full.GetControllerMemory()->m_LayerSkeletonMask[0].IsNull());

    Animator& half = MakeAnimator(MakeFigure(), avatar, MakeController(&MakeMuscleClip(), &HalfSpineMask));
    ASSERT_TRUE(half.IsInitialized());
    const SkeletonMask* mask = half.GetControllerMemory()->m_LayerSkeletonMask[0].Get();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->m_Count, 1u);
    EXPECT_EQ(mask->m_Data[0].m_Index, 2u); // the node index, no longer its path
    EXPECT_EQ(mask->m_Data[0].m_Weight, 0.5f);
}

TEST_F(AnimatorTest, ClipsThatCannotPlayAreNamedUnlessWarningsAreOff)
{
    struct Case
    {
        const char* name;
        bool human;    // the clip is a human one (on a generic avatar)
        bool empty;    // the clip has no muscle clip
        const char* expected;
    };
    const Case cases[] = {
        {"no muscle clip", false, true, "Animatorcontroller failed to load AnimationClip Empty"},
        {"human clip", true, false,
         "Generic Animator [Spine] has a human AnimationClip [Sway] that cannot be applied on non-human Animator"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same clip is used for both Animators below, so the only difference between the two
        // runs is whether warnings are on.
        AnimationClip* clip = c.empty ? &MakeClip("Empty", 0) : &MakeMuscleClip(c.human ? 3 : 2);
        Transform& root = MakeFigure();
        // The message names the Animator's game object, and this name is the one expected in its
        // first brackets.
        root.GetGameObject().SetName("Spine");
        {
            ScopedLogCatcher log;
            MakeAnimator(root, MakeAvatar(), MakeController(clip));
            EXPECT_TRUE(log.Contains(c.expected));
        }
        Transform& quiet = MakeFigure();
        Animator& animator = AddTestComponent<Animator>(quiet, ClassID(Animator));
        // Must come before the avatar and the controller, because the messages arise while the
        // second of them is being set. MakeAnimator sets both at once, so it cannot be used here.
        animator.SetLogWarnings(false);
        ScopedLogCatcher log;
        animator.SetAvatar(&MakeAvatar());
        animator.SetRuntimeAnimatorController(&MakeController(clip));
        // A clip that cannot play does not prevent initialisation; it only gives a message, and
        // none with warnings off.
        EXPECT_TRUE(animator.IsInitialized());
        EXPECT_EQ(log.Count(), 0u);
    }
}
} // namespace

namespace
{
TEST_F(AnimatorTest, AnAnimatorDestroyedByAnotherOnesRootMotionReceiverTakesNoFurtherPartInThePass)
{
    Avatar& avatar = MakeAvatar();
    AnimatorController& controller = MakeController(&MakeMuscleClip());
    Transform& first = MakeFigure();
    Transform& second = MakeFigure();
    // The order matters: the first Animator carries the receiver, so the second is destroyed while
    // it is still waiting for its own turn in the same pass.
    Animator* animators[] = {&MakeAnimator(first, avatar, controller), &MakeAnimator(second, avatar, controller)};
    RootMotionTaker& taker = AddTestComponent<RootMotionTaker>(first, ClassID(RootMotionTaker));
    taker.m_Destroy = second.GetGameObject().GetInstanceID();
    // Only the first half runs: stepping and root motion, during which the receiver is called. The
    // poses are written by the later call with the flags reversed.
    UpdateAnimators(animators, 2, 0.5f, true, false);
    EXPECT_EQ(taker.m_Received, 1);
    EXPECT_EQ(Object::IDToPointer(taker.m_Destroy), nullptr);
    // The manager's list lost it; the next pass runs on what is left.
    const dynamic_array<Animator*>& listed = GetAnimatorManager().GetFrameList();
    ASSERT_EQ(listed.size(), 1u);
    // The local array still holds the address of the destroyed Animator, so the manager's own list
    // is used from here on. This half does not step again, so Spine stands at 0.5 from the earlier
    // step and not at 1.
    UpdateAnimators(listed.data(), listed.size(), 0.5f, false, true);
    EXPECT_NEAR(Child(first, "Spine").GetLocalPosition().x, 0.5f, 1e-5f);
}
} // namespace

namespace
{
// Two frames of half a second through the manager's frame passes; a stopped clock skips both passes.
TEST_F(AnimatorTest, TheFramePassesFollowTheClockAndSkipAFrameWithoutTime)
{
    Transform& root = MakeFigure();
    MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    // A capture rate of 2 makes each frame exactly half a second, however long the test really
    // takes. A time scale of 0 then gives a frame whose delta is 0.
    m_Time->SetCaptureFramerate(2);
    m_Time->SetTimeScale(0);
    m_Time->Update();
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    GetAnimatorManager().UpdateFirstPass();
    GetAnimatorManager().UpdateSecondPass();
    EXPECT_EQ(Child(root, "Spine").GetLocalPosition(), Vector3f::zero);

    m_Time->SetTimeScale(1);
    m_Time->Update();
    ASSERT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.5f);
    GetAnimatorManager().UpdateFirstPass();
    GetAnimatorManager().UpdateSecondPass();
    // Spine's y is twice the time, so 1.0 means that half a second was played: the frame without
    // time added nothing.
    EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().y, 1.0f, 1e-5f);
}
} // namespace

namespace
{
// The stages run as jobs on four workers give what they give run in order on this thread.
TEST_F(AnimatorTest, JobsOnFourWorkersGiveTheResultsOfTheStagesRunInline)
{
    Avatar& avatar = MakeAvatar();
    AnimatorController& controller = MakeController(&MakeMuscleClip());
    // Each run builds its own six figures, so neither starts from poses the other left. The
    // scheduler is made for 5 and reports four workers, and it is destroyed before the next run or
    // test can see it.
    auto run = [&](bool workers) {
        if (workers)
            CreateJobScheduler(5);
        std::vector<Transform*> roots;
        std::vector<Animator*> animators;
        for (int i = 0; i < 6; ++i)
        {
            roots.push_back(&MakeFigure());
            animators.push_back(&MakeAnimator(*roots.back(), avatar, controller));
        }
        // The deltas differ and sum to 0.4 s, which is where Spine's x has to end.
        for (float delta : {0.1f, 0.25f, 0.05f})
            UpdateAnimators(animators.data(), animators.size(), delta, true, true);
        if (workers)
        {
            EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 4);
            DestroyJobScheduler();
        }
        std::vector<Vector3f> positions;
        for (Transform* root : roots)
            positions.push_back(Child(*root, "Spine").GetLocalPosition());
        return positions;
    };
    // A scheduler left from elsewhere would turn the inline run into a second run with jobs, and
    // the comparison would prove nothing.
    ASSERT_EQ(GetJobScheduler(), nullptr);
    const std::vector<Vector3f> inline_ = run(false);
    const std::vector<Vector3f> jobs = run(true);
    // Compared exactly, without a tolerance: spreading the stages over threads must not change a
    // single bit of the outcome.
    EXPECT_EQ(jobs, inline_);
    EXPECT_NEAR(jobs[0].x, 0.4f, 1e-5f);
}
} // namespace

namespace
{
TEST_F(AnimatorTest, ParametersAreReadAndWrittenByIDWithTheirErrorCodes)
{
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(), MakeController(&MakeMuscleClip()));
    ASSERT_TRUE(animator.IsInitialized());
    float speed = -1;
    EXPECT_EQ(animator.SetFloat(ID("Speed"), 2.5f), Animator::kParameterOK);
    EXPECT_EQ(animator.GetFloat(ID("Speed"), speed), Animator::kParameterOK);
    EXPECT_EQ(speed, 2.5f);
    SInt32 count = 0;
    EXPECT_EQ(animator.GetInteger(ID("Count"), count), Animator::kParameterOK);
    EXPECT_EQ(count, 3);
    // A float setter on an integer leaves it alone.
    EXPECT_EQ(animator.SetFloat(ID("Count"), 9), Animator::kParameterTypeMismatch);
    animator.GetInteger(ID("Count"), count);
    EXPECT_EQ(count, 3);
    // Starts as true so that the check can see the failed read overwrite it with false.
    bool walking = true;
    EXPECT_EQ(animator.GetBool(ID("Nowhere"), walking), Animator::kParameterDoesNotExist);
    EXPECT_FALSE(walking);
    EXPECT_EQ(animator.SetBool(ID("Walking"), true), Animator::kParameterOK);
    animator.GetBool(ID("Walking"), walking);
    EXPECT_TRUE(walking);
    // Vectors and quaternions share one type: a quaternion stored on a vector reads back as x, y, z.
    EXPECT_EQ(animator.SetQuaternion(ID("Aim"), Quaternionf(1, 2, 3, 4)), Animator::kParameterOK);
    Vector3f aim;
    EXPECT_EQ(animator.GetVector(ID("Aim"), aim), Animator::kParameterOK);
    EXPECT_EQ(aim, Vector3f(1, 2, 3));
    // A parameter a clip curve drives refuses scripts.
    EXPECT_EQ(animator.SetFloat(ID("Curve"), 1), Animator::kParameterControlledByCurve);
    EXPECT_EQ(animator.IsParameterControlledByCurve(ID("Curve")), Animator::kParameterControlledByCurve);
    EXPECT_EQ(animator.IsParameterControlledByCurve(ID("Speed")), Animator::kParameterOK);

    // Damping: 0.1 / 0.6 of the way; a negative delta time damps by its size.
    for (float delta : {0.1f, -0.1f})
    {
        animator.SetFloat(ID("Speed"), 0);
        // The value moves by delta / (damp time + delta) of the distance to the target: 0.1 / (0.5
        // + 0.1) = 0.1667 from 0 towards 1. It is set back to 0 in each round so that both signs
        // start alike.
        EXPECT_EQ(animator.SetFloatDamp(ID("Speed"), 1, 0.5f, delta), Animator::kParameterOK);
        animator.GetFloat(ID("Speed"), speed);
        EXPECT_NEAR(speed, 0.1f / 0.6f, 1e-6f);
    }
    // Without damping time the fraction is 0.1 / 0.1 = 1, so the target is reached at once.
    animator.SetFloatDamp(ID("Speed"), 1, 0, 0.1f);
    animator.GetFloat(ID("Speed"), speed);
    EXPECT_EQ(speed, 1.0f);

    Animator& bare = AddTestComponent<Animator>(MakeFigure(), ClassID(Animator));
    EXPECT_EQ(bare.SetFloat(ID("Speed"), 1), Animator::kAnimatorNotInitialized);
    // `speed` still holds 1 from the damping above, so the 0 checked next was written by the
    // failed read.
    EXPECT_EQ(bare.GetFloat(ID("Speed"), speed), Animator::kAnimatorNotInitialized);
    EXPECT_EQ(speed, 0.0f);
}

TEST_F(AnimatorTest, ParameterErrorsAreReportedByNameOrHashWhileWarningsAreOn)
{
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(), MakeController(&MakeMuscleClip()));
    const std::pair<int, const char*> cases[] = {
        {Animator::kParameterTypeMismatch, "Parameter type 'Count' does not match."},
        {Animator::kParameterDoesNotExist, "Parameter 'Count' does not exist."},
        {Animator::kAnimatorNotInitialized, "Animator has not been initialized."},
        {Animator::kParameterControlledByCurve, "Parameter 'Count' is controlled by a curve."},
    };
    for (const auto& [code, text] : cases)
    {
        ScopedLogCatcher log;
        animator.ReportParameterError(code, "Count");
        EXPECT_TRUE(log.Contains(text)) << text;
    }
    {
        ScopedLogCatcher log;
        animator.ReportParameterErrorForHash(Animator::kParameterDoesNotExist, ID("Count"));
        // The hash is printed as a signed number, hence the cast: a hash with its top bit set
        // appears as a negative one.
        EXPECT_TRUE(log.Contains(Format("Parameter 'Hash %d' does not exist.", int(ID("Count"))).c_str()));
        // Playback and success are the two codes passed here that give no message, so the count
        // stays at the one message from the hash.
        animator.ReportParameterError(Animator::kAnimatorInPlayback, "Count");
        animator.ReportParameterError(Animator::kParameterOK, "Count");
        EXPECT_EQ(log.Count(), 1u);
    }
    animator.SetLogWarnings(false);
    ScopedLogCatcher log;
    animator.ReportParameterError(Animator::kParameterDoesNotExist, "Count");
    EXPECT_EQ(log.Count(), 0u);
}

// ---- recorder ------------------------------------------------------------------------------------------

// Records count frames of 0.1 s each; after frame k (time 0.1 k) "Spine" stands at x = 0.1 (k + 1).
void RecordFrames(Animator& animator, int count)
{
    Animator* one = &animator;
    for (int i = 0; i < count; ++i)
        UpdateAnimators(&one, 1, 0.1f, true, true);
}

TEST_F(AnimatorTest, TheRecorderKeepsARingOfFramesTimedBySpeedAndClampsItsCount)
{
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(), MakeController(&MakeMuscleClip()));
    // A start time of -1 means that nothing is recorded.
    EXPECT_EQ(animator.GetRecorderStartTime(), -1.0f);
    animator.StartRecording(3);
    // The frames are stamped 0, 0.1, 0.2, 0.3 and 0.4. With room for three, the first two are
    // overwritten.
    RecordFrames(animator, 5);
    // Five frames in a ring of three: the oldest kept is the third (time 0.2), the newest the fifth.
    EXPECT_NEAR(animator.GetRecorderStartTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(animator.GetRecorderStopTime(), 0.4f, 1e-6f);

    // Unlimited, timed by speed times delta from 0.
    animator.StartRecording(0);
    animator.SetSpeed(2);
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.01f, true, true);
    UpdateAnimators(&one, 1, 0.01f, true, true);
    EXPECT_EQ(animator.GetRecorderStartTime(), 0.0f);
    EXPECT_NEAR(animator.GetRecorderStopTime(), 0.02f, 1e-6f);

    ScopedLogCatcher log;
    // A count above the limit is reduced to 10000 and reported once; the recording itself still
    // starts, empty.
    animator.StartRecording(20000);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                             "allocated."));
    EXPECT_EQ(animator.GetRecorderStartTime(), -1.0f);
}

// Seeking picks the frame at or before the time and leaves the rest to the next evaluation; before the
// first frame the delta is negative, past the last it runs on from the last. Parameters are refused
// with code 5 while playing back.
TEST_F(AnimatorTest, PlaybackSeeksToRecordedFramesAndRefusesParameters)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    animator.StartRecording(0);
    RecordFrames(animator, 5);
    animator.StopRecording();
    animator.StartPlayback();
    Animator* one = &animator;
    // Frame k, stamped 0.1 k, holds x = 0.1 (k + 1), and the remainder of the seek is added to it.
    // For 0.25 the frame at 0.2 gives 0.3 and the remaining 0.05 makes 0.35; for -0.05 the first
    // frame's 0.1 becomes 0.05; for 0.45 the last frame's 0.5 becomes 0.55.
    const std::pair<float, float> seeks[] = {{0.25f, 0.35f}, {-0.05f, 0.05f}, {0.4f, 0.5f}, {0.45f, 0.55f}};
    for (const auto& [time, spineX] : seeks)
    {
        animator.SetPlaybackTime(time);
        EXPECT_EQ(animator.GetPlaybackTime(), time);
        // The delta of 0.1 passed here does not count during playback: only the distance from the
        // chosen frame moves the pose.
        UpdateAnimators(&one, 1, 0.1f, true, true);
        EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().x, spineX, 1e-5f) << time;
    }
    EXPECT_EQ(animator.SetFloat(ID("Speed"), 1), Animator::kAnimatorInPlayback);

    ScopedLogCatcher log;
    animator.StartRecording(3);
    EXPECT_TRUE(log.Contains("Can't call StartRecording while in playback mode. You must call StopPlayback."));
    animator.StopRecording(); // StopPlayback is the same operation
    // Outside playback the time reads as -1, with a message.
    EXPECT_EQ(animator.GetPlaybackTime(), -1.0f);
    EXPECT_TRUE(log.Contains("Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback "
                             "before."));
    // This recording never receives a frame. Playback is refused while it runs, is allowed after
    // the stop, and only the seek finds that there is nothing to play.
    animator.StartRecording(3);
    animator.StartPlayback();
    EXPECT_TRUE(log.Contains("Can't call StartPlayback while in record mode. You must call StopRecording."));
    animator.StopRecording();
    animator.StartPlayback();
    animator.SetPlaybackTime(0.1f);
    EXPECT_TRUE(log.Contains("Can't playback from recorder, no recorded data found"));
}

// A negative speed while recording plays the recording backwards, frame by frame.
TEST_F(AnimatorTest, ANegativeSpeedRetracesTheRecordedPoses)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    animator.StartRecording(0);
    RecordFrames(animator, 5);
    EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().x, 0.5f, 1e-5f);
    // The sign of the speed alone switches the recorder to playing back, so parameters are refused
    // from here on just as after StartPlayback. Each step of 0.1 takes x down by 0.1 from the 0.5
    // reached last.
    animator.SetSpeed(-1);
    EXPECT_EQ(animator.SetBool(ID("Walking"), true), Animator::kAnimatorInPlayback);
    Animator* one = &animator;
    for (float expected : {0.4f, 0.3f, 0.2f})
    {
        UpdateAnimators(&one, 1, 0.1f, true, true);
        EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().x, expected, 1e-5f);
    }
    EXPECT_NEAR(animator.GetRecorderStopTime(), 0.4f, 1e-6f); // nothing recorded meanwhile
}

// Frames recorded under another controller do not fit the live records: the seek is dropped and the
// live memory stays as it is.
TEST_F(AnimatorTest, AFrameOfAnotherShapeIsNotRestored)
{
    Transform& root = MakeFigure();
    AnimationClip& clip = MakeMuscleClip();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&clip));
    animator.StartRecording(0);
    RecordFrames(animator, 2);
    animator.StopRecording();
    // The new controller has two states instead of one, so its records no longer match the
    // recorded frames. The state memory below is fetched only after this change, because it has to
    // be that of the new controller.
    animator.SetRuntimeAnimatorController(&MakeController(&clip, nullptr, &MakeMuscleClip(2, "Stride", 10)));
    ASSERT_TRUE(animator.IsInitialized());
    const StateMachineMemory& machine = *animator.GetControllerMemory()->m_StateMachineMemory[0];
    const float before = machine.m_StateMemoryArray[0]->m_PreviousTime;
    animator.StartPlayback();
    animator.SetPlaybackTime(0.1f);
    // An unchanged state time shows that the frame was rejected as a whole and not copied in part.
    EXPECT_EQ(machine.m_StateMemoryArray[0]->m_PreviousTime, before);
}
} // namespace

namespace
{
TEST_F(AnimatorTest, ABoolParameterSetByScriptTakesTheNextFrameIntoTheOtherState)
{
    Transform& root = MakeFigure();
    // With reach 10 the walking clip carries Spine to z = 30, against 3 for "Sway", so the value
    // of z tells which state is playing.
    AnimationClip& stride = MakeMuscleClip(2, "Stride", 10);
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip(), nullptr, &stride));
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.5f, true, true);
    EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().z, 1.5f, 1e-5f);
    ASSERT_EQ(animator.SetBool(ID("Walking"), true), Animator::kParameterOK);
    UpdateAnimators(&one, 1, 0.25f, true, true);
    // The transition has no duration, so "Walk" starts from its beginning in the first step, and
    // two steps of 0.25 s bring it to 0.5 s.
    UpdateAnimators(&one, 1, 0.25f, true, true);
    // "Walk" began in the first of the two frames: half of "Stride" played.
    EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().z, 30 * 0.5f, 1e-4f);
}
} // namespace

namespace
{
TEST_F(AnimatorTest, TheSerializedFormEndsWithTheTwoBoolsUnpaddedAndRoundTrips)
{
    Transform& root = MakeFigure();
    Animator& animator = AddTestComponent<Animator>(root, ClassID(Animator));
    TypeTree tree;
    GenerateTypeTree(animator, tree);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.emplace_back(child.m_Name.c_str(), child.m_Type.c_str());
    ASSERT_GE(fields.size(), 5u);
    // Only the last five fields belong to the Animator itself; what precedes them comes from its
    // base classes.
    const std::vector<std::pair<std::string, std::string>> own(fields.end() - 5, fields.end());
    EXPECT_EQ(own, (std::vector<std::pair<std::string, std::string>>{{"m_Avatar", "PPtr<Avatar>"},
                                                                     {"m_Controller", "PPtr<AnimatorController>"},
                                                                     {"m_CullingMode", "int"},
                                                                     {"m_ApplyRootMotion", "bool"},
                                                                     {"m_AnimatePhysics", "bool"}}));

    EXPECT_EQ(animator.GetCullingMode(), Animator::kBasedOnRenderers);
    animator.SetCullingMode(Animator::kAlwaysAnimate);
    // The two bools get different values so that swapping them in the stream would show.
    animator.SetApplyRootMotion(false);
    animator.SetAnimatePhysics(true);
    dynamic_array<UInt8> bytes;
    WriteObjectToVector(animator, &bytes);
    ASSERT_GE(bytes.size(), 2u);
    // The stream ends right after the bools, so they are its last two bytes, and the four-byte
    // culling mode starts 6 bytes before the end. Padding after them would shift all three.
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 1);
    EXPECT_EQ(ReadWord<SInt32>(bytes, bytes.size() - 6), Animator::kAlwaysAnimate);

    Animator& read = AddTestComponent<Animator>(MakeFigure(), ClassID(Animator));
    SafeReadObject(read, tree, bytes, 0);
    EXPECT_EQ(read.GetCullingMode(), Animator::kAlwaysAnimate);
    EXPECT_FALSE(read.GetApplyRootMotion());
    EXPECT_TRUE(read.GetAnimatePhysics());
}
} // namespace

namespace
{
TEST_F(AnimatorTest, ACulledAnimatorIsEvaluatedAtOnceWhenARendererBelowItTurnsVisible)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&MakeMuscleClip()));
    // The renderer sits below Hips, not on the Animator's object, so visibility has to be gathered
    // from the whole hierarchy.
    TestRenderer& renderer = MakeRenderer(*m_Objects, "Body", &Child(root, "Hips"));
    animator.SetCullingMode(Animator::kBasedOnRenderers);
    EXPECT_FALSE(animator.IsVisible());
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.5f, true, true);
    Transform& spine = Child(root, "Spine");
    EXPECT_EQ(spine.GetLocalPosition(), Vector3f::zero) << "culled: advanced but not written";

    // The pose is written inside this call; no update pass runs before the checks. The Animator
    // therefore does not show a stale pose in the frame in which it appears.
    renderer.BecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    // Never evaluated before, so its controller steps on by the frame's delta time first.
    EXPECT_NEAR(spine.GetLocalPosition().x, 0.5f + m_Time->GetDeltaTime(), 1e-5f) << "written at once";
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
    renderer.BecameInvisible();
    EXPECT_FALSE(animator.IsVisible());
    // Made visible again first, so that the destruction, and not an earlier BecameInvisible, is
    // what turns the Animator invisible.
    renderer.BecameVisible();
    DestroyObjectHighLevel(&renderer.GetGameObject());
    EXPECT_FALSE(animator.IsVisible()) << "its last renderer went";
}
} // namespace

namespace
{
TEST_F(AnimatorTest, MatchTargetArmsFromLayer0sCurrentTimeAndSetTargetRefusesWhileMatching)
{
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(), MakeController(&MakeMuscleClip()));
    ControllerMemory& memory = *animator.GetAvatarMemory()->m_ControllerMemory;
    // Places the state by hand at one whole loop plus 0.7, so the expected target time does not
    // depend on any stepping.
    memory.m_StateMachineMemory[0]->m_StateMemoryArray[0]->m_PreviousTime = 1.7f;
    {
        ScopedLogCatcher log;
        // The indices just outside the range at either end. Each makes two refused calls, hence
        // four messages, and none of them arms the matching.
        for (int index : {-1, 6})
        {
            animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), index, Vector3f(1, 1, 1), 1, 0.1f, 0.2f);
            animator.SetTarget(index, 0.5f);
        }
        EXPECT_EQ(log.Count(), 4u);
        EXPECT_TRUE(log.Contains("Invalid Target Index"));
        EXPECT_FALSE(animator.IsMatchingTarget());
    }
    // The looping state stands at 1.7: start 1 + max(0.7, 0.1), end 1.2, one loop on because start > end.
    animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), 4, Vector3f(1, 0, 1), 0.5f, 0.1f, 0.2f);
    EXPECT_TRUE(animator.IsMatchingTarget());
    EXPECT_EQ(animator.GetAvatarInput()->m_TargetIndex, 4);
    EXPECT_NEAR(animator.GetAvatarInput()->m_TargetNormalizedTime, 2.2f, 1e-6f);

    ScopedLogCatcher log;
    // While matching is armed it owns the target: the call is reported and index 4 stays. After
    // the interruption the same call takes effect, and its time is stored as given.
    animator.SetTarget(2, 0.5f);
    EXPECT_TRUE(log.Contains("Calling Animator::SetTarget while already Matching Target does not have any effect"));
    EXPECT_EQ(animator.GetAvatarInput()->m_TargetIndex, 4);
    animator.InterruptMatchTarget(false);
    EXPECT_FALSE(animator.IsMatchingTarget());
    animator.SetTarget(2, 0.5f);
    EXPECT_EQ(animator.GetAvatarInput()->m_TargetIndex, 2);
    EXPECT_EQ(animator.GetAvatarInput()->m_TargetNormalizedTime, 0.5f);
}
} // namespace

namespace
{
// Past the target time the correction is whole and matching ends in that frame; only human Animators
// match, a generic one stays armed.
TEST_F(AnimatorTest, AHumanAnimatorPastTheTargetTimeEndsMatchingInOneFrameAndAGenericOneStaysArmed)
{
    for (bool human : {true, false})
    {
        SCOPED_TRACE(human);
        Transform& root = MakeFigure();
        Animator& animator = MakeAnimator(root, MakeAvatar(true, human), MakeController(&MakeMuscleClip()));
        ASSERT_TRUE(animator.IsInitialized());
        ASSERT_EQ(animator.IsHuman(), human);
        // Target 0 is the root. The range ends at 0.2 and the step below covers 0.5, so a single
        // update jumps over the whole range.
        animator.MatchTarget(Vector3f(5, 0, 0), Quaternionf::identity(), 0, Vector3f(1, 1, 1), 1, 0, 0.2f);
        ASSERT_TRUE(animator.IsMatchingTarget());
        Animator* one = &animator;
        // Matching corrects the root's motion, which belongs to the first half, so the pose need
        // not be written.
        UpdateAnimators(&one, 1, 0.5f, true, false);
        EXPECT_EQ(animator.IsMatchingTarget(), !human);
        if (human)
        {
            EXPECT_NEAR(root.GetPosition().x, 5.0f, 1e-4f) << "the root brought onto the target";
        }
    }
}
} // namespace

namespace
{
// A humanoid's predicted target (here the left foot's) and its feet's pivot are world placements: on a
// figure turned by R and moved by T they are those of the same figure at the origin, turned by R and
// moved by T. A generic Animator predicts none.
TEST_F(AnimatorTest, AHumanoidsTargetAndPivotFollowItsAnimatedRoot)
{
    const Vector3f offset(10, 0, -4);
    // The components are the sine and cosine of half the angle, 0.6.
    const Quaternionf turn = Normalize(Quaternionf(0, 0.5646425f, 0, 0.8253356f)); // 1.2 rad about y
    struct Prediction
    {
        Vector3f target;
        Quaternionf targetRotation;
        Vector3f pivot;
    };
    auto predict = [&](bool human, bool placed) {
        Transform& root = MakeFigure();
        Animator& animator = MakeAnimator(root, MakeAvatar(true, human), MakeController(&MakeMuscleClip()));
        // Placed after the Animator was made, so the new placement has to reach the animated root
        // through the Transform's change.
        if (placed)
        {
            root.SetPosition(offset);
            root.SetRotation(turn);
        }
        animator.SetTarget(2, 0.5f);
        Animator* one = &animator;
        UpdateAnimators(&one, 1, 0.25f, true, false);
        return Prediction{animator.GetTargetPosition(), animator.GetTargetRotation(), animator.GetPivotPosition()};
    };
    const Prediction home = predict(true, false);
    const Prediction placed = predict(true, true);
    // The expected placement is computed from the unplaced figure: turned first, then moved. In
    // the other order the offset would be turned as well.
    const Vector3f target = RotateVectorByQuaternion(turn, home.target) + offset;
    const Vector3f pivot = RotateVectorByQuaternion(turn, home.pivot) + offset;
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(placed.target[axis], target[axis], 1e-4f) << axis;
        EXPECT_NEAR(placed.pivot[axis], pivot[axis], 1e-4f) << axis;
    }
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1.
    EXPECT_NEAR(std::fabs(Dot(placed.targetRotation, turn * home.targetRotation)), 1.0f, 1e-5f);

    // The generic figure is placed away from the origin too, so a zero result means that nothing
    // was predicted and not that the prediction fell on the origin.
    const Prediction generic = predict(false, true);
    EXPECT_EQ(generic.target, Vector3f::zero);
    EXPECT_EQ(generic.pivot, Vector3f::zero);
}
} // namespace

namespace
{
// IK goals round trip through the goals' axis rotations and last for one IK stage; goal 4 is refused;
// look-at weights scale by the overall weight.
TEST_F(AnimatorTest, IKGoalsRoundTripAndLastOneIKStage)
{
    Transform& root = MakeFigure();
    Animator& animator = MakeAnimator(root, MakeAvatar(true, true), MakeController(&MakeMuscleClip()));
    ASSERT_TRUE(animator.IsHuman());
    const Quaternionf turn = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (int goal = 0; goal < 4; ++goal)
    {
        animator.SetIKPosition(goal, Vector3f(1, 2, float(goal)));
        animator.SetIKRotation(goal, turn);
        // Position and rotation get different weights so that mixing them up would show.
        animator.SetIKPositionWeight(goal, 0.75f);
        animator.SetIKRotationWeight(goal, 0.5f);
        EXPECT_EQ(animator.GetIKPosition(goal), Vector3f(1, 2, float(goal)));
        const Quaternionf back = animator.GetIKRotation(goal);
        EXPECT_NEAR(std::fabs(back.x * turn.x + back.y * turn.y + back.z * turn.z + back.w * turn.w), 1.0f, 1e-5f);
        EXPECT_EQ(animator.GetIKPositionWeight(goal), 0.75f);
        EXPECT_EQ(animator.GetIKRotationWeight(goal), 0.5f);
    }
    // The overall weight is 1 here, so scaling leaves the parts as passed: 0.5, 1 and 0 arrive in
    // y, z and w.
    animator.SetLookAtWeight(1, 0.5f, 1, 0, 0.5f);
    const float4& look = animator.GetAvatarOutput()->m_HumanPoseIK->m_LookAtWeight;
    EXPECT_EQ(Vector4f(look.x, look.y, look.z, look.w), Vector4f(0.5f, 0.5f, 1, 0));

    Animator* one = &animator;
    // The update includes the IK stage, which uses the goals up and clears both weights. A goal
    // that should last must therefore be set again for each frame.
    UpdateAnimators(&one, 1, 0.1f, true, true);
    EXPECT_EQ(animator.GetIKPositionWeight(2), 0.0f);
    EXPECT_EQ(animator.GetIKRotationWeight(2), 0.0f);

    ScopedLogCatcher log;
    // One index past each end, 4 and -1; each gives one message, and the getter returns zero.
    EXPECT_EQ(animator.GetIKPosition(4), Vector3f::zero);
    animator.SetIKPositionWeight(-1, 1);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_TRUE(log.Contains("Invalid Goal Index"));
}

// Layer queries check the index on an initialised Animator only; the state information of layer 0
// names its current state and its clip with the whole weight; bones resolve through the binding.
TEST_F(AnimatorTest, LayerStateAndBoneQueries)
{
    Transform& root = MakeFigure();
    AnimationClip& clip = MakeMuscleClip();
    Animator& unset = AddTestComponent<Animator>(m_Objects->Make("Unset"), ClassID(Animator));
    {
        ScopedLogCatcher log;
        // An Animator without assets answers as if it had a base layer of full weight and no
        // other, and does not complain about the index.
        EXPECT_EQ(unset.GetLayerWeight(0), 1.0f);
        EXPECT_EQ(unset.GetLayerWeight(1), 0.0f);
        EXPECT_EQ(unset.GetIKPosition(0), Vector3f::zero);
        EXPECT_EQ(log.Count(), 0u);
    }

    Animator& animator = MakeAnimator(root, MakeAvatar(), MakeController(&clip));
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.5f, true, true);
    {
        ScopedLogCatcher log;
        // Once initialised, an index outside the layers is reported and the answers are zero.
        EXPECT_EQ(animator.GetLayerWeight(99), 0.0f);
        EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(99).nameHash, 0);
        EXPECT_TRUE(log.Contains("Invalid Layer Index"));
    }
    EXPECT_EQ(animator.GetLayerCount(), 1u);
    animator.SetLayerWeight(0, 0.25f);
    EXPECT_EQ(animator.GetLayerWeight(0), 0.25f);
    EXPECT_FALSE(animator.IsInTransition(0));

    const AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(current.nameHash, SInt32(ID("Idle")));
    // Half a second of a clip of one second.
    EXPECT_NEAR(current.normalizedTime, 0.5f, 1e-5f);
    EXPECT_EQ(current.loop, 1);
    // Outside a transition there is no next state, which is reported as zeros and not as an error.
    const AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(0);
    EXPECT_EQ(next.nameHash, 0);
    EXPECT_EQ(next.normalizedTime, 0.0f);
    EXPECT_EQ(animator.GetAnimatorTransitionInfo(0).nameHash, 0);

    std::vector<AnimationInfo> clips;
    animator.GetAnimationClipState(0, false, clips);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip, PPtr<AnimationClip>(&clip));
    // The weight is the clip's share within its layer: the layer's own weight of 0.25 set above
    // does not reduce it.
    EXPECT_EQ(clips[0].weight, 1.0f);
    // The vector still holds the earlier clip, so the call has to empty it when there is no next
    // state.
    animator.GetAnimationClipState(0, true, clips);
    EXPECT_TRUE(clips.empty());

    EXPECT_EQ(animator.GetBoneTransform(0), nullptr); // generic
    EXPECT_TRUE(animator.IsControlled(Child(root, "Spine")));
    EXPECT_TRUE(animator.IsControlled(root));
    EXPECT_FALSE(animator.IsControlled(*unset.QueryComponent<Transform>()));
    EXPECT_TRUE(animator.IsInManagerList());
}
} // namespace

namespace
{
// An additive layer plays its clip as the difference from the clip's start: a "Lift" clip moving
// "Spine" along x from 1 to 2 adds t at time t over the base layer's "Sway" (x = t), not 1 + t.
TEST_F(AnimatorTest, AnAdditiveLayerAddsItsClipRelativeToTheClipsStart)
{
    Transform& root = MakeFigure();
    AnimationClip& sway = MakeMuscleClip();
    AnimationClip& lift = MakeClip("Lift", 0);
    {
        ArenaAllocator& arena = lift.GetMuscleClipBlobArena();
        ClipMuscleConstant* constant = ConstructRecords<ClipMuscleConstant>(arena, 1);
        // One curve with two values: x goes from 1 to 2. Starting away from 0 is what separates
        // the clip's difference from its absolute value.
        Clip* curves = cliptest::DenseTestClip(arena, {1, 2}, 1, 1.0f, 0.0f);
        curves->m_Binding->m_ValueArray[0].m_ID = UInt32(GetNamedConstantID(kNamedConstantPositionX));
        curves->m_Binding->m_ValueArray[0].m_TypeID = ID("Hips/Spine");
        constant->m_Clip.Reset(curves);
        constant->m_StopTime = 1;
        lift.SetMuscleClip(constant, 0, 2);
    }
    AnimatorController& controller = MakeController(&sway);
    {
        // A second layer, additive, on a machine of its own whose one state plays "Lift".
        ArenaAllocator& arena = controller.GetBlobArena();
        ControllerConstant& constant = *controller.GetAsset();
        BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
        SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray, {controllertest::Leaf(arena, "Lift", 1)});
        StateConstant* raise = controllertest::State(arena, "Raise", {tree}, {0}, {{ID("Lift")}});
        raise->m_Loop = true;
        StateMachineConstant* machine = New<StateMachineConstant>(arena);
        machine->m_MotionSetCount = 1;
        SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray, {raise});
        HumanLayerConstant* layer = New<HumanLayerConstant>(arena);
        layer->m_BodyMask = HumanPoseMask::Full();
        layer->m_StateMachineIndex = 1;
        layer->m_LayerBlendingMode = kLayerBlendingAdditive;
        // The present layer and machine are fetched before SetReferences puts longer arrays in
        // place of the old ones, and they are listed first so that both keep index 0.
        HumanLayerConstant* base = constant.m_HumanLayerArray[0].Get();
        StateMachineConstant* baseMachine = constant.m_StateMachineArray[0].Get();
        SetReferences(arena, constant.m_LayerCount, constant.m_HumanLayerArray, {base, layer});
        SetReferences(arena, constant.m_StateMachineCount, constant.m_StateMachineArray, {baseMachine, machine});
        // Set again with the same constant, so that the controller takes in the second layer and
        // its clip before any Animator uses it.
        controller.SetController(&constant, 0, {}, {PPtr<AnimationClip>(&sway), PPtr<AnimationClip>(&lift)});
    }
    Animator& animator = MakeAnimator(root, MakeAvatar(), controller);
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_EQ(animator.GetLayerCount(), 2u);
    animator.SetLayerWeight(1, 1);
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.5f, true, true);
    // The base gives 0.5 and the additive clip 1.5 - 1 = 0.5. Adding the clip's absolute value
    // would give 2.
    EXPECT_NEAR(Child(root, "Spine").GetLocalPosition().x, 0.5f + 0.5f, 1e-4f);
}
} // namespace

namespace
{
// Two Animators on one hierarchy (one on the figure, one on its parent) bind the same Transforms: those
// are found at binding and written on the main thread after the jobs, the later Animator in the list
// last; once one Animator goes, the other's Transforms are its own again.
TEST_F(AnimatorTest, TwoAnimatorsOnOneHierarchyWriteTheirSharedTransformsOnTheMainThread)
{
    Avatar& avatar = MakeAvatar();
    Transform& outer = m_Objects->Make("Outer");
    Transform& figure = MakeFigure();
    // The figure must hang below "Outer" before the second Animator is made, because binding
    // happens then and looks only below the Animator's object.
    figure.SetParent(&outer);
    Animator& inner = MakeAnimator(figure, avatar, MakeController(&MakeMuscleClip()));
    Animator& wider = MakeAnimator(outer, avatar, MakeController(&MakeMuscleClip(2, "Sway", 10)));
    ASSERT_TRUE(inner.IsInitialized() && wider.IsInitialized());
    Transform& spine = Child(figure, "Spine");
    EXPECT_TRUE(Animator::IsTransformBoundTwice(spine.GetInstanceID()));
    EXPECT_TRUE(wider.IsControlled(spine));

    CreateJobScheduler(5);
    // The wider Animator comes last, so its value stays: 10 * 0.5 = 5 instead of the inner one's
    // 0.5.
    Animator* both[2] = {&inner, &wider};
    UpdateAnimators(both, 2, 0.5f, true, true);
    DestroyJobScheduler();
    EXPECT_NEAR(spine.GetLocalPosition().x, 5.0f, 1e-4f);

    // Removes only the component; the hierarchy stays for the inner Animator.
    DestroyObjectHighLevel(&wider);
    EXPECT_FALSE(Animator::IsTransformBoundTwice(spine.GetInstanceID()));
    Animator* one = &inner;
    UpdateAnimators(&one, 1, 0.25f, true, true);
    // The inner Animator kept its own time while its writes were covered: 0.5 and 0.25 make 0.75.
    EXPECT_NEAR(spine.GetLocalPosition().x, 0.75f, 1e-4f);
}
} // namespace

namespace
{
// A snapshot holds the whole evaluation state in one block that survives a byte copy elsewhere:
// restoring from the moved copy brings back the recorded layer weight, parameter and state time.
TEST_F(AnimatorTest, ASnapshotIsOneRelocatableBlock)
{
    Animator& animator = MakeAnimator(MakeFigure(), MakeAvatar(), MakeController(&MakeMuscleClip()));
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.3f, true, true);
    ASSERT_EQ(animator.SetFloat(ID("Speed"), 4.5f), Animator::kParameterOK);
    HeapAllocator heap(kMemAnimation);
    size_t size = 0;
    AvatarMemory* snapshot = CloneAvatarMemory(*animator.GetAvatarMemory(), heap, size);
    ASSERT_NE(snapshot, nullptr);
    // More than the struct itself: the records it refers to lie in the same block.
    ASSERT_GT(size, sizeof(AvatarMemory));
    void* moved = heap.Allocate(size, 16);
    std::memcpy(moved, snapshot, size);
    // Overwriting the original makes sure that a reference in the copy that still led to the old
    // block would read garbage instead of passing by luck.
    std::memset(static_cast<void*>(snapshot), 0xCD, size);

    // Moves the live state on to 0.6 and the parameter to 1, so that the values checked after the
    // restore can only come from the snapshot.
    UpdateAnimators(&one, 1, 0.3f, true, true);
    animator.SetFloat(ID("Speed"), 1);
    ASSERT_TRUE(RestoreAvatarMemory(*static_cast<AvatarMemory*>(moved), *animator.GetAvatarMemory()));
    float speed = 0;
    animator.GetFloat(ID("Speed"), speed);
    EXPECT_EQ(speed, 4.5f);
    const StateMachineMemory& machine = *animator.GetControllerMemory()->m_StateMachineMemory[0];
    EXPECT_NEAR(machine.m_StateMemoryArray[0]->m_PreviousTime, 0.3f, 1e-5f);
    heap.Deallocate(moved);
    heap.Deallocate(snapshot);
}
} // namespace

namespace
{
// In a transition of one second the layer reports both states, the running transition, and clip
// weights of 1 - w for the current state's clip and w for the next one's.
TEST_F(AnimatorTest, ALayerInTransitionReportsBothStatesAndSplitsTheClipWeights)
{
    Transform& root = MakeFigure();
    AnimationClip& sway = MakeMuscleClip();
    AnimationClip& stride = MakeMuscleClip(2, "Stride", 10);
    AnimatorController& controller = MakeController(&sway, nullptr, &stride);
    // The transition is changed in the blob before an Animator uses the controller. With a
    // duration of one second, the half second played after the bool is set ends inside the
    // transition.
    TransitionConstant& toWalk =
        *controller.GetAsset()->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0];
    toWalk.m_TransitionDuration = 1;
    toWalk.m_ID = ID("Idle -> Walk");
    toWalk.m_UserID = ID("Go");
    Animator& animator = MakeAnimator(root, MakeAvatar(), controller);
    Animator* one = &animator;
    UpdateAnimators(&one, 1, 0.25f, true, true);
    ASSERT_EQ(animator.SetBool(ID("Walking"), true), Animator::kParameterOK);
    UpdateAnimators(&one, 1, 0.25f, true, true);
    UpdateAnimators(&one, 1, 0.25f, true, true);
    ASSERT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).nameHash, SInt32(ID("Walk")));
    // The transition has two hashes, one for its own name and one given by the user; they differ
    // here so that each getter field can be told apart.
    const AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
    EXPECT_EQ(transition.nameHash, SInt32(ID("Idle -> Walk")));
    EXPECT_EQ(transition.userNameHash, SInt32(ID("Go")));
    EXPECT_GT(transition.normalizedTime, 0.0f);

    std::vector<AnimationInfo> current, next;
    animator.GetAnimationClipState(0, false, current);
    animator.GetAnimationClipState(0, true, next);
    ASSERT_EQ(current.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(current[0].clip, PPtr<AnimationClip>(&sway));
    EXPECT_EQ(next[0].clip, PPtr<AnimationClip>(&stride));
    EXPECT_GT(next[0].weight, 0.0f);
    EXPECT_LT(next[0].weight, 1.0f);
    // The two states share the layer's whole weight, so what the next clip gains the current one
    // loses.
    EXPECT_NEAR(current[0].weight + next[0].weight, 1.0f, 1e-5f);
}
} // namespace

#ifdef ANIMATION_TEST_ASSET_TOOL
namespace
{
// The sample game's Figure as the asset tool builds it: no frames given, so its legs lie along y rather
// than along their axes' x.
const char* const kFigureDescription = R"(object Avatar 1 {
    name = "Figure"
    nodes = [
        { path = "", parent = -1 }
        { path = "Hips", parent = 0, t = [ 0 1 0 ] }
        { path = "Hips/Spine", parent = 1, t = [ 0 0.15 0 ] }
        { path = "Hips/Spine/Chest", parent = 2, t = [ 0 0.2 0 ] }
        { path = "Hips/Spine/Chest/Neck", parent = 3, t = [ 0 0.25 0 ] }
        { path = "Hips/Spine/Chest/Neck/Head", parent = 4, t = [ 0 0.1 0 ] }
        { path = "Hips/LeftUpLeg", parent = 1, t = [ -0.1 0 0 ] }
        { path = "Hips/LeftUpLeg/LeftLeg", parent = 6, t = [ 0 -0.45 0 ] }
        { path = "Hips/LeftUpLeg/LeftLeg/LeftFoot", parent = 7, t = [ 0 -0.45 0 ] }
        { path = "Hips/RightUpLeg", parent = 1, t = [ 0.1 0 0 ] }
        { path = "Hips/RightUpLeg/RightLeg", parent = 9, t = [ 0 -0.45 0 ] }
        { path = "Hips/RightUpLeg/RightLeg/RightFoot", parent = 10, t = [ 0 -0.45 0 ] }
        { path = "Hips/Spine/Chest/LeftArm", parent = 3, t = [ -0.2 0.2 0 ] }
        { path = "Hips/Spine/Chest/LeftArm/LeftForeArm", parent = 12, t = [ -0.3 0 0 ] }
        { path = "Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand", parent = 13, t = [ -0.25 0 0 ] }
        { path = "Hips/Spine/Chest/RightArm", parent = 3, t = [ 0.2 0.2 0 ] }
        { path = "Hips/Spine/Chest/RightArm/RightForeArm", parent = 15, t = [ 0.3 0 0 ] }
        { path = "Hips/Spine/Chest/RightArm/RightForeArm/RightHand", parent = 16, t = [ 0.25 0 0 ] }
    ]
    human = {
        bones = [
            { bone = 0, node = "Hips" }
            { bone = 7, node = "Hips/Spine", min = [ -40 -40 -40 ], max = [ 40 40 40 ], type = 1 }
            { bone = 8, node = "Hips/Spine/Chest", min = [ -40 -40 -40 ], max = [ 40 40 40 ], type = 1 }
            { bone = 9, node = "Hips/Spine/Chest/Neck", min = [ -40 -40 -40 ], max = [ 40 40 40 ], type = 1 }
            { bone = 10, node = "Hips/Spine/Chest/Neck/Head", min = [ -40 -40 -40 ], max = [ 40 40 40 ], type = 1 }
            { bone = 1, node = "Hips/LeftUpLeg", min = [ -60 -60 -90 ], max = [ 60 60 50 ], type = 1 }
            { bone = 3, node = "Hips/LeftUpLeg/LeftLeg", min = [ -90 0 -80 ], max = [ 90 0 80 ], type = 1 }
            { bone = 5, node = "Hips/LeftUpLeg/LeftLeg/LeftFoot", min = [ 0 -30 -50 ], max = [ 0 30 50 ], length = 0.08, type = 1 }
            { bone = 2, node = "Hips/RightUpLeg", min = [ -60 -60 -90 ], max = [ 60 60 50 ], type = 1 }
            { bone = 4, node = "Hips/RightUpLeg/RightLeg", min = [ -90 0 -80 ], max = [ 90 0 80 ], type = 1 }
            { bone = 6, node = "Hips/RightUpLeg/RightLeg/RightFoot", min = [ 0 -30 -50 ], max = [ 0 30 50 ], length = 0.08, type = 1 }
            { bone = 13, node = "Hips/Spine/Chest/LeftArm", min = [ -90 -100 -60 ], max = [ 90 100 100 ], type = 1 }
            { bone = 15, node = "Hips/Spine/Chest/LeftArm/LeftForeArm", min = [ -90 0 -80 ], max = [ 90 0 80 ], type = 1 }
            { bone = 17, node = "Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand", min = [ 0 -40 -80 ], max = [ 0 40 80 ], type = 1 }
            { bone = 14, node = "Hips/Spine/Chest/RightArm", min = [ -90 -100 -60 ], max = [ 90 100 100 ], type = 1 }
            { bone = 16, node = "Hips/Spine/Chest/RightArm/RightForeArm", min = [ -90 0 -80 ], max = [ 90 0 80 ], type = 1 }
            { bone = 18, node = "Hips/Spine/Chest/RightArm/RightForeArm/RightHand", min = [ 0 -40 -80 ], max = [ 0 40 80 ], type = 1 }
        ]
    }
}
)";

// The Figure's Transforms, each named by the last part of its path.
Transform& MakeFigureTransforms(ScopedGameObjects& objects)
{
    Transform& root = objects.Make("Figure");
    Transform& hips = objects.Make("Hips", &root);
    // The nesting follows the paths of the avatar description exactly, so the nodes bind whether
    // the tool names them by path or by last part.
    Transform& chest = objects.Make("Chest", &objects.Make("Spine", &hips));
    objects.Make("Head", &objects.Make("Neck", &chest));
    for (const char* side : {"Left", "Right"})
    {
        const std::string name(side);
        objects.Make((name + "Foot").c_str(),
                     &objects.Make((name + "Leg").c_str(), &objects.Make((name + "UpLeg").c_str(), &hips)));
        objects.Make((name + "Hand").c_str(), &objects.Make((name + "ForeArm").c_str(),
                                                            &objects.Make((name + "Arm").c_str(), &chest)));
    }
    return root;
}

// Through the Animator's whole road, goals set when it asks for IK: straight legs and arms of the
// tool-made Figure put hands and feet on goals within reach, each knee in front of the line from hip to
// foot. Its human skeleton is rooted above the hips, where the body is placed: rooted at the hips, the
// legs were written off what the IK had reached while the arms kept it.
TEST_F(AnimatorTest, AToolMadeFiguresStraightLimbsReachTheirIKGoals)
{
    ScratchFolder folder;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the tool reads it.
    std::ofstream(folder.File("figure.txt")) << kFigureDescription;
    const std::string path = folder.File("figure.assets");
    const std::string command = std::string("'") + ANIMATION_TEST_ASSET_TOOL + "' build '" +
                                folder.File("figure.txt") + "' '" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    // Kept in the fixture and not in the test, because the avatar loaded from its file has to be
    // destroyed first.
    m_Persistent = std::make_unique<TestPersistentManager>();
    PPtr<Avatar> loaded;
    // File ID 1 is the number given to the Avatar in the description.
    loaded.SetInstanceID(m_Persistent->GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(loaded.Get(), nullptr);
    m_Assets.push_back(loaded.Get());

    Transform& root = MakeFigureTransforms(*m_Objects);
    AnimatorController& controller = MakeController(&MakeMuscleClip());
    // The clip holds no foot goals: feet kept on them would be pulled to the body's origin.
    controller.GetAsset()->m_StateMachineArray[0]->m_StateConstantArray[0]->m_IKOnFeet = false;
    Animator& animator = MakeAnimator(root, *loaded, controller);
    IKGoalSetter& setter = AddTestComponent<IKGoalSetter>(root, ClassID(IKGoalSetter));
    ASSERT_TRUE(animator.IsHuman());
    Animator* one = &animator;
    // The setter has no goals yet, so this frame gives the plain pose. The goals are then measured
    // from the hips and shoulders as they stand in it.
    UpdateAnimators(&one, 1, 0.1f, true, true); // the pose without goals: straight limbs
    // The three tables are indexed by goal, in the order left foot, right foot, left hand, right
    // hand.
    const char* const tops[] = {"LeftUpLeg", "RightUpLeg", "LeftArm", "RightArm"};
    const char* const middles[] = {"LeftLeg", "RightLeg", "LeftForeArm", "RightForeArm"};
    const char* const ends[] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
    // Feet 0.776 m from the hip (legs 0.9 m) down and forward, hands 0.4 m from the shoulder (arms 0.55 m).
    const Vector3f offsets[] = {
        {0, -0.776f, 0}, {0, -0.6208f, 0.4656f}, {-0.24f, -0.32f, 0}, {0.32f, 0, 0.24f}};
    for (int goal = 0; goal < 4; ++goal)
        setter.m_Goals.push_back(Animator::FindTransformByName(root, tops[goal])->GetPosition() +
                                 offsets[goal]);
    UpdateAnimators(&one, 1, 0.1f, true, true);
    for (int goal = 0; goal < 4; ++goal)
    {
        const Vector3f reached = Animator::FindTransformByName(root, ends[goal])->GetPosition();
        EXPECT_LT(Magnitude(reached - setter.m_Goals[goal]), 1e-3f) << ends[goal];
    }
    for (int leg = 0; leg < 2; ++leg)
    {
        const Vector3f hip = Animator::FindTransformByName(root, tops[leg])->GetPosition();
        const Vector3f knee = Animator::FindTransformByName(root, middles[leg])->GetPosition();
        const Vector3f line = Normalize(setter.m_Goals[leg] - hip);
        // What remains of the hip-to-knee vector once its part along the line to the foot is
        // removed: the direction in which the knee bends. The next line does the same to the
        // forward axis z.
        const Vector3f out = (knee - hip) - line * Dot(knee - hip, line);
        const Vector3f front = Vector3f(0, 0, 1) - line * line.z;
        // Asks for a cosine above 0.9, so the knee may point at most about 26 degrees away from
        // forward. A leg left straight fails too, since both sides would then be 0.
        EXPECT_GT(Dot(out, front), 0.9f * Magnitude(out) * Magnitude(front)) << middles[leg] << " forward";
    }
}
} // namespace
#endif
