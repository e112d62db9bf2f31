#pragma once
// Helpers of the crash tests: child processes that crash, and readers of what they leave behind.

#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Sets (or, with null, removes) an environment variable for one scope and puts it back after.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_HadValue;
};

// Runs body in a forked child and returns the raw wait status. A forked child holds all of this
// process's memory: a body that ends through exit() runs the sanitizer build's leak check on that too,
// so such a body runs in a fresh process instead (below).
int RunInChildProcess(const std::function<void()>& body);
// Starts this test executable again, running only the named case, which finds the argument with
// GetFreshProcessArgument (and skips itself without one). The new process holds only the memory of its
// own start and case, so its leak check at exit covers only what the case left. Returns the process,
// or -1 when it could not start.
pid_t StartCaseInFreshProcess(const char* caseName, const std::string& argument);
// Starts the case as above and returns the raw wait status once it has ended (-1 when it never ran).
int RunCaseInFreshProcess(const char* caseName, const std::string& argument);
// In a case started by StartCaseInFreshProcess: its argument; otherwise null.
const char* GetFreshProcessArgument();
// In a child process: no display to show a box on (DISPLAY and WAYLAND_DISPLAY removed), and standard
// error written to the file; the child ends with code 2 when the file cannot be opened.
void CaptureStandardErrorWithoutDisplay(const std::string& errorPath);
bool ExitedWith(int status, int code);

// "report.ini" is UTF-16 little-endian with a byte-order mark; this gives its text as UTF-8 (ASCII
// is all the tests need) and false when the mark is missing.
bool ReadUtf16IniFile(const std::string& path, std::string& text);
// The entries of folder whose names start with prefix, sorted.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& prefix);
