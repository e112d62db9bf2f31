// The legacy animation group as a script behaviour uses it: a clip and its event made at run time,
// playing, cross-fading, sampling, the states by name and by enumeration, and bad arguments.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class AnimationBindings : public BindingTest
{
protected:
    // A game object with an animation and the driver script, whose Start has run: "ramp" (x from 0 to 2
    // over two seconds, an event at 0.5) is attached and playing.
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kAnimationManager, ClassID(AnimationManager));
        m_Root = &NewGameObject("Animated");
        m_Animation = static_cast<Animation*>(AddComponent(*m_Root, ClassID(Animation)));
        m_Child = &NewGameObject("Child");
        ChildTransform().SetParent(&RootTransform(), 0);
        AddScript(*m_Root, "AnimationDriver");
        UpdateBehaviours();
    }
    void TearDown() override
    {
        // The clips scripts made, by instance ID: the default clip is often one of the attached ones.
        std::vector<int> clips;
        for (const PPtr<AnimationClip>& clip : m_Animation->GetClips())
            clips.push_back(clip.GetInstanceID());
        clips.push_back(m_Animation->GetClip() != nullptr ? m_Animation->GetClip()->GetInstanceID() : 0);
        DestroyObjectHighLevel(m_Root);
        for (int clip : clips)
            if (Object* object = Object::IDToPointer(clip))
                DestroyObjectHighLevel(object);
    }
    Transform& RootTransform() { return *m_Root->QueryComponent<Transform>(); }
    Transform& ChildTransform() { return *m_Child->QueryComponent<Transform>(); }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Animation); }
    std::string CallWithAnimation(const char* method)
    {
        return Call("AnimationFixture", method, {Wrapper()});
    }
    std::vector<std::string> Strings(const char* method, std::initializer_list<void*> arguments)
    {
        return CallStrings("AnimationFixture", method, arguments);
    }
    AABB BoundsOf(const char* method, MonoObject* target)
    {
        MonoObject* boxed = Invoke("AnimationFixture", method, {target});
        return boxed != nullptr ? *static_cast<AABB*>(mono_object_unbox(boxed)) : AABB();
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
};

TEST_F(AnimationBindings, ABehavioursClipPlaysAndItsEventReachesTheBehaviourReadOnly)
{
    EXPECT_EQ(Call("AnimationDriver", "Log"), "start True True;");
    ASSERT_EQ(m_Animation->GetClipCount(), 1);
    AnimationClip& clip = *m_Animation->GetClips()[0];
    ASSERT_EQ(clip.GetEvents().size(), 1u);
    EXPECT_EQ(clip.GetEvents()[0].time, 0.5f); // the copy made when it was added, not the later change
    EXPECT_EQ(clip.GetEvents()[0].objectReferenceParameter.GetInstanceID(), clip.GetInstanceID());

    const double start = GetTimeManager().GetCurTime();
    m_Animation->UpdateAnimation(start + 0.75);
    EXPECT_NEAR(RootTransform().GetLocalPosition().x, 0.75f, 1e-4f);
    EXPECT_EQ(
        Call("AnimationDriver", "Log"),
        "start True True;mark 0.5 half 7 ramp True ramp ZeltaException: AnimationEvents sent by an Animation "
        "Event callback may not modify the AnimationEvent data;");
    EXPECT_EQ(clip.GetEvents()[0].time, 0.5f);
    EXPECT_EQ(Call("AnimationDriver", "Kept"), "NullReferenceException: Animation Event is out of scope");
}

TEST_F(AnimationBindings, StatesByNameAndByEnumerationAreOneObjectEachAndRaisePastTheEnds)
{
    EXPECT_EQ(CallWithAnimation("States"),
              "2 ramp,lift lift True True | ZeltaException: Animation State out of "
              "bounds! | ZeltaException: Animation State out of bounds!");
}

TEST_F(AnimationBindings, PlayCrossFadeBlendAndQueue)
{
    const size_t mark = ScriptTestLog::Mark();
    // Playing lift stops ramp on its layer; the cross-fade back keeps lift on while it fades out; a blend
    // changes the weight from the next update on.
    EXPECT_EQ(CallWithAnimation("PlayAndCrossFade"),
              "True True False;True True;1;True True;lift - Queued Clone True;False");
    // A missing name plays nothing and says so; its queued form answers null.
    EXPECT_TRUE(
        ScriptTestLog::Contains("The animation state missing could not be played because it couldn't be "
                                "found!",
                                mark));
}

TEST_F(AnimationBindings, SamplingPosesTheHierarchyWithoutAdvancing)
{
    float time = 1.5f;
    EXPECT_EQ(Call("AnimationFixture", "Sample", {Wrapper(), &time}), "1.5 0.75 2 1.5");
    EXPECT_NEAR(RootTransform().GetLocalPosition().x, 1.5f, 1e-4f);
    EXPECT_EQ(m_Animation->GetState("ramp")->GetTime(), 1.5);
}

TEST_F(AnimationBindings, StatePropertiesReachTheState)
{
    EXPECT_EQ(CallWithAnimation("StateProperties"), "2 1;0.5;1;3 Additive Loop ramp;True True");
    AnimationState& ramp = *m_Animation->GetState("ramp");
    EXPECT_EQ(ramp.GetEffectiveSpeed(), 0.5f); // normalizedSpeed writes both speeds
    EXPECT_EQ(ramp.GetLayer(), 3);
}

TEST_F(AnimationBindings, CullingBoundsAndTheDefaultClip)
{
    EXPECT_EQ(CallWithAnimation("Culling"), "AlwaysAnimate BasedOnRenderers True");
    // Always animating: a zero box whatever the user box holds.
    const AABB user(Vector3f(1, 2, 3), Vector3f(4, 4, 4));
    EXPECT_EQ(BoundsOf("LocalBounds", Wrapper()).GetExtent(), Vector3f(0, 0, 0));
    Invoke("AnimationFixture", "SetLocalBounds", {Wrapper(), const_cast<AABB*>(&user)});
    EXPECT_EQ(m_Animation->GetCullingType(), Animation::kBasedOnUserBounds);
    EXPECT_EQ(BoundsOf("LocalBounds", Wrapper()).GetCenter(), user.GetCenter());
    m_Animation->SetCullingType(Animation::kAlwaysAnimate);

    MonoObject* clip = ObjectToScriptingObject(m_Animation->GetClips()[0]);
    Invoke("AnimationFixture", "SetClipBounds", {clip, const_cast<AABB*>(&user)});
    EXPECT_EQ(BoundsOf("ClipBounds", clip).GetExtent(), user.GetExtent());

    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(CallWithAnimation("Settings"), "False PingPong PingPong True;False False ramp True True");
    EXPECT_TRUE(
        ScriptTestLog::Contains("Default clip could not be found in attached animations list.", mark));
}

TEST_F(AnimationBindings, ClipsAndEventsMadeByScripts)
{
    EXPECT_EQ(Call("AnimationFixture", "ClipValues"), "3 60;Loop;3;NullReferenceException: ");
    EXPECT_EQ(Call("AnimationFixture", "EventValues"),
              "0 [] [] True True RequireReceiver;shared;1.5 -4 DontRequireReceiver True");
}

TEST_F(AnimationBindings, BadArgumentsRaiseOrLogAndAGoneStatesObjectRaises)
{
    const size_t mark = ScriptTestLog::Mark();
    const std::vector<std::string> expected = {
        "NullReferenceException: ", "NullReferenceException: ", "NullReferenceException: ", "ok",
        "NullReferenceException: (null)", "NullReferenceException: (null)", "ok", "ok", "ok", "ok", "ok",
        "ok",
        // The removed clip's state went with it: its managed object no longer reaches it.
        "NullReferenceException: "};
    EXPECT_EQ(Strings("Errors", {Wrapper(), ObjectToScriptingObject(&ChildTransform())}), expected);
    EXPECT_TRUE(
        ScriptTestLog::Contains("RemoveMixingTransform couldn't find transform 'Child' in a list of mixing "
                                "transforms.",
                                mark));
    EXPECT_TRUE(ScriptTestLog::Contains("The script class couldn't be found", mark));
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Can't assign curve because the type does not inherit from Component.", mark));
    EXPECT_EQ(m_Animation->GetClipCount(), 1);
}
} // namespace
