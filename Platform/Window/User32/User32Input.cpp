// Keys, the mouse and input methods of the window layer on user32. Keys, characters, buttons, the
// wheel and raw mouse motion arrive as the system's messages (User32Messages.cpp); this file answers the
// layer's questions about them.
#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInput.h"

void RegisterRawMouseInput(HWND hwnd)
{
    // The mouse's relative motion and wheel, also while the pointer is held at the window's edge.
    RAWINPUTDEVICE mouse = {};
    mouse.usUsagePage = 1;
    mouse.usUsage = 2;
    mouse.dwFlags = RIDEV_INPUTSINK;
    mouse.hwndTarget = hwnd;
    RegisterRawInputDevices(&mouse, 1, sizeof(mouse));
}

bool IsPlatformKeyDown(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount)
        return false;
    // The state as of the message being handled, as the system keeps it.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

void ReleasePlatformKeys()
{
    // The system forgets the held keys of a window that lost the keyboard itself.
}

bool GetPlatformMousePosition(WindowHandle window, int& x, int& y)
{
    x = y = 0;
    HWND hwnd = IsPlatformWindow(window) ? window->hwnd : nullptr;
    POINT point;
    // Outside the window the position comes from the motion messages (the window has the capture
    // while a button is held).
    if (hwnd == nullptr || !GetCursorPos(&point) || WindowFromPoint(point) != hwnd ||
        !ScreenToClient(hwnd, &point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

void SetPlatformMouseCapture(WindowHandle window)
{
    if (IsPlatformWindow(window))
        SetCapture(window->hwnd);
}

void ReleasePlatformMouseCapture()
{
    ReleaseCapture();
}

void SetPlatformMouseLocked(WindowHandle window, bool locked)
{
    HWND hwnd = IsPlatformWindow(window) ? window->hwnd : nullptr;
    if (hwnd == nullptr)
        return;
    if (!locked)
    {
        ClipCursor(nullptr);
        return;
    }
    // Held at the client area's centre; raw input keeps the motion coming.
    RECT client;
    GetClientRect(hwnd, &client);
    POINT centre = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(hwnd, &centre);
    RECT point = {centre.x, centre.y, centre.x + 1, centre.y + 1};
    SetCursorPos(centre.x, centre.y);
    ClipCursor(&point);
}

// Input-method composition is the system's own here: its window shows the text being composed, and
// the composed text arrives as characters.
void SetPlatformInputMethod(bool) {}

const char* GetPlatformCompositionText()
{
    return "";
}

void CancelPlatformComposition() {}

void SetPlatformTextInputCaret(WindowHandle, int, int) {}
