#pragma once
// The script runtime as the player starts it, for the MonoTests: the engine's object model, the
// managed runtime from the data folder CMake builds (engine assembly, the test game's assembly, a
// file that is no assembly) and a MonoManager in the manager context that has loaded the assemblies.
// The runtime starts once per process and cannot start again, so every test of the executable
// shares it; tests that must end it run in a child process (RunThisTestInChild).

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// ---- the log --------------------------------------------------------------------------------------------
class ScriptTestLog
{
public:
    static void Record(LogType type, const char* format, va_list arguments)
    {
        char line[4096];
        vsnprintf(line, sizeof(line), format, arguments);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(line);
        Types().push_back(type);
    }
    // The lines of that type logged since the mark that contain the text.
    static int CountOfType(const std::string& text, LogType type, size_t from)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (size_t i = from; i < Lines().size(); ++i)
            count += Types()[i] == type && Lines()[i].find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The number of lines logged so far: a mark to look from.
    static size_t Mark()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines().size();
    }
    // The lines logged since the mark that contain the text.
    static int Count(const std::string& text, size_t from = 0)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (size_t i = from; i < Lines().size(); ++i)
            count += Lines()[i].find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    static bool Contains(const std::string& text, size_t from = 0) { return Count(text, from) > 0; }
    // The log callback's view: each entry's message and stack trace.
    static void RecordEntry(const char* message, const char* stackTrace, LogType)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Entries().push_back(std::string(message) + "\n" + (stackTrace != nullptr ? stackTrace : ""));
    }
    static size_t EntryMark()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Entries().size();
    }
    // The entries (message, line feed, stack trace) since the mark that contain the text.
    static int CountEntries(const std::string& text, size_t from)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (size_t i = from; i < Entries().size(); ++i)
            count += Entries()[i].find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    static std::string EntriesText(size_t from)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::string text;
        for (size_t i = from; i < Entries().size(); ++i)
            text += "[" + Entries()[i] + "]";
        return text;
    }
    // Everything logged since the mark, as one text (an entry may reach the listeners in pieces).
    static std::string Text(size_t from)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::string text;
        for (size_t i = from; i < Lines().size(); ++i)
            text += Lines()[i];
        return text;
    }
    static std::vector<std::string> Since(size_t from)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return std::vector<std::string>(Lines().begin() + long(from), Lines().end());
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static std::vector<std::string>& Entries()
    {
        static std::vector<std::string> s_Entries;
        return s_Entries;
    }
    static std::vector<LogType>& Types()
    {
        static std::vector<LogType> s_Types;
        return s_Types;
    }
};

// Puts another manager into the context while it lives, then the previous one back.
class ScopedMonoManager
{
public:
    explicit ScopedMonoManager(MonoManager& manager) : m_Previous(GetMonoManagerPtr())
    {
        SetManagerPtrInContext(ManagerContext::kMonoManager, &manager);
    }
    ~ScopedMonoManager() { SetManagerPtrInContext(ManagerContext::kMonoManager, m_Previous); }

private:
    MonoManager* m_Previous;
};

inline void RegisterTestLogListeners()
{
    AddLogListener(ScriptTestLog::Record);
    RegisterLogCallback(ScriptTestLog::RecordEntry, true);
}

// Starts everything once; true when the runtime and the manager's assemblies are there.
inline bool StartScriptRuntimeForTests()
{
    return StartScriptRuntime(MONO_TEST_DATA_FOLDER, RegisterTestLogListeners);
}

class ScriptRuntimeTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(StartScriptRuntimeForTests()); }

    static MonoClass* GameClass(const char* name)
    {
        MonoImage* image = GetManagedAssemblyImage(kTestGameAssembly);
        return image != nullptr ? mono_class_from_name(image, "TestGame", name) : nullptr;
    }
    static MonoClass* EngineClass(const char* name) { return GetEngineClass(name, true); }
    // A script asset of a class of the test game, registered with the script manager.
    static MonoScript& Script(const char* className)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames(className, "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        return *script;
    }
};

// Runs one test of this executable in a child process with the extra environment variable set, and
// expects it to pass.
inline void RunTestInChild(const std::string& testName, const std::string& variable,
                           const std::vector<std::string>& extraArguments = {})
{
    std::string filter = "--gtest_filter=" + testName;
    std::string self = GetExecutablePath().c_str();
    std::vector<std::string> arguments = extraArguments;
    std::vector<char*> argv = {self.data(), filter.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string environmentVariable = variable;
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.push_back(environmentVariable.data());
    environment.push_back(nullptr);
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// In the parent: runs the current test again in a child process, expects it to pass and answers true
// (the parent's part is done). In that child: false, and the test goes on. For tests that load or end
// the runtime, which the process's shared runtime must not see.
inline bool RanInChild()
{
    if (getenv("MONO_TEST_CHILD") != nullptr)
        return false;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    RunTestInChild(std::string(info->test_suite_name()) + "." + info->name(), "MONO_TEST_CHILD=1");
    return true;
}
