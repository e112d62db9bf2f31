// The runtime loader's failures: what it reports for a missing or incomplete runtime library, and
// that it leaves nothing loaded behind.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoLoader.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include "Runtime/Mono/Tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The error lines LoadManagedRuntime appended, one string each.
std::vector<std::string> LoadAndCollectErrors(const std::string& libraryPath, bool& result,
                                              const std::string& dataFolder = MONO_TEST_DATA_FOLDER)
{
    // The log text is copied before the load because messages accumulate in it. Cutting off that
    // many leading characters later leaves only what this load appended, which holds as long as
    // the load never shortens the log.
    std::string before = GetErrorMessages().c_str();
    EngineString data = dataFolder.c_str();
    EngineStringArray searchPaths;
    // Both search folders and the etc folder derive from the same data folder, so a test can
    // redirect the whole load by passing another one.
    searchPaths.push_back(data + "/Managed");
    searchPaths.push_back(data + "/Mono");
    result =
        LoadManagedRuntime(searchPaths, data + "/Mono/etc", EngineString(libraryPath.c_str()), nullptr, 0);
    std::string added = std::string(GetErrorMessages().c_str()).substr(before.size());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < added.size())
    {
        // Messages end in "\r\n". For "a\r\nb\r\n" the first pass finds end 1, stores "a" and
        // moves start to 3; the second stores "b" and moves start to 6, the size, which ends the
        // loop. A last line without a terminator runs to the end of the text, and empty lines are
        // dropped.
        size_t end = added.find("\r\n", start);
        if (end == std::string::npos)
            end = added.size();
        if (end > start)
            lines.push_back(added.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void ExpectNoEntryPointResolved()
{
    int count;
    const MonoFunctionEntry* entries = GetMonoFunctionEntries(count);
    // Each entry holds the address of a function pointer variable, so the dereference reads the
    // variable itself. EXPECT lets the loop go on and name every pointer still set.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(*entries[i].pointer, nullptr) << entries[i].name;
}
} // namespace

TEST(MonoLoader, TheEntryPointListHoldsEveryRuntimeFunctionOnce)
{
    int count;
    const MonoFunctionEntry* entries = GetMonoFunctionEntries(count);
    // This must be an ASSERT: the fixed indexes below, up to 177, are only valid once the count is
    // confirmed.
    ASSERT_EQ(count, 187);
    EXPECT_STREQ(entries[0].name, "mono_thread_suspend_all_other_threads");
    EXPECT_STREQ(entries[175].name, "g_free");
    EXPECT_STREQ(entries[177].name, "mono_trace_set_mask_string");
    // Starting j at i + 1 compares each pair once and never an entry with itself.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_STRNE(entries[i].name, entries[j].name);
}

TEST(MonoLoader, MissingLibraryIsReportedWithItsPathAndNoEntryPointLines)
{
    if (RanInChild())
        return;
    std::string path = std::string(MONO_TEST_DATA_FOLDER) + "/Mono/missing/libmono-2.0.so";
    bool result = true;
    std::vector<std::string> lines = LoadAndCollectErrors(path, result);
    EXPECT_FALSE(result);
    // Exactly one line also proves that no per-function messages follow a failed library load, and
    // it guards the lines[0] access.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Unable to load mono library from \"" + path + "\" (error = 2).");
    ExpectNoEntryPointResolved();
}

TEST(MonoLoader, LibraryLackingTwoEntryPointsReportsBothInListOrderAndIsReleased)
{
    if (RanInChild())
        return;
    bool result = true;
    std::vector<std::string> lines = LoadAndCollectErrors(MONO_TEST_INCOMPLETE_RUNTIME, result);
    EXPECT_FALSE(result);
    // Comparing whole vectors checks text, order and number, so an extra message fails the test
    // too.
    std::vector<std::string> expected = {"mono: function mono_jit_init_version not found",
                                         "mono: function mono_custom_attrs_free not found"};
    EXPECT_EQ(lines, expected);
    ExpectNoEntryPointResolved();
}

// Debian's runtime on its own lacks the engine's extensions and a few older entry points: each is
// named, the domain is never started.
TEST(MonoLoader, PlainSystemRuntimeIsRefusedNamingWhatItLacks)
{
    if (RanInChild())
        return;
    bool result = true;
    std::vector<std::string> lines = LoadAndCollectErrors("/usr/lib/libmono-2.0.so", result);
    EXPECT_FALSE(result);
    // front() and back() are undefined on an empty vector, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "mono: function mono_thread_suspend_all_other_threads not found");
    EXPECT_EQ(lines.back(), "mono: function g_free not found");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line has this prefix.
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("mono: function ", 0), 0u) << line;
    ExpectNoEntryPointResolved();
}

// The runtime ends the process when it finds no core library; the domain start refuses first.
TEST(MonoLoader, DataFolderWithoutTheCoreLibraryFailsToInitialize)
{
    if (RanInChild())
        return;
    TemporaryTestFolder data;
    namespace fs = std::filesystem;
    // The core library is removed from a private copy, leaving the shared test data intact for the
    // other tests.
    fs::copy(MONO_TEST_DATA_FOLDER, data.Path(), fs::copy_options::recursive);
    fs::remove(data / "Managed/mscorlib.dll");
    bool result = true;
    std::vector<std::string> lines = LoadAndCollectErrors(data / "Mono/libmono-2.0.so", result, data.Path());
    EXPECT_FALSE(result);
    // No "function ... not found" line is expected here, so the load must get past the entry
    // points and fail afterwards; the check below then shows that the pointers are null again.
    std::vector<std::string> expected = {"mono: mscorlib.dll not found in \"" + (data / "Managed") + "\"",
                                         "mono: initialization failed"};
    EXPECT_EQ(lines, expected);
    ExpectNoEntryPointResolved();
}

TEST(MonoLoader, UnloadWithNothingLoadedIsHarmless)
{
    if (RanInChild())
        return;
    // The second call covers unloading again straight after an unload.
    UnloadManagedRuntime();
    UnloadManagedRuntime();
    ExpectNoEntryPointResolved();
}
