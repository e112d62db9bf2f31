// The message queue of the window layer on user32: the thread's Win32 queue, read through the layer's
// messages; close requests of termination signals become close messages as it is read.
#include "Platform/Window/CloseRequests.h"
#include "Platform/Window/User32/User32Internal.h"

namespace
{
WindowMessageWaitWork s_WaitWork = nullptr;

// The queue is looked at this often while GetWindowMessage waits, so that close requests raised by
// signals are seen: a signal wakes no Win32 wait.
const DWORD kWaitSliceMilliseconds = 10;

BOOL CALLBACK PostCloseToWindow(HWND hwnd, LPARAM)
{
    if (FindPlatformWindowByHWND(hwnd) != nullptr)
        PostMessageW(hwnd, kLayerMessageBase + kWindowMessageClose, 0, 0);
    return TRUE;
}

void PostRequestedCloses()
{
    if (TakeCloseRequest())
        EnumThreadWindows(GetWindowLayerThread(), PostCloseToWindow, 0);
}
} // namespace

UInt32 RegisterWindowMessageName(const char* name)
{
    return RegisterWindowMessageW(WidenUTF8(name != nullptr ? name : "").c_str());
}

bool PostWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    HWND hwnd = window != nullptr && IsPlatformWindow(window) ? window->hwnd : nullptr;
    if (hwnd == nullptr)
        return false;
    const UINT system = message >= kWindowMessageFirstRegistered ? message : kLayerMessageBase + message;
    return PostMessageW(hwnd, system, WPARAM(wParam), LPARAM(lParam));
}

void PostQuitWindowMessage(int exitCode)
{
    PostThreadMessageW(GetWindowLayerThread(), WM_QUIT, WPARAM(exitCode), 0);
}

intptr_t SendWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    if (!IsPlatformWindow(window))
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

bool PeekWindowMessage(WindowMessage& message, bool remove)
{
    PostRequestedCloses();
    MSG system;
    if (!remove)
    {
        // A look without taking (it also makes the thread's queue): the message, untranslated, stays.
        if (!PeekMessageW(&system, nullptr, 0, 0, PM_NOREMOVE))
            return false;
        message = WindowMessage{FindPlatformWindowByHWND(system.hwnd), system.message,
                                uintptr_t(system.wParam), intptr_t(system.lParam)};
        return true;
    }
    while (PeekMessageW(&system, nullptr, 0, 0, PM_REMOVE))
    {
        // Keys also give their characters (WM_CHAR), and Alt+F4 its close command, as the system does.
        TranslateMessage(&system);
        if (ToLayerMessage(system.hwnd, system.message, system.wParam, system.lParam, message))
            return true;
        DispatchMessageW(&system);
    }
    return false;
}

void SetWindowMessageWaitWork(WindowMessageWaitWork work)
{
    s_WaitWork = work;
}

bool GetWindowMessage(WindowMessage& message)
{
    while (!PeekWindowMessage(message, true))
    {
        if (s_WaitWork != nullptr)
            s_WaitWork();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMilliseconds, QS_ALLINPUT);
    }
    return message.message != kWindowMessageQuit;
}

intptr_t DispatchWindowMessage(const WindowMessage& message)
{
    if (message.window == nullptr || message.message == kWindowMessageQuit)
        return 0;
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}
