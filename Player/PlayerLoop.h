#pragma once
// One frame of the game (PlayerLoop), the frame limiter, the present policy and the player's pause
// state with the messages that tell scripts about it.

enum PlayerPauseState
{
    kPlayerRunning = 0, // frames run
    kPlayerPausing = 1, // a pause was requested (the window lost activation); frames still run
    kPlayerPaused = 2   // no frames run
};

// Runs one frame; always true. A call from inside a frame logs an error and does nothing.
bool PlayerLoop(bool batchmode);
void PlayerRenderFrame(bool presentNow);
// The cameras (off-screen ones first), then the immediate-mode GUI and the software cursor over them.
void RenderCamerasAndGUI();
// Presents the pending frame when the screen's window is visible.
void PresentFrame();
// presentMode 1: present now; 0: present only the very first frame now (later frames are presented at
// the start of the next PlayerLoop); other modes: nothing.
void PresentAfterFrame(int presentMode);

// The frame limiter, then the time manager's update.
void PlayerUpdateTime();
// Frames per second the limiter sleeps to: the target frame rate without vertical sync (vSync 0), else
// the refresh rate (60 when unknown) divided by vSync; anything of 0 or less or above 1000 is 1000.
float GetFrameRateLimit(int vSync);
void UpdateCursorInsideWindow();

PlayerPauseState GetPlayerPause();
void SetPlayerPause(PlayerPauseState state);
// The pause state alone, without the messages and side effects (the quit attempt's own pause).
void SetPlayerPauseStateOnly(PlayerPauseState state);
void SendApplicationFocus(bool focused);
void SendInitialPauseAndFocus();

int GetTargetFrameRate();
void SetTargetFrameRate(int frameRate);
bool GetRunInBackground();
void SetRunInBackground(bool runInBackground);
