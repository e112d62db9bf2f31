// Level loading on the player side, through the real loaders, on the sample game's data folder.
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/ClipSampling.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/BlendTree.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
SAMPLE_GAME_TEST(SampleGameLevels, FirstLevelIsLevelZeroFromMainData)
{
    EXPECT_EQ(0, GetLoadedLevelIndex());
    EXPECT_EQ("Main", GetLoadedLevelName());
    EXPECT_EQ(2, GetLevelCount());
    EXPECT_NE(nullptr, FindGameObject("Player"));
    EXPECT_NE(nullptr, FindGameObject("Player Hat"));
    EXPECT_EQ(nullptr, FindGameObject("Second Level Ground"));
    EXPECT_FALSE(IsLoadingLevel());
}

SAMPLE_GAME_TEST(SampleGameLevels, ResolvesLevelFilesByIndexAndName)
{
    std::string level, shared;
    int index = 0;
    EXPECT_TRUE(ResolveLevelPaths("", 0, level, shared, index));
    EXPECT_EQ("mainData", level);
    EXPECT_EQ("sharedassets0.assets", shared);
    EXPECT_EQ(0, index);
    // By name, without regard to case: level 1's path ends in Second and its file is "level0".
    EXPECT_TRUE(ResolveLevelPaths("second", -1, level, shared, index));
    EXPECT_EQ("level0", level);
    EXPECT_EQ("sharedassets1.assets", shared);
    EXPECT_EQ(1, index);
    EXPECT_FALSE(ResolveLevelPaths("Nowhere", -1, level, shared, index));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(level.empty());
    EXPECT_FALSE(ResolveLevelPaths("", 2, level, shared, index));
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Second"));
}

// The object of level 1's shared assets with that local identifier, loaded from the file.
template <class T> T* LoadSharedAsset(int localIdentifier)
{
    PPtr<T> handle;
    handle.SetInstanceID(GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets1.assets", localIdentifier));
    return handle.Get();
}

SAMPLE_GAME_TEST(SampleGameLevels, SecondLevelsAssetsHoldTheFiguresAvatarAndController)
{
    ASSERT_TRUE(LoadLevelAndWait(1));
    const Avatar* avatar = LoadSharedAsset<Avatar>(2);
    ASSERT_NE(nullptr, avatar);
    EXPECT_STREQ("Figure", avatar->GetName());
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ("Hips/Spine", avatar->TOSPathFromID(avatar->GetAsset()->m_Skeleton->m_ID[2]));

    AnimatorController* controller = LoadSharedAsset<AnimatorController>(5);
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("The Animator", controller->GetName());
    const ControllerConstant* constant = controller->GetAsset();
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ("Base Layer", controller->StringFromID(constant->m_HumanLayerArray[0]->m_Binding));
    // In the animator's binding order: the idle state's clip, the two leaves of the walk blend, then the
    // three of the strafe blend.
    std::vector<std::string> clips;
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
        clips.push_back(clip.IsNull() || clip.Get() == nullptr ? "" : clip->GetName());
    EXPECT_EQ((std::vector<std::string>{"Figure Idle", "Figure Idle", "Figure Walk", "Figure Idle", "Figure Walk",
                                        "Figure Walk"}),
              clips);

    // The strafe blend's polar bands, made by the tool from the children's positions and listed
    // neighbours: at each child's position that child alone plays, between two children both do.
    const StateConstant& strafe = *constant->m_StateMachineArray[0]->m_StateConstantArray[2];
    ASSERT_EQ("Strafe", controller->StringFromID(strafe.m_ID));
    const BlendTreeNodeConstant& blend = *strafe.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    ASSERT_EQ(UInt32(kBlendTree2DFreeformDirectional), blend.m_BlendType);
    EXPECT_EQ("Turn", controller->StringFromID(blend.m_BlendEventID));
    const Blend2dDataConstant& data = *blend.m_Blend2dData;
    ASSERT_EQ(3u, data.m_ChildCount);
    EXPECT_EQ(2u, data.m_ChildNeighborListArray[1].m_Count);
    EXPECT_EQ(2u, data.m_ChildNeighborListArray[1].m_NeighborArray[1]);
    float weights[3];
    Vector2f scratch[3];
    for (UInt32 child = 0; child < 3; ++child)
    {
        const Vector2f position = data.m_ChildPositionArray[child];
        Weights2DPolarBands(data, weights, scratch, position.x, position.y);
        for (UInt32 other = 0; other < 3; ++other)
            EXPECT_NEAR(other == child ? 1.0f : 0.0f, weights[other], 1e-5f) << child << " " << other;
    }
    Weights2DPolarBands(data, weights, scratch, 0, 0.5f);
    EXPECT_GT(weights[0], 0.1f);
    EXPECT_GT(weights[1], 0.1f);
    EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2], 1e-5f);
}

// The curve of the figure's keys as the legacy curve evaluates them (time, value, in-slope, out-slope).
AnimationCurve SwayCurve(const std::vector<float>& keys)
{
    AnimationCurve curve;
    for (size_t i = 0; i < keys.size(); i += 4)
        curve.AddKey(Keyframe{keys[i], keys[i + 1], keys[i + 2], keys[i + 3]});
    return curve;
}

// The curve of `clip` bound to the attribute of the transform at `path`.
UInt32 CurveOf(const Clip& clip, const char* path, const char* attribute)
{
    const ValueArrayConstant& binding = *clip.m_Binding;
    int position = kNamedConstantPositionX;
    while (std::strcmp(GetNamedConstant(position).name, attribute) != 0)
        ++position;
    for (UInt32 i = 0; i < binding.m_Count; ++i)
        if (binding.m_ValueArray[i].m_TypeID == UInt32(StringToHash(path)) &&
            binding.m_ValueArray[i].m_ID == UInt32(GetNamedConstantID(position)))
            return i;
    ADD_FAILURE() << path << " " << attribute << " has no curve";
    return 0;
}

// The asset tool's muscle clips, read by the player's loader and checked: "Idle" streamed from its
// Hermite keys plays them as the legacy curve does, "Walk" dense at 30 frames a second, and its motion
// curve moves the root 1.2 m a cycle, across the loop's end too.
SAMPLE_GAME_TEST(SampleGameLevels, SecondLevelsAssetsHoldTheFiguresMuscleClips)
{
    ASSERT_TRUE(LoadLevelAndWait(1));
    AnimationClip* idleClip = LoadSharedAsset<AnimationClip>(6);
    AnimationClip* walkClip = LoadSharedAsset<AnimationClip>(7);
    ASSERT_NE(nullptr, idleClip);
    ASSERT_NE(nullptr, walkClip);
    EXPECT_STREQ("Idle", idleClip->GetName());
    EXPECT_STREQ("Walk", walkClip->GetName());
    const ClipMuscleConstant* idle = idleClip->GetAnimatedMuscleClip(); // null unless its check passed
    const ClipMuscleConstant* walk = walkClip->GetAnimatedMuscleClip();
    ASSERT_NE(nullptr, idle);
    ASSERT_NE(nullptr, walk);
    EXPECT_EQ(2, idleClip->GetAnimationType());
    EXPECT_EQ(4u, idle->m_Clip->m_StreamedClip.curveCount);
    EXPECT_EQ(0u, walk->m_Clip->m_StreamedClip.dataSize);
    EXPECT_EQ(10u, walk->m_Clip->m_DenseClip.m_CurveCount);
    EXPECT_EQ(31, walk->m_Clip->m_DenseClip.m_FrameCount);
    EXPECT_EQ(8, walk->m_IndexArray[0]); // the motion curves, listed last
    EXPECT_EQ(9, walk->m_IndexArray[2]);
    EXPECT_EQ(-1, walk->m_IndexArray[1]);

    HeapAllocator allocator(kMemAnimation);
    ClipMemory* idleMemory = CreateClipMemory(*idle->m_Clip, allocator);
    ASSERT_NE(nullptr, idleMemory);
    AnimationCurve sway = SwayCurve({0, 0, 0.16442f, 0.16442f, 0.5f, 0.052336f, 0, 0, 1, 0, -0.16442f, -0.16442f,
                                     1.5f, -0.052336f, 0, 0, 2, 0, 0.16442f, 0.16442f});
    const UInt32 leftArm = CurveOf(*idle->m_Clip, "LeftArm", "QuaternionX");
    for (float time : {0.0f, 0.2f, 0.5f, 0.9f, 1.3f, 1.99f, 2.0f, 0.7f})
        EXPECT_NEAR(sway.Evaluate(time), SampleClipCurve(*idle->m_Clip, time, *idleMemory, leftArm), 1e-6f) << time;
    DestroyClipMemory(idleMemory, allocator);

    LeafClipMemory* leaf = CreateLeafClipMemory(*walk, false, nullptr, allocator);
    ClipOutput* output = CreateClipOutput(*walk, allocator);
    ASSERT_NE(nullptr, leaf);
    ASSERT_NE(nullptr, output);
    AnimationCurve swing = SwayCurve({0, 0, 1.62621f, 1.62621f, 0.25f, 0.258819f, 0, 0, 0.5f, 0, -1.62621f, -1.62621f,
                                      0.75f, -0.258819f, 0, 0, 1, 0, 1.62621f, 1.62621f});
    const UInt32 leftLeg = CurveOf(*walk->m_Clip, "LeftLeg", "QuaternionX");
    for (float frame : {0.0f, 7.0f, 15.0f, 30.0f})
        EXPECT_NEAR(swing.Evaluate(frame / 30), SampleClipCurve(*walk->m_Clip, frame / 30, *leaf->m_ClipMemory, leftLeg),
                    1e-6f)
            << frame;
    EXPECT_NEAR(swing.Evaluate(0.25f), SampleClipCurve(*walk->m_Clip, 0.25f, *leaf->m_ClipMemory, leftLeg), 2e-3f);

    const struct
    {
        float previous, now, forward;
    } steps[] = {{0.2f, 0.7f, 0.6f}, {0.9f, 1.1f, 0.24f}};
    for (const auto& step : steps)
    {
        ClipInput input;
        input.m_PreviousTime = step.previous;
        input.m_Time = step.now;
        EvaluateRootMotion(*walk, input, *output, *leaf);
        EXPECT_NEAR(step.forward, output->m_MotionDeltaX.t.z, 1e-4f) << step.previous;
        EXPECT_NEAR(0.0f, output->m_MotionDeltaX.t.x, 1e-6f);
    }
    DestroyClipOutput(output, allocator);
    DestroyLeafClipMemory(leaf, allocator);
}

// The index of the vertex of `mesh` at `position` (its bind pose), or the vertex count.
UInt32 VertexAt(const Mesh& mesh, const Vector3f& position)
{
    for (UInt32 i = 0; i < mesh.GetVertexCount(); ++i)
        if (Magnitude(mesh.GetVertexBegin()[i] - position) < 1e-5f)
            return i;
    ADD_FAILURE() << "no vertex at " << position.x << " " << position.y << " " << position.z;
    return mesh.GetVertexCount();
}

// The Figure's body skinned as it stands, in the space of the body's transform: the vertices at the
// given bind positions.
std::vector<Vector3f> SkinnedBody(SkinnedMeshRenderer& body, const std::vector<Vector3f>& bindPositions)
{
    Mesh* baked = Object::Produce<Mesh>();
    baked->Reset();
    baked->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    body.BakeMesh(*baked);
    std::vector<Vector3f> skinned;
    for (const Vector3f& position : bindPositions)
    {
        const UInt32 vertex = VertexAt(*body.GetMesh(), position);
        skinned.push_back(vertex < baked->GetVertexCount() ? baked->GetVertexBegin()[vertex] : Vector3f::zero);
    }
    DestroyObjectHighLevel(baked, true);
    return skinned;
}

// Where a vertex of the body at `bindPosition` goes when it follows `bone` alone (bound at `bonePosition`).
Vector3f FollowingBone(const Transform& body, const Transform& bone, const Vector3f& bonePosition,
                       const Vector3f& bindPosition)
{
    return body.InverseTransformPoint(bone.TransformPoint(bindPosition - bonePosition));
}

// The Figure of level 1 as the player loads it: its Animator binds the generic avatar to the limbs, idles
// with its arms swaying as "Idle" keys them, and once "Walking" is set swings its legs as "Walk" keys them
// and moves forward by the clip's motion. Its body, one mesh skinned to the six bones, bends with them: a
// hand follows its arm, a shoulder half its arm and half the chest, a foot its leg.
SAMPLE_GAME_TEST(SampleGameLevels, TheFigureIdlesAndWalksByItsClips)
{
    ASSERT_TRUE(LoadLevelAndWait(1));
    GameObject* figure = FindGameObject("Figure");
    ASSERT_NE(nullptr, figure);
    Animator* animator = figure->QueryComponent<Animator>();
    ASSERT_NE(nullptr, animator);
    ASSERT_TRUE(animator->IsInitialized());
    Transform& root = figure->GetComponent<Transform>();
    Transform* leftArm = Animator::FindTransformByName(root, "LeftArm");
    Transform* leftLeg = Animator::FindTransformByName(root, "LeftLeg");
    ASSERT_NE(nullptr, leftArm);
    ASSERT_NE(nullptr, leftLeg);
    EXPECT_EQ(7u, animator->GetBoundTransformIDs().size());

    // Half a second into "Idle": the arm at its forward key, sin(3 degrees) about x.
    UpdateAnimators(&animator, 1, 0.25f, true, true);
    UpdateAnimators(&animator, 1, 0.25f, true, true);
    EXPECT_NEAR(0.052336f, leftArm->GetLocalRotation().x, 1e-4f);
    EXPECT_NEAR(0.0f, leftLeg->GetLocalRotation().x, 1e-6f);

    GameObject* bodyObject = FindGameObject("Figure Body");
    ASSERT_NE(nullptr, bodyObject);
    SkinnedMeshRenderer* body = bodyObject->QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->GetMesh());
    ASSERT_EQ(6u, body->GetBones().size());
    const Transform& bodyTransform = bodyObject->GetComponent<Transform>();
    Transform* chest = Animator::FindTransformByName(root, "Chest");
    ASSERT_NE(nullptr, chest);
    const Vector3f armBone(-0.25f, 1.45f, 0), legBone(-0.1f, 0.9f, 0), chestBone(0, 1.45f, 0);
    const Vector3f hand(-0.3f, 0.875f, -0.05f), shoulder(-0.3f, 1.425f, -0.05f), foot(-0.16f, 0.08f, -0.06f);
    std::vector<Vector3f> skinned = SkinnedBody(*body, {hand, shoulder, foot});
    // Six degrees about x put the hand about 5.7 cm forward.
    EXPECT_GT(Magnitude(skinned[0] - hand), 0.04f);
    EXPECT_LT(Magnitude(skinned[0] - FollowingBone(bodyTransform, *leftArm, armBone, hand)), 1e-4f);
    const Vector3f shoulderBlend = 0.5f * FollowingBone(bodyTransform, *leftArm, armBone, shoulder) +
                                   0.5f * FollowingBone(bodyTransform, *chest, chestBone, shoulder);
    EXPECT_LT(Magnitude(skinned[1] - shoulderBlend), 1e-4f);
    EXPECT_LT(Magnitude(skinned[2] - foot), 1e-4f);

    // Walking: once the transition is over, the leg follows "Walk".
    ASSERT_EQ(Animator::kParameterOK, animator->SetBool(UInt32(StringToHash("Walking")), true));
    for (int frame = 0; frame < 4; ++frame)
        UpdateAnimators(&animator, 1, 0.25f, true, true);
    const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(StringToHash("Walk"), state.nameHash);
    const float cycle = state.normalizedTime - std::floor(state.normalizedTime);
    AnimationCurve swing = SwayCurve({0, 0, 1.62621f, 1.62621f, 0.25f, 0.258819f, 0, 0, 0.5f, 0, -1.62621f, -1.62621f,
                                      0.75f, -0.258819f, 0, 0, 1, 0, 1.62621f, 1.62621f});
    EXPECT_NEAR(swing.Evaluate(cycle), leftLeg->GetLocalRotation().x, 2e-3f) << cycle;
    // The motion of a quarter second of walking, 1.2 m a second, along z.
    EXPECT_NEAR(0.3f, animator->GetDeltaPosition().z, 1e-3f);

    // A quarter cycle on, the legs are spread: the foot swings with the leg, the hand has left its idle place.
    UpdateAnimators(&animator, 1, 0.25f, true, true);
    const std::vector<Vector3f> walking = SkinnedBody(*body, {hand, shoulder, foot});
    EXPECT_LT(Magnitude(walking[2] - FollowingBone(bodyTransform, *leftLeg, legBone, foot)), 1e-4f);
    EXPECT_GT(Magnitude(walking[2] - foot), 0.1f);
    EXPECT_GT(Magnitude(walking[0] - skinned[0]), 0.05f);
}

SAMPLE_GAME_TEST(SampleGameLevels, SecondLevelLoadsByIndexKeepingSurvivors)
{
    GameObject* camera = FindGameObject("Main Camera");
    ASSERT_NE(nullptr, camera);
    const int cameraID = camera->GetInstanceID();
    DontDestroyOnLoad(camera);
    DontDestroyOnLoad(camera); // kept once
    DontDestroyOnLoad(nullptr);
    // A survivor destroyed before the load is dropped without a trace.
    GameObject* hat = FindGameObject("Player Hat");
    ASSERT_NE(nullptr, hat);
    DontDestroyOnLoad(hat);
    DestroyObjectHighLevel(hat, false);
    GetLevelRandomGenerator(0).SetSeed(1234);

    ASSERT_TRUE(LoadLevelAndWait(1));

    EXPECT_EQ(1, GetLoadedLevelIndex());
    EXPECT_EQ("Second", GetLoadedLevelName());
    EXPECT_NE(nullptr, FindGameObject("Second Level Ground"));
    EXPECT_EQ(nullptr, FindGameObject("Player"));
    EXPECT_EQ(nullptr, FindGameObject("Player Hat"));
    GameObject* survivor = FindGameObject("Main Camera");
    ASSERT_NE(nullptr, survivor);
    EXPECT_EQ(cameraID, survivor->GetInstanceID());
    // What the survivor references survives with it.
    EXPECT_NE(nullptr, survivor->QueryComponent<Transform>());
    // The keep mark is gone again.
    EXPECT_FALSE(survivor->TestHideFlag(Object::kDontSave));
    const Rand seeded(1);
    EXPECT_EQ(seeded.x, GetLevelRandomGenerator(0).x);
    EXPECT_EQ(seeded.w, GetLevelRandomGenerator(0).w);
}

TEST(LevelRandomGenerators, SeedsOneToFive)
{
    GetLevelRandomGenerator(4).SetSeed(99);
    ResetRandomGenerators();
    const Rand& first = GetLevelRandomGenerator(0);
    EXPECT_EQ(0x00000001u, first.x);
    EXPECT_EQ(0x6C078966u, first.y);
    EXPECT_EQ(0x714ACB3Fu, first.z);
    EXPECT_EQ(0xDBFFE6DCu, first.w);
    const Rand& last = GetLevelRandomGenerator(4);
    EXPECT_EQ(0x00000005u, last.x);
    EXPECT_EQ(0x1C25AEFAu, last.y);
    EXPECT_EQ(0x8657D2A3u, last.z);
    EXPECT_EQ(0x86D45550u, last.w);
}
} // namespace
