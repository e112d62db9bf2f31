// The system's window messages as the window layer's. Contents:
//   - the messages whose parameters pass unchanged
//   - translation (posted and sent messages alike)
//   - the window procedure and the system's default answers
#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/WindowInput.h"

#include <vector>

// =====================================================================================================
// the messages whose parameters pass unchanged
// =====================================================================================================
namespace
{
struct MessagePair
{
    UINT system;
    UInt32 layer;
};

// Their wParam and lParam mean the same to the layer as to the system: virtual keys with the system's
// lParam (scan code, extended, Alt context, repeat and up bits), mouse keys, client positions, size kinds,
// system commands. (WM_PAINT is the window procedure's alone: it validates the window after it.)
const MessagePair kSameParameters[] = {
    {WM_DESTROY, kWindowMessageDestroy},
    {WM_SETFOCUS, kWindowMessageSetFocus},
    {WM_KILLFOCUS, kWindowMessageKillFocus},
    {WM_CLOSE, kWindowMessageClose},
    {WM_ERASEBKGND, kWindowMessageEraseBackground},
    {WM_EXITSIZEMOVE, kWindowMessageExitSizeMove},
    {WM_SYSKEYDOWN, kWindowMessageSysKeyDown},
    {WM_SYSKEYUP, kWindowMessageSysKeyUp},
    {WM_SYSCOMMAND, kWindowMessageSysCommand},
    {WM_KEYDOWN, kWindowMessageKeyDown},
    {WM_KEYUP, kWindowMessageKeyUp},
    {WM_MOUSEMOVE, kWindowMessageMouseMove},
    {WM_SETCURSOR, kWindowMessageSetCursor},
    {WM_LBUTTONDOWN, kWindowMessageLButtonDown},
    {WM_LBUTTONUP, kWindowMessageLButtonUp},
    {WM_LBUTTONDBLCLK, kWindowMessageLButtonDoubleClick},
    {WM_RBUTTONDOWN, kWindowMessageRButtonDown},
    {WM_RBUTTONUP, kWindowMessageRButtonUp},
    {WM_RBUTTONDBLCLK, kWindowMessageRButtonDoubleClick},
    {WM_MBUTTONDOWN, kWindowMessageMButtonDown},
    {WM_MBUTTONUP, kWindowMessageMButtonUp},
    {WM_MBUTTONDBLCLK, kWindowMessageMButtonDoubleClick},
    {WM_XBUTTONDOWN, kWindowMessageXButtonDown},
    {WM_XBUTTONUP, kWindowMessageXButtonUp},
    {WM_XBUTTONDBLCLK, kWindowMessageXButtonDoubleClick},
    {WM_CAPTURECHANGED, kWindowMessageCaptureChanged},
};

// A high surrogate of typed text waits here for its low half (main thread: the queue is read there).
WCHAR s_PendingHighSurrogate = 0;

// The UTF-16 unit of WM_CHAR as a code point; false while the first half of a pair waits.
bool TakeCharacter(WPARAM unit, UInt32& codePoint)
{
    const WCHAR character = WCHAR(unit);
    if (character >= 0xD800 && character < 0xDC00)
    {
        s_PendingHighSurrogate = character;
        return false;
    }
    if (character >= 0xDC00 && character < 0xE000)
    {
        const WCHAR high = s_PendingHighSurrogate;
        s_PendingHighSurrogate = 0;
        codePoint =
            high != 0 ? 0x10000 + ((UInt32(high) - 0xD800) << 10) + (UInt32(character) - 0xDC00) : 0xFFFD;
        return true;
    }
    s_PendingHighSurrogate = 0;
    codePoint = character;
    return true;
}

// One raw mouse packet of WM_INPUT; false for other devices or unreadable data.
bool ReadRawMouse(LPARAM lParam, RawMousePacket& packet)
{
    RAWINPUT input;
    UINT size = sizeof(input);
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                        sizeof(RAWINPUTHEADER)) == UINT(-1) ||
        input.header.dwType != RIM_TYPEMOUSE)
        return false;
    const RAWMOUSE& mouse = input.data.mouse;
    packet.flags = mouse.usFlags;
    packet.lastX = mouse.lLastX;
    packet.lastY = mouse.lLastY;
    packet.buttonData = 0;
    if (mouse.usButtonFlags & RI_MOUSE_WHEEL)
    {
        packet.flags |= kRawMouseWheel;
        packet.buttonData = SHORT(mouse.usButtonData);
    }
    return true;
}
} // namespace

UINT ToSystemMessage(UInt32 layerMessage)
{
    for (const MessagePair& pair : kSameParameters)
        if (pair.layer == layerMessage)
            return pair.system;
    return 0;
}

// =====================================================================================================
// translation
// =====================================================================================================
bool ToLayerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WindowMessage& result)
{
    result = WindowMessage{FindPlatformWindowByHWND(hwnd), 0, uintptr_t(wParam), intptr_t(lParam)};
    if (message == WM_QUIT)
    {
        result.window = nullptr;
        result.message = kWindowMessageQuit;
        return true;
    }
    if (result.window == nullptr)
        return false;
    if (message >= kLayerMessageBase && message < kWindowMessageFirstRegistered)
    {
        result.message = message - kLayerMessageBase;
        return true;
    }
    if (message >= kWindowMessageFirstRegistered && message <= 0xFFFF)
    {
        result.message = message;
        return true;
    }
    for (const MessagePair& pair : kSameParameters)
        if (pair.system == message)
        {
            result.message = pair.layer;
            return true;
        }
    switch (message)
    {
    case WM_ACTIVATE:
        result.message = kWindowMessageActivate;
        result.wParam = LOWORD(wParam) != WA_INACTIVE ? 1 : 0;
        return true;
    case WM_CHAR:
    {
        UInt32 codePoint = 0;
        if (!TakeCharacter(wParam, codePoint))
            return false;
        result.message = kWindowMessageChar;
        result.wParam = codePoint;
        result.lParam = lParam;
        return true;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        result.message =
            message == WM_MOUSEWHEEL ? kWindowMessageMouseWheel : kWindowMessageMouseHorizontalWheel;
        result.wParam = uintptr_t(intptr_t(GET_WHEEL_DELTA_WPARAM(wParam)));
        result.lParam = 0;
        return true;
    case WM_INPUT:
    {
        RawMousePacket packet;
        if (!ReadRawMouse(lParam, packet))
            return false;
        result.message = kWindowMessageInput;
        MakeRawMouseParams(packet, result.wParam, result.lParam);
        return true;
    }
    default:
        return false;
    }
}

// =====================================================================================================
// the window procedure
// =====================================================================================================
namespace
{
// The layer asks the procedure for its minimum size; the layer's own setting, when larger, wins.
LRESULT AnswerMinMaxInfo(PlatformWindow* window, HWND hwnd, MINMAXINFO* info)
{
    WindowMinMaxInfo limits = {window->minimumWidth, window->minimumHeight};
    window->procedure(window, kWindowMessageGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&limits));
    const int width =
        limits.minTrackWidth > window->minimumWidth ? limits.minTrackWidth : window->minimumWidth;
    const int height =
        limits.minTrackHeight > window->minimumHeight ? limits.minTrackHeight : window->minimumHeight;
    if (width <= 0 && height <= 0)
        return DefWindowProcW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info));
    // The limits are the client's; the system's are the whole window's.
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongW(hwnd, GWL_STYLE)), FALSE, 0);
    info->ptMinTrackSize.x = outer.right - outer.left;
    info->ptMinTrackSize.y = outer.bottom - outer.top;
    return 0;
}
} // namespace

LRESULT CALLBACK User32WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        PlatformWindow* window =
            static_cast<PlatformWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd = hwnd;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    PlatformWindow* window = FindPlatformWindowByHWND(hwnd);
    if (window == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_CREATE:
        return window->procedure(window, kWindowMessageCreate, 0,
                                 reinterpret_cast<intptr_t>(window->createParameter));
    case WM_NCDESTROY:
        ForgetDestroyedWindow(window);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETMINMAXINFO:
        return AnswerMinMaxInfo(window, hwnd, reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_COPYDATA:
    {
        const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        WindowCopyData data = {copy->lpData, size_t(copy->cbData)};
        return window->procedure(window, kWindowMessageCopyData, 0, reinterpret_cast<intptr_t>(&data));
    }
    case WM_SIZE:
        // Queued, as the SDL2 backend queues it: the system sends it from inside the calls that size the
        // window (a swap chain's resize among them), where the screen manager is mid-switch.
        PostMessageW(hwnd, kLayerMessageBase + kWindowMessageSize, wParam, lParam);
        return 0;
    case WM_PAINT:
    {
        const LRESULT result = window->procedure(window, kWindowMessagePaint, wParam, lParam);
        // The layer's procedures never paint with the system: the window counts as drawn, or the system
        // would ask again at once.
        ValidateRect(hwnd, nullptr);
        return result;
    }
    default:
        break;
    }
    WindowMessage translated;
    if (!ToLayerMessage(hwnd, message, wParam, lParam, translated))
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return window->procedure(window, translated.message, translated.wParam, translated.lParam);
}

intptr_t DefaultWindowProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    HWND hwnd = window != nullptr && IsPlatformWindow(window) ? window->hwnd : nullptr;
    if (hwnd == nullptr)
        return 0;
    switch (message)
    {
    case kWindowMessageClose:
        DestroyPlatformWindow(window);
        return 0;
    case kWindowMessageEraseBackground:
        return 1;
    case kWindowMessagePaint:
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        break;
    }
    // Alt+F4 becomes the close command, Alt the menu command, and so on, as the system decides.
    const UINT system = ToSystemMessage(message);
    return system != 0 ? DefWindowProcW(hwnd, system, WPARAM(wParam), LPARAM(lParam)) : 0;
}
