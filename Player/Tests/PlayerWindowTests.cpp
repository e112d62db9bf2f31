#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/SingleInstance.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Platform/Window/WindowDisplay.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
class PlayerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override { ShutdownWindowLayer(); }
};

TEST_F(PlayerWindowTest, MainWindowProcedureAnswers)
{
    WindowMinMaxInfo info = {0, 0};
    PlayerMainWndProc(nullptr, kWindowMessageGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(128, info.minTrackWidth);
    EXPECT_EQ(128, info.minTrackHeight);
    EXPECT_EQ(1, PlayerMainWndProc(nullptr, kWindowMessageEraseBackground, 0, 0));
    // No system menu on Alt, no screen saver, no monitor power-down (the low four bits are ignored).
    for (uintptr_t command :
         {uintptr_t(kWindowSysCommandKeyMenu | 0x3), uintptr_t(kWindowSysCommandScreenSave),
          uintptr_t(kWindowSysCommandMonitorPower)})
        EXPECT_EQ(0, PlayerMainWndProc(nullptr, kWindowMessageSysCommand, command, 0)) << command;
    EXPECT_EQ(0, PlayerMainWndProc(nullptr, kWindowMessageSysKeyDown, kWindowKeyReturn, 0));
    EXPECT_EQ(0, PlayerMainWndProc(nullptr, kWindowMessagePaint, 0, 0));
}

TEST_F(PlayerWindowTest, MinimumWindowSizeReachesTheSystem)
{
    ASSERT_TRUE(RegisterPlatformWindowClass("MinimumSizeTest", PlayerMainWndProc, 0));
    WindowHandle window = CreatePlatformWindow("MinimumSizeTest", "", kWindowStyleSizable, 320, 240, nullptr);
    ASSERT_NE(nullptr, window);
    int width = 0, height = 0;
    ASSERT_TRUE(GetPlatformWindowMinimumSize(window, width, height));
    EXPECT_EQ(128, width);
    EXPECT_EQ(128, height);
    DestroyPlatformWindow(window);
    UnregisterPlatformWindowClass("MinimumSizeTest");
}

TEST_F(PlayerWindowTest, BatchModeWindowIsHiddenAndItsDestructionQuitsTheLoop)
{
    BatchModeWindow* window = CreateBatchModeWindow("Sample Game");
    ASSERT_NE(nullptr, window);
    WindowHandle handle = window->GetWindowHandle();
    ASSERT_NE(nullptr, handle);
    EXPECT_FALSE(IsPlatformWindowVisible(handle));
    EXPECT_STREQ("Sample Game", GetPlatformWindowTitle(handle));
    EXPECT_EQ(window, GetPlatformWindowUserData(handle));

    // A second batch-mode window shares the class.
    BatchModeWindow* second = CreateBatchModeWindow("");
    ASSERT_NE(nullptr, second);
    second->Destroy();

    window->Destroy();
    EXPECT_FALSE(IsPlatformWindow(handle));
    // Each destroyed window posted the quit message with code 0.
    WindowMessage message;
    EXPECT_FALSE(GetWindowMessage(message));
    EXPECT_EQ(0u, message.wParam);
}

// The batch-mode window needs no display: the headless drivers are used whatever SDL_VIDEODRIVER names.
TEST_F(PlayerWindowTest, BatchModeWindowIgnoresAnUnusableVideoDriverInTheEnvironment)
{
    for (const char* driver : {"x11", "no-such-driver"})
    {
        setenv("SDL_VIDEODRIVER", driver, 1);
        BatchModeWindow* window = CreateBatchModeWindow("Sample Game");
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_NE(nullptr, window) << driver << ": " << GetErrorMessages().c_str();
        const std::string used = GetWindowLayerVideoDriver();
        EXPECT_TRUE(used == "offscreen" || used == "dummy") << driver << ": " << used;
        window->Destroy();
        ShutdownWindowLayer();
    }
}

// While the loop waits for a message (window inactive, not running in the background), a later
// "single-instance" start still gets its answer within its 200 ms and hands its activation over.
TEST_F(PlayerWindowTest, WaitingLoopAnswersALaterSingleInstanceStart)
{
    const std::string executable = "/player-window-tests/" + std::to_string(getpid()) + "/Game";
    ASSERT_FALSE(ActivateExistingInstance(executable.c_str())); // the first instance
    gWindowActive = false;
    bool found = false;
    int answer = 0;
    std::thread second(
        [&]
        {
            // Well after the loop's first turn: the request arrives while the loop waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            SingleInstance other(MakeSingleInstanceName(executable.c_str()).c_str());
            found = other.CheckForOtherInstance() && other.FindOtherInstanceWindow();
            if (found)
                answer = other.ActivateOtherInstance("dummy");
            PostQuitWindowMessage(0);
        });
    EXPECT_EQ(0, PlayerMessageLoop());
    second.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(1, answer);
    DeletePlayerSingleInstance();
}

TEST_F(PlayerWindowTest, MessageLoopReturnsTheQuitCode)
{
    // While quitting, idle turns run no frame: the loop only drains messages.
    gPlayerQuitting = true;
    PostQuitWindowMessage(3);
    EXPECT_EQ(3, PlayerMessageLoop());
    gPlayerQuitting = false;
}
} // namespace
