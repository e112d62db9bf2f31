#pragma once
// RawInput: the input of the player's window turned into the input manager's state. Key and button
// messages, raw mouse motion and the wheel gathered during a frame reach the input manager once per
// frame (RawInput::Update); text, the mouse position and the buttons are written as their messages
// arrive. One object per process while the player has a window.

#include "Platform/Window/Window.h"
#include "Runtime/Input/JoystickDevice.h"

#include <map>
#include <memory>
#include <string>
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
    // A joystick arrived (added, or reopened under its path) or left.
    void OnDeviceChange(const std::string& path, bool arrived);
    // Reads every open joystick; false when one went away this frame.
    bool PollJoysticks();
    // The product names of the open joysticks in joystick-number order.
    void GetJoystickNames(std::vector<std::string>& names) const;
    // Adds or reopens a joystick; arrival: it was plugged in while the player runs.
    void AddDevice(const std::string& path, bool arrival);

    WindowHandle GetWindow() const { return m_Window; }

private:
    void ReleaseEverything();
    void DeliverJoysticks(class InputManager& input);

    float m_MotionX = 0.0f; // gathered during the frame
    float m_MotionY = 0.0f;
    float m_Wheel = 0.0f;
    std::vector<std::pair<int, bool>> m_KeyEvents;               // (key code, down)
    std::map<int, JoystickState*> m_Joysticks;                   // joystick number -> its open device's state
    int m_AnyJoystickButtonKeys[kJoystickStateButtonCount] = {}; // "joystick button <b>", -1 without a name
    WindowHandle m_Window = nullptr;
    bool m_Enabled = false;
    std::vector<std::unique_ptr<JoystickDevice>> m_Devices; // every device ever seen, in first-open order
    int m_NextJoystickNumber = 0;                           // never reused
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

void GetJoystickNames(std::vector<std::string>& names);

// The window procedure passes every message here. Sets handled when the message needs no further
// answer (the wheel: raw input reads it).
void HandleRawInputWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam,
                                 bool& handled);

// One typed character (any Unicode code point) appended to the input manager's input string as UTF-8;
// surrogates and values beyond Unicode are dropped.
void AppendCharToInputString(UInt32 codePoint);

// A client position in the input manager's coordinates (y from the bottom). False when the window
// is not visible.
bool ScreenToInputPosition(WindowHandle window, int x, int y, float& inputX, float& inputY);
