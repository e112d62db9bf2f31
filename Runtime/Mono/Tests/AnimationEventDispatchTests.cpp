// Animation events in the real script runtime: the argument each parameter kind receives, refused
// signatures, disabled and several receivers, inactive game objects and coroutines.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Sends animation events to game objects that carry scripts from the test game assembly and
// compares the calls those scripts recorded. AddScript names and registers a script, then attaches
// a behaviour of it. Fire empties the managed record, sends its own copy of the event and reads
// the record again, so the string it returns covers that one event. The answer of the latest send
// stays in m_Fired for the tests that check it.
class AnimationEventDispatchTest : public ScriptRuntimeTest
{
protected:
    static std::string Calls()
    {
        MonoObject* result = nullptr;
        EXPECT_TRUE(
            InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "Calls", "Take", nullptr, 0, &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    static MonoBehaviour* AddScript(GameObject& gameObject, const char* className)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        // Names come first, then AwakeFromLoad and registration, and the behaviour is made last,
        // so that AddComponent is given a script that is already complete.
        script->SetNames(className, "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        return static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID(MonoBehaviour), script));
    }
    // Fires an event naming `function` at the owner's game object; answers what the scripts recorded.
    std::string Fire(GameObject& gameObject, const char* function, AnimationEvent event = AnimationEvent())
    {
        // Throws away what was recorded before, such as calls made while the scripts were being
        // added.
        Calls();
        // The event is a by-value parameter, so a caller can send one filled event under several
        // function names.
        event.functionName = function;
        AnimationState state;
        m_Fired = FireAnimationEvent(event, state, gameObject.GetComponent<Transform>());
        // The state is a local of this function, so the event must not go on pointing at it after
        // the send.
        EXPECT_EQ(event.stateSender, nullptr);
        return Calls();
    }
    // Overwritten by each Fire: after a loop it holds the answer for the last case only.
    bool m_Fired = false;
};

TEST_F(AnimationEventDispatchTest, EachParameterKindReceivesItsPartOfTheEvent)
{
    GameObject& gameObject = CreateGameObject("Animated", {"Transform"});
    AddScript(gameObject, "AnimationEventReceiver");
    AnimationEvent event;
    event.floatParameter = 0.25f;
    event.intParameter = 2;
    event.data = "text";
    // The reference is set by instance ID, here that of the Transform on the receiving object.
    event.objectReferenceParameter.SetInstanceID(gameObject.GetComponent<Transform>().GetInstanceID());
    const std::pair<const char*, const char*> cases[] = {
        {"Plain", "Plain"},
        {"WithFloat", "WithFloat:True"},
        {"WithInt", "WithInt:2"},
        {"WithString", "WithString:text"},
        {"WithEnum", "WithEnum:Back"},
        {"WithObject", "WithObject:True"},
        {"WithEvent", "WithEvent:True"},
        {"Missing", ""},
    };
    for (const std::pair<const char*, const char*>& c : cases)
        EXPECT_EQ(Fire(gameObject, c.first, event), c.second) << c.first;
    // The last case was Missing, which recorded nothing, yet the answer is true: it does not tell
    // whether a method was found.
    EXPECT_TRUE(m_Fired);
    // An empty reference does not stop the call: the method still runs and records False.
    event.objectReferenceParameter = PPtr<Object>();
    EXPECT_EQ(Fire(gameObject, "WithObject", event), "WithObject:False");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(AnimationEventDispatchTest, TwoParametersAreRefusedWithAMessageAndOtherScriptsStillReceive)
{
    GameObject& gameObject = CreateGameObject("Animated", {"Transform"});
    AddScript(gameObject, "AnimationEventReceiver");
    MonoBehaviour* second = AddScript(gameObject, "SecondAnimationEventReceiver");
    // The mark limits the log search below to lines written after this point.
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Fire(gameObject, "TwoInts"), "");
    EXPECT_TRUE(ScriptTestLog::Contains(
        "Failed to call AnimationEvent TwoInts of class AnimationEventReceiver.", mark));

    second->SetEnabled(false); // disabled scripts receive events too
    // Both receivers answer in the order they were added, joined by a comma.
    EXPECT_EQ(Fire(gameObject, "Plain"), "Plain,Second.Plain");

    gameObject.Deactivate();
    // With the game object inactive no script is called, and this time the send itself answers
    // false.
    EXPECT_EQ(Fire(gameObject, "Plain"), "");
    EXPECT_FALSE(m_Fired);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(AnimationEventDispatchTest, AnEnumeratorStartsACoroutine)
{
    // The coroutine's later steps are delayed calls.
    if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, Object::Produce<DelayedCallManager>());
    // The clock stands still at time 0 and frame 0, so nothing moves on by itself.
    SetDelayedCallClock({[] { return 0.0; }, [] { return 0; }});
    GameObject& gameObject = CreateGameObject("Animated", {"Transform"});
    AddScript(gameObject, "AnimationEventReceiver");
    // The first step runs inside the send; this test never updates the delayed call manager.
    EXPECT_EQ(Fire(gameObject, "Routine"), "Routine.Begin");
    DestroyObjectHighLevel(&gameObject);
    // Pending steps are dropped before the clock is taken away, so a later test inherits neither.
    GetDelayedCallManager().ClearAll();
    SetDelayedCallClock({nullptr, nullptr});
}
} // namespace
