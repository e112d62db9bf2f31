// Joysticks of the window layer on user32: none (Wine's game-controller support is not used here).
#include "Platform/Window/WindowJoystick.h"

bool StartPlatformJoysticks()
{
    return false;
}

void StopPlatformJoysticks() {}

void SetPlatformJoystickNotificationWindow(WindowHandle) {}

std::vector<std::string> GetPlatformJoystickPaths()
{
    return {};
}

std::string GetPlatformDeviceChangePath(intptr_t)
{
    return std::string();
}

PlatformJoystick* OpenPlatformJoystick(const std::string&, PlatformJoystickLayout&)
{
    return nullptr;
}

void ClosePlatformJoystick(PlatformJoystick*) {}

bool ReadPlatformJoystick(PlatformJoystick*, PlatformJoystickState&)
{
    return false;
}
