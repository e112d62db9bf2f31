// The Behaviour and MonoBehaviour groups, and resolving the engine object behind a wrapper.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Mono/Coroutine.h"

namespace
{
class BehaviourBindings : public BindingTest
{
protected:
    void TearDown() override { GetDelayedCallManager().ClearAll(); }
    static int Updates() { return CallValue<int>("BehaviourFixture", "Updates"); }
};

TEST_F(BehaviourBindings, DisablingStopsUpdatesFromTheNextFrameAndReadsFalseAtOnce)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "CountingBehaviour");
    MonoObject* wrapper = behaviour.GetInstance();
    UpdateBehaviours();
    const int updates = Updates();
    EXPECT_GE(updates, 1);
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}), "true");
    bool off = false;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &off}), "ok");
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}), "false");
    UpdateBehaviours();
    EXPECT_EQ(Updates(), updates);
    bool on = true;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &on}), "ok");
    UpdateBehaviours();
    EXPECT_EQ(Updates(), updates + 1);
    EXPECT_EQ(Call("BehaviourFixture", "UseGUILayout", {wrapper}), "true");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(BehaviourBindings, ADestroyedBehaviourRaisesAndANullRoutineIsReportedFirst)
{
    GameObject& gameObject = NewGameObject();
    MonoObject* wrapper = AddScript(gameObject, "CountingBehaviour").GetInstance();
    DestroyObjectHighLevel(&gameObject);
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {wrapper}).rfind("NullReferenceException", 0), 0u);
    bool on = true;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {wrapper, &on}).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(Call("BehaviourFixture", "StartNullRoutine", {wrapper}), "NullReferenceException: (null)");
    EXPECT_EQ(Call("BehaviourFixture", "StartNullName", {wrapper}), "NullReferenceException: (null)");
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
    EXPECT_EQ(Call("BehaviourFixture", "StopByName", {wrapper, Text("NeverStarted")}), "ok");
    EXPECT_EQ(behaviour.GetActiveCoroutines().size(), 1u);
    EXPECT_EQ(Call("BehaviourFixture", "StopByName", {wrapper, Text("Waiting")}), "ok");
    EXPECT_EQ(Call("BehaviourFixture", "InvokeLater", {wrapper, Text("Update")}), "true");
    EXPECT_EQ(Call("BehaviourFixture", "CancelAll", {wrapper}), "false");
    DestroyObjectHighLevel(&gameObject);
}

// A wrapper whose instance ID names an object of another class is treated as a destroyed one.
TEST_F(BehaviourBindings, AWrapperNamingAnotherClassResolvesToNothing)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "CountingBehaviour");
    MonoObject* asBehaviour = WrapperWithInstanceIDOnly("Behaviour", gameObject.GetInstanceID());
    EXPECT_EQ(Call("BehaviourFixture", "Enabled", {asBehaviour}).rfind("NullReferenceException", 0), 0u);
    MonoObject* named = WrapperWithInstanceIDOnly("Behaviour", behaviour.GetInstanceID());
    bool off = false;
    EXPECT_EQ(Call("BehaviourFixture", "SetEnabled", {named, &off}), "ok");
    EXPECT_FALSE(behaviour.GetEnabled());
    DestroyObjectHighLevel(&gameObject);
}
} // namespace
