#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Platform/Window/Window.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/LogFile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A start-up that fails the way the player's does: three collected errors, then the fatal dialog.
void FailStartUp(const std::string& logPath, bool noDialogs)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetLogFilePath(logPath.c_str());
    OpenLogFile();
    SetNoDialogs(noDialogs);
    AppendErrorMessage("This product requires a SSE2 capable CPU to run.");
    AppendErrorMessage("Error %d of %s", 2, "three");
    AppendErrorMessage("Data folder not found");
    ExitWithErrorDialog("SSE2 required");
}

// A block this process holds without pointing to it, for its lifetime: what a system library leaves
// behind looks the same to the sanitizer build's leak check. It is found and freed again at the end.
class UnreachableBlock
{
public:
    UnreachableBlock() : m_Hidden(Hide(Allocate())) {}
    ~UnreachableBlock() { free(reinterpret_cast<void*>(Hide(m_Hidden))); }
    UnreachableBlock(const UnreachableBlock&) = delete;
    UnreachableBlock& operator=(const UnreachableBlock&) = delete;

private:
    // Allocated in a frame of its own, so that no live frame keeps the address.
    __attribute__((noinline)) static uintptr_t Allocate() { return reinterpret_cast<uintptr_t>(malloc(128)); }
    static uintptr_t Hide(uintptr_t value) { return ~value; }
    uintptr_t m_Hidden;
};
} // namespace

// The cases that end the process through exit() run in a fresh process each (RunCaseInFreshProcess), as
// the cases of this suite, which the tests below start with the folder or display they use.
TEST(ProcessEntryInFreshProcess, StartUpFailsWithNoDialogs)
{
    if (GetFreshProcessArgument() == nullptr)
        GTEST_SKIP() << "run by ProcessEntry.FatalErrorWithNoDialogsExitsWithCodeOneAndTheTextInTheLog";
    FailStartUp(std::string(GetFreshProcessArgument()) + "/player.log", true);
}

TEST(ProcessEntryInFreshProcess, StartUpFailsWithoutDisplay)
{
    if (GetFreshProcessArgument() == nullptr)
        GTEST_SKIP() << "run by ProcessEntry.FatalErrorWithoutDisplayWritesTheDialogTextToTheLog";
    FailStartUp(std::string(GetFreshProcessArgument()) + "/player.log", false);
}

TEST(ProcessEntryInFreshProcess, StartUpFailsBeforeTheLogOpens)
{
    if (GetFreshProcessArgument() == nullptr)
        GTEST_SKIP() << "run by ProcessEntry.FatalErrorBeforeTheLogOpensReachesStandardError";
    const std::string folder = GetFreshProcessArgument();
    CaptureStandardErrorWithoutDisplay(folder + "/stderr.txt");
    if (freopen((folder + "/stdout.txt").c_str(), "w", stdout) == nullptr)
        _exit(2);
    SetLogFilePath((folder + "/player.log").c_str());
    SetNoDialogs(false);
    AppendErrorMessage("mono: initialization failed");
    ExitWithErrorDialog("Failed to load mono");
}

// The error dialog on the display named, waiting for an answer.
TEST(ProcessEntryInFreshProcess, ErrorDialogWaits)
{
    if (GetFreshProcessArgument() == nullptr)
        GTEST_SKIP() << "run by ProcessEntry.TerminationSignalWhileTheErrorDialogWaitsExitsWithCodeOne";
    setenv("DISPLAY", GetFreshProcessArgument(), 1);
    unsetenv("WAYLAND_DISPLAY");
    SetNoDialogs(false);
    InstallCloseSignalHandlers();
    AppendErrorMessage("InitializeEngineGraphics failed");
    ExitWithErrorDialog("Failed to initialize player");
}

TEST(ProcessEntry, AppendedErrorsAreJoinedWithLineBreaks)
{
    // Tests run before this one in the same process may have collected errors of their own.
    EngineString expected = GetErrorMessages();
    if (!expected.empty())
        expected += "\r\n";
    expected += "first\r\nsecond 2\r\nthird";
    AppendErrorMessage("first");
    AppendErrorMessage("second %d", 2);
    AppendErrorMessage("third");
    EXPECT_EQ(expected, GetErrorMessages());
}

TEST(ProcessEntry, LongErrorMessageIsCut)
{
    const std::string longText(5000, 'x');
    TemporaryTestFolder folder;
    const int status = RunInChildProcess(
        [&]
        {
            AppendErrorMessage("%s", longText.c_str());
            const EngineString errors = GetErrorMessages();
            const size_t start = errors.rfind("\r\n");
            _exit(errors.size() - (start == EngineString::npos ? 0 : start + 2) == 2047 ? 0 : 1);
        });
    EXPECT_TRUE(ExitedWith(status, 0)) << status;
}

// Whatever this process holds, the failing start-up's exit code and log are its own.
TEST(ProcessEntry, FatalErrorWithNoDialogsExitsWithCodeOneAndTheTextInTheLog)
{
    const UnreachableBlock heldByThisProcess;
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    const int status =
        RunCaseInFreshProcess("ProcessEntryInFreshProcess.StartUpFailsWithNoDialogs", folder.Path());
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    EXPECT_EQ("This product requires a SSE2 capable CPU to run.\nError 2 of three\nData folder not found\n",
              ReadWholeFile(logPath));
}

TEST(ProcessEntry, FatalErrorWithoutDisplayWritesTheDialogTextToTheLog)
{
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    const int status =
        RunCaseInFreshProcess("ProcessEntryInFreshProcess.StartUpFailsWithoutDisplay", folder.Path());
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    const std::string log = ReadWholeFile(logPath);
    // The details hold the errors collected in the process: the three of this start-up.
    const size_t dialog = log.find("Error: SSE2 required\n\nDetails:\n");
    ASSERT_NE(std::string::npos, dialog) << log;
    EXPECT_NE(std::string::npos,
              log.find("This product requires a SSE2 capable CPU to run.\r\nError 2 of three\r\n"
                       "Data folder not found\n",
                       dialog))
        << log;
}

// Before the log file opens (the player settings choose it) the log is standard output, which need not
// be where the user looks: the fatal error reaches standard error as well.
TEST(ProcessEntry, FatalErrorBeforeTheLogOpensReachesStandardError)
{
    TemporaryTestFolder folder;
    const std::string errorPath = folder / "stderr.txt";
    const int status =
        RunCaseInFreshProcess("ProcessEntryInFreshProcess.StartUpFailsBeforeTheLogOpens", folder.Path());
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    EXPECT_NE(std::string::npos,
              ReadWholeFile(errorPath).find("Error: Failed to load mono\n\nDetails:\n"))
        << ReadWholeFile(errorPath);
}

namespace
{
// An X display that takes connections and never answers: a message box shown on it waits for good.
class SilentDisplay
{
public:
    SilentDisplay()
    {
        // Made as X servers make it, open to every user, for one that may start later.
        if (mkdir(kSocketFolder, 01777) == 0)
            chmod(kSocketFolder, 01777);
        for (int number = 600 + getpid() % 300; number < 1000 && m_Listener < 0; ++number)
        {
            const std::string path = std::string(kSocketFolder) + "/X" + std::to_string(number);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd, 4) == 0)
            {
                m_Listener = fd;
                m_Path = path;
                m_Name = ":" + std::to_string(number);
            }
            else
                close(fd);
        }
    }
    ~SilentDisplay()
    {
        if (m_Connection >= 0)
            close(m_Connection);
        if (m_Listener >= 0)
        {
            close(m_Listener);
            unlink(m_Path.c_str());
        }
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& GetName() const { return m_Name; }
    // Takes the first connection (kept open, never answered) within the time.
    bool WaitForConnection(int milliseconds)
    {
        pollfd waiting = {m_Listener, POLLIN, 0};
        if (m_Listener < 0 || poll(&waiting, 1, milliseconds) != 1)
            return false;
        m_Connection = accept(m_Listener, nullptr, nullptr);
        return m_Connection >= 0;
    }

private:
    static constexpr const char* kSocketFolder = "/tmp/.X11-unix";
    int m_Listener = -1;
    int m_Connection = -1;
    std::string m_Path;
    std::string m_Name;
};

// The wait status of the child, or -1 when it has not ended within the time (it is then killed).
int WaitForChild(pid_t child, int milliseconds)
{
    int status = 0;
    for (int waited = 0; waited < milliseconds; waited += 10)
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}
} // namespace

// The player turns SIGINT, SIGTERM and SIGHUP into closing its windows, which the error dialog's own
// event loop never sees: while the dialog waits, each signal ends the process with the dialog's exit
// code 1.
TEST(ProcessEntry, TerminationSignalWhileTheErrorDialogWaitsExitsWithCodeOne)
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        SilentDisplay display;
        ASSERT_FALSE(display.GetName().empty());
        const pid_t child =
            StartCaseInFreshProcess("ProcessEntryInFreshProcess.ErrorDialogWaits", display.GetName());
        ASSERT_GT(child, 0);
        ASSERT_TRUE(display.WaitForConnection(10000)) << "the dialog never reached the display";
        kill(child, signalNumber);
        const int status = WaitForChild(child, 10000);
        EXPECT_TRUE(ExitedWith(status, 1)) << "signal " << signalNumber << ", status " << status;
    }
}

TEST(ProcessEntry, SystemErrorTexts)
{
    EXPECT_EQ(EngineString("No such file or directory"), FormatSystemError(ENOENT));
    EXPECT_EQ(EngineString("Unknown error [123456]"), FormatSystemError(123456));
    EXPECT_EQ(EngineString("Unknown error [-3]"), FormatSystemError(-3));
    EXPECT_EQ(EngineString("Failed to open:\r\nPermission denied"),
              FormatSystemErrorMessage("Failed to open", EACCES));
}

TEST(ProcessEntry, VersionNumberComesFromTheKernelRelease)
{
    const struct
    {
        const char* release;
        int number;
    } cases[] = {{"6.1.0-18-amd64", 61}, {"5.15.0", 55}, {"4.19", 49}, {"6", 0}, {"", 0},
                 {"linux", 0},           {"-6.1", 0},    {nullptr, 0}};
    for (const auto& release : cases)
        EXPECT_EQ(release.number, GetVersionNumberFromKernelRelease(release.release))
            << (release.release != nullptr ? release.release : "null");

    struct utsname system;
    ASSERT_EQ(0, uname(&system));
    EXPECT_EQ(GetVersionNumberFromKernelRelease(system.release), GetWindowsVersionNumber());
    EXPECT_GT(GetWindowsVersionNumber(), 0);
}

TEST(ProcessEntry, PlayerInstanceIsStoredAndReadBack)
{
    EXPECT_EQ(nullptr, GetPlayerHInstance());
    void* const executable = dlopen(nullptr, RTLD_LAZY);
    SetPlayerHInstance(executable);
    EXPECT_EQ(executable, GetPlayerHInstance());
    SetPlayerHInstance(nullptr);
}
