// Calls from the engine into scripts: the checks before a call, the one-argument calls with their
// conversions, exceptions logged once as exceptions with a stack trace, and the location chosen from a
// stack trace.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

#include <array>
#include <thread>

namespace
{
// Runs script methods of InvokeTarget from C++ inside a live script runtime and checks what comes
// back. A test looks a method up by name, gives it a target and arguments, calls it, then judges
// the outcome by the returned object, the exception slot, the text the script recorded, or the
// log. The log is shared and keeps growing, so a mark is taken before the step under test and
// messages are counted from there. The stack trace case at the end is a plain text parser test and
// needs no runtime.
class ScriptingInvocationTest : public ScriptRuntimeTest
{
protected:
    static ScriptingMethod* Method(const char* name)
    {
        return GetMonoManager().GetMethodRegistry().GetMethod(GameClass("InvokeTarget"), name);
    }
    static MonoObject* NewTarget() { return ScriptingObjectNew(GameClass("InvokeTarget")); }
    // Reads back, through a static script method, what the latest call recorded. That record
    // belongs to the class and not to one target, so it has to be read before another call
    // replaces it.
    static std::string Last()
    {
        MonoObject* result = nullptr;
        // ASSERT_TRUE cannot be used in a function that returns a value. A null result converts to
        // an empty string, which then fails the caller's comparison.
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "InvokeTarget", "Last", nullptr,
                                              0, &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    template <typename T> static MonoObject* Box(MonoClass* klass, T value)
    {
        // The runtime copies the value out of the given address, so the address of a by-value
        // parameter is enough. T must have exactly the layout of klass, as nothing here checks it:
        // three floats for a vector, for instance.
        return mono_value_box(mono_domain_get(), klass, &value);
    }
};

TEST_F(ScriptingInvocationTest, CheckRefusesMissingMethodsAndMismatchedObjectsWithTheirTexts)
{
    const size_t mark = ScriptTestLog::Mark();
    ScriptingInvocation noMethod;
    EXPECT_FALSE(noMethod.Check());
    ScriptingInvocation noObject(Method("NoArguments"));
    EXPECT_FALSE(noObject.Check());
    ScriptingInvocation staticWithObject(Method("Twice"));
    staticWithObject.object = NewTarget();
    staticWithObject.arguments.AddInt(4);
    EXPECT_FALSE(staticWithObject.Check());
    EXPECT_EQ(staticWithObject.InvokeChecked(), nullptr);
    EXPECT_EQ(ScriptTestLog::Count("Failed to call function because it was null", mark), 1);
    EXPECT_EQ(ScriptTestLog::Count(
                  "Failed to call instance function NoArguments because the no object was provided", mark),
              1);
    // Two, because Check refused this call once directly and InvokeChecked refused it again.
    EXPECT_EQ(
        ScriptTestLog::Count("Failed to call static function Twice because an object was provided", mark), 2);

    // Three arguments for two parameters fail silently until adjusted to the method.
    ScriptingInvocation sum(Method("Sum"));
    sum.object = NewTarget();
    sum.arguments.AddInt(19);
    sum.arguments.AddInt(23);
    sum.arguments.AddInt(100);
    // Equal marks before and after Check prove that nothing at all was logged, which is more than
    // the absence of one text.
    const size_t quiet = ScriptTestLog::Mark();
    EXPECT_FALSE(sum.Check());
    EXPECT_EQ(ScriptTestLog::Mark(), quiet);
    // Drops what exceeds the method's parameters: 100 goes, 19 and 23 stay, and the call below
    // returns 42.
    sum.arguments.AdjustToMethod(sum.method);
    ASSERT_TRUE(sum.Check());
    MonoObject* result = sum.InvokeChecked();
    // Unboxing needs a real object, so the test stops here on null.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);
}

TEST_F(ScriptingInvocationTest, AnEleventhArgumentIsRefused)
{
    ScriptingArguments arguments;
    // Each value equals its index, so a slot overwritten by a refused argument would show.
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        EXPECT_TRUE(arguments.AddInt(i));
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_FALSE(arguments.AddInt(10));
    // The limit holds for objects as for numbers. Both refusals are logged, hence the count of 2
    // below.
    EXPECT_FALSE(arguments.AddObject(nullptr));
    EXPECT_EQ(arguments.GetCount(), ScriptingArguments::kMaxArguments);
    EXPECT_EQ(ScriptTestLog::Count("at most 10 arguments", mark), 2);
    // For an int the pointer array holds the address of the value, the form in which the runtime
    // takes value types. The last slot still reads 9, not the refused 10.
    EXPECT_EQ(*static_cast<int*>(arguments.GetPointers()[9]), 9);
}

TEST_F(ScriptingInvocationTest, OneArgumentCallsConvertNumbersAndFallBackToTheLateBoundCall)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    MonoObject* target = NewTarget();
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* expected;
    };
    // Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2, where rounding down would give
    // -3. The string "17" reaches an int parameter as a number, and a method without parameters is
    // called with the argument dropped. The boxed objects are held by this array on the stack,
    // which the collector scans.
    const Case cases[] = {
        {"TakesInt", Box(common.int32, 5), "int 5"},
        {"TakesInt", Box(common.floatSingle, 2.7f), "int 2"},
        {"TakesInt", Box(common.floatSingle, -2.7f), "int -2"},
        {"TakesInt", Box(common.floatDouble, 9.99), "int 9"},
        {"TakesFloat", Box(common.int32, 3), "float tenths 30"},
        {"TakesDouble", Box(common.floatSingle, 1.5f), "double tenths 15"},
        {"TakesInt", reinterpret_cast<MonoObject*>(ScriptingStringNew("17")), "int 17"},
        {"TakesString", reinterpret_cast<MonoObject*>(ScriptingStringNew("text")), "string text"},
        {"TakesObject", Box(common.int32, 8), "object 8"},
        {"TakesVector", Box(common.vector3, std::array<float, 3>{1, 2, 3}), "vector 2"},
        {"TakesBehaviour", NewTarget(), "behaviour InvokeTarget"},
        {"NoArguments", Box(common.int32, 1), "none"},
    };
    for (const Case& c : cases)
    {
        // Starts at null for each case, so an exception is blamed on the call that raised it.
        MonoObject* exception = nullptr;
        CallMethodWithOneArgument(target, Method(c.method), c.argument, "InvokeTarget", 0, &exception);
        EXPECT_EQ(exception, nullptr)
            << c.method << " " << (exception ? DescribeManagedException(exception).c_str() : "");
        EXPECT_EQ(Last(), c.expected) << c.method;
    }

    const size_t mark = ScriptTestLog::Mark();
    MonoObject* exception = nullptr;
    CallMethodWithOneArgument(target, Method("TakesTwo"), Box(common.int32, 1), "InvokeTarget", 0,
                              &exception);
    // A null argument counts as no argument, so the text says "with no parameters" where the call
    // above says "with 1 parameter".
    CallMethodWithOneArgument(target, Method("TakesInt"), nullptr, "InvokeTarget", 0, &exception);
    EXPECT_EQ(ScriptTestLog::Count("Failed to call function TakesTwo of class InvokeTarget\nCalling function "
                                   "TakesTwo with 1 parameter but the function requires 2.",
                                   mark),
              1);
    EXPECT_EQ(ScriptTestLog::Count("Failed to call function TakesInt of class InvokeTarget\nCalling function "
                                   "TakesInt with no parameters but the function requires 1.",
                                   mark),
              1);
}

TEST_F(ScriptingInvocationTest, AThrowIsLoggedOnceAsAnExceptionWithItsStack)
{
    Object* context = Object::Produce(ClassID(Camera));
    ScriptingInvocation invocation(Method("Throws"));
    invocation.object = NewTarget();
    invocation.logContext = context;
    const size_t mark = ScriptTestLog::Mark();
    // Count and CountEntries work from different positions, so each needs its own kind of mark.
    const size_t entries = ScriptTestLog::EntryMark();
    EXPECT_EQ(invocation.Invoke(), nullptr);
    EXPECT_EQ(ScriptTestLog::Count("InvalidOperationException: thrown by a script", mark), 1);
    // The same count by text and by type: both being 1 means the single message was logged as an
    // exception and not a second time as another type.
    EXPECT_EQ(
        ScriptTestLog::CountOfType("InvalidOperationException: thrown by a script", LogType_Exception, mark),
        1);
    // The stack names the throwing method and its caller, each with its place in the source.
    EXPECT_EQ(ScriptTestLog::CountEntries("InvalidOperationException: thrown by a script\n"
                                          "TestGame.InvokeTarget:Thrower() (at ",
                                          entries),
              1)
        << ScriptTestLog::EntriesText(entries);
    // The searched text begins with the end of the Thrower line, so Throws has to follow it
    // directly in the stack.
    EXPECT_EQ(ScriptTestLog::CountEntries(")\nTestGame.InvokeTarget:Throws() (at ", entries), 1)
        << ScriptTestLog::EntriesText(entries);

    ScriptingInvocation returnsTrue(Method("ReturnsTrue"));
    returnsTrue.object = invocation.object;
    MonoObject* exception = nullptr;
    EXPECT_TRUE(returnsTrue.InvokeBool(&exception));
    ScriptingInvocation throwsForBool(Method("ThrowsForBool"));
    throwsForBool.object = invocation.object;
    // With logging off the exception reaches the caller through the slot alone, and the log stays
    // quiet.
    throwsForBool.logException = false;
    const size_t quiet = ScriptTestLog::Mark();
    // False is also what a failed call gives, so a caller has to look at the exception to tell it
    // from a method that returned false.
    EXPECT_FALSE(throwsForBool.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(ScriptTestLog::Count("thrown by a script", quiet), 0);

    // A prefix goes before the message; an exception never thrown has no stack and no line.
    const size_t prefixed = ScriptTestLog::Mark();
    // Builds the exception object without throwing it, which leaves its stack trace empty.
    MonoException* fresh =
        mono_exception_from_name_msg(mono_get_corlib(), "System", "ArgumentException", "fresh");
    // The file and line are looked for in the printed output, so stdout is captured around this
    // one call and given back before the checks.
    testing::internal::CaptureStdout();
    LogScriptingException(reinterpret_cast<MonoObject*>(fresh), 0, "While loading: ");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ScriptTestLog::Count("While loading: ArgumentException: fresh", prefixed), 1);
    // The empty file name sits between the two spaces, and -1 stands for no line.
    EXPECT_NE(printed.find("(Filename:  Line: -1)"), std::string::npos) << printed;
    DestroyObjectHighLevel(context, true);
}

TEST_F(ScriptingInvocationTest, AThreadTheRuntimeDoesNotKnowGetsNoCall)
{
    const size_t mark = ScriptTestLog::Mark();
    ScriptingMethod* method = Method("NoArguments");
    // Made on the test's own thread, since a thread unknown to the runtime must not allocate
    // managed objects.
    MonoObject* target = NewTarget();
    std::thread stranger(
        [&]
        {
            MonoObject* exception = nullptr;
            EXPECT_EQ(InvokeMethodOnAttachedThread(method->monoMethod, target, nullptr, &exception), nullptr);
        });
    // Joining first keeps the captured locals alive for the thread and completes its log message
    // before the count.
    stranger.join();
    EXPECT_EQ(ScriptTestLog::Count("Thread is not attached to scripting runtime", mark), 1);
}

TEST(StackTraceLocation, TheGamesOwnRelativeFrameIsPickedOverEngineFrames)
{
    const char* trace = "ZeltaEngine.Thing:Do() (at /build/engine/Thing.cs:10)\n"
                        "ZeltaEngine.Other:Run() (at /build/engine/Other.cs:20)\n"
                        "Game.Player:Update() (at Assets\\Scripts\\Player.cs:42)\n"
                        "Game.Later:Call() (at Assets/Later.cs:7)\n";
    int line = 0;
    std::string file;
    ASSERT_TRUE(ExtractFileAndLineFromStackTrace(trace, line, file));
    EXPECT_EQ(line, 42);
    EXPECT_EQ(file, "Assets/Scripts/Player.cs");

    ASSERT_TRUE(
        ExtractFileAndLineFromStackTrace("A:B() (at Relative.cs:3)\nC:D() (at Other.cs:4)\n", line, file));
    EXPECT_EQ(line, 3);
    // With no relative path in the trace, an absolute one is taken after all.
    ASSERT_TRUE(ExtractFileAndLineFromStackTrace("A:B() (at /abs/Only.cs:5)\n", line, file));
    EXPECT_EQ(file, "/abs/Only.cs");
    // Preset so that the checks at the end show a failed search leaves both outputs as they were.
    line = -1;
    file.clear();
    EXPECT_FALSE(ExtractFileAndLineFromStackTrace("", line, file));
    EXPECT_FALSE(ExtractFileAndLineFromStackTrace("A:B()\n(at no colon", line, file));
    EXPECT_EQ(line, -1);
    EXPECT_EQ(file, "");
}
} // namespace
