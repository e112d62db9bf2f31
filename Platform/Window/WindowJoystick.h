#pragma once
// Joysticks and game controllers of the window layer (SDL2's joystick and game-controller
// subsystems). A device is named by a path that stays the same when it is unplugged and plugged in
// again. Devices arriving and leaving reach the notification window as kWindowMessageDeviceChange,
// lParam a token for GetPlatformDeviceChangePath.

#include "Platform/Window/Window.h"

#include <string>
#include <vector>

struct PlatformJoystick;

// Starts the subsystems; false when they cannot start (then there are no joysticks).
bool StartPlatformJoysticks();
void StopPlatformJoysticks();
void SetPlatformJoystickNotificationWindow(WindowHandle window);

// The paths of the devices present, in the system's order.
std::vector<std::string> GetPlatformJoystickPaths();
// The path a device-change message names; empty for an unknown token.
std::string GetPlatformDeviceChangePath(intptr_t token);

struct PlatformJoystickLayout
{
    std::string name;
    int axisCount;
    int hatCount;
    int buttonCount;
    bool hasTriggers; // a game controller with two analog triggers
    // The input-event code (ABS_X, ABS_RUDDER, ...) of each axis; empty when the device is not read
    // through an input-event file (a virtual joystick) or the codes do not match its axes.
    std::vector<int> axisCodes;
};

// Null when no present device has the path or it cannot be opened.
PlatformJoystick* OpenPlatformJoystick(const std::string& path, PlatformJoystickLayout& layout);
void ClosePlatformJoystick(PlatformJoystick* joystick);

struct PlatformJoystickState
{
    std::vector<int> axes; // -32768..32767
    std::vector<int> hats; // direction 0 (north) to 7 clockwise, -1 centred
    std::vector<bool> buttons;
    float leftTrigger, rightTrigger; // 0..1
};
// False when the device is gone.
bool ReadPlatformJoystick(PlatformJoystick* joystick, PlatformJoystickState& state);

// Tests: a virtual joystick on SDL2's own driver. Returns its path, empty on failure.
std::string AttachPlatformVirtualJoystick(const char* name, int axes, int hats, int buttons);
bool DetachPlatformVirtualJoystick(const std::string& path);
bool SetPlatformVirtualJoystickAxis(const std::string& path, int axis, int value);
bool SetPlatformVirtualJoystickHat(const std::string& path, int hat, int direction);
