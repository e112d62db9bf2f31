// Display modes, full screen and window placement of the window layer on user32.
#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/WindowDisplay.h"

namespace
{
PlatformDisplayMode FromSystem(const DEVMODEW& mode)
{
    // A frequency of 0 or 1 is the display's default.
    const int refresh = mode.dmDisplayFrequency > 1 ? int(mode.dmDisplayFrequency) : 0;
    return PlatformDisplayMode{int(mode.dmPelsWidth), int(mode.dmPelsHeight), refresh,
                               int(mode.dmBitsPerPel)};
}

// dmFields names the members the system should heed. A depth or refresh rate of 0 is left out, so
// the system chooses it: 1920x1080 with 32 bits and refresh 0 passes on only width, height and
// depth.
DEVMODEW ToSystem(const PlatformDisplayMode& mode)
{
    DEVMODEW system = {};
    system.dmSize = sizeof(system);
    system.dmPelsWidth = DWORD(mode.width);
    system.dmPelsHeight = DWORD(mode.height);
    system.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (mode.bitsPerPixel > 0)
    {
        system.dmBitsPerPel = DWORD(mode.bitsPerPixel);
        system.dmFields |= DM_BITSPERPEL;
    }
    if (mode.refreshRate > 0)
    {
        system.dmDisplayFrequency = DWORD(mode.refreshRate);
        system.dmFields |= DM_DISPLAYFREQUENCY;
    }
    return system;
}

// The functions below that take a window check it here before they touch its fields, so a handle
// the layer no longer knows is turned away unread.
HWND WindowOf(WindowHandle window)
{
    return IsPlatformWindow(window) ? window->hwnd : nullptr;
}
} // namespace

// Asks for mode 0, 1, 2 and so on until the system has no more. One size can appear several times
// with other rates or depths, and the result is true even for an empty list.
bool GetPlatformDisplayModes(std::vector<PlatformDisplayMode>& modes)
{
    modes.clear();
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i)
        modes.push_back(FromSystem(mode));
    return true;
}

bool GetPlatformDesktopMode(PlatformDisplayMode& mode)
{
    DEVMODEW desktop = {};
    desktop.dmSize = sizeof(desktop);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &desktop))
        return false;
    mode = FromSystem(desktop);
    return true;
}

// The rectangle around all monitors. Its left or top is negative when a monitor stands left of or
// above the primary one.
PlatformRect GetPlatformVirtualScreen()
{
    return PlatformRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool TestPlatformDisplayMode(const PlatformDisplayMode& mode)
{
    DEVMODEW system = ToSystem(mode);
    // CDS_TEST only asks whether the mode would work; the display does not change.
    return ChangeDisplaySettingsW(&system, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool SetPlatformFullscreenMode(WindowHandle window, const PlatformDisplayMode& mode)
{
    HWND hwnd = WindowOf(window);
    DEVMODEW system = ToSystem(mode);
    // The mode changes first, so a refusal leaves the window and its flag as they were.
    if (hwnd == nullptr || ChangeDisplaySettingsW(&system, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        return false;
    window->fullscreen = true;
    // Without a frame the client area is the whole window and fills the mode exactly.
    SetWindowLongW(hwnd, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE));
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, mode.width, mode.height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    return true;
}

bool LeavePlatformFullscreen(WindowHandle window)
{
    HWND hwnd = WindowOf(window);
    if (hwnd == nullptr)
        return false;
    // Only a window that went full screen through the layer brings back the desktop's own mode.
    // The popup style stays until SetPlatformWindowFrame replaces it.
    if (window->fullscreen)
        ChangeDisplaySettingsW(nullptr, 0);
    window->fullscreen = false;
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

bool IsPlatformWindowFullscreen(WindowHandle window)
{
    return WindowOf(window) != nullptr && window->fullscreen;
}

void SetPlatformWindowFrame(WindowHandle window, bool borderless, bool resizable)
{
    HWND hwnd = WindowOf(window);
    if (hwnd == nullptr)
        return;
    // Only the visible bit is carried over, so a shown window stays shown and a hidden one hidden;
    // the rest of the style is built anew.
    DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE)) & WS_VISIBLE;
    if (borderless)
        style |= WS_POPUP;
    else
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                 (resizable ? WS_THICKFRAME | WS_MAXIMIZEBOX : 0);
    SetWindowLongW(hwnd, GWL_STYLE, LONG(style));
    // SWP_FRAMECHANGED makes the new style take effect. The outer size stays, so the client area
    // grows or shrinks with the frame.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void PlacePlatformWindow(WindowHandle window, int width, int height, int x, int y)
{
    HWND hwnd = WindowOf(window);
    if (hwnd == nullptr)
        return;
    // The size given is the client area's, while x and y place the outer corner. With a frame of 8
    // at the sides and bottom and 31 on top, 800x600 becomes 816x639. The current style decides
    // this, so the frame must be set first.
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongW(hwnd, GWL_STYLE)), FALSE, 0);
    SetWindowPos(hwnd, nullptr, x, y, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetPlatformWindowMinimumSize(WindowHandle window, int width, int height)
{
    if (WindowOf(window) == nullptr)
        return;
    // Only stored: AnswerMinMaxInfo reads it when the system next asks for the limits.
    window->minimumWidth = width;
    window->minimumHeight = height;
}

bool GetPlatformWindowMinimumSize(WindowHandle window, int& width, int& height)
{
    width = height = 0;
    if (WindowOf(window) == nullptr)
        return false;
    width = window->minimumWidth;
    height = window->minimumHeight;
    return true;
}

void RaisePlatformWindow(WindowHandle window)
{
    // The system may refuse this to a process that is in the background.
    if (HWND hwnd = WindowOf(window))
        SetForegroundWindow(hwnd);
}
