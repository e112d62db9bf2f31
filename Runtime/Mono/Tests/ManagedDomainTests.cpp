// End to end: the data folder built by CMake (runtime library, engine assembly, a game assembly of
// test scripts, a native plug-in) is loaded as the player loads it, and native code calls into the
// game's scripts. The runtime starts once per process (ScriptTestSupport.h).

#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

#include <map>

namespace
{
// Calls the started managed runtime from native code and checks what comes back: resolved entry
// points, loaded assemblies, results, log lines, command line arguments, class kinds, live objects
// and plug-in calls. Nearly all of it goes through InvokeManagedStaticMethod, which answers
// success and hands over the result object separately. The tests share one runtime in one process,
// so the one that shuts it down works in a child process, and the one that fills managed statics
// clears them again.
const char* const kGameAssembly = kTestGameAssembly;

bool LoggedLineContaining(const std::string& text)
{
    return ScriptTestLog::Contains(text);
}

class ManagedDomain : public ScriptRuntimeTest
{
protected:
    static std::string InvokeForString(const char* className, const char* methodName)
    {
        MonoObject* result = nullptr;
        EXPECT_TRUE(
            InvokeManagedStaticMethod(kGameAssembly, "TestGame", className, methodName, nullptr, 0, &result));
        // A method that returned null and a call that failed both come out as an empty string; the
        // failed call is also reported by the expectation above.
        if (result == nullptr)
            return std::string();
        // Mono allocates this buffer for the caller, so it is copied into a std::string and then
        // released with g_free.
        char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
        std::string value = text;
        g_free(text);
        return value;
    }
};

TEST_F(ManagedDomain, EveryEntryPointResolvesAndTheGameAssembliesAreLoaded)
{
    int count;
    const MonoFunctionEntry* entries = GetMonoFunctionEntries(count);
    // Each entry holds the address of a function pointer variable, so one dereference reads the
    // resolved function. The name in the message tells which one is missing.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(*entries[i].pointer, nullptr) << entries[i].name;
    EXPECT_TRUE(IsManagedDomainStarted());
    EXPECT_NE(GetManagedAssemblyImage("ZeltaEngine.dll"), nullptr);
    EXPECT_NE(GetManagedAssemblyImage(kGameAssembly), nullptr);
    EXPECT_EQ(GetManagedAssemblyImage("Missing.dll"), nullptr);
    EXPECT_EQ(GetManagedAssemblyImage("NotAnAssembly.dll"), nullptr); // reported, the others loaded
    // Scripts run in the root domain; no second domain is created for the game.
    EXPECT_EQ(mono_domain_get(), mono_get_root_domain());
    // The data folder is self-contained: the runtime's own assemblies come from it too.
    EXPECT_EQ(std::string(mono_image_get_filename(mono_get_corlib())),
              std::string(MONO_TEST_DATA_FOLDER) + "/Managed/mscorlib.dll");
    EXPECT_EQ(GetManagedAssemblyImage("mscorlib.dll"), nullptr); // the runtime's, never loaded twice
}

// The engine calls the runtime from threads that sit in its GC-safe state between calls (the main
// thread among them). Every call must still run in managed state: a runtime function that takes a
// contended lock from the safe state aborts the process, and one that allocates there races the
// collector. A script thread keeps the class loader's lock busy while the main thread sets up every
// corlib class through functions that take that lock.
TEST_F(ManagedDomain, EngineCallsRunInManagedStateWhileAScriptThreadLoadsClasses)
{
    const int kTypeDefinitionTable = 2;
    // A metadata token carries its table in the top byte and the row in the lower three: row 5 of
    // table 2 is 0x02000005.
    const uint32_t kTypeDefinitionToken = 0x02000000;
    // The script thread has to be running before the loop begins, or nothing would compete for the
    // lock.
    ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "LoaderTraffic", "Start", nullptr, 0));
    MonoImage* corlib = mono_get_corlib();
    const int rows = mono_image_get_table_rows(corlib, kTypeDefinitionTable);
    size_t methods = 0, properties = 0;
    // Metadata rows count from 1, as row 0 means no entry, so the last row is included.
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(corlib, kTypeDefinitionToken | uint32_t(row));
        // A row whose class cannot be loaded is skipped; the lower bounds at the end make sure
        // that enough were visited.
        if (klass == nullptr)
            continue;
        void* iterator = nullptr;
        while (mono_class_get_methods(klass, &iterator) != nullptr)
            ++methods;
        // The iterator holds the position of one walk and must be null again before another kind
        // of member is walked.
        iterator = nullptr;
        while (mono_class_get_properties(klass, &iterator) != nullptr)
            ++properties;
        // The result is null for a class without attributes, and otherwise belongs to the caller,
        // who frees it.
        if (MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass))
            mono_custom_attrs_free(attributes);
    }
    MonoObject* made = nullptr;
    // Stopped only after the loop, so both threads were loading during all of it. The result is a
    // boxed int.
    ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "LoaderTraffic", "Stop", nullptr, 0, &made));
    ASSERT_NE(made, nullptr);
    // A count above zero shows that the script thread really did work.
    EXPECT_GT(*static_cast<int*>(mono_object_unbox(made)), 0);
    // These bounds keep the test from passing on a loop that found next to nothing.
    EXPECT_GT(rows, 1000);
    EXPECT_GT(methods, 10000u);
    EXPECT_GT(properties, 1000u);
}

TEST_F(ManagedDomain, StaticMethodRunsWithArgumentsAndReturnsItsResult)
{
    int a = 19, b = 23;
    // Value types are passed by address, and the int result comes back boxed: 19 + 23 is read out
    // of the object as 42.
    void* arguments[] = {&a, &b};
    MonoObject* result = nullptr;
    ASSERT_TRUE(
        InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "Add", arguments, 2, &result));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);
}

TEST_F(ManagedDomain, ScriptLogLinesReachTheLogChannel)
{
    ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "LogHello", nullptr, 0));
    EXPECT_TRUE(LoggedLineContaining("Hello from managed code"));
    EXPECT_TRUE(LoggedLineContaining("42"));
}

TEST_F(ManagedDomain, ScriptsFormatNumbers)
{
    ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "LogFloat", nullptr, 0));
    // 2.5 and 0.125 are exact in binary, so rounding cannot change the expected text.
    EXPECT_TRUE(LoggedLineContaining("float 2.5 0.125"));
}

TEST_F(ManagedDomain, FailedInvocationsAreReportedNotThrown)
{
    // A managed exception ends as a false answer and a log entry and does not travel into the
    // native caller.
    EXPECT_FALSE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "Throw", nullptr, 0));
    EXPECT_TRUE(LoggedLineContaining("InvalidOperationException: thrown on purpose"));
    EXPECT_FALSE(
        InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "NoSuchMethod", nullptr, 0));
    // The array is null although the count is 2, so the class lookup must fail before an argument
    // is read.
    EXPECT_FALSE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "NoSuchClass", "Add", nullptr, 2));
    EXPECT_FALSE(InvokeManagedStaticMethod("Missing.dll", "", "C", "M", nullptr, 0));
}

// The child run of CommandLineArgumentsReachTheDomainAsUtf8: checks the argument its parent gave it.
TEST_F(ManagedDomain, CommandLineArgumentsReachTheDomain)
{
    std::string arguments = InvokeForString("ManagedTests", "CommandLine");
    EXPECT_NE(arguments.find("MonoTests"), std::string::npos) << arguments;
    // Only the child run has this variable; in an ordinary run the check of the program name above
    // is all there is.
    if (const char* expected = getenv("MONO_TEST_EXPECTED_ARGUMENT"))
    {
        // The leading newline ties the match to the start of an argument instead of the middle of
        // one.
        EXPECT_NE(arguments.find(std::string("\n") + expected), std::string::npos) << arguments;
    }
}

TEST(ManagedDomainCommandLine, NonAsciiArgumentsReachTheDomainAsUtf8)
{
    // The literal is split after \x9F because the e that follows is a hex digit and would be read
    // as part of the escape.
    const char* argument = "Gr\xC3\xBC\xC3\x9F"
                           "e-\xE6\x97\xA5\xE6\x9C\xAC";
    // The same bytes go to the child as an environment variable and as an argument, so it can
    // compare the two.
    RunTestInChild("ManagedDomain.CommandLineArgumentsReachTheDomain",
                   std::string("MONO_TEST_EXPECTED_ARGUMENT=") + argument, {argument});
}

TEST_F(ManagedDomain, ClassKindExtensionsTellGenericInterfaceAndAbstractClasses)
{
    // Metadata names a generic class with a backtick and its number of type parameters, here one.
    MonoClass* generic = GameClass("Generic`1");
    MonoClass* interfaceClass = GameClass("IThing");
    MonoClass* abstractClass = GameClass("AbstractThing");
    MonoClass* plain = GameClass("Tagged");
    ASSERT_TRUE(generic && interfaceClass && abstractClass && plain);
    MonoClassField* field = mono_class_get_field_from_name(GameClass("Holder"), "list");
    ASSERT_NE(field, nullptr);
    // An inflated class has no type definition of its own to look up by name, so it is taken from
    // the type of a field.
    MonoClass* inflated = mono_class_from_mono_type(mono_field_get_type(field)); // List<Tagged>

    // The open definition is generic and not inflated, the list with its argument filled in is the
    // reverse, and an ordinary class is neither.
    EXPECT_TRUE(mono_class_is_generic(generic));
    EXPECT_FALSE(mono_class_is_inflated(generic));
    EXPECT_FALSE(mono_class_is_generic(inflated));
    EXPECT_TRUE(mono_class_is_inflated(inflated));
    EXPECT_FALSE(mono_class_is_generic(plain));
    EXPECT_FALSE(mono_class_is_inflated(plain));

    EXPECT_TRUE(mono_zelta_class_is_interface(interfaceClass));
    // An abstract class must not pass for an interface.
    EXPECT_FALSE(mono_zelta_class_is_interface(abstractClass));
    EXPECT_TRUE(mono_zelta_class_is_abstract(abstractClass));
    EXPECT_FALSE(mono_zelta_class_is_abstract(plain));
}

// ---------------------------------------------------------------------------------------------------
// The liveness calculation
// ---------------------------------------------------------------------------------------------------

struct LivenessReport
{
    // Has no initial value: it must be set before the calculation starts, as the callback reads
    // objects through it.
    MonoClassField* tagField;
    // The largest batch seen, compared with the limit given when the calculation begins.
    int maxBatch = 0;
    std::map<int, int> timesReported; // tag -> count
};

// Called with one batch at a time, so it adds to the report and never resets it.
void RecordLiveObjects(MonoObject** objects, int count, void* userData)
{
    LivenessReport& report = *static_cast<LivenessReport*>(userData);
    report.maxBatch = std::max(report.maxBatch, count);
    for (int i = 0; i < count; ++i)
    {
        // If the read left the tag alone, the object would be counted under -1 and upset the
        // comparison.
        int tag = -1;
        mono_field_get_value(objects[i], report.tagField, &tag);
        ++report.timesReported[tag];
    }
}

TEST_F(ManagedDomain, LivenessReachesEveryEngineObjectOnceFromRootsAndStatics)
{
    MonoObject* holder = nullptr;
    ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "MakeGraph", nullptr, 0,
                                          &holder));
    // The second argument pins the object: it stays alive and at this address while native code
    // holds the bare pointer.
    uint32_t pin = mono_gchandle_new(holder, 1);
    ASSERT_TRUE(
        InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "FillStatics", nullptr, 0));

    LivenessReport report;
    report.tagField = mono_class_get_field_from_name(GameClass("Tagged"), "tag");
    ASSERT_NE(report.tagField, nullptr);
    MonoClass* engineObject =
        mono_class_from_name(GetManagedAssemblyImage("ZeltaEngine.dll"), "ZeltaEngine", "Object");
    // With at most 3 objects a batch, the nine reached from the root need at least three
    // callbacks.
    void* state = mono_zelta_liveness_calculation_begin(engineObject, 3, RecordLiveObjects, &report);
    ASSERT_NE(state, nullptr);

    mono_zelta_liveness_calculation_from_root(holder, state);
    // A copy, because the report goes on filling during the later walks.
    std::map<int, int> fromRoot = report.timesReported;
    std::map<int, int> expectedFromRoot = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                                           {6, 1}, {7, 1}, {8, 1}, {9, 1}};
    EXPECT_EQ(fromRoot, expectedFromRoot);

    // The state remembers what it has reported. The statics add tags 20 to 22, and walking the
    // same root again must raise no count.
    mono_zelta_liveness_calculation_from_statics(state);
    mono_zelta_liveness_calculation_from_root(holder, state); // nothing new
    mono_zelta_liveness_calculation_end(state);
    EXPECT_EQ(report.timesReported[20], 1);
    EXPECT_EQ(report.timesReported[21], 1);
    EXPECT_EQ(report.timesReported[22], 1);
    // Uses count() because operator[] would insert tag 100 with 0, and the loop below would then
    // fail on it.
    EXPECT_EQ(report.timesReported.count(100), 0u);
    for (const auto& [tag, times] : report.timesReported)
        EXPECT_EQ(times, 1) << "tag " << tag;
    EXPECT_LE(report.maxBatch, 3);

    // The handle is given up only after the calculation has ended; clearing the statics then lets
    // go of the rest.
    mono_gchandle_free(pin);
    ASSERT_TRUE(
        InvokeManagedStaticMethod(kGameAssembly, "TestGame", "ManagedTests", "ClearStatics", nullptr, 0));
}

// ---------------------------------------------------------------------------------------------------
// Native plug-ins bound from scripts
// ---------------------------------------------------------------------------------------------------

// The domain start installs the plug-in finder: nothing else is set up here.
TEST_F(ManagedDomain, ScriptsBindToPluginsOfThePluginFolderWhichAreRegisteredOnce)
{
    // The second round calls a plug-in that is already loaded: the result is the same and the
    // count below stays 1.
    for (int call = 0; call < 2; ++call)
    {
        MonoObject* result = nullptr;
        ASSERT_TRUE(InvokeManagedStaticMethod(kGameAssembly, "TestGame", "PluginTests", "CallPlugin", nullptr,
                                              0, &result));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);
    }
    EXPECT_EQ(GetNativePluginCount(), 1);
}

// The runtime cannot start again in this process: the clean-up runs in a child.
TEST_F(ManagedDomain, CleanupAndUnloadLeaveNothingResolved)
{
    // The parent process leaves here once the child has run; only the child goes on to shut the
    // runtime down.
    if (RanInChild())
        return;
    CleanupManagedDomain();
    EXPECT_FALSE(IsManagedDomainStarted());
    UnloadManagedRuntime();
    int count;
    const MonoFunctionEntry* entries = GetMonoFunctionEntries(count);
    // The mirror of the entry point test: after the unload each function pointer must be null
    // again, so none leads into the unloaded library.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(*entries[i].pointer, nullptr) << entries[i].name;
}
} // namespace
