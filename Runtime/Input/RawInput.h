#pragma once
// RawInput: the input of the player's window turned into the input manager's state. Key and button
// messages, raw mouse motion and the wheel gathered during a frame reach the input manager once per
// frame (RawInput::Update); text, the mouse position and the buttons are written as their messages
// arrive. One object per process while the player has a window.

#include "Platform/Window/Window.h"

#include <utility>
#include <vector>

class RawInput
{
public:
    RawInput() = default;
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

    bool Initialize(WindowHandle window);
    void Shutdown();
    void SetActive(bool active);
    bool SetWindow(WindowHandle window);
    // Hands the frame's input to the input manager, unless discarding; false when it must wait.
    bool Update(bool discard);
    void OnKeyMessage(UInt32 message, uintptr_t wParam, intptr_t lParam);
    void OnInputMessage(uintptr_t wParam, intptr_t lParam);

    WindowHandle GetWindow() const { return m_Window; }

private:
    void ReleaseEverything();

    float m_MotionX = 0.0f; // gathered during the frame
    float m_MotionY = 0.0f;
    float m_Wheel = 0.0f;
    std::vector<std::pair<int, bool>> m_KeyEvents; // (key code, down)
    WindowHandle m_Window = nullptr;
    bool m_Enabled = false;
};

// ---- the process's object -----------------------------------------------------------------------------
void CreateRawInput(WindowHandle window);
void DestroyRawInput();
bool IsRawInputCreated();
RawInput* GetRawInputPtr();
// The frame's update; paused: the frame's input is discarded.
void UpdateRawInput(bool paused);
// Drops pending input and resets the input manager's axes.
void ResetInput();
// The input now goes to `window`: pending input dropped, the frame ended.
void ResetRawInput(WindowHandle window);
void ActivateRawInput();
void DeactivateRawInput();
void SetRawInputWindow(WindowHandle window, bool active);

// The window procedure passes every message here. Sets handled when the message needs no further
// answer (the wheel: raw input reads it).
void HandleRawInputWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam,
                                 bool& handled);

// A client position in the input manager's coordinates (y from the bottom). False when the window
// is not visible.
bool ScreenToInputPosition(WindowHandle window, int x, int y, float& inputX, float& inputY);
