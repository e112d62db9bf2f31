// End-to-end crash tests: a child process sets the player's crash handling up, crashes for real and
// the parent reads the report folder and the log it left.
#include "PlatformDependent/Linux/CrashHandler.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/PlayerCrashHandler.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The undefined-behaviour sanitizer would stop the process at the null write before it faults.
int* volatile g_CrashTestNullPointer = nullptr;
// Kept out of line so that the crash has a frame of its own, which the first test looks up by name
// in the stack trace. The volatile pointer is loaded at run time, so the compiler can't treat the
// store as one to a known null and drop it.
__attribute__((noinline, no_sanitize("undefined"))) void CrashTestWriteThroughNull()
{
    *g_CrashTestNullPointer = 42;
}

// Volatile, so the compiler can't work out the division in advance.
volatile int g_CrashTestDivisor = 0;
// Gives CrashTestRecurse a way to return that the compiler can't rule out.
volatile bool g_CrashTestStopRecursion = false;
__attribute__((noinline, no_sanitize("undefined"))) void CrashTestDivideByZero()
{
    // An integer division by zero traps on x86-64 and the kernel delivers it as SIGFPE. Storing
    // the quotient in a volatile keeps the division from being dropped as unused.
    g_CrashTestDivisor = 7 / g_CrashTestDivisor;
}

__attribute__((noinline)) int CrashTestRecurse(int depth)
{
    // Each level takes at least these 512 bytes, and volatile accesses keep the array in the
    // frame. A stack of 8 MB is used up in fewer than 16384 calls, long before depth could
    // overflow.
    volatile char frame[512];
    frame[0] = (char)depth;
    if (g_CrashTestStopRecursion)
        return frame[0];
    return CrashTestRecurse(depth + 1) + frame[0]; // not a tail call: every level keeps its frame
}

namespace
{
// Expected both in the heading of error.log and as Info= in report.ini, so a change to the text
// the player hands its crash handler has to be repeated here.
const char* const kVersionText = "Zelta 4.1.3f3_9174d583c97b";

// The player's start-up up to the crash handler, then the crash (a null write unless told otherwise).
void CrashLikeThePlayer(const std::string& executableFolder, const std::string& logPath,
                        void (*crash)() = CrashTestWriteThroughNull)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The log is named and opened before the handler exists, and the line printed before the crash
    // has to be found in it by the parent, although the process dies without closing anything.
    SetLogFilePath(logPath.c_str());
    OpenLogFile();
    SetNoDialogs(true);
    CreatePlayerCrashHandler(executableFolder.c_str());
    ConsolePrintf("Line before the crash\n");
    crash();
}

// Hands the crash handler a crash at the caller's own registers, without any signal.
bool ProcessCrashHere(CrashHandler& handler, int signalNumber, UInt32 exceptionCode)
{
    // getcontext fills in the live registers, so the instruction and stack pointers refer to real
    // code and a real stack. The zeroed siginfo_t gives a fault address of null. CrashContext only
    // points at these locals, so it must not be used after this function returns.
    ucontext_t context;
    getcontext(&context);
    siginfo_t info = {};
    const CrashContext crash = {signalNumber, &info, &context, exceptionCode};
    return handler.ProcessCrash(crash);
}

// Reads a value at a byte offset that need not be aligned, hence the memcpy. A read past the end
// gives zero instead of touching foreign memory: four bytes at offset 30 of a 32-byte dump come
// back as 0, so a cut-off dump fails the comparisons rather than crashing the test.
template <typename T> T ReadAt(const std::string& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The dump's header, its access-violation exception with the crashing registers, the crashing
// thread's stack and a module list led by the executable.
void CheckMiniDump(const std::string& path, const std::string& executableSuffix)
{
    const std::string dump = ReadWholeFile(path);
    // The bytes spell "MDMP" in file order. Without that signature no later offset means anything,
    // so the check ends here.
    ASSERT_EQ(0x504D444Du, ReadAt<UInt32>(dump, 0));
    // The low half of the version word is the format's fixed number; the high half is left to the
    // writer and is masked off.
    EXPECT_EQ(0xA793u, ReadAt<UInt32>(dump, 4) & 0xFFFF);
    const UInt32 streamCount = ReadAt<UInt32>(dump, 8);
    const UInt32 directory = ReadAt<UInt32>(dump, 12);
    // Indexed by stream type and filled with each stream's file offset. A directory entry has 12
    // bytes: type, size, offset, so the offset is at +8.
    UInt32 streams[8] = {};
    for (UInt32 i = 0; i < streamCount; ++i)
    {
        const UInt32 type = ReadAt<UInt32>(dump, directory + i * 12);
        // Types outside the array are skipped, which keeps a stream of a higher type from being
        // stored past its end.
        if (type < 8)
            streams[type] = ReadAt<UInt32>(dump, directory + i * 12 + 8);
    }
    // Threads, modules, memory, exception and system information, in this order. Offset 0 is the
    // file header, so a zero here means that the stream is absent.
    ASSERT_TRUE(streams[3] && streams[4] && streams[5] && streams[6] && streams[7]);
    EXPECT_EQ(9, ReadAt<UInt16>(dump, streams[7])); // x86-64

    // The stream starts with the thread id and padding, 8 bytes, then the exception record. Within
    // the record the address is at 16, the parameter count at 24 and the parameters at 32. The
    // record is 152 bytes long, so the location of the thread context follows at 160, with its
    // offset 4 bytes further on.
    const UInt32 exception = streams[6];
    EXPECT_EQ(0xC0000005u, ReadAt<UInt32>(dump, exception + 8));
    const UInt64 faultAddress = ReadAt<UInt64>(dump, exception + 8 + 16);
    EXPECT_EQ(2u, ReadAt<UInt32>(dump, exception + 8 + 24));
    EXPECT_EQ(1u, ReadAt<UInt64>(dump, exception + 8 + 32)); // a write
    EXPECT_EQ(0u, ReadAt<UInt64>(dump, exception + 8 + 40)); // to address 0
    const UInt32 context = ReadAt<UInt32>(dump, exception + 160 + 4);
    EXPECT_EQ(faultAddress, ReadAt<UInt64>(dump, context + 248)); // the context's instruction pointer
    // In the x86-64 context the stack pointer is stored at 152 and the instruction pointer at 248.
    const UInt64 stackPointer = ReadAt<UInt64>(dump, context + 152);

    // Skips the 4-byte thread count to reach the first entry, which has to be the crashing thread.
    // Its stack range begins at 24: an 8-byte start address, a 4-byte size and a 4-byte file
    // offset.
    const UInt32 thread = streams[3] + 4;
    const UInt64 stackStart = ReadAt<UInt64>(dump, thread + 24);
    const UInt32 stackSize = ReadAt<UInt32>(dump, thread + 32);
    // The crashing stack pointer must lie inside the saved range, and the saved bytes must lie
    // inside the file; otherwise a debugger could not walk the stack.
    EXPECT_LE(stackStart, stackPointer);
    EXPECT_GT(stackStart + stackSize, stackPointer);
    EXPECT_LE(ReadAt<UInt32>(dump, thread + 36) + stackSize, dump.size());

    ASSERT_GT(ReadAt<UInt32>(dump, streams[4]), 0u);
    // The first module entry follows the 4-byte count and keeps the offset of its name at 20.
    const UInt32 name = ReadAt<UInt32>(dump, streams[4] + 4 + 20);
    std::string modulePath;
    // The name is preceded by its length in bytes, and each UTF-16 unit takes two, hence the
    // division. Narrowing a unit to char keeps ASCII only, which is enough for the suffix compared
    // below.
    for (UInt32 i = 0; i < ReadAt<UInt32>(dump, name) / 2; ++i)
        modulePath += (char)ReadAt<UInt16>(dump, name + 4 + i * 2);
    EXPECT_EQ(executableSuffix, modulePath.substr(modulePath.size() - executableSuffix.size())) << modulePath;
}

bool DiedOf(int status, int signalNumber)
{
    // WTERMSIG has a meaning only once WIFSIGNALED holds; a child that exited by itself does not
    // count, whatever its status.
    return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}
} // namespace

// The crash runs in a child because it has to end the process. The parent then compares the wait
// status, the report folder and the log, which are all that is left of the child.
TEST(CrashHandler, NullWriteWritesReportFolderAndCrashLinesToLog)
{
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    const int status = RunInChildProcess([&] { CrashLikeThePlayer(folder.Path(), logPath); });
    // Handling the crash must not hide it: after the report is written the process still has to
    // die of the original signal.
    ASSERT_TRUE(DiedOf(status, SIGSEGV)) << "status " << status;

    const std::vector<std::string> reports = ListFolder(folder.Path(), "Crash_");
    ASSERT_EQ(1u, reports.size());
    const std::string report = folder / reports[0] + "/";
    // Compares the complete listing, so a leftover temporary file fails the test as well as a
    // missing one. The empty prefix matches every entry, "." and ".." included.
    EXPECT_EQ(ListFolder(report, ""), (std::vector<std::string>{".", "..", "crash.dmp", "error.log",
                                                                "output_log.txt", "report.ini"}));

    const std::string errorLog = ReadWholeFile(report + "error.log");
    // A position of 0 means that the heading opens the file.
    EXPECT_EQ(0u, errorLog.find(std::string("Zelta Player [version: ") + kVersionText + "]\r\n\r\n"));
    for (const char* expected :
         {"caused an Access Violation (0xc0000005)\r\n  in module PlatformTests at ", "Error occurred at ",
          ", run by ", "% memory in use.\r\n", " MB physical memory [", " MB paging file [",
          " MB user address space [", "Write to location 0000000000000000 caused an access violation.\r\n",
          "\r\nContext:\r\nRDI:    0x", "\r\nBytes at CS:EIP:\r\n", "\r\n\r\nStack:\r\n0x", "Module 1\r\n",
          "   FileVer:    ", "libc.so.6\r\n", "\r\n== [end of error.log] ==\r\n"})
        EXPECT_NE(std::string::npos, errorLog.find(expected)) << expected;

    std::string ini;
    ASSERT_TRUE(ReadUtf16IniFile(report + "report.ini", ini));
    // The comparison stops after "Time=", because the value that follows differs from run to run.
    const std::string expectedStart =
        "[ZeltaCrashHandler]\r\nAppName=Zelta Player\r\nInfo=" + std::string(kVersionText) +
        "\r\nFilesPath=" + report + "\r\nFile01=" + report + "error.log|Error log\r\nTime=";
    EXPECT_EQ(0u, ini.find(expectedStart)) << ini;
    EXPECT_NE(std::string::npos, ini.find("\r\nFile02=" + report + "crash.dmp|Error dump\r\nFile03=" +
                                          logPath + "|Output log file\r\n"))
        << ini;
    EXPECT_EQ(std::string::npos, ini.find("File04"));
    CheckMiniDump(report + "crash.dmp", "/PlatformTests");

    const std::string log = ReadWholeFile(logPath);
    // The copy must begin with the whole final log. If it were made too early, the crash lines
    // written afterwards would be missing from it; text beyond the log's length is not compared.
    EXPECT_EQ(log, ReadWholeFile(report + "output_log.txt").substr(0, log.size()));
    for (const char* expected :
         {"Line before the crash\n", "Crash!!!\n", "**** Crash! ****\n",
          "========== OUTPUTING STACK TRACE ==================", "========== END OF STACKTRACE ==========="})
        EXPECT_NE(std::string::npos, log.find(expected)) << expected;
    // The first frame is the crashing function, named from the executable's symbol table.
    const size_t trace = log.find("OUTPUTING STACK TRACE");
    // Starts at the trace heading, so an earlier line in the same form can't be taken for a frame.
    // If the heading is missing, trace is npos and this search finds nothing either, which the
    // assertion below reports.
    const size_t firstFrame = log.find("\n(0x", trace);
    ASSERT_NE(std::string::npos, firstFrame);
    // Cuts out one line: firstFrame is the newline before it, so the text runs from the next
    // character up to the following newline.
    const std::string frameLine = log.substr(firstFrame + 1, log.find('\n', firstFrame + 1) - firstFrame - 1);
    EXPECT_NE(std::string::npos, frameLine.find("(PlatformTests): (filename not available): ")) << frameLine;
    // Looks for a part of the line, so the name may appear mangled or not.
    EXPECT_NE(std::string::npos, frameLine.find("CrashTestWriteThroughNull")) << frameLine;
    // Silent (no dialogs): no notice.
    EXPECT_EQ(std::string::npos, log.find("The game crashed."));
}

TEST(CrashHandler, ReportCopiesTheLogFileInUse)
{
    TemporaryTestFolder folder;
    const std::string chosenLog = folder / "chosen.log";
    const int status = RunInChildProcess(
        [&]
        {
            // The environment chooses another log than the data folder's "output_log.txt".
            setenv("ZELTA_LOG_FILE", chosenLog.c_str(), 1);
            // A decoy at the path CrashLikeThePlayer passes to SetLogFilePath. A report that
            // copied by that name instead of the log really in use would begin with this text.
            folder.WriteFile("output_log.txt", "not the log in use\n");
            CrashLikeThePlayer(folder.Path(), folder / "output_log.txt");
        });
    ASSERT_TRUE(DiedOf(status, SIGSEGV));
    const std::vector<std::string> reports = ListFolder(folder.Path(), "Crash_");
    ASSERT_EQ(1u, reports.size());
    const std::string copy = ReadWholeFile(folder / reports[0] + "/output_log.txt");
    EXPECT_EQ(0u, copy.find("Line before the crash\n")) << copy.substr(0, 100);
    std::string ini;
    ASSERT_TRUE(ReadUtf16IniFile(folder / reports[0] + "/report.ini", ini));
    EXPECT_NE(std::string::npos, ini.find("=" + chosenLog + "|Output log file\r\n")) << ini;
}

// Both crashes compete for a folder of the same name. The one that finds it taken has to move on
// to a "_2" folder and write a complete report there, not mix its files into the other's.
TEST(CrashHandler, TwoProcessesCrashingTogetherGetTwoFolders)
{
    TemporaryTestFolder folder;
    // All in a child of its own, so that this process keeps no handler and no cached folders.
    const int status = RunInChildProcess(
        [&]
        {
            SetNoDialogs(true);
            // Built before the crashing processes exist, so both carry the same start stamp.
            CreatePlayerCrashHandler(folder.Path().c_str());
            // Works as a starting gate: nothing is ever written to the pipe, and the children are
            // released together when its last write end closes.
            int gate[2];
            if (pipe(gate) != 0)
                _exit(2);
            pid_t children[2];
            for (pid_t& child : children)
            {
                child = fork();
                if (child == 0)
                {
                    // Each child has to close its inherited write end. As long as one copy stays
                    // open, read sees no end of file and the children would wait forever.
                    close(gate[1]);
                    char byte;
                    (void)!read(gate[0], &byte, 1); // returns when the gate closes
                    CrashTestWriteThroughNull();
                    // Reached only if the null write did not kill the child; the parent then
                    // counts it as not crashed.
                    _exit(0);
                }
            }
            close(gate[0]);
            close(gate[1]);
            bool bothCrashed = true;
            for (pid_t child : children)
            {
                int childStatus = 0;
                waitpid(child, &childStatus, 0);
                // waitpid comes before the test of bothCrashed, so the second child is waited for
                // even when the first did not crash as expected.
                bothCrashed = bothCrashed && DiedOf(childStatus, SIGSEGV);
            }
            _exit(bothCrashed ? 0 : 1);
        });
    ASSERT_TRUE(ExitedWith(status, 0)) << status;

    const std::vector<std::string> reports = ListFolder(folder.Path(), "Crash_");
    ASSERT_EQ(2u, reports.size());
    // The plain name sorts before the one with the suffix, so reports[0] is the folder made first.
    EXPECT_EQ(reports[0] + "_2", reports[1]);
    for (const std::string& report : reports)
    {
        EXPECT_NE(std::string::npos,
                  ReadWholeFile(folder / report + "/error.log").find("== [end of error.log] =="));
        std::string ini;
        ASSERT_TRUE(ReadUtf16IniFile(folder / report + "/report.ini", ini));
        // Each report.ini must name its own folder, including the one with the suffix.
        EXPECT_NE(std::string::npos, ini.find("FilesPath=" + folder / report + "/\r\n")) << ini;
        // No log file was set: the dump is the last file listed.
        EXPECT_NE(std::string::npos, ini.find("File02=" + folder / report + "/crash.dmp|Error dump\r\n"))
            << ini;
        EXPECT_EQ(std::string::npos, ini.find("File03")) << ini;
    }
}

TEST(CrashHandler, ReadOnlyExecutableFolderFallsBackToPerUserFolder)
{
    TemporaryTestFolder folder;
    const int kFolderFixedEarlier = 77;
    const int status = RunInChildProcess(
        [&]
        {
            setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
            // The child inherits the parent's memory, so a folder that the parent already looked
            // up stays fixed and setting XDG_DATA_HOME comes too late. The special exit status
            // turns this case into a skip instead of a failure.
            if (GetUserAppDataFolder() != EngineString(folder.Path().c_str()))
                _exit(kFolderFixedEarlier);
            // Nobody, not even root, may create folders in /sys.
            CrashLikeThePlayer("/sys", folder / "player.log");
        });
    if (ExitedWith(status, kFolderFixedEarlier))
        GTEST_SKIP() << "the per-user data folder was fixed earlier in this process";
    ASSERT_TRUE(DiedOf(status, SIGSEGV)) << status;
    const std::string productFolder = folder / "Zelta Player";
    const std::vector<std::string> reports = ListFolder(productFolder, "Crash_");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(
        std::string::npos,
        ReadWholeFile(productFolder + "/" + reports[0] + "/error.log").find("== [end of error.log] =="));
}

TEST(CrashHandler, ReportFolderThatCannotBeCreatedIsLogged)
{
    TemporaryTestFolder folder;
    const std::string logPath = folder / "player.log";
    // /proc takes no new folders, not even from root, so creating the report fails wherever the
    // tests run.
    const int status = RunInChildProcess([&] { CrashLikeThePlayer("/proc/no-such-folder", logPath); });
    // Without a report the handling that came before takes over: the default action, or a sanitizer's.
    EXPECT_FALSE(ExitedWith(status, 0)) << status;
    const std::string log = ReadWholeFile(logPath);
    EXPECT_NE(std::string::npos, log.find("Crash!!!\n"));
    EXPECT_NE(std::string::npos,
              log.find("Could not create the crash report folder in '/proc/no-such-folder': No "
                       "such file or directory\n"))
        << log.substr(log.size() > 400 ? log.size() - 400 : 0);
}

// Hands the same crash to one handler twice. The first call has to succeed and the second has to
// return false, and the parent then counts a single folder.
TEST(CrashHandler, SecondReportAttemptWritesNothing)
{
    TemporaryTestFolder folder;
    const int status = RunInChildProcess(
        [&]
        {
            CrashHandler handler(nullptr, "App", "Info", folder.Path().c_str());
            handler.SetCrashCallback(nullptr, true);
            ucontext_t context;
            getcontext(&context);
            siginfo_t info = {};
            const CrashContext crash = {SIGSEGV, &info, &context, 0xC0000005};
            const bool first = handler.ProcessCrash(crash);
            const bool second = handler.ProcessCrash(crash);
            // _exit leaves without the exit handlers and buffers copied from the parent, which
            // would otherwise run or be flushed a second time.
            _exit(first && !second ? 0 : 1);
        });
    ASSERT_TRUE(ExitedWith(status, 0)) << status;
    EXPECT_EQ(1u, ListFolder(folder.Path(), "Crash_").size());
}

TEST(CrashHandler, FilterPassesBreakpointsOnAndReportsWithTheActiveHandlerOnly)
{
    TemporaryTestFolder folder;
    const int status = RunInChildProcess(
        [&]
        {
            ucontext_t context;
            getcontext(&context);
            siginfo_t info = {};
            const CrashContext breakpoint = {SIGTRAP, &info, &context, 0x80000003};
            const CrashContext fault = {SIGSEGV, &info, &context, 0xC0000005};
            // Has to be evaluated before the handler below is built and installed: with no active
            // handler the filter returns 0, which passes the crash on.
            const bool noHandler = CrashHandlerFilter(fault) == 0;
            CrashHandler handler(nullptr, "App", "Info", folder.Path().c_str());
            handler.SetCrashCallback(nullptr, true);
            handler.Install();
            const bool breakpointGoesOn = CrashHandlerFilter(breakpoint) == 0;
            // Checked between the two filter calls, since the fault that follows does create a
            // folder.
            const bool nothingWritten = ListFolder(folder.Path(), "Crash_").empty();
            const bool faultHandled = CrashHandlerFilter(fault) == 1;
            _exit(noHandler && breakpointGoesOn && nothingWritten && faultHandled ? 0 : 1);
        });
    EXPECT_TRUE(ExitedWith(status, 0)) << status;
    EXPECT_EQ(1u, ListFolder(folder.Path(), "Crash_").size());
}

TEST(CrashHandler, NoticeGoesToStandardErrorWithoutDisplay)
{
    TemporaryTestFolder folder;
    const std::string errorPath = folder / "stderr.txt";
    const int status = RunInChildProcess(
        [&]
        {
            // Redirects the child's standard error to a file that the parent can read, and leaves
            // the parent's own output alone.
            CaptureStandardErrorWithoutDisplay(errorPath);
            CrashHandler handler(nullptr, "App", "Info", folder.Path().c_str());
            _exit(ProcessCrashHere(handler, SIGBUS, 0xC0000006) ? 0 : 1);
        });
    ASSERT_TRUE(ExitedWith(status, 0)) << status;
    const std::vector<std::string> reports = ListFolder(folder.Path(), "Crash_");
    ASSERT_EQ(1u, reports.size());
    // Compares the whole file, so any other output on standard error fails the test too.
    EXPECT_EQ(
        "The game crashed.\nThe crash report folder named \"" + reports[0] +
            "\" next to game executable.\nIt would be great if you'd send it to the developer of the game!\n",
        ReadWholeFile(errorPath));
    EXPECT_NE(std::string::npos,
              ReadWholeFile(folder / reports[0] + "/error.log").find("caused an In Page Error (0xc0000006)"));
}

TEST(CrashHandler, NoticeThatNoDisplayCanShowGoesToStandardError)
{
    TemporaryTestFolder folder;
    const std::string errorPath = folder / "stderr.txt";
    const int status = RunInChildProcess(
        [&]
        {
            // A display that names no server: the helper process tries the box and reports failure.
            setenv("DISPLAY", ":987", 1);
            freopen(errorPath.c_str(), "w", stderr);
            CrashHandler handler(nullptr, "App", "Info", folder.Path().c_str());
            handler.SetCrashCallback(nullptr, false);
            handler.Install();
            _exit(ProcessCrashHere(handler, SIGSEGV, 0xC0000005) ? 0 : 1);
        });
    ASSERT_TRUE(ExitedWith(status, 0)) << status;
    // The notice must come first in the output; the folder's name is matched up to its prefix, and
    // what follows is left open.
    EXPECT_EQ(0u, ReadWholeFile(errorPath).find("The game crashed.\nThe crash report folder named \"Crash_"))
        << ReadWholeFile(errorPath);
}

// With a reporter the report goes to the system's temporary folder; the child tells where through
// a file, and the folder is removed with the test's own.
struct ReporterRun
{
    // The raw wait status, to be read with ExitedWith or DiedOf.
    int status;
    // Ends with a slash, so file names are appended to it directly.
    std::string reportFolder;
};

ReporterRun RunReporterCrash(const TemporaryTestFolder& folder, const std::string& reporterCommand)
{
    const std::string whereFile = folder / "report-folder.txt";
    const int status = RunInChildProcess(
        [&]
        {
            CrashHandler handler(reporterCommand.c_str(), "App", "Info", "/unused");
            // Written before the crash is processed: the folder's name is different in each run,
            // and the child's memory is gone once it exits.
            folder.WriteFile("report-folder.txt", handler.GetReportFolder());
            _exit(ProcessCrashHere(handler, SIGSEGV, 0xC0000005) ? 0 : 1);
        });
    return {status, ReadWholeFile(whereFile)};
}

TEST(CrashHandler, ReporterThatCannotStartRemovesTheReport)
{
    TemporaryTestFolder folder;
    const ReporterRun run = RunReporterCrash(folder, "/nonexistent/reporter --flag");
    // Exit status 1 stands for ProcessCrash returning false.
    EXPECT_TRUE(ExitedWith(run.status, 1)) << run.status;
    // access also fails for an empty path, so without this check a child that never told its
    // folder would pass the next line.
    ASSERT_FALSE(run.reportFolder.empty());
    EXPECT_NE(0, access(run.reportFolder.c_str(), F_OK)) << run.reportFolder;
}

TEST(CrashHandler, ReporterGetsTheReportIni)
{
    TemporaryTestFolder folder;
    // The script writes its two arguments to started.txt beside itself, which shows both that it
    // ran and what it was given.
    const std::string script =
        folder.WriteFile("reporter.sh", "#!/bin/sh\necho \"$1 $2\" > \"$(dirname \"$0\")/started.txt\"\n");
    chmod(script.c_str(), 0755);
    const ReporterRun run = RunReporterCrash(folder, script + " --report");
    ASSERT_TRUE(ExitedWith(run.status, 0)) << run.status;
    // Searching from size - 2 steps over the closing slash. For "/tmp/crash_ab/", 14 characters
    // long, the search starts at 12 and finds the slash at 4, which gives "crash_ab/".
    const std::string name =
        run.reportFolder.substr(run.reportFolder.rfind('/', run.reportFolder.size() - 2) + 1);
    EXPECT_TRUE(std::regex_match(name, std::regex("crash_[0-9a-f]{32}/"))) << name;
    EXPECT_EQ(0, access((run.reportFolder + "error.log").c_str(), F_OK));
    // The reporter runs on its own after the child has exited, so its file is polled for at most
    // 200 times 10 ms, about two seconds. Waiting for content rather than existence matters
    // because the shell creates the file before echo fills it.
    for (int wait = 0; wait < 200 && ReadWholeFile(folder / "started.txt").empty(); ++wait)
        usleep(10000);
    EXPECT_EQ("--report " + run.reportFolder + "report.ini\n", ReadWholeFile(folder / "started.txt"));
    std::filesystem::remove_all(run.reportFolder);
}

// Runs each kind of crash through the player's start-up and checks three things: the signal the
// child died of, the cause named in error.log and the closing line, which shows that the log was
// written to its end.
TEST(CrashHandler, EachCrashSignalIsReportedUnderItsExceptionName)
{
    const struct
    {
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*crash)();
        int signalNumber;
        const char* cause;
    } cases[] = {
        {CrashTestDivideByZero, SIGFPE, "caused an Integer Divide by Zero (0xc0000094)"},
        {[] { abort(); }, SIGABRT, "caused an Unknown exception type (0x40000015)\r\n  in module libc.so.6"},
        // Only a handler on its own stack can still run when the stack is used up.
        {[] { CrashTestRecurse(0); }, SIGSEGV, "caused a Stack Overflow (0xc00000fd)"},
        {[]
         {
             std::thread worker(
                 []
                 {
                     // An alternate signal stack belongs to a single thread and a new std::thread
                     // starts without one. Without this call the kernel would have no room to run
                     // the handler once the recursion has used up the stack.
                     InstallCrashSignalStackOnThisThread();
                     CrashTestRecurse(0);
                 });
             worker.join();
         },
         SIGSEGV, "caused a Stack Overflow (0xc00000fd)"},
        // An engine thread gets its signal stack as it starts, without asking.
        {[]
         {
             Thread worker;
             worker.Run(
                 [](void*) -> void*
                 {
                     CrashTestRecurse(0);
                     return nullptr;
                 },
                 nullptr);
             worker.WaitForExit(false);
         },
         SIGSEGV, "caused a Stack Overflow (0xc00000fd)"},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case keeps the count of one report valid.
        TemporaryTestFolder folder;
        const int status =
            RunInChildProcess([&] { CrashLikeThePlayer(folder.Path(), folder / "log.txt", c.crash); });
        EXPECT_TRUE(DiedOf(status, c.signalNumber)) << c.cause << ": status " << status;
        const std::vector<std::string> reports = ListFolder(folder.Path(), "Crash_");
        ASSERT_EQ(1u, reports.size()) << c.cause;
        const std::string errorLog = ReadWholeFile(folder / reports[0] + "/error.log");
        EXPECT_NE(std::string::npos, errorLog.find(c.cause)) << errorLog.substr(0, 300);
        EXPECT_NE(std::string::npos, errorLog.find("== [end of error.log] ==")) << c.cause;
    }
}
