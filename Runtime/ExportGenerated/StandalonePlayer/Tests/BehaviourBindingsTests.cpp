// The Behaviour and MonoBehaviour groups, and resolving the engine object behind a wrapper.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"

namespace
{
// Checks how script behaviours are enabled, updated, resumed and called later through their
// bindings, and what happens when the engine object behind a wrapper is gone or of another class.
// Tests attach a script to a game object, pass its wrapper to the script class BehaviourFixture,
// and read back either text or counters that the scripts advance. Time moves only when a test runs
// UpdateBehaviours or Frame. The clock, the behaviour manager and the delayed call queue are
// global, so counters are compared with a baseline, a changed capture rate is put back, and the
// queue is emptied after a test.
class BehaviourBindings : public BindingTest
{
protected:
    // Coroutines and invokes wait in a global queue, so one left over here could fire during a
    // later test.
    void TearDown() override { GetDelayedCallManager().ClearAll(); }
    // The count is read without naming a behaviour, so tests compare two readings and do not rely
    // on a total that starts from zero.
    static int Updates() { return CallValue<int>("BehaviourFixture", "Updates"); }
    // One frame as the player loop runs the clock, the script updates and the delayed calls.
    static void Frame()
    {
        // The clock moves first, so the updates and delayed calls below run at the new frame's
        // time.
        GetTimeManager().Update();
        UpdateBehaviours();
        // The queue is run twice in a frame with different modes: here for the calls due in the
        // ordinary frame, and after the late updates for those that wait for the frame's end.
        GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kEndOfFrame);
    }
};

TEST_F(BehaviourBindings, DisablingStopsUpdatesFromTheNextFrameAndReadsFalseAtOnce)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "CountingBehaviour");
    MonoObject* wrapper = behaviour.GetInstance();
    UpdateBehaviours();
    const int updates = Updates();
    // This proves that the script does get updates while enabled; without it the unchanged count
    // further down would show nothing.
    EXPECT_GE(updates, 1);
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}), "true");
    bool off = false;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &off}), "ok");
    // Read from the engine before another update has run, then from the script, so the change must
    // be visible on both sides at once.
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}), "false");
    UpdateBehaviours();
    EXPECT_EQ(Updates(), updates);
    bool on = true;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &on}), "ok");
    UpdateBehaviours();
    // Exactly one more update is expected: none would mean that enabling did not take the
    // behaviour back, two that it was registered twice.
    EXPECT_EQ(Updates(), updates + 1);
    EXPECT_EQ(Call("BehaviourFixture", "UseGUILayout", {wrapper}), "true");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(BehaviourBindings, ADestroyedBehaviourRaisesAndANullRoutineIsReportedFirst)
{
    GameObject& gameObject = NewGameObject();
    MonoObject* wrapper = AddScript(gameObject, "CountingBehaviour").GetInstance();
    DestroyObjectHighLevel(&gameObject);
    // Only the start of the text is compared, as the message after the exception type is not what
    // this test fixes.
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}).rfind("NullReferenceException", 0), 0u);
    bool on = true;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &on}).rfind("NullReferenceException", 0), 0u);
    // Both errors apply here, the null argument and the destroyed behaviour. The whole text is
    // compared, because "(null)" as the message tells that the argument was checked first.
    EXPECT_EQ(Call("BehaviourFixture", "StartNullRoutine", {wrapper}), "NullReferenceException: (null)");
    EXPECT_EQ(Call("BehaviourFixture", "StartNullName", {wrapper}), "NullReferenceException: (null)");
    // With a valid name the argument check passes, so the exception comes from the destroyed
    // behaviour.
    EXPECT_EQ(Call("BehaviourFixture", "StartByName", {wrapper, Text("Waiting")}).rfind("NullReferenceException", 0),
              0u);
}

TEST_F(BehaviourBindings, CoroutinesAndInvokesByName)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "CountingBehaviour");
    MonoObject* wrapper = behaviour.GetInstance();
    EXPECT_EQ(Call("BehaviourFixture", "StartByName", {wrapper, Text("Waiting")}), "true");
    EXPECT_EQ(behaviour.GetActiveCoroutines().size(), 1u);
    // Stopping a name that was never started must neither raise nor touch the running coroutine,
    // so the count stays at 1.
    EXPECT_EQ(Call("BehaviourFixture", "StopByName", {wrapper, Text("NeverStarted")}), "ok");
    EXPECT_EQ(behaviour.GetActiveCoroutines().size(), 1u);
    EXPECT_EQ(Call("BehaviourFixture", "StopByName", {wrapper, Text("Waiting")}), "ok");
    // The returned text tells whether a call is pending: "true" once queued, "false" after the
    // cancel below.
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLater", {wrapper, Text("Update")}), "true");
    EXPECT_EQ(Call("BehaviourFixture", "CancelAll", {wrapper}), "false");
    DestroyObjectHighLevel(&gameObject);
}

// A wrapper whose instance ID names an object of another class is treated as a destroyed one.
TEST_F(BehaviourBindings, AWrapperNamingAnotherClassResolvesToNothing)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "CountingBehaviour");
    // This wrapper has the script class Behaviour but the ID of a game object, so the engine
    // object has to be looked up by ID and its class compared.
    MonoObject* asBehaviour = WrapperWithInstanceIDOnly("Behaviour", gameObject.GetInstanceID());
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {asBehaviour}).rfind("NullReferenceException", 0), 0u);
    // The counterpart with a matching ID: it resolves although the object is of a class derived
    // from Behaviour, so the failure above comes from the class and not from the missing pointer.
    MonoObject* named = WrapperWithInstanceIDOnly("Behaviour", behaviour.GetInstanceID());
    bool off = false;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {named, &off}), "ok");
    EXPECT_FALSE(behaviour.GetEnabled());
    DestroyObjectHighLevel(&gameObject);
}
} // namespace

namespace
{
// A null method name is an argument error when queuing and names no call when asking or cancelling.
TEST_F(BehaviourBindings, ANullInvokeNameRaisesOrMatchesNothing)
{
    GameObject& gameObject = NewGameObject();
    MonoObject* wrapper = AddScript(gameObject, "DelayedCounter").GetInstance();
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLater", {wrapper, Text("Ping")}), "true");
    // Ping is pending at this point, so "false" shows that a null name does not stand for any call
    // at all.
    EXPECT_EQ(Call("BehaviourFixture", "IsInvokingNull", {wrapper}), "false");
    // "true" means that Ping is still queued: cancelling by null must not turn into cancelling
    // everything.
    EXPECT_EQ(Call("BehaviourFixture", "CancelByName", {wrapper, nullptr}), "true");
    float soon = 1.0f;
    EXPECT_EQ(Call("BehaviourFixture", "InvokeNull", {wrapper, &soon}), "NullReferenceException: (null)");
    EXPECT_EQ(Call("BehaviourFixture", "InvokeRepeatingNull", {wrapper}), "NullReferenceException: (null)");
    // A name that matches nothing leaves Ping queued as well, and only its own name, in the next
    // line, removes it.
    EXPECT_EQ(Call("BehaviourFixture", "CancelByName", {wrapper, Text("x")}), "true");
    EXPECT_EQ(Call("BehaviourFixture", "CancelByName", {wrapper, Text("Ping")}), "false");
    // A name the runtime cannot convert as it stands (a lone surrogate) is still a name.
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLoneSurrogate", {wrapper}), "true");
    DestroyObjectHighLevel(&gameObject);
}

// Listing every component of an object with a transform and three enabled script behaviours leaves the
// delayed calls running: the coroutine goes on resuming and the invoke fires.
TEST_F(BehaviourBindings, ListingAllComponentsKeepsDelayedCallsRunning)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& counter = AddScript(gameObject, "DelayedCounter");
    AddScript(gameObject, "CountingBehaviour");
    AddScript(gameObject, "CountingBehaviour");
    MonoObject* wrapper = counter.GetInstance();
    EXPECT_EQ(Call("BehaviourFixture", "StartResuming", {wrapper}), "true");
    // A capture rate of 50 makes each frame last 1/50 s whatever the real time, so the number of
    // frames alone decides what falls due.
    GetTimeManager().SetCaptureFramerate(50);
    Frame();
    // Four is the transform plus three scripts. The components are listed here with only the
    // coroutine waiting, and once more below with the invoke queued too.
    EXPECT_EQ(CallValue<int>("BehaviourFixture", "ComponentCount", {wrapper}), 4);
    // The counters carry over from earlier use, so the check at the end adds to these values.
    const std::vector<int> before = CallArray<int>("BehaviourFixture", "DelayedCounts");
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLater", {wrapper, Text("Ping")}), "true");
    EXPECT_EQ(CallValue<int>("BehaviourFixture", "ComponentCount", {wrapper}), 4);
    // 300 frames of 0.02 s are 6 s of game time, enough for the invoke's delay to run out.
    for (int i = 0; i < 300; ++i)
        Frame();
    // In order: Ping ran once, the coroutine resumed once in each of the 300 frames, and the third
    // counter, which the wait for NaN seconds advances, did not move.
    EXPECT_EQ(CallArray<int>("BehaviourFixture", "DelayedCounts"),
              (std::vector<int>{before[0] + 1, before[1] + 300, before[2]}));
    // Zero turns the fixed step off again; the time manager is shared with the tests that follow.
    GetTimeManager().SetCaptureFramerate(0);
    DestroyObjectHighLevel(&gameObject);
}

// A wait for NaN seconds is reported and resumes in the next frame; the calls queued after it (the
// coroutine's next frames, an Invoke) keep running.
TEST_F(BehaviourBindings, AWaitForNaNSecondsIsReportedAndStopsNoOtherCall)
{
    GameObject& gameObject = NewGameObject();
    MonoObject* wrapper = AddScript(gameObject, "DelayedCounter").GetInstance();
    GetTimeManager().SetCaptureFramerate(50);
    const std::vector<int> before = CallArray<int>("BehaviourFixture", "DelayedCounts");
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("BehaviourFixture", "StartWaitingForNaN", {wrapper}), "true");
    // No frame has run yet, so the report has to come while the wait is being queued. NaN compares
    // false with every number, so it has no place in an order by time, and 0 is used instead.
    EXPECT_EQ(
        ScriptTestLog::Count("was given a time that is not a number; it runs as if the time were 0.", mark),
        1);
    // The coroutine and the invoke are queued after the NaN wait on purpose, as they are the calls
    // it could hold up.
    EXPECT_EQ(Call("BehaviourFixture", "StartResuming", {wrapper}), "true");
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLater", {wrapper, Text("Ping")}), "true");
    for (int i = 0; i < 300; ++i)
        Frame();
    // The third counter moves by exactly one: the NaN wait ended, and it did not resume again in
    // later frames.
    EXPECT_EQ(CallArray<int>("BehaviourFixture", "DelayedCounts"),
              (std::vector<int>{before[0] + 1, before[1] + 300, before[2] + 1}));
    GetTimeManager().SetCaptureFramerate(0);
    DestroyObjectHighLevel(&gameObject);
}
} // namespace
