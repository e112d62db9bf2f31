/*
 * Feeds made-up command lines to the player's option parser and checks what the getters, the ES
 * entry points and the chosen log path show afterwards, then checks the search for a data folder
 * beside an executable. The parsed options are state of the whole process, so a test has to parse
 * a complete command line before it reads any of them. The data folder tests parse nothing: they
 * build small file trees under a temporary folder and ask for the result after each change.
 */
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Player/DataFolder.h"
#include "Player/PlayerCommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/Argv.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Takes the list by value because the program name is inserted in front of it; the tables of cases
// stay unchanged and hold options only.
void ParseArguments(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "/games/Game");
    SetupArgv(int(arguments.size()), arguments.data());
    ParseCommandLine();
}

// One command line with the four values expected after it. For width, height and quality -1 means
// that nothing usable was requested; the adapter has no such mark and falls back to 0.
struct OptionCase
{
    std::vector<const char*> arguments;
    int width, height, quality, adapter;
};

TEST(PlayerCommandLine, ValuesBoundsAndCaseFolding)
{
    // The second and third rows sit on either side of the lower bounds: 299, 199 and 0 are dropped
    // and leave -1, while 300, 200 and 1 are taken. Digits in front of other text still count, so
    // "5x" gives 5, but "abc" gives no width.
    const OptionCase cases[] = {
        {{}, -1, -1, -1, 0},
        {{"-screen-width", "299", "-screen-height", "199", "-screen-quality", "0"}, -1, -1, -1, 0},
        {{"-screen-width", "300", "-screen-height", "200", "-screen-quality", "1"}, 300, 200, 1, 0},
        {{"-SCREEN-Width", "1024", "-Screen-HEIGHT", "768"}, 1024, 768, -1, 0},
        // Two dashes are not the option.
        {{"--screen-width", "800"}, -1, -1, -1, 0},
        // The width has no value: the height option follows at once.
        {{"-screen-width", "-screen-height", "600"}, -1, 600, -1, 0},
        {{"-screen-width", "abc", "-screen-quality", "5x"}, -1, -1, 5, 0},
        {{"-screen-width", ""}, -1, -1, -1, 0},
        {{"-adapter", "2"}, -1, -1, -1, 2},
        // No bounds on the adapter; not a number is 0.
        {{"-adapter", "-3"}, -1, -1, -1, 0},
        {{"-adapter", "x"}, -1, -1, -1, 0},
        {{"-Adapter", "7", "8"}, -1, -1, -1, 7},
    };
    // The order of rows matters too: the fourth leaves 1024 by 768 and the fifth expects -1 again,
    // so a parse must also clear what the one before it set.
    for (const OptionCase& c : cases)
    {
        ParseArguments(c.arguments);
        std::string text;
        for (const char* argument : c.arguments)
            text += std::string(argument) + " ";
        SCOPED_TRACE(text);
        EXPECT_EQ(c.width, GetRequestedScreenWidth());
        EXPECT_EQ(c.height, GetRequestedScreenHeight());
        EXPECT_EQ(c.quality, GetRequestedScreenQuality());
        EXPECT_EQ(c.adapter, GetAdapterIndex());
    }
}

TEST(PlayerCommandLine, FlagOptions)
{
    ParseArguments({"-BatchMode", "-PopupWindow", "-No-Dialogs"});
    EXPECT_TRUE(GetPlayerBatchmode());
    EXPECT_TRUE(GetPopupWindow());
    EXPECT_TRUE(GetNoDialogs());
    // This second parse lacks the first one's options, so batch mode and the popup window must
    // fall back to false. No-dialogs stays true because "-silent-crashes" turns it on as well.
    ParseArguments({"-silent-crashes"});
    EXPECT_FALSE(GetPlayerBatchmode());
    EXPECT_FALSE(GetPopupWindow());
    EXPECT_TRUE(GetNoDialogs());
    // Neither two dashes nor a bare word makes an option.
    ParseArguments({"--batchmode", "batchmode"});
    EXPECT_FALSE(GetPlayerBatchmode());
    EXPECT_FALSE(GetNoDialogs());
}

// The ES libraries are loaded for a forced ES device only, and with both ES options only the ES 2.0
// loader runs (the last kind option of the fixed order wins).
TEST(PlayerCommandLine, ForcedESDeviceLoadsItsEmulationLibraries)
{
    const struct
    {
        std::vector<const char*> arguments;
        bool es11Loaded, es20Loaded;
    } cases[] = {
        {{}, false, false},
        {{"-force-opengl"}, false, false},
        {{"-force-gles11"}, true, false},
        {{"-force-gles11", "-force-gles20"}, false, true},
        {{"-force-gles20", "-force-gles11"}, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.empty() ? "no option" : c.arguments[0]);
        // Pointers loaded for one row would still be set in the next, where the checks for null
        // would then fail; both resets have to come before the parse.
        ResetGfxDeviceOptions();
        ResetGLESEntryPoints();
        // The libraries are loaded during the parse, so the capture has to enclose it to get the
        // loader's lines.
        testing::internal::CaptureStdout();
        ParseArguments(c.arguments);
        const std::string printed = testing::internal::GetCapturedStdout();
        // glAlphaFunc only the ES 1.1 library exports, glCreateShader only the ES 2.0 one.
        EXPECT_EQ(c.es11Loaded, gGLES.glAlphaFunc != nullptr);
        EXPECT_EQ(c.es20Loaded, gGLES.glCreateShader != nullptr);
        // Either loader fills the EGL entry points, so this one is null only when neither ran.
        EXPECT_EQ(c.es11Loaded || c.es20Loaded, gGLES.eglInitialize != nullptr);
        EXPECT_EQ(c.es11Loaded, printed.find("  loaded GLES: glClear\n") != std::string::npos);
        EXPECT_EQ(c.es20Loaded, printed.find("  loaded GLES2: glClear\n") != std::string::npos);
    }
    // Leaves no forced device or loaded entry points to the tests that run later in this process.
    ResetGfxDeviceOptions();
    ResetGLESEntryPoints();
}

TEST(PlayerCommandLine, LogFilePath)
{
    // Keeps a value from the environment of the test run out of the expected paths.
    unsetenv("ZELTA_LOG_FILE");
    struct Case
    {
        std::vector<const char*> arguments;
        const char* path;
    } const cases[] = {
        {{}, "/games/Game_Data/output_log.txt"},
        {{"-logfile", "/tmp/my.log"}, "/tmp/my.log"},
        {{"-LOGFILE", "relative.log", "more"}, "relative.log"},
        // No value (nothing, or another option next): the default.
        {{"-logfile"}, "/games/Game_Data/output_log.txt"},
        {{"-logfile", "-batchmode"}, "/games/Game_Data/output_log.txt"},
        // "nolog" wins.
        {{"-logfile", "/tmp/my.log", "-nolog"}, ""},
        {{"-NoLog"}, ""},
    };
    for (const Case& c : cases)
    {
        // A given path is kept as it stands: "relative.log" is not joined to the data folder. An
        // empty result is what "-nolog" gives.
        ParseArguments(c.arguments);
        EXPECT_EQ(c.path, ChooseLogFilePath("/games/Game_Data"))
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(PlayerCommandLine, CleanedLogFileIsCreatedEmpty)
{
    char folder[] = "/tmp/cleanedlogXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/cleaned.txt";
    // The file starts with eight bytes, so a size of 0 afterwards shows that the parse itself
    // emptied it.
    FILE* old = fopen(path.c_str(), "w");
    fputs("old text", old);
    fclose(old);
    ParseArguments({"-cleanedLogFile", path.c_str()});
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0, info.st_size);
    unlink(path.c_str());
    rmdir(folder);
}

// A pipe nobody reads is refused rather than waited for: the player starts without the cleaned log.
TEST(PlayerCommandLine, CleanedLogFileOnAPipeWithoutReaderDoesNotHoldTheStart)
{
    char folder[] = "/tmp/cleanedlogXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/pipe";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    // Releases an open that waits for a reader, so that a failure ends the test instead of hanging it.
    std::atomic<bool> parsed(false);
    // Set only when the watchdog had to step in, which is what tells a refused open from one that
    // was freed.
    std::atomic<bool> released(false);
    std::thread watchdog(
        [&]
        {
            // Waits at most 200 times 50 ms, ten seconds, and ends early once the parse has
            // returned.
            for (int i = 0; i < 200 && !parsed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (parsed)
                return;
            released = true;
            // Opening the read end lets a blocked open for writing go on.
            int reader = open(path.c_str(), O_RDONLY);
            if (reader >= 0)
                close(reader);
        });
    ParseArguments({"-cleanedLogFile", path.c_str()});
    parsed = true;
    // Joined before the flag is read and the pipe removed, since the thread uses both the flag and
    // the path by reference.
    watchdog.join();
    EXPECT_FALSE(released) << "the open waited for a reader of the pipe";
    unlink(path.c_str());
    rmdir(folder);
}

// Gives each test its own empty folder as the place of the executable, and deletes it with its
// contents afterwards.
class DataFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/datafolderXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Root + "'").c_str()); }

    void MakeFile(const std::string& relative)
    {
        const std::string path = m_Root + "/" + relative;
        std::system(("mkdir -p \"$(dirname '" + path + "')\" && touch '" + path + "'").c_str());
    }

    std::string m_Root;
};

// The files add up from step to step, so each new result also shows which folder wins over those
// already there.
TEST_F(DataFolderTest, NamedFolderFirstThenDataThenNone)
{
    const EngineString executable = (m_Root + "/Game.x86_64").c_str();
    EXPECT_EQ("", ComputeDataFolder(executable));

    // A folder without "mainData" does not count.
    MakeFile("Game_Data/level0");
    EXPECT_EQ("", ComputeDataFolder(executable));

    // "Game_Data" exists by now but holds only "level0", so the search goes on to "Data".
    MakeFile("Data/mainData");
    EXPECT_EQ(m_Root + "/Data", ComputeDataFolder(executable).c_str());

    MakeFile("Game_Data/mainData");
    EXPECT_EQ(m_Root + "/Game_Data", ComputeDataFolder(executable).c_str());

    // An executable without extension takes its whole name.
    MakeFile("Player_Data/mainData");
    EXPECT_EQ(m_Root + "/Player_Data", ComputeDataFolder((m_Root + "/Player").c_str()).c_str());
}

TEST_F(DataFolderTest, MainDataMustBeAFile)
{
    // Makes "mainData" a folder, which a check for mere existence would accept.
    std::system(("mkdir -p '" + m_Root + "/Game_Data/mainData'").c_str());
    EXPECT_EQ("", ComputeDataFolder((m_Root + "/Game").c_str()));
}
} // namespace
