#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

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
} // namespace

TEST(ProcessEntry, AppendedErrorsAreJoinedWithLineBreaks)
{
    AppendErrorMessage("first");
    AppendErrorMessage("second %d", 2);
    AppendErrorMessage("third");
    EXPECT_EQ(EngineString("first\r\nsecond 2\r\nthird"), GetErrorMessages());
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

TEST(ProcessEntry, FatalErrorWithNoDialogsExitsWithCodeOneAndTheTextInTheLog)
{
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    const int status = RunInChildProcess([&] { FailStartUp(logPath, true); });
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    EXPECT_EQ("This product requires a SSE2 capable CPU to run.\nError 2 of three\nData folder not found\n",
              ReadWholeFile(logPath));
}

TEST(ProcessEntry, FatalErrorWithoutDisplayWritesTheDialogTextToTheLog)
{
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    const int status = RunInChildProcess([&] { FailStartUp(logPath, false); });
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    const std::string log = ReadWholeFile(logPath);
    // The details hold every error collected in this process, ending with the three of this start-up.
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
    const int status = RunInChildProcess(
        [&]
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (freopen(errorPath.c_str(), "w", stderr) == nullptr ||
                freopen((folder / "stdout.txt").c_str(), "w", stdout) == nullptr)
                _exit(2);
            SetLogFilePath((folder / "player.log").c_str());
            SetNoDialogs(false);
            AppendErrorMessage("mono: initialization failed");
            ExitWithErrorDialog("Failed to load mono");
        });
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    EXPECT_NE(std::string::npos,
              ReadWholeFile(errorPath).find("Error: Failed to load mono\n\nDetails:\n"))
        << ReadWholeFile(errorPath);
}

TEST(ProcessEntry, SystemErrorTexts)
{
    EXPECT_EQ(EngineString("No such file or directory"), FormatSystemError(ENOENT));
    EXPECT_EQ(EngineString("Unknown error [123456]"), FormatSystemError(123456));
    EXPECT_EQ(EngineString("Unknown error [-3]"), FormatSystemError(-3));
    EXPECT_EQ(EngineString("Failed to open:\r\nPermission denied"),
              FormatSystemErrorMessage("Failed to open", EACCES));
}
