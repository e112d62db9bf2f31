// Script behaviours as the player runs them: the calls a script receives, in order, recorded by the
// test scripts (TestGame.Calls), across activation, enabling, destruction and frames.

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptRequiredComponents.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <fstream>

namespace
{
// Runs script behaviours through activation, frames, coroutines, messages, lookups, unloading and
// GUI passes, and compares the calls recorded by the test scripts as one comma-separated string.
// Time and frame number live in two statics that Frame advances before it runs the update passes
// in the player's order; the delayed call clock reads them through lambdas. Reading the record
// also empties it, so each expected string covers only what happened since the previous read.
// SetUp installs the clock and the native functions the scripts call, and TearDown drops pending
// calls before removing the clock.
double s_Time = 0.0;

// The 1-based line of the test scripts' source that holds the text; 0 when none does.
int FixtureScriptLine(const std::string& text)
{
    // The line is looked up in the source at run time, so adding lines to the test scripts does
    // not break the expected stack traces.
    std::ifstream file(TEST_SCRIPTS_SOURCE);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
    {
        // The first match wins, so the text searched for must be distinctive.
        if (line.find(text) != std::string::npos)
            return number;
    }
    return 0;
}
// Advanced together with s_Time and not reset between tests, so both only ever grow within a
// process.
int s_Frame = 0;

// Bound to a managed method in SetUp: a script's call arrives with the managed object, and the
// native one behind it is destroyed before the call returns.
void DestroyImmediateFromScript(MonoObject* target)
{
    DestroyObjectHighLevel(GetCachedPtrFromScriptingWrapper(target));
}

void DestroyGameObjectFromScript(MonoObject* behaviour)
{
    // The cast needs a wrapper of a component; its whole game object goes, the calling behaviour
    // included.
    DestroyObjectHighLevel(
        static_cast<Component*>(GetCachedPtrFromScriptingWrapper(behaviour))->GetGameObjectPtr());
}

MonoObject* StartCoroutineFromScript(MonoObject* behaviour, MonoObject* routine)
{
    // Hands back the managed object of the new coroutine, so that a script can store it or yield
    // it.
    return StartCoroutineManaged(*static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(behaviour)),
                                 routine);
}

void InvokeRepeatingFromScript(MonoObject* behaviour, MonoString* name, float time, float rate)
{
    MonoBehaviour::InvokeRepeating(static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(behaviour)),
                                   name, time, rate);
}

// Shared ground for the behaviour tests. Scripts are made and registered for each test, while the
// bindings and the delayed call manager are set up once and kept.
class MonoBehaviourTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        // Internal calls belong to the runtime, which starts once per process, so they are
        // registered for the first test only.
        static bool s_Prepared = false;
        if (!s_Prepared)
        {
            s_Prepared = true;
            mono_add_internal_call("TestGame.TestEngine::DestroyImmediate",
                                   reinterpret_cast<const void*>(&DestroyImmediateFromScript));
            mono_add_internal_call("TestGame.TestEngine::InvokeRepeating",
                                   reinterpret_cast<const void*>(&InvokeRepeatingFromScript));
            mono_add_internal_call("TestGame.TestEngine::DestroyGameObject",
                                   reinterpret_cast<const void*>(&DestroyGameObjectFromScript));
            mono_add_internal_call("TestGame.TestEngine::StartCoroutine",
                                   reinterpret_cast<const void*>(&StartCoroutineFromScript));
            if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) == nullptr)
                SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                                       Object::Produce<DelayedCallManager>());
        }
        // The lambdas read the statics at each call, so delayed calls see the time that Frame has
        // just set.
        SetDelayedCallClock({[] { return s_Time; }, [] { return s_Frame; }});
        // Empties whatever an earlier test left in the record.
        Calls();
    }
    void TearDown() override
    {
        // Calls still pending would otherwise run in the next test, on objects of this one. They
        // go while the clock is still in place.
        GetDelayedCallManager().ClearAll();
        SetDelayedCallClock({nullptr, nullptr});
    }

    // The calls recorded since the last look.
    static std::string Calls()
    {
        MonoObject* result = nullptr;
        EXPECT_TRUE(
            InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "Calls", "Take", nullptr, 0, &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    // Makes a new script object on each call, even for a class that was used before. Only tests
    // about ordering pass an order other than 0.
    static MonoScript& Script(const char* className, int executionOrder = 0)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames(className, "TestGame", kTestGameAssembly);
        // The order is set before the script wakes and is registered, so that behaviours made from
        // it find it in place.
        script->SetExecutionOrder(executionOrder);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        return *script;
    }
    static GameObject& NewGameObject(bool active = true)
    {
        return CreateGameObjectWithHideFlags("Scripted", active, 0, {"Transform"});
    }
    // Awake and OnEnable may run inside this call. The answer is null when the script destroys its
    // own behaviour in Awake.
    static MonoBehaviour* AddScript(GameObject& gameObject, MonoScript& script)
    {
        return static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID(MonoBehaviour), &script));
    }
    // The managed System.Type object of the class, as scripts pass it.
    static MonoObject* TypeOf(MonoClass* klass)
    {
        // A null class gives a null type, so tests can pass a lookup that failed straight on.
        return klass != nullptr ? reinterpret_cast<MonoObject*>(
                                      mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)))
                                : nullptr;
    }
    // One frame as the player loop runs it: the first pass, the updates, the pass after them, the end.
    static void Frame(double seconds = 0.02)
    {
        // Frame number and time move first, so a call that falls due at the new time runs within
        // this same frame.
        ++s_Frame;
        s_Time += seconds;
        // Delayed calls get three chances in a frame: before the updates, between Update and the
        // late updates, and at the end.
        GetDelayedCallManager().Update(DelayedCallManager::kRunStartupFrame);
        GetBehaviourManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kEndOfFrame);
    }
};

TEST_F(MonoBehaviourTest, AwakeOnceOnEnableOnEachEnablingStartBeforeTheFirstUpdate)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* behaviour = AddScript(gameObject, Script("Lifecycle"));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(behaviour->GetInstance(), nullptr);
    // Both calls come from AddComponent itself, before any frame has run.
    EXPECT_EQ(Calls(), "L.Awake,L.OnEnable");
    Frame();
    // Start waits for the first frame and comes right before the first Update.
    EXPECT_EQ(Calls(), "L.Start,L.Update");
    Frame();
    EXPECT_EQ(Calls(), "L.Update");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    // Enabling again repeats OnEnable but neither Awake nor Start.
    EXPECT_EQ(Calls(), "L.OnDisable,L.OnEnable");
    DestroyObjectHighLevel(&gameObject);
    // The behaviour is disabled on its way out, so OnDisable comes before OnDestroy.
    EXPECT_EQ(Calls(), "L.OnDisable,L.OnDestroy");
}

TEST_F(MonoBehaviourTest, AnInactiveObjectWaitsAndADisabledBehaviourOnlyAwakes)
{
    GameObject& inactive = NewGameObject(false);
    AddScript(inactive, Script("Lifecycle"));
    // Even Awake is held back while the game object is inactive.
    EXPECT_EQ(Calls(), "");
    inactive.Activate();
    EXPECT_EQ(Calls(), "L.Awake,L.OnEnable");

    GameObject& active = NewGameObject();
    // Built step by step because AddScript would wake it enabled; it has to be disabled before it
    // joins the active game object and gets its script.
    MonoBehaviour* disabled = Object::Produce<MonoBehaviour>();
    disabled->SetEnabled(false);
    active.AddComponentInternal(disabled);
    disabled->SetScript(PPtr<MonoScript>(&Script("Lifecycle")));
    disabled->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Awake depends on the game object being active, and OnEnable also on the behaviour being
    // enabled.
    EXPECT_EQ(Calls(), "L.Awake");
    Frame();
    EXPECT_EQ(Calls(), "L.Start,L.Update"); // the first object only
    DestroyObjectHighLevel(&inactive);
    DestroyObjectHighLevel(&active);
    Calls();
}

TEST_F(MonoBehaviourTest, AnAwakeThatDestroysItsBehaviourEndsItThere)
{
    GameObject& gameObject = NewGameObject();
    // The behaviour is gone before AddComponent returns, so the caller gets null instead of a
    // stale pointer.
    EXPECT_EQ(AddScript(gameObject, Script("DestroysItselfInAwake")), nullptr);
    EXPECT_EQ(Calls(), "Awake,OnDestroy");
    Frame();
    // Neither a Start nor an Update is left over for the destroyed behaviour.
    EXPECT_EQ(Calls(), "");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MonoBehaviourTest, DisablingBeforeStartDefersStartToTheNextEnabling)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* behaviour = AddScript(gameObject, Script("Lifecycle"));
    // Disabled before any frame has run, so Start is still due.
    behaviour->SetEnabled(false);
    EXPECT_EQ(Calls(), "L.Awake,L.OnEnable,L.OnDisable");
    Frame();
    Frame();
    EXPECT_EQ(Calls(), "");
    behaviour->SetEnabled(true);
    Frame();
    // The Start held back earlier comes in the first frame after enabling, still ahead of Update.
    EXPECT_EQ(Calls(), "L.OnEnable,L.Start,L.Update");
    DestroyObjectHighLevel(&gameObject);
    Calls();
}

TEST_F(MonoBehaviourTest, UpdatesFollowTheScriptsExecutionOrder)
{
    GameObject& gameObject = NewGameObject();
    // Late is added first, so following the order of adding would give the wrong result; the lower
    // number, -5, must win over 5.
    AddScript(gameObject, Script("Late", 5));
    AddScript(gameObject, Script("Early", -5));
    Frame();
    // Drops the first frame's calls, which may include more than updates, so that only one plain
    // frame is compared.
    Calls();
    Frame();
    EXPECT_EQ(Calls(), "Early.Update,Late.Update");
    DestroyObjectHighLevel(&gameObject);
    Calls();
}

// A clone's scripts wake in their scripts' execution order, whichever was added first (without the
// orders, the clones would wake by instance ID, so one of the two arrangements would wake Late first).
TEST_F(MonoBehaviourTest, ClonedScriptsAwakeInTheScriptsExecutionOrder)
{
    for (const bool earlyAddedFirst : {true, false})
    {
        GameObject& gameObject = NewGameObject();
        // Name and order change together: Early has -5 and Late has 5 in either arrangement.
        AddScript(gameObject, Script(earlyAddedFirst ? "Early" : "Late", earlyAddedFirst ? -5 : 5));
        AddScript(gameObject, Script(earlyAddedFirst ? "Late" : "Early", earlyAddedFirst ? 5 : -5));
        // The originals woke while being added; dropping their calls leaves only those of the
        // clones.
        Calls();
        Object* clone = InstantiateObject(gameObject);
        ASSERT_NE(clone, nullptr);
        const std::string calls = Calls();
        // Needed before the comparison: a missing Late.Awake gives npos, the largest value, and
        // Early would then count as first. A missing Early.Awake fails by itself.
        ASSERT_NE(calls.find("Late.Awake"), std::string::npos) << calls;
        EXPECT_LT(calls.find("Early.Awake"), calls.find("Late.Awake"))
            << "early added first: " << earlyAddedFirst;
        DestroyObjectHighLevel(clone);
        DestroyObjectHighLevel(&gameObject);
        Calls();
    }
}

TEST_F(MonoBehaviourTest, ASecondDestroyImmediateFromOnDestroyIsRefused)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* behaviour = AddScript(gameObject, Script("DestroysItselfAgain"));
    const size_t mark = ScriptTestLog::Mark();
    DestroyObjectHighLevel(behaviour);
    // The refused inner destroy returns to the script, which goes on to record after; OnDestroy
    // does not run a second time.
    EXPECT_EQ(Calls(), "OnDestroy,after");
    EXPECT_EQ(ScriptTestLog::Count("Destroying object multiple times", mark), 1);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MonoBehaviourTest, AThrowInOneUpdateIsLoggedOnceAndUpdatesGoOn)
{
    GameObject& gameObject = NewGameObject();
    AddScript(gameObject, Script("ThrowsInUpdate"));
    const size_t entries = ScriptTestLog::EntryMark();
    Frame();
    Frame();
    Frame();
    // The second update throws before it records anything, and the third shows that the behaviour
    // was not switched off.
    EXPECT_EQ(Calls(), "Update1,Update3");
    // Each frame names its place in the script's source.
    const std::string source = "Fixtures/TestScripts.cs:";
    const std::string throwLine = std::to_string(FixtureScriptLine("void Fail() { throw"));
    // The leading spaces are part of the search, so the line of the call is found and not the one
    // that defines Fail.
    const std::string callLine = std::to_string(FixtureScriptLine("                Fail();"));
    // The entry opens with the message, and the innermost frame, Fail, follows on the next line.
    EXPECT_EQ(ScriptTestLog::CountEntries("InvalidOperationException: update 2 failed\n"
                                          "TestGame.ThrowsInUpdate:Fail() (at ",
                                          entries),
              1)
        << ScriptTestLog::EntriesText(entries);
    // Checks that the line number of the throw stands in Fail's frame and that its caller Update
    // comes next.
    EXPECT_EQ(
        ScriptTestLog::CountEntries(source + throwLine + ")\nTestGame.ThrowsInUpdate:Update() (at ", entries),
        1)
        << ScriptTestLog::EntriesText(entries);
    // The outer frame carries the line of the call, not that of the throw.
    EXPECT_EQ(ScriptTestLog::CountEntries(source + callLine + ")\n", entries), 1)
        << ScriptTestLog::EntriesText(entries);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MonoBehaviourTest, InvokeRepeatingRefusesATinyRateAndCallsOnceWithRateZero)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* behaviour = AddScript(gameObject, Script("Lifecycle"));
    Frame();
    Calls();
    // Goes through a managed method that turns an exception into text, so a refusal can be
    // compared as a string. Objects are passed as they are, the float by address.
    auto tryInvoke = [&](float rate)
    {
        MonoString* name = ScriptingStringNew("Ping");
        void* arguments[] = {behaviour->GetInstance(), name, &rate};
        MonoObject* result = nullptr;
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "TestEngine",
                                              "TryInvokeRepeating", arguments, 3, &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    };
    // 0.000001 is below the limit of 0.00001, so it is refused with an exception and nothing is
    // queued.
    EXPECT_EQ(tryInvoke(0.000001f), "ZeltaException: Invoke repeat rate has to be larger than 0.00001F)");
    EXPECT_FALSE(MonoBehaviour::IsInvokingAll(behaviour));
    // Zero is below the limit too, but is let through: it asks for a single call without repeats.
    EXPECT_EQ(tryInvoke(0.0f), "queued");
    EXPECT_TRUE(MonoBehaviour::IsInvoking(behaviour, ScriptingStringNew("Ping")));
    for (int i = 0; i < 5; ++i)
        Frame();
    // Ping runs once, after the first frame's Update, and the four later frames have updates only.
    EXPECT_EQ(Calls(), "L.Update,L.Ping,L.Update,L.Update,L.Update,L.Update");
    EXPECT_FALSE(MonoBehaviour::IsInvokingAll(behaviour));
    DestroyObjectHighLevel(&gameObject);
    Calls();
}
// A misspelt name says so once, however often the call repeats, and the behaviour goes on updating.
TEST_F(MonoBehaviourTest, InvokeOfAMissingMethodWarnsOnceAndTheGameGoesOn)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* behaviour = AddScript(gameObject, Script("Lifecycle"));
    Frame();
    Calls();
    const size_t mark = ScriptTestLog::Mark();
    // The rate is above the refused limit but far below a frame's 0.02 seconds, so the call is due
    // again in each of the four frames.
    MonoBehaviour::InvokeRepeating(behaviour, ScriptingStringNew("Pnig"), 0.0f, 0.001f);
    for (int i = 0; i < 4; ++i)
        Frame();
    // One warning for all the repeats; it names the script and the misspelt method.
    EXPECT_EQ(ScriptTestLog::Count("Invoke: the script 'Lifecycle' has no method 'Pnig' without parameters; "
                                   "the call does nothing.",
                                   mark),
              1);
    EXPECT_EQ(Calls(), "L.Update,L.Update,L.Update,L.Update");
    // The repeating call would otherwise stay queued.
    MonoBehaviour::CancelInvokeAll(behaviour);
    DestroyObjectHighLevel(&gameObject);
    Calls();
}

// ---- coroutines ---------------------------------------------------------------------------------------

// An operation the test completes itself.
class TestOperation : public AsyncOperation
{
public:
    // Makes the base class's MarkDone reachable, so the test decides when the operation is done.
    void Finish() { MarkDone(); }
};

// Gives each test a behaviour with the Coroutines script that has already been through its first
// frame. The tests start coroutines on it by name and move time with Frame.
class CoroutineTest : public MonoBehaviourTest
{
protected:
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_GameObject = &NewGameObject();
        m_Behaviour = AddScript(*m_GameObject, Script("Coroutines"));
        // Gets the behaviour past Start, so that its first-frame calls do not mix with what the
        // coroutines record.
        Frame();
        Calls();
    }
    void TearDown() override
    {
        // The game object goes first, while the delayed call manager still has its clock; the base
        // class then clears what is left.
        DestroyObjectHighLevel(m_GameObject);
        MonoBehaviourTest::TearDown();
    }
    Coroutine* Start(const char* name, MonoObject* argument = nullptr)
    {
        // The first step runs inside this call. Null comes back when no such method exists or when
        // the routine ended without yielding.
        return StartCoroutineByName(*m_Behaviour, name, argument);
    }
    // The passes of the current frame that come after the updates.
    static void RestOfFrame()
    {
        // Repeats the last passes of Frame without moving time or frame number, so it counts as
        // the same frame.
        GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
        GetDelayedCallManager().Update(DelayedCallManager::kEndOfFrame);
    }

    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(CoroutineTest, YieldingNullResumesInTheNextFrameNotLaterInThisOne)
{
    EXPECT_NE(Start("YieldNull"), nullptr);
    // The routine has run up to its first yield before Start returned.
    EXPECT_EQ(Calls(), "a");
    RestOfFrame();
    // The passes left in this frame must not resume it, although they do run delayed calls.
    EXPECT_EQ(Calls(), "");
    Frame();
    EXPECT_EQ(Calls(), "b");
    // An ended coroutine leaves the behaviour's list.
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    // One that never yields ends at once and gives nothing to hold.
    EXPECT_EQ(Start("NeverYields"), nullptr);
    EXPECT_EQ(Calls(), "ran");
    EXPECT_EQ(Start("NoSuchCoroutine"), nullptr);
}

TEST_F(CoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    const size_t mark = ScriptTestLog::Mark();
    Start("TwoWaiters");
    // All three lines appear without a frame in between: the inner routine starts, one waiter
    // takes it, and the second is turned down.
    EXPECT_EQ(Calls(), "inner,first waits,second waits");
    EXPECT_EQ(ScriptTestLog::Count("Another coroutine is already waiting for this coroutine!", mark), 1);
    for (int i = 0; i < 4; ++i)
        Frame();
    // The end of the inner one resumes the first waiter only; the refused one does not come back
    // in these frames.
    EXPECT_EQ(Calls(), "inner end,first resumed");
}

TEST_F(CoroutineTest, WaitingForAnEndedCoroutineGoesOnInTheSameStep)
{
    Start("StoreInner");
    // Three frames are enough for the stored coroutine to end before anything waits for it.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Calls(), "inner,inner end");
    Start("WaitOnStored");
    // Read without a frame in between: yielding an ended coroutine costs no frame.
    EXPECT_EQ(Calls(), "wait,went on");
}

TEST_F(CoroutineTest, WaitForSecondsResumesAfterThatGameTime)
{
    Start("Seconds");
    // Half a second is too little. The next frame brings the total to 1.1, past the second that
    // the routine waits for.
    Frame(0.5);
    EXPECT_EQ(Calls(), "");
    Frame(0.6);
    EXPECT_EQ(Calls(), "a second later");
}

TEST_F(CoroutineTest, AnOperationYieldedTwiceResumesTheSecondNextFrame)
{
    // The test holds a reference of its own and gives it up at the end, so the operation outlives
    // both coroutines.
    TestOperation* operation = new TestOperation();
    MonoObject* managed = ScriptingObjectNew(GetMonoManager().GetCommonClasses().asyncOperation);
    // Ties the managed object to the native operation by hand, so the routines can yield it like a
    // real one.
    SetNativePointerOnScriptingObject(managed, operation);
    const size_t mark = ScriptTestLog::Mark();
    Start("YieldOperation", managed);
    Start("YieldOperation", managed);
    EXPECT_EQ(Calls(), "yield,yield");
    EXPECT_EQ(ScriptTestLog::Count(
                  "This asynchronous operation is already being yielded from another coroutine.", mark),
              1);
    Frame();
    // The second coroutine could not wait for the operation, so it goes on in the next frame while
    // the first still waits.
    EXPECT_EQ(Calls(), "resumed");
    operation->Finish();
    // The callback resumes the first waiter at once; no frame runs between this and the check.
    operation->InvokeCoroutineCallback();
    EXPECT_EQ(Calls(), "resumed");
    // Cut the link before releasing, so the managed object does not keep a pointer to an operation
    // the test has given up.
    SetNativePointerOnScriptingObject(managed, nullptr);
    operation->Release();
}

TEST_F(CoroutineTest, StoppingAllReleasesAWaiterAndTheWaitedForOneGoesOn)
{
    Start("TwoWaiters");
    Calls();
    // Stops the inner coroutine as well as its waiter, as both run on this behaviour.
    StopAllCoroutines(*m_Behaviour);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    for (int i = 0; i < 4; ++i)
        Frame();
    // Four frames bring neither the end of the inner routine nor a waiter resuming.
    EXPECT_EQ(Calls(), "");
}
// ---- object services -----------------------------------------------------------------------------------

TEST_F(MonoBehaviourTest, FindAllObjectsOfTypeSkipsAssetsInactiveAndHiddenObjectsByMode)
{
    GameObject& active = NewGameObject();
    GameObject& inactive = NewGameObject(false);
    // Four cameras cover the cases: in the scene, on an inactive game object, marked as an asset,
    // and hidden by its flags.
    Component* shown = AddComponent(active, ClassID(Camera));
    Component* asleep = AddComponent(inactive, ClassID(Camera));
    Object* asset = Object::Produce(ClassID(Camera));
    asset->SetIsPersistent(true);
    Object* hidden = Object::Produce(ClassID(Camera));
    hidden->SetHideFlags(Object::kDontSave);
    // Turns the managed array back into native pointers, so objects are compared by identity.
    auto found = [](int mode)
    {
        std::vector<Object*> objects;
        MonoArray* array = FindAllObjectsOfType(GetEngineClass("Camera"), mode);
        MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(array));
        for (int i = 0; i < GetScriptingArraySize(array); ++i)
            objects.push_back(GetCachedPtrFromScriptingWrapper(elements[i]));
        return objects;
    };
    const std::vector<Object*> any = found(kFindAnyObjects);
    const std::vector<Object*> scene = found(kFindActiveSceneObjects);
    const std::vector<Object*> hiddenToo = found(kFindIncludingHidden);
    auto has = [](const std::vector<Object*>& objects, Object* object)
    { return std::find(objects.begin(), objects.end(), object) != objects.end(); };
    // The first mode leaves out only the hidden camera, and the scene mode keeps only the active
    // one. Membership is checked instead of whole lists, since other cameras may exist in the
    // process.
    EXPECT_TRUE(has(any, shown) && has(any, asleep) && has(any, asset) && !has(any, hidden));
    EXPECT_TRUE(has(scene, shown) && !has(scene, asleep) && !has(scene, asset) && !has(scene, hidden));
    EXPECT_TRUE(has(hiddenToo, hidden) && has(hiddenToo, asset));
    // The result comes in ascending order of instance ID.
    EXPECT_TRUE(std::is_sorted(any.begin(), any.end(),
                               [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }));

    const size_t mark = ScriptTestLog::Mark();
    // A missing type and a class outside the engine's hierarchy both answer null, each with its
    // own message.
    EXPECT_EQ(FindAllObjectsOfType(nullptr, 0), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(GameClass("Holder"), 0), nullptr);
    EXPECT_EQ(ScriptTestLog::Count("FindAllObjectsOfType: Invalid Type", mark), 1);
    EXPECT_EQ(
        ScriptTestLog::Count("The type has to be derived from ZeltaEngine.Object. Type is Holder.", mark), 1);
    // The asset mark is taken back before the object is destroyed like an ordinary one.
    asset->SetIsPersistent(false);
    DestroyObjectHighLevel(asset, true);
    DestroyObjectHighLevel(hidden, true);
    DestroyObjectHighLevel(&active);
    DestroyObjectHighLevel(&inactive);
    Calls();
}

TEST_F(MonoBehaviourTest, TransformCameraAndAnimationMatchTheirOwnClassOnly)
{
    GameObject& gameObject = NewGameObject();
    AddComponent(gameObject, ClassID(Camera));
    AddScript(gameObject, Script("Lifecycle"));
    struct Case
    {
        int classID;
        size_t count;
    };
    // The game object holds a Transform, a Camera and a script. Camera and script are behaviours,
    // which makes 2, and all three are components.
    const Case cases[] = {{ClassID(Transform), 1},
                          {ClassID(Camera), 1},
                          {ClassID(Animation), 0},
                          {ClassID(Behaviour), 2},
                          {ClassID(Component), 3}};
    for (const Case& c : cases)
    {
        std::vector<Component*> found;
        CollectComponentsOfClassID(gameObject, c.classID, false, found);
        EXPECT_EQ(found.size(), c.count) << c.classID;
    }
    // The same query on an inactive game object collects nothing, not even the Transform.
    gameObject.Deactivate();
    std::vector<Component*> none;
    CollectComponentsOfClassID(gameObject, ClassID(Component), false, none);
    EXPECT_TRUE(none.empty());
    DestroyObjectHighLevel(&gameObject);
    Calls();
}

TEST_F(MonoBehaviourTest, AReceiverThatDestroysItsGameObjectEndsTheSendWhichAnswersTrue)
{
    GameObject& gameObject = NewGameObject();
    // Added first, so it gets the message before Receiver, which must then hear nothing.
    AddScript(gameObject, Script("DestroyingReceiver"));
    AddScript(gameObject, Script("Receiver"));
    // The ID is kept because the reference is of no use once the script has destroyed the object.
    const int id = gameObject.GetInstanceID();
    // True although the receiver is gone by now: the message did reach a method.
    EXPECT_TRUE(SendScriptMessage(gameObject, "Hello", nullptr));
    EXPECT_EQ(Calls(), "destroying");
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    GameObject& other = NewGameObject();
    AddScript(other, Script("Receiver"));
    int seven = 7;
    // The argument travels as an object, so the int is boxed first.
    MonoObject* argument = mono_value_box(mono_domain_get(), mono_get_int32_class(), &seven);
    EXPECT_TRUE(SendScriptMessage(other, "Hello", argument));
    // False when no script on the object has the method.
    EXPECT_FALSE(SendScriptMessage(other, "Nobody", nullptr));
    EXPECT_EQ(Calls(), "hello 7");
    DestroyObjectHighLevel(&other);
}

TEST_F(MonoBehaviourTest, DestroyWithoutDelayStopsTheObjectAndItsChildrenNotGrandchildren)
{
    GameObject& parent = NewGameObject();
    GameObject& child = NewGameObject();
    GameObject& grandchild = NewGameObject();
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    grandchild.QueryComponent<Transform>()->SetParent(child.QueryComponent<Transform>());
    MonoBehaviour* parentScript = AddScript(parent, Script("Lifecycle"));
    MonoBehaviour* childScript = AddScript(child, Script("Lifecycle"));
    MonoBehaviour* grandchildScript = AddScript(grandchild, Script("Lifecycle"));
    Calls();
    DestroyObjectFromScripting(parent.GetInstanceID(), 0.0f);
    // The script objects still exist here: a destroy with no delay disables at once but does not
    // delete before it returns.
    EXPECT_FALSE(parentScript->GetEnabled());
    EXPECT_FALSE(childScript->GetEnabled());
    // Only the object and its direct children are stopped at once; the grandchild keeps running
    // until the hierarchy goes.
    EXPECT_TRUE(grandchildScript->GetEnabled());
    EXPECT_EQ(Calls(), "L.OnDisable,L.OnDisable");
    // Gives the put-off destruction a frame to run, and the calls recorded meanwhile are dropped.
    Frame();
    Calls();
}

TEST_F(MonoBehaviourTest, ComponentsAreFoundByManagedTypeAndByName)
{
    GameObject& parent = NewGameObject();
    GameObject& child = NewGameObject();
    GameObject& asleep = NewGameObject(false);
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    // Three levels, the last one inactive, to tell searches with children and with inactive
    // objects apart.
    asleep.QueryComponent<Transform>()->SetParent(child.QueryComponent<Transform>());
    Component* camera = AddComponent(parent, ClassID(Camera));
    MonoBehaviour* lifecycle = AddScript(parent, Script("Lifecycle"));
    MonoBehaviour* early = AddScript(child, Script("Early"));
    MonoBehaviour* sleeping = AddScript(asleep, Script("Lifecycle"));
    MonoObject* lifecycleType = TypeOf(GameClass("Lifecycle"));

    // By type: a script class (derived ones too), an exact built-in class, a base of built-in classes.
    EXPECT_EQ(GetComponentOfScriptingType(parent, lifecycleType), lifecycle->GetInstance());
    // Early derives from Lifecycle, so a search for the base class finds it.
    EXPECT_EQ(GetComponentOfScriptingType(child, lifecycleType), early->GetInstance());
    // Asking an inactive game object directly still finds its component.
    EXPECT_EQ(GetComponentOfScriptingType(asleep, lifecycleType), sleeping->GetInstance());
    // Both camera and script are behaviours; the camera was added first and wins.
    EXPECT_EQ(GetComponentOfScriptingType(parent, TypeOf(EngineClass("Behaviour"))),
              ObjectToScriptingObject(camera));
    // The match does not work downwards: a Lifecycle is no Early.
    EXPECT_EQ(GetComponentOfScriptingType(parent, TypeOf(GameClass("Early"))), nullptr);
    EXPECT_EQ(GetComponentOfScriptingType(parent, nullptr), nullptr);

    auto objects = [](MonoArray* array)
    {
        std::vector<MonoObject*> elements(static_cast<MonoObject**>(GetScriptingArrayStart(array)),
                                          static_cast<MonoObject**>(GetScriptingArrayStart(array)) +
                                              GetScriptingArraySize(array));
        return elements;
    };
    MonoArray* inChildren = GetComponentsOfScriptingType(parent, lifecycleType, true, true, false);
    // The inactive grandchild is left out, and the parent's component comes before the child's.
    EXPECT_EQ(objects(inChildren),
              (std::vector<MonoObject*>{lifecycle->GetInstance(), early->GetInstance()}));
    // With the first flag set, the array has the element type asked for; without it, as below, the
    // elements are typed Component.
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(inChildren))),
              GameClass("Lifecycle"));
    MonoArray* withInactive = GetComponentsOfScriptingType(parent, lifecycleType, false, true, true);
    EXPECT_EQ(objects(withInactive), (std::vector<MonoObject*>{lifecycle->GetInstance(), early->GetInstance(),
                                                               sleeping->GetInstance()}));
    EXPECT_EQ(
        mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(withInactive))),
        EngineClass("Component"));
    // Without children only the parent's own script is left.
    EXPECT_EQ(objects(GetComponentsOfScriptingType(parent, lifecycleType, true, false, false)).size(), 1u);
    // A null type gives an empty array here, while the single lookup above gives null.
    EXPECT_TRUE(objects(GetComponentsOfScriptingType(parent, nullptr, true, true, true)).empty());

    // A name may be that of a built-in class or of a script, and derived scripts match by name as
    // well.
    EXPECT_EQ(GetComponentByTypeName(parent, "Camera"), ObjectToScriptingObject(camera));
    EXPECT_EQ(GetComponentByTypeName(parent, "Lifecycle"), lifecycle->GetInstance());
    EXPECT_EQ(GetComponentByTypeName(child, "Lifecycle"), early->GetInstance());
    EXPECT_EQ(GetComponentByTypeName(child, "Camera"), nullptr);
    EXPECT_EQ(GetComponentByTypeName(parent, "NoSuchScript"), nullptr);
    DestroyObjectHighLevel(&parent);
    Calls();
}

TEST_F(MonoBehaviourTest, ScriptableObjectsAreMadeFromTypeNameOrConstructorAndRefusedWithAReason)
{
    // Both are registered first: Settings so that it can be created, Lifecycle so that its refusal
    // below is about its base class and not about a missing script.
    Script("Settings");
    Script("Lifecycle");
    MonoObject* made = CreateScriptableObjectFromType(TypeOf(GameClass("Settings")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mono_object_get_class(made), GameClass("Settings"));
    Object* behaviour = GetCachedPtrFromScriptingWrapper(made);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetClassID(), ClassID(MonoBehaviour));
    // A scriptable object is a native MonoBehaviour without a game object.
    EXPECT_EQ(static_cast<MonoBehaviour*>(behaviour)->GetGameObjectPtr(), nullptr);
    // The managed object carries the native one's instance ID.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(made), behaviour->GetInstanceID());
    MonoObject* byName = CreateScriptableObjectFromName("Settings");
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(byName, made);

    // Made with new: the constructor gives it a behaviour, once, with a warning.
    size_t mark = ScriptTestLog::Mark();
    // mono_object_new does not run the constructor, so the test makes the constructor's native
    // call itself.
    MonoObject* constructed = mono_object_new(mono_domain_get(), GameClass("Settings"));
    CreateScriptableObjectFromConstructor(constructed);
    // The second call finds the object already tied to a behaviour, so there is no second warning.
    CreateScriptableObjectFromConstructor(constructed);
    EXPECT_EQ(ScriptTestLog::CountOfType("TestGame.Settings must be instantiated using the "
                                         "ScriptableObject.CreateInstance method instead of new Settings.",
                                         LogType_Warning, mark),
              1);
    Object* constructedBehaviour = GetCachedPtrFromScriptingWrapper(constructed);
    ASSERT_NE(constructedBehaviour, nullptr);
    // The behaviour takes over the object that was passed in and does not make another.
    EXPECT_EQ(static_cast<MonoBehaviour*>(constructedBehaviour)->GetInstance(), constructed);

    struct Refusal
    {
        MonoObject* made;
        const char* message;
    };
    // Marked before the table, because the refused calls run while its entries are being filled
    // in.
    mark = ScriptTestLog::Mark();
    const Refusal refusals[] = {
        {CreateScriptableObjectFromType(nullptr), "Instance couldn't be created because type was null."},
        {CreateScriptableObjectFromType(TypeOf(GameClass("Holder"))),
         "Instance of Holder couldn't be created because there is no script with that name."},
        {CreateScriptableObjectFromName("Lifecycle"), "Instance of Lifecycle couldn't be created. The the "
                                                      "script class needs to derive from ScriptableObject."},
        {CreateScriptableObjectFromName("Nobody"),
         "Instance of Nobody couldn't be created because there is no script with that name."}};
    for (const Refusal& refusal : refusals)
    {
        EXPECT_EQ(refusal.made, nullptr) << refusal.message;
        // Each refusal must log its own error once; a null answer alone would not tell the reasons
        // apart.
        EXPECT_EQ(ScriptTestLog::CountOfType(refusal.message, LogType_Error, mark), 1) << refusal.message;
    }
    // None of these has a game object to go with, so they are destroyed one by one.
    DestroyObjectHighLevel(behaviour);
    DestroyObjectHighLevel(GetCachedPtrFromScriptingWrapper(byName));
    DestroyObjectHighLevel(constructedBehaviour);
}

TEST_F(MonoBehaviourTest, CastsByInstanceIDUnloadingOneObjectAndAMissingBuiltinResource)
{
    EXPECT_EQ(GetBuiltinResourceForScripting(TypeOf(EngineClass("Camera")), "No such resource"), nullptr);
    GameObject& gameObject = NewGameObject();
    Component* camera = AddComponent(gameObject, ClassID(Camera));
    // The ID must name an object of the wanted kind: a camera is a behaviour but no game object,
    // and the reverse holds for the game object. ID 0 gives null.
    EXPECT_EQ(DynamicPPtrCastToBehaviour(camera->GetInstanceID()), camera);
    EXPECT_EQ(DynamicPPtrCastToGameObject(camera->GetInstanceID()), nullptr);
    EXPECT_EQ(DynamicPPtrCastToGameObject(gameObject.GetInstanceID()), &gameObject);
    EXPECT_EQ(DynamicPPtrCastToBehaviour(gameObject.GetInstanceID()), nullptr);
    EXPECT_EQ(DynamicPPtrCastToBehaviour(0), nullptr);

    Object* asset = Object::Produce(ClassID(Material));
    // Kept because the pointer must not be used after the unload; the ID then has to lead to
    // nothing.
    const int assetID = asset->GetInstanceID();
    UnloadObjectFromScripting(asset);
    // Null is accepted and does nothing.
    UnloadObjectFromScripting(nullptr);
    EXPECT_EQ(Object::IDToPointer(assetID), nullptr);
    DestroyObjectHighLevel(&gameObject);
}

// Unloading a mesh that a mesh collider's shape is made from takes the shape away (bodies pass through
// the collider, while its sharedMesh, naming the asset, still reads back): the mesh still goes, and a
// warning names each collider that loses its shape.
TEST_F(MonoBehaviourTest, UnloadingAMeshWarnsOfTheMeshCollidersThatLoseTheirShape)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The mesh gets real geometry, since the collider has to build a shape from it.
    BuildPrimitiveMesh(kPrimitiveMeshCube, *mesh);
    mesh->SetName("Boulder");
    GameObject& rock = CreateGameObjectWithHideFlags("Rock", true, 0, {"Transform"});
    MeshCollider& collider = *static_cast<MeshCollider*>(AddComponent(rock, ClassID(MeshCollider)));
    collider.SetSharedMesh(mesh);
    // Without a shape to begin with, the loss checked below would prove nothing.
    ASSERT_NE(collider.GetShapeIfExists(), nullptr);
    // This collider names the same mesh but sits on an inactive game object.
    GameObject& idle = CreateGameObjectWithHideFlags("Idle", false, 0, {"Transform"});
    static_cast<MeshCollider*>(AddComponent(idle, ClassID(MeshCollider)))->SetSharedMesh(mesh);

    const size_t mark = ScriptTestLog::Mark();
    const int meshID = mesh->GetInstanceID();
    UnloadObjectFromScripting(mesh);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    // The collider itself stays; only its shape is gone.
    EXPECT_EQ(collider.GetShapeIfExists(), nullptr);
    EXPECT_EQ(
        ScriptTestLog::CountOfType("UnloadAsset of mesh \"Boulder\" leaves the MeshCollider of \"Rock\" "
                                   "without its shape: bodies pass through it until it is built again",
                                   LogType_Warning, mark),
        1);
    // The inactive one had no shape to lose, and builds one from the mesh when its game object wakes.
    EXPECT_EQ(ScriptTestLog::CountOfType("Idle", LogType_Warning, mark), 0);
    DestroyObjectHighLevel(&rock);
    DestroyObjectHighLevel(&idle);
}

// A game object and a component on one are no assets: deleting one at once left the scene pointing at
// freed memory (a destroy of the game object afterwards crashed). Each is refused with an error naming
// it and stays; a script's data object, a behaviour without game object, is an asset and goes.
TEST_F(MonoBehaviourTest, UnloadingRefusesGameObjectsAndTheirComponents)
{
    GameObject& gameObject = NewGameObject();
    Component* transform = gameObject.QueryComponent<Transform>();
    Component* camera = AddComponent(gameObject, ClassID(Camera));
    MonoBehaviour* behaviour = AddScript(gameObject, Script("Early"));
    ASSERT_NE(behaviour, nullptr);
    const struct
    {
        // Covers a built-in component of each sort, a script and the game object itself. The
        // message names a script by its own class, Early, and not as MonoBehaviour.
        Object* object;
        const char* named;
    } refused[] = {{transform, "Transform \"Scripted\""},
                   {camera, "Camera \"Scripted\""},
                   {behaviour, "Early \"Scripted\""},
                   {&gameObject, "GameObject \"Scripted\""}};
    for (const auto& entry : refused)
    {
        const size_t mark = ScriptTestLog::Mark();
        const int instanceID = entry.object->GetInstanceID();
        UnloadObjectFromScripting(entry.object);
        // The ID must still lead to the same object, which shows that nothing was deleted.
        EXPECT_EQ(Object::IDToPointer(instanceID), entry.object) << entry.named;
        EXPECT_EQ(
            ScriptTestLog::CountOfType(std::string("UnloadAsset may only be used on assets, not on game "
                                                   "objects or their components: ") +
                                           entry.named + " is left as it is (Destroy removes it)",
                                       LogType_Error, mark),
            1)
            << entry.named;
    }
    // Transform, camera and script are still attached after the four refusals.
    EXPECT_EQ(gameObject.GetComponentCount(), 3);

    // A behaviour made without a game object, the shape of a script's data object.
    Object* data = Object::Produce(ClassID(MonoBehaviour));
    const int dataID = data->GetInstanceID();
    const size_t mark = ScriptTestLog::Mark();
    UnloadObjectFromScripting(data);
    EXPECT_EQ(Object::IDToPointer(dataID), nullptr);
    // The unload goes through without an error; only text logged since the new mark is counted.
    EXPECT_EQ(ScriptTestLog::CountOfType("UnloadAsset", LogType_Error, mark), 0);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MonoBehaviourTest, AnObjectIsAnInstanceOfItsManagedClassAndItsBases)
{
    GameObject& gameObject = NewGameObject();
    Component* camera = AddComponent(gameObject, ClassID(Camera));
    MonoBehaviour* early = AddScript(gameObject, Script("Early"));
    ASSERT_NE(early, nullptr);
    Object* font = Object::Produce(ClassID(Font));
    struct Case
    {
        Object* object;
        MonoClass* klass;
        bool expected;
    };
    // Each object is tried against its own class, its bases and unrelated classes. Early also
    // counts as a Lifecycle, since it derives from it, and a null class is never a match.
    const Case cases[] = {
        {camera, EngineClass("Camera"), true},
        {camera, EngineClass("Behaviour"), true},
        {camera, EngineClass("Light"), false},
        {camera, GameClass("Lifecycle"), false},
        {camera, nullptr, false},
        {early, GameClass("Early"), true},
        {early, GameClass("Lifecycle"), true},
        {early, EngineClass("MonoBehaviour"), true},
        {early, EngineClass("Camera"), false},
        {font, EngineClass("Font"), true},
        {font, EngineClass("Object"), true},
        {font, EngineClass("Component"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInstanceOfManagedClass(*c.object, c.klass), c.expected)
            << c.object->GetClassName() << " / "
            << (c.klass != nullptr ? mono_class_get_name(c.klass) : "null");
    DestroyObjectHighLevel(font);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MonoBehaviourTest, AScriptBringsItsMissingRequiredComponentsAndTheyCannotBeRemoved)
{
    // Lifecycle must be registered, or the requirement could not be met by adding a script.
    Script("Lifecycle");
    MonoScript& needs = Script("NeedsCameraAndLifecycle");
    GameObject& gameObject = NewGameObject();
    const size_t mark = ScriptTestLog::Mark();
    MonoBehaviour* needing = AddScript(gameObject, needs);
    // Transform, Camera, Lifecycle and the script itself: the required ones come before the one
    // that needs them.
    ASSERT_NE(needing, nullptr);
    // Camera and Lifecycle are added in order; Tagged has neither an engine class nor a script.
    ASSERT_EQ(gameObject.GetComponentCount(), 4);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(1), ClassID(Camera));
    Component* camera = gameObject.GetComponentPtrAtIndex(1);
    MonoBehaviour* lifecycle = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(2));
    EXPECT_EQ(lifecycle->GetClass(), GameClass("Lifecycle"));
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(3), needing);
    // The empty text matches any line, so this counts all errors: the unmet Tagged requirement
    // raises none.
    EXPECT_EQ(ScriptTestLog::CountOfType("", LogType_Error, mark), 0);

    // All three required types are listed, including the one for which no component was added.
    EXPECT_EQ(GetScriptingArraySizeOrZero(GetRequiredComponentsOfBehaviour(*needing)), 3);
    EXPECT_EQ(GetRequiredComponentsOfClass(GameClass("Lifecycle")), nullptr);
    // One required type matches the camera, and a count above zero is what stands in the way of
    // removing it.
    EXPECT_EQ(CountRequiredTypesMatching(*needing, *camera), 1);
    EXPECT_EQ(CountRequiredTypesMatching(*needing, *lifecycle), 1);
    EXPECT_EQ(CountRequiredTypesMatching(*needing, *gameObject.QueryComponent<Transform>()), 0);
    std::string error;
    // The refusal also gives its reason, naming the script that depends on the component.
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_NE(error.find("(Script) depends on it"), std::string::npos) << error;

    // A subclass of a required script class satisfies it.
    GameObject& other = NewGameObject();
    AddScript(other, Script("Early"));
    ASSERT_NE(AddScript(other, needs), nullptr);
    // Transform, Early, Camera and the script: Early already counts as a Lifecycle, so only the
    // camera was added, at index 2.
    ASSERT_EQ(other.GetComponentCount(), 4);
    EXPECT_EQ(other.GetComponentClassIDAtIndex(2), ClassID(Camera));
    DestroyObjectHighLevel(&gameObject);
    DestroyObjectHighLevel(&other);
    Frame();
    Calls();
}
} // namespace

namespace
{
TEST_F(MonoBehaviourTest, OnGUIRunsInEachGUIPassAndAThrowClosesWhatItOpened)
{
    // The device lives on this stack frame, so the global pointer to it has to be cleared before
    // the test returns.
    RecordingGfxDevice device; // repaints point its projection at the GUI
    SetGfxDevice(&device);
    InitializeGUI();
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* drawer = AddScript(gameObject, Script("DrawsGUI"));
    AddScript(gameObject, Script("ThrowsInGUI"));
    AddScript(gameObject, Script("PlainBehaviour")); // no OnGUI: not a GUI behaviour
    // A behaviour with an OnGUI method is linked into the list of GUI behaviours.
    EXPECT_FALSE(static_cast<GUIBehaviour*>(drawer)->m_GUINode.GetNext() == nullptr);
    Calls();

    const size_t entries = ScriptTestLog::EntryMark();
    GetGUIManager().Repaint();
    // The layout pass in list order, then the repaint from the last of equal depth to the first.
    EXPECT_EQ(Calls(), "OnGUI,Throw,Throw,OnGUI");
    EXPECT_EQ(ScriptTestLog::CountEntries("InvalidOperationException: gui failed", entries), 2)
        << ScriptTestLog::EntriesText(entries);
    // The throwing script must leave nothing open: clip stack, nesting depth and current object
    // state are back where they began.
    EXPECT_EQ(GetGUIState().m_ClipState.GetDepth(), 0u);
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);
    EXPECT_EQ(GetGUIState().GetObjectGUIState(), nullptr);

    DestroyObjectHighLevel(&gameObject);
    GetGUIManager().Repaint();
    // Destroying the game object took its behaviours out of the list, so a repaint reaches no
    // script.
    EXPECT_EQ(Calls(), "");
    // The GUI is cleaned up while the device is still set, and only then is the device removed.
    CleanupGUI();
    SetGfxDevice(nullptr);
}
} // namespace
