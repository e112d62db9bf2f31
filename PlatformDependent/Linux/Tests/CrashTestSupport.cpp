/*
 * Runs code in child processes by two routes: a fork that shares this process's memory, and a new
 * start of this executable whose argument travels in an environment variable. Both end in a raw
 * wait status, which is decoded separately into an exit code. The remaining helpers read what a
 * child left on disk and return plain text or sorted names that tests can compare directly.
 */
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"

#include "PlatformDependent/Linux/FilePaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const kFreshProcessVariable = "ZELTA_TEST_FRESH_PROCESS_ARGUMENT";
} // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : m_Name(name)
{
    // The old value is copied because the pointer from getenv may not survive the setenv below.
    // The flag tells a variable that was unset from one set to an empty text, so the destructor
    // restores either exactly.
    const char* previous = getenv(name);
    m_HadValue = previous != nullptr;
    if (m_HadValue)
        m_Previous = previous;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_HadValue)
        setenv(m_Name.c_str(), m_Previous.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

int RunInChildProcess(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        body();
        // A body that returns counts as exit code 0. _exit skips the exit handlers and stream
        // buffers inherited from the parent, which would otherwise run or be flushed twice.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

pid_t StartCaseInFreshProcess(const char* caseName, const std::string& argument)
{
    std::string executable = GetExecutablePath().c_str();
    std::string filter = std::string("--gtest_filter=") + caseName;
    char* arguments[] = {executable.data(), filter.data(), nullptr};
    const std::string name = std::string(kFreshProcessVariable) + "=";
    std::string variable = name + argument;
    std::vector<char*> environment;
    // An inherited copy of the variable is dropped, so the child finds just the new one. The
    // compared text ends in "=", which keeps variables whose longer names merely begin the same.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind(name, 0) != 0)
            environment.push_back(*entry);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, executable.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    return child;
}

int RunCaseInFreshProcess(const char* caseName, const std::string& argument)
{
    const pid_t child = StartCaseInFreshProcess(caseName, argument);
    // Stays -1 when the start failed; ExitedWith is false for that value whatever the code.
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return status;
}

const char* GetFreshProcessArgument()
{
    return getenv(kFreshProcessVariable);
}

void CaptureStandardErrorWithoutDisplay(const std::string& errorPath)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (freopen(errorPath.c_str(), "w", stderr) == nullptr)
        _exit(2);
}

bool ExitedWith(int status, int code)
{
    // The exit code means something only after a normal exit, so a child ended by a signal matches
    // no code.
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool ReadUtf16IniFile(const std::string& path, std::string& text)
{
    const std::string bytes = ReadWholeFile(path);
    text.clear();
    if (bytes.size() < 2 || (unsigned char)bytes[0] != 0xFF || (unsigned char)bytes[1] != 0xFE)
        return false;
    // An odd last byte is ignored. The low byte comes first: 0x41 0x00 gives 'A', while a unit of
    // 0x80 or more becomes '?', so a surrogate pair yields two.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        const unsigned unit = (unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8;
        text += unit < 0x80 ? (char)unit : '?';
    }
    return true;
}

std::vector<std::string> ListFolder(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(directory))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                names.push_back(entry->d_name);
        closedir(directory);
    }
    // readdir promises no order. A folder that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}
