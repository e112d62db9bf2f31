// The Animator as scripts drive it: name hashes against zlib's CRC-32, parameters by name and hash with
// their refusals reported by name or "Hash %d" (and not at all with log warnings off), damping, the
// settings and assets, an Animator without its avatar, and a destroyed one; layers, states and the clips of
// a running transition; recording and playing back; IK goals, look-at, bones, the predicted target and
// the feet's pivot of a humanoid.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <string>
#include <vector>

namespace
{
class AnimatorBindings : public BindingTest
{
protected:
    void SetUp() override { Build(false); }
    void Build(bool human)
    {
        BindingTest::SetUp();
        // The test avatar's hierarchy, each node below the one its path ends in.
        m_Figure = &NewGameObject("Figure");
        const std::vector<const char*>& paths = avatartest::TestAvatarPaths(human);
        std::vector<GameObject*> nodes = {m_Figure};
        for (size_t node = 1; node < paths.size(); ++node)
        {
            const std::string path = paths[node];
            const size_t slash = path.rfind('/');
            size_t parent = 0;
            while (slash != std::string::npos && path.compare(0, slash, paths[parent]) != 0)
                ++parent;
            nodes.push_back(&Child(*nodes[parent], avatartest::TestAvatarNodeName(paths[node])));
        }
        m_Avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        // The binding looks nodes up by the names the avatar's path table gives them.
        AvatarConstant* avatar = avatartest::BuildAvatarConstant(m_Avatar->GetBlobArena(), human);
        Avatar::TOSMap tos;
        for (const char* path : paths)
            tos[UInt32(StringToHash(path))] = avatartest::TestAvatarNodeName(path);
        m_Avatar->SetAsset(avatar, 0, tos);
        m_Controller = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
        controllertest::BuildTestController(*m_Controller);
        m_Animator = static_cast<Animator*>(AddComponent(*m_Figure, ClassID(Animator)));
        m_Animator->SetAvatar(m_Avatar);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        m_Animator->SetCullingMode(Animator::kAlwaysAnimate);
        ASSERT_TRUE(m_Animator->IsInitialized());
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Figure);
        DestroyObjectHighLevel(m_Controller);
        DestroyObjectHighLevel(m_Avatar);
    }

    static GameObject& Child(GameObject& parent, const char* name)
    {
        GameObject& child = NewGameObject(name);
        child.GetComponent<Transform>().SetParent(&parent.GetComponent<Transform>());
        return child;
    }

    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Animator); }

    GameObject* m_Figure = nullptr;
    Avatar* m_Avatar = nullptr;
    AnimatorController* m_Controller = nullptr;
    Animator* m_Animator = nullptr;
};
} // namespace

TEST_F(AnimatorBindings, StringToHashEqualsZlibsCrc32OfTheUtf8Bytes)
{
    // zlib.crc32 of b"", b"", b"Speed", "Läufer".encode() and b"LeftFoot.WeightT", as signed integers.
    EXPECT_EQ(CallArray<int>("AnimatorFixture", "Hashes"),
              (std::vector<int>{0, 0, -823668238, -1171849743, -1977046275}));
}

TEST_F(AnimatorBindings, ParametersSetByNameOrHashReadBackTheOtherWay)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "Parameters", {Wrapper()}), "0.75 7 False 1,2,3 False");
    float speed = 0;
    EXPECT_EQ(Animator::kParameterOK, m_Animator->GetFloat(controllertest::ID("Speed"), speed));
    EXPECT_EQ(0.75f, speed);
    EXPECT_FALSE(ScriptTestLog::Contains("Parameter", mark));
}

TEST_F(AnimatorBindings, RefusalsAnswerZeroAndAreReportedOnlyWithLogWarnings)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "Refusals", {Wrapper()}), "0 False 0 False");
    EXPECT_TRUE(ScriptTestLog::Contains("Parameter 'Missing' does not exist.", mark));
    EXPECT_TRUE(ScriptTestLog::Contains("Parameter type 'Hash 125937960' does not match.", mark)); // "Jump"
    EXPECT_TRUE(ScriptTestLog::Contains("Parameter type 'Speed' does not match.", mark));
    EXPECT_TRUE(ScriptTestLog::Contains("Parameter 'Nothing' does not exist.", mark));

    m_Animator->SetLogWarnings(false);
    const size_t quiet = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "Refusals", {Wrapper()}), "0 False 0 False");
    EXPECT_FALSE(ScriptTestLog::Contains("Parameter", quiet));
}

TEST_F(AnimatorBindings, DampingMovesAsTheEngineDampsAndSettingsRoundTrip)
{
    const float damped = CallValue<float>("AnimatorFixture", "Damp", {Wrapper()});
    m_Animator->SetFloat(controllertest::ID("Speed"), 0);
    m_Animator->SetFloatDamp(controllertest::ID("Speed"), 1, 0.1f, 0.06f);
    float engine = -1;
    m_Animator->GetFloat(controllertest::ID("Speed"), engine);
    EXPECT_EQ(engine, damped);
    EXPECT_GT(damped, 0.0f);
    EXPECT_LT(damped, 1.0f);

    EXPECT_EQ(Call("AnimatorFixture", "Settings", {Wrapper()}),
              "2.5 False AlwaysAnimate False 2 False True False True True False 0 1");
    EXPECT_EQ(2.5f, m_Animator->GetSpeed());
    EXPECT_EQ(int(Animator::kAlwaysAnimate), m_Animator->GetCullingMode());
    EXPECT_FALSE(m_Animator->GetApplyRootMotion());
}

TEST_F(AnimatorBindings, AnAnimatorWithoutItsAvatarIsNotInitialisedAndAnswersZero)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "WithoutAvatar", {Wrapper()}), "0 0 True 2");
    EXPECT_TRUE(ScriptTestLog::Contains("Animator has not been initialized.", mark));
    EXPECT_TRUE(m_Animator->IsInitialized());
}

TEST_F(AnimatorBindings, ADestroyedAnimatorRaisesNullReference)
{
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(m_Animator);
    m_Animator = nullptr;
    EXPECT_EQ(Call("AnimatorFixture", "Destroyed", {wrapper}), "NullReferenceException");
}

TEST_F(AnimatorBindings, LayersStatesAndTheRootAnswerAndAnIndexPastTheLayersGivesZeros)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "Layers", {Wrapper()}), "Base Layer|Upper Body||0.5 0 True True 0 0 False 0 0");
    EXPECT_TRUE(ScriptTestLog::Contains("Invalid Layer Index", mark));
    EXPECT_EQ(0.5f, m_Animator->GetLayerWeight(1));
    EXPECT_EQ(Call("AnimatorFixture", "GenericBones", {Wrapper()}), "True 0");
    // The root rotation is stored as given and read normalised; a generic avatar's human scale is 1.
    EXPECT_EQ(Call("AnimatorFixture", "Body", {Wrapper()}), "1,2,3 1 True 0.25 True 1 0.5 0");
    EXPECT_EQ(2.0f, m_Animator->GetAvatarMemory()->m_AvatarX.q.w);
    EXPECT_TRUE(m_Animator->GetAvatarInput()->m_StabilizeFeet);
    // A generic body is its root-motion node (Hips, at the origin of the pose) placed by the root.
    Vector3f elsewhere(9, 9, 9);
    EXPECT_EQ(Call("AnimatorFixture", "BodyPlacement", {Wrapper(), &elsewhere}), "1,2,3 1");
}

// Speed above 0.5 starts the quarter-second transition from Idle to Run: a tenth of a second into it, the
// current state's clips share 1 - w of the layer and the next state's w.
TEST_F(AnimatorBindings, TheClipsOfARunningTransitionShareTheLayer)
{
    m_Animator->SetFloat(controllertest::ID("Speed"), 1);
    Animator* animator = m_Animator;
    UpdateAnimators(&animator, 1, 0.1f, true, true);
    UpdateAnimators(&animator, 1, 0.1f, true, true);
    const std::vector<float> shares = CallArray<float>("AnimatorFixture", "Transition", {Wrapper()});
    ASSERT_EQ(5u, shares.size());
    const float w = shares[2];
    EXPECT_GT(w, 0.0f);
    EXPECT_LT(w, 1.0f);
    EXPECT_NEAR(1 - w, shares[0], 1e-5f);
    EXPECT_NEAR(w, shares[1], 1e-5f);
    EXPECT_EQ(1.0f, shares[3]);
    EXPECT_EQ(1.0f, shares[4]);
}

// Five frames of 0.1 s in a ring of three keep the times 0.2 to 0.4; the mode warnings name the call to
// make first.
TEST_F(AnimatorBindings, ScriptsRecordAndPlayBackWithTheModeWarnings)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(CallArray<float>("AnimatorFixture", "StartRecording", {Wrapper()}), (std::vector<float>{-1, -1}));
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Can't call SetPlaybackTime while not in playback mode. You must call StartPlayback before.", mark));
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.", mark));
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Can't call StartPlayback while in record mode. You must call StopRecording.", mark));
    EXPECT_EQ(int(Animator::kRecorderRecord), m_Animator->GetRecorderMode());

    Animator* animator = m_Animator;
    for (int frame = 0; frame < 5; ++frame)
        UpdateAnimators(&animator, 1, 0.1f, true, true);
    const size_t played = ScriptTestLog::Mark();
    const std::vector<float> times = CallArray<float>("AnimatorFixture", "PlayBack", {Wrapper()});
    ASSERT_EQ(4u, times.size());
    EXPECT_NEAR(0.2f, times[0], 1e-6f);
    EXPECT_NEAR(0.4f, times[1], 1e-6f);
    EXPECT_EQ(0.25f, times[2]);
    EXPECT_EQ(-1.0f, times[3]);
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Can't call StartRecording while in playback mode. You must call StopPlayback.", played));
    EXPECT_EQ(int(Animator::kRecorderNone), m_Animator->GetRecorderMode());
}

namespace
{
class HumanAnimatorBindings : public AnimatorBindings
{
protected:
    void SetUp() override { Build(true); }
};
} // namespace

TEST_F(HumanAnimatorBindings, GoalsAndLookAtRoundTripBonesAreFoundAndTheAvatarTakesItsParameters)
{
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AnimatorFixture", "Goals", {Wrapper()}), "1,2,3 True 0.75 0.25 0");
    EXPECT_TRUE(ScriptTestLog::Contains("Invalid Goal Index", mark));
    const HumanPose& ik = *m_Animator->GetAvatarOutput()->m_HumanPoseIK;
    EXPECT_EQ(0.5f, ik.m_LookAtWeight.x); // clamp, body, head, eyes
    EXPECT_EQ(0.5f, ik.m_LookAtWeight.y);
    EXPECT_EQ(1.0f, ik.m_LookAtWeight.z);
    EXPECT_EQ(0.0f, ik.m_LookAtWeight.w);
    EXPECT_EQ(5.0f, ik.m_LookAtPosition.z);

    GameObject& stranger = NewGameObject("Stranger");
    EXPECT_EQ(Call("AnimatorFixture", "Bones", {Wrapper(), ObjectToScriptingObject(&stranger.GetComponent<Transform>())}),
              "Spine True True False");
    DestroyObjectHighLevel(&stranger);

    Vector3f body(0.5f, 1, 2);
    EXPECT_EQ(Call("AnimatorFixture", "BodyPlacement", {Wrapper(), &body}), "0.5,1,2 1");
    Call("AnimatorFixture", "Stretch", {ObjectToScriptingObject(m_Avatar)});
    EXPECT_EQ(0.25f, m_Avatar->GetAsset()->m_Human->m_ArmStretch);
}

// The predicted placement of the body part SetTarget names, and the feet's pivot, as the update left them.
TEST_F(HumanAnimatorBindings, TheTargetAndPivotAreThoseOfTheLastUpdate)
{
    m_Figure->GetComponent<Transform>().SetPosition(Vector3f(3, 0, 1));
    Call("AnimatorFixture", "TargetLeftFoot", {Wrapper()});
    EXPECT_EQ(2, m_Animator->GetAvatarInput()->m_TargetIndex);
    Animator* animator = m_Animator;
    UpdateAnimators(&animator, 1, 0.1f, true, false);
    const Vector3f target = m_Animator->GetTargetPosition();
    const Quaternionf rotation = m_Animator->GetTargetRotation();
    const Vector3f pivot = m_Animator->GetPivotPosition();
    EXPECT_NE(target, Vector3f::zero);
    EXPECT_EQ(CallArray<float>("AnimatorFixture", "Prediction", {Wrapper()}),
              (std::vector<float>{target.x, target.y, target.z, rotation.x, rotation.y, rotation.z, rotation.w,
                                  pivot.x, pivot.y, pivot.z}));
}
