// The Animator as scripts drive it: name hashes against zlib's CRC-32, parameters by name and hash with
// their refusals reported by name or "Hash %d" (and not at all with log warnings off), damping, the
// settings and assets, an Animator without its avatar, and a destroyed one.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class AnimatorBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The generic test avatar's hierarchy: Hips with Spine and LeftUpLeg/LeftFoot.
        m_Figure = &NewGameObject("Figure");
        GameObject& hips = Child(*m_Figure, "Hips");
        Child(hips, "Spine");
        Child(Child(hips, "LeftUpLeg"), "LeftFoot");
        m_Avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        avatartest::BuildTestAvatar(*m_Avatar, false);
        m_Controller = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
        controllertest::BuildTestController(*m_Controller);
        m_Animator = static_cast<Animator*>(AddComponent(*m_Figure, ClassID(Animator)));
        m_Animator->SetAvatar(m_Avatar);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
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
