// End to end: copies of the sample game run in batch mode with the managed runtime up, one of their
// threads is sent SIGSEGV, and each copy must leave a whole crash report folder and the crash lines in
// its log.
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> FolderEntries(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter count of the dump's exception record (its stream of type 6); ~0u without one.
UInt32 DumpExceptionParameterCount(const std::string& dump)
{
    auto read = [&](size_t offset)
    {
        UInt32 value = ~0u;
        if (offset + sizeof(value) <= dump.size())
            memcpy(&value, dump.data() + offset, sizeof(value));
        return value;
    };
    const UInt32 streamCount = read(8), directory = read(12);
    for (UInt32 i = 0; i < streamCount && i < 64; ++i)
        if (read(directory + i * 12) == 6)
            return read(read(directory + i * 12 + 8) + 8 + 24);
    return ~0u;
}

// One copy of the sample game, started at construction in batch mode, its output in "out.txt".
class CrashingGame
{
public:
    CrashingGame(const std::string& folder) : m_Folder(folder)
    {
        fs::create_directories(folder);
        fs::copy(SAMPLE_GAME_FOLDER "/SampleGame", folder);
        fs::copy(SAMPLE_GAME_FOLDER "/SampleGame_Data", folder + "/SampleGame_Data",
                 fs::copy_options::recursive);
        // Without the game's scripts: the system unwinder stops at the runtime's compiled code, so a
        // signal landing in a script would cut the main thread's stack short of the engine's frames.
        fs::remove(folder + "/SampleGame_Data/Managed/Assembly-CSharp.dll");
        m_Process = fork();
        if (m_Process == 0)
        {
            const int output = open((folder + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("ZELTA_LOG_FILE");
            const std::string executable = folder + "/SampleGame";
            execl(executable.c_str(), executable.c_str(), "-batchmode", (char*)nullptr);
            _exit(127);
        }
    }
    ~CrashingGame()
    {
        if (m_Process > 0 && !m_Ended)
        {
            kill(m_Process, SIGKILL);
            waitpid(m_Process, nullptr, 0);
        }
    }

    // Waits until the game runs its loop with the managed runtime and the job workers up, then sends
    // SIGSEGV to its first thread of that name ("" for the main thread). False when the game did not
    // get that far or has no such thread.
    bool SendSegvToThread(const std::string& threadName)
    {
        const std::string log = m_Folder + "/SampleGame_Data/output_log.txt";
        for (int wait = 0; wait < 600; ++wait)
        {
            const pid_t thread = threadName.empty() ? m_Process : FindThread(threadName);
            if (thread > 0 && FindThread("Finalizer") > 0 && FindThread("ZeltaWorker") > 0 &&
                ReadWholeFile(log).find("- Completed reload") != std::string::npos)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300)); // into the player loop
                return syscall(SYS_tgkill, m_Process, thread, SIGSEGV) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The wait status once the game has ended (at most 60 seconds), else -1.
    int WaitForEnd()
    {
        for (int wait = 0; wait < 600; ++wait)
        {
            int status = 0;
            if (waitpid(m_Process, &status, WNOHANG) == m_Process)
            {
                m_Ended = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    // The one report folder (ending in '/'), else "".
    std::string ReportFolder() const
    {
        const std::vector<std::string> reports = FolderEntries(m_Folder, "Crash_");
        return reports.size() == 1 ? m_Folder + "/" + reports[0] + "/" : "";
    }
    std::string Log() const { return ReadWholeFile(m_Folder + "/SampleGame_Data/output_log.txt"); }
    std::string Output() const { return ReadWholeFile(m_Folder + "/out.txt"); }

private:
    pid_t FindThread(const std::string& name) const
    {
        const std::string tasks = "/proc/" + std::to_string(m_Process) + "/task";
        for (const std::string& task : FolderEntries(tasks, ""))
            if (ReadWholeFile(tasks + "/" + task + "/comm") == name + "\n")
                return (pid_t)atoi(task.c_str());
        return 0;
    }

    std::string m_Folder;
    pid_t m_Process = -1;
    bool m_Ended = false;
};

class PlayerCrash : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "/playercrashXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        m_Games.clear();
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    // Starts one copy of the game for each thread name, all at once, sends each SIGSEGV on that
    // thread and waits for them all to end.
    std::vector<CrashingGame*> CrashGames(const std::vector<std::string>& threadNames)
    {
        for (size_t i = 0; i < threadNames.size(); ++i)
            m_Games.push_back(std::make_unique<CrashingGame>(m_Folder + "/game" + std::to_string(i)));
        std::vector<CrashingGame*> games;
        for (size_t i = 0; i < threadNames.size(); ++i)
        {
            EXPECT_TRUE(m_Games[i]->SendSegvToThread(threadNames[i]))
                << "thread '" << threadNames[i] << "': " << m_Games[i]->Output();
            games.push_back(m_Games[i].get());
        }
        for (size_t i = 0; i < threadNames.size(); ++i)
        {
            const int status = m_Games[i]->WaitForEnd();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV)
                << "thread '" << threadNames[i] << "': status " << status;
        }
        return games;
    }

    // A whole report: the four files, "error.log" to its end, the log copied up to the crash line.
    static void ExpectWholeReport(const CrashingGame& game, const std::string& threadName)
    {
        const std::string report = game.ReportFolder();
        ASSERT_FALSE(report.empty()) << "thread '" << threadName << "': no single report folder";
        EXPECT_EQ((std::vector<std::string>{"crash.dmp", "error.log", "output_log.txt", "report.ini"}),
                  FolderEntries(report, ""))
            << "thread '" << threadName << "': " << report << "\n"
            << game.Log().substr(game.Log().size() > 300 ? game.Log().size() - 300 : 0);
        const std::string errorLog = ReadWholeFile(report + "error.log");
        EXPECT_NE(std::string::npos, errorLog.find("\r\n== [end of error.log] ==\r\n"))
            << "thread '" << threadName << "': " << errorLog.size() << " bytes";
        EXPECT_NE(std::string::npos, ReadWholeFile(report + "output_log.txt").find("**** Crash! ****"))
            << "thread '" << threadName << "'";
        EXPECT_NE(std::string::npos, game.Log().find("========== END OF STACKTRACE ==========="))
            << "thread '" << threadName << "'";
    }

    std::string m_Folder;
    std::vector<std::unique_ptr<CrashingGame>> m_Games;
};

// The lines of the log's stack trace.
std::vector<std::string> StackTraceLines(const std::string& log)
{
    std::vector<std::string> lines;
    const size_t start = log.find("========== OUTPUTING STACK TRACE ==================");
    const size_t end = log.find("========== END OF STACKTRACE ===========");
    if (start == std::string::npos || end == std::string::npos)
        return lines;
    std::istringstream trace(log.substr(start, end - start));
    for (std::string line; std::getline(trace, line);)
        if (line.compare(0, 3, "(0x") == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

// The managed runtime gives the main thread a small signal stack of its own; the report must not
// depend on where the signal lands.
TEST_F(PlayerCrash, SegvOnTheMainThreadLeavesAWholeReportEveryTime)
{
    const std::vector<std::string> threads(10, "");
    for (const CrashingGame* game : CrashGames(threads))
        ExpectWholeReport(*game, "main");
}

TEST_F(PlayerCrash, SegvOnWorkerThreadsLeavesAWholeReport)
{
    // Engine threads, and the managed runtime's own, which it gives its signal stacks.
    const std::vector<std::string> threads = {"ZeltaWorker", "ZeltaWorker", "ZeltaPreload", "Finalizer",
                                              "Finalizer",   "Finalizer",   "SGen worker",  "SGen worker"};
    const std::vector<CrashingGame*> games = CrashGames(threads);
    for (size_t i = 0; i < games.size(); ++i)
        ExpectWholeReport(*games[i], threads[i]);
}

TEST_F(PlayerCrash, SentSignalNamesItsSenderInsteadOfAFaultAddress)
{
    const CrashingGame& game = *CrashGames({""})[0];
    const std::string report = game.ReportFolder();
    ASSERT_FALSE(report.empty());
    const std::string errorLog = ReadWholeFile(report + "error.log");
    EXPECT_EQ(std::string::npos, errorLog.find("caused an access violation")) << errorLog.substr(0, 800);
    EXPECT_NE(std::string::npos, errorLog.find("SIGSEGV was sent by process " + std::to_string(getpid()) +
                                               ", not raised by a fault.\r\n"))
        << errorLog.substr(0, 800);
    // The dump's exception carries no access-violation parameters either.
    EXPECT_EQ(0u, DumpExceptionParameterCount(ReadWholeFile(report + "crash.dmp")));
}

TEST_F(PlayerCrash, CrashLogNamesTheEngineFunctions)
{
    // The engine's own managed components (the terrain's) still run each frame: a signal landing in their
    // compiled code ends the walk there, short of the engine's frames. Such a run is played again.
    std::string log;
    std::vector<std::string> frames;
    for (int run = 0; run < 3; ++run)
    {
        m_Games.clear();
        std::error_code ignored;
        fs::remove_all(m_Folder + "/game0", ignored);
        log = CrashGames({""})[0]->Log();
        frames = StackTraceLines(log);
        if (log.find("(Mono JIT code)") == std::string::npos || log.find("PlayerWinMain") != std::string::npos)
            break;
    }
    ASSERT_FALSE(frames.empty()) << log;
    bool sawPlayerMain = false;
    for (const std::string& frame : frames)
    {
        if (frame.find(" (SampleGame): ") == std::string::npos)
            continue;
        EXPECT_EQ(std::string::npos, frame.find("(function-name not available)")) << frame;
        sawPlayerMain = sawPlayerMain || frame.find("PlayerWinMain") != std::string::npos;
    }
    EXPECT_TRUE(sawPlayerMain) << log;
}
