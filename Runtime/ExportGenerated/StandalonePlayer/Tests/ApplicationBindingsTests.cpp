// The Application and AsyncOperation groups, with the player's operations replaced by recording ones.

#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/AsyncOperation.h"

namespace
{
// What the resolver was last asked for. It is a plain function pointer and can carry no state of
// its own, so the values sit here. They are not reset between tests, so read them right after the
// call that sets them.
std::string s_ResolvedName;
// Starts at a value neither load in the tests passes (3 and -1), so it cannot be mistaken for a
// recorded call.
int s_ResolvedIndex = -2;

// The player's level resolution of a build with three levels: unknown levels are logged and refused.
bool ResolveNoLevel(const std::string& name, int index, std::string&, std::string&, int&)
{
    s_ResolvedName = name;
    s_ResolvedIndex = index;
    // The level test searches the log for the first words of this message.
    ErrorString("couldn't be loaded (test resolution)");
    return false;
}

// Makes 0 to 2 the valid indices, so the 3 loaded below is the first one past the end.
int ThreeLevels()
{
    return 3;
}

class TestOperation : public AsyncOperation
{
};

class ApplicationBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        ScriptingPlayerServices services;
        services.resolveLevelPaths = &ResolveNoLevel;
        services.getLevelCount = &ThreeLevels;
        SetScriptingPlayerServices(services);
    }
    void TearDown() override
    {
        // A default-constructed set replaces the test functions, so later tests do not call into
        // them.
        SetScriptingPlayerServices(ScriptingPlayerServices());
        // The quit flag belongs to the global input manager and would otherwise outlast the test
        // that raised it.
        GetInputManager().SetShouldQuit(false);
    }
};

TEST_F(ApplicationBindings, AnUnknownLevelIsLoggedAndAnsweredWithNull)
{
    const size_t mark = ScriptTestLog::Mark();
    int index = 3;
    EXPECT_EQ(Invoke("ApplicationFixture", "LoadByIndex", {&index}), nullptr);
    EXPECT_EQ(s_ResolvedIndex, 3);
    // Each kind of load fills the half it lacks with a neutral value: an empty name for an index,
    // -1 for a name.
    EXPECT_EQ(s_ResolvedName, "");
    EXPECT_TRUE(ScriptTestLog::Contains("couldn't be loaded", mark));
    EXPECT_EQ(Invoke("ApplicationFixture", "LoadByName", {Text("Level Nobody Made")}), nullptr);
    EXPECT_EQ(s_ResolvedIndex, -1);
    EXPECT_EQ(s_ResolvedName, "Level Nobody Made");
}

TEST_F(ApplicationBindings, QuitThenCancelKeepsRunning)
{
    Invoke("ApplicationFixture", "Quit", {});
    EXPECT_TRUE(GetInputManager().GetShouldQuit());
    // Cleared so that the second half starts without the first call's request.
    GetInputManager().SetShouldQuit(false);
    Invoke("ApplicationFixture", "QuitThenCancel", {});
    EXPECT_FALSE(GetInputManager().GetShouldQuit());
}

TEST_F(ApplicationBindings, SuicideModesOutsideTheThreeDoNothing)
{
    // The values lie just past the three modes, below them and far above. The version call
    // afterwards shows that the process is still running.
    for (int mode : {3, -1, 100})
        Invoke("ApplicationFixture", "CommitSuicide", {&mode});
    EXPECT_EQ(Call("ApplicationFixture", "Version"), "4.1.3f3");
}

TEST_F(ApplicationBindings, StreamingAnswersFollowTheLevelCount)
{
    EXPECT_EQ(CallArray<float>("ApplicationFixture", "Streaming"), (std::vector<float>{0, 0, 1, 1, 1, 0}));
}

TEST_F(ApplicationBindings, ANegativePriorityIsLoggedAndBecomesZero)
{
    TestOperation* operation = new TestOperation();
    MonoObject* wrapper = CreateScriptingAsyncOperation(operation);
    ASSERT_NE(wrapper, nullptr);
    const size_t mark = ScriptTestLog::Mark();
    int priority = 7;
    // Reading 7 back first shows that the 0 below comes from the refused -5 and not from a
    // priority that was never set.
    EXPECT_EQ(CallValue<int>("ApplicationFixture", "SetPriority", {wrapper, &priority}), 7);
    priority = -5;
    EXPECT_EQ(CallValue<int>("ApplicationFixture", "SetPriority", {wrapper, &priority}), 0);
    EXPECT_TRUE(ScriptTestLog::Contains("Priority can't be set to negative value", mark));
    // An operation the engine never made has no native side.
    EXPECT_EQ(Call("ApplicationFixture", "PriorityOfNothing").rfind("NullReferenceException", 0), 0u);
    // The wrapper's reference goes with the wrapper: here, by hand.
    SetNativePointerOnScriptingObject(wrapper, nullptr);
    // Released only after the wrapper's pointer is cleared, so the wrapper never refers to an
    // operation that has been let go.
    operation->Release();
}
} // namespace
