#include "Player/PlayerLoop.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Argv.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
TEST(PlayerFrameLimiter, RateFromTargetAndVerticalSync)
{
    struct Case
    {
        int target, vSync;
        float rate;
    } const cases[] = {
        {-1, 0, 1000.0f},   // no target, no vertical sync: at most 1000 frames per second
        {0, 0, 1000.0f},    // 0 or less is no target
        {30, 0, 30.0f},     //
        {5000, 0, 1000.0f}, // above 1000 is 1000
        {1000, 0, 1000.0f},
        // Vertical sync the device cannot honour: the refresh rate (0 reported counts as 60) / vSync.
        {30, 1, 60.0f},
        {-1, 2, 30.0f},
    };
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.target);
        EXPECT_FLOAT_EQ(c.rate, GetFrameRateLimit(c.vSync)) << c.target << " " << c.vSync;
    }
    SetTargetFrameRate(-1);
}

SAMPLE_GAME_TEST(PlayerPause, StatesAndTransitions)
{
    ASSERT_EQ(kPlayerRunning, GetPlayerPause());
    SetPlayerPause(kPlayerPausing);
    EXPECT_EQ(kPlayerPausing, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // A pause request does not undo a completed pause.
    SetPlayerPause(kPlayerPausing);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    // Turning run-in-background on while paused resumes at once.
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    SetRunInBackground(false);
}

SAMPLE_GAME_TEST(PlayerPause, EveryLoopIsOneFrameOfGameTime)
{
    const int before = GetTimeManager().GetFrameCount();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(PlayerLoop(true));
    EXPECT_EQ(before + 100, GetTimeManager().GetFrameCount());
}

// A script's quit request (the input manager's quit flag) ends the message loop through the quit
// attempt at the next idle turn, with exit code 0.
SAMPLE_GAME_TEST(PlayerScriptQuit, QuitFlagEndsTheMessageLoop)
{
    BatchModeWindow* window = CreateBatchModeWindow("quit test");
    ASSERT_NE(nullptr, window);
    gPlayerRunning = true;
    GetInputManager().SetShouldQuit(true);
    EXPECT_EQ(0, PlayerMessageLoop());
    EXPECT_TRUE(gPlayerQuitting);
    EXPECT_FALSE(gPlayerRunning);
    window->Destroy();
}

const int kFramesBeforeInterrupt = 300;
int s_FramesSeen = 0;

// Runs at the end of every frame; the interrupt arrives as a real signal, from inside the loop.
void CountFrameAndInterrupt(Object*, void*)
{
    if (++s_FramesSeen == kFramesBeforeInterrupt)
        raise(SIGINT);
}

// The batch-mode player as PlayerWinMain runs it: the hidden window, the real message loop on the
// null device, hundreds of frames, then SIGINT closes the window through the quit attempt and the
// loop returns exit code 0.
SAMPLE_GAME_TEST(SampleGameBatchRun, RunsHundredsOfFramesThenQuitsOnSigint)
{
    static const char* const arguments[] = {"SampleGame", "-batchmode"};
    SetupArgv(2, arguments);
    ASSERT_TRUE(IsBatchmode());
    ASSERT_EQ(kGfxRendererNull, GetGfxDevice().GetRenderer());
    BatchModeWindow* window = CreateBatchModeWindow("Sample Game");
    ASSERT_NE(nullptr, window);
    InstallCloseSignalHandlers();
    s_FramesSeen = 0;
    GetDelayedCallManager().CallDelayed(
        CountFrameAndInterrupt, GetTimeManager().GetInstanceID(), 0.0f, nullptr, 1e-6f, nullptr,
        DelayedCallManager::kEndOfFrame | DelayedCallManager::kWaitForNextFrame);
    gPlayerRunning = true;
    EXPECT_EQ(0, PlayerMessageLoop());
    signal(SIGINT, SIG_DFL);
    // The call counted every frame up to the signal; the quit removed it with its object.
    EXPECT_EQ(kFramesBeforeInterrupt, s_FramesSeen);
    EXPECT_TRUE(gPlayerQuitting);
    EXPECT_FALSE(gPlayerRunning);
    // The close message ended in the window's destruction, which posted the quit message.
    EXPECT_EQ(nullptr, window->GetWindowHandle());
    window->Destroy();
    // The quit attempt cleaned the engine up.
    EXPECT_EQ(nullptr, GetTimeManagerPtr());
}

std::vector<PlayerPauseState> s_PauseAtFrameEnd;

void RecordPauseAtFrameEnd(Object*, void*)
{
    s_PauseAtFrameEnd.push_back(GetPlayerPause());
}

// Losing activation with run-in-background off: the next idle turn completes the pause and still runs
// one frame; no frame runs until activation comes back, and then frames run again.
SAMPLE_GAME_TEST(PlayerPauseThroughTheWindow, DeactivationRunsOneMoreFrameThenNoneUntilActivation)
{
    ASSERT_FALSE(GetRunInBackground());
    ASSERT_TRUE(RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0));
    WindowHandle window =
        CreatePlatformWindow(kPlayerWindowClassName, "", kWindowStyleNone, 320, 240, nullptr);
    ASSERT_NE(nullptr, window);
    s_PauseAtFrameEnd.clear();
    GetDelayedCallManager().CallDelayed(
        RecordPauseAtFrameEnd, GetTimeManager().GetInstanceID(), 0.0f, nullptr, 1e-6f, nullptr,
        DelayedCallManager::kEndOfFrame | DelayedCallManager::kWaitForNextFrame);

    gWindowActive = true;
    gPlayerRunning = true;
    PostWindowMessage(window, kWindowMessageActivate, 0, 0);
    std::thread user(
        [window]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            PostWindowMessage(window, kWindowMessageActivate, 1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            PostQuitWindowMessage(0);
        });
    EXPECT_EQ(0, PlayerMessageLoop());
    user.join();

    // At 60 frames per second the 300 ms inactive would have been about 18 frames.
    ASSERT_GE(s_PauseAtFrameEnd.size(), 2u);
    EXPECT_EQ(kPlayerPaused, s_PauseAtFrameEnd[0]);
    for (size_t i = 1; i < s_PauseAtFrameEnd.size(); ++i)
        EXPECT_EQ(kPlayerRunning, s_PauseAtFrameEnd[i]) << i;
    EXPECT_TRUE(gWindowActive);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    DestroyPlatformWindow(window);
    UnregisterWindowClass(kPlayerWindowClassName);
    // The window's destruction marked the player as quitting; the quit attempt after the test cleans up.
    gPlayerQuitting = false;
}
} // namespace
