#pragma once
// Windows and the message queue of the window layer.
//
// A window belongs to a registered window class, whose window procedure receives every message of
// the window. Messages reach the procedure in two ways: sent (the procedure is called at once, as for
// creation, destruction and SendWindowMessage) or posted (queued, then taken by the message loop with
// PeekWindowMessage / GetWindowMessage and handed to DispatchWindowMessage). The queue is the
// process's one queue: the player drives every window from its main thread, and other threads (or
// signal handlers, through RequestCloseAllWindows) only post to it.
//
// What the system does to a window (closing, resizing, focus, exposure, keys) arrives from SDL2 and is
// turned into the messages below while the queue is read. Without a display SDL2 runs with its
// "offscreen" (else "dummy") video driver: windows exist, are never seen, and no system event arrives.
//
// Keys, text, mouse and input methods: WindowInput.h. Joysticks: WindowJoystick.h. Cursor and
// clipboard: WindowCursor.h. Display modes: WindowDisplay.h.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdint>

struct PlatformWindow;
typedef PlatformWindow* WindowHandle;

typedef intptr_t (*WindowProcedure)(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);

enum WindowMessageID : UInt32
{
    kWindowMessageNull = 0,
    kWindowMessageCreate,    // sent while the window is created; lParam: the creation parameter;
                             // a result of -1 makes the creation fail
    kWindowMessageDestroy,   // sent while the window is destroyed
    kWindowMessageSize,      // wParam: a WindowSizeKind; lParam: MakeSizeParam(client width, height)
    kWindowMessageActivate,  // wParam: 0 deactivated, 1 activated
    kWindowMessageSetFocus,  // the window got the keyboard focus
    kWindowMessageKillFocus, // the window lost the keyboard focus
    kWindowMessagePaint,     // (part of) the window must be drawn again
    kWindowMessageClose,     // the user (or the system) asks the window to close
    kWindowMessageQuit,      // posted by PostQuitWindowMessage; wParam: the exit code; never dispatched
    kWindowMessageEraseBackground,
    kWindowMessageGetMinMaxInfo, // lParam: WindowMinMaxInfo*, to be filled in
    kWindowMessageExitSizeMove,  // the user finished moving or sizing the window
    kWindowMessageSysKeyDown,    // a key pressed with Alt; wParam: a WindowKey; lParam bit 30: a repeat
    kWindowMessageSysCommand,    // wParam: a WindowSysCommand
    kWindowMessageKeyDown,       // wParam: a WindowKey; lParam bit 30: a repeat
    kWindowMessageKeyUp,         // wParam: a WindowKey
    kWindowMessageMouseMove,     // lParam: MakeSizeParam(client x, client y)
    kWindowMessageSetCursor,
    kWindowMessageCopyData,                // lParam: const WindowCopyData*
    kWindowMessageSysKeyUp,                // a key released with Alt held; wParam: a WindowKey
    kWindowMessageChar,                    // wParam: one Unicode code point of typed text (any plane)
    kWindowMessageInput,                   // raw mouse input: see WindowInput.h (RawMousePacket)
    kWindowMessageLButtonDown,             // mouse buttons: wParam: WindowMouseKeys of the buttons
    kWindowMessageLButtonUp,               // held; lParam: MakeSizeParam(client x, client y)
    kWindowMessageLButtonDoubleClick,
    kWindowMessageRButtonDown,
    kWindowMessageRButtonUp,
    kWindowMessageRButtonDoubleClick,
    kWindowMessageMButtonDown,
    kWindowMessageMButtonUp,
    kWindowMessageMButtonDoubleClick,
    kWindowMessageXButtonDown, // wParam high word: 1 the first extra button, 2 the second
    kWindowMessageXButtonUp,
    kWindowMessageXButtonDoubleClick,
    kWindowMessageMouseWheel,         // wParam: the signed wheel delta (120 a notch, forward > 0)
    kWindowMessageMouseHorizontalWheel, // wParam: the signed delta (120 a notch, right > 0)
    kWindowMessageCaptureChanged,     // the window lost the mouse capture
    kWindowMessageDeviceChange,       // wParam: kDeviceArrival or kDeviceRemoveComplete; lParam:
                                      // the joystick's instance number (WindowJoystick.h)
    kWindowMessageImeStartComposition,
    kWindowMessageImeEndComposition,
    kWindowMessageImeComposition, // lParam: kImeCompositionString; the text: GetPlatformCompositionText
    kWindowMessageImeNotify,
    kWindowMessageFirstRegistered = 0xC000 // RegisterWindowMessageName hands out numbers from here
};

enum WindowSizeKind
{
    kWindowSizeRestored = 0,
    kWindowSizeMinimized = 1,
    kWindowSizeMaximized = 2
};

// Key messages carry a virtual key (the numbering of VirtualKeys.h); a key without one comes as
// kWindowKeyOther. lParam: kKeyExtendedBit, kKeyAltContextBit, kKeyRepeatBit, kKeyUpBit.
enum WindowKey
{
    kWindowKeyOther = 0,
    kWindowKeyReturn = 0x0D,
    kWindowKeyEscape = 0x1B
};

enum WindowMouseKeys
{
    kMouseKeyLeft = 0x1,
    kMouseKeyRight = 0x2,
    kMouseKeyShift = 0x4,
    kMouseKeyControl = 0x8,
    kMouseKeyMiddle = 0x10,
    kMouseKeyX1 = 0x20,
    kMouseKeyX2 = 0x40
};

enum WindowDeviceChange
{
    kDeviceArrival = 0x8000,
    kDeviceRemoveComplete = 0x8004
};

enum
{
    kImeCompositionString = 0x8 // the composition text changed
};

enum WindowSysCommand
{
    kWindowSysCommandKeyMenu = 0xF100,
    kWindowSysCommandScreenSave = 0xF140,
    kWindowSysCommandMonitorPower = 0xF170
};

// Window styles: a plain bit set; the layer reads only kWindowStyleSizable and kWindowStyleBorderless.
enum WindowStyle
{
    kWindowStyleNone = 0,
    kWindowStyleCaption = 1 << 0,
    kWindowStyleSystemMenu = 1 << 1,
    kWindowStyleMinimizeBox = 1 << 2,
    kWindowStyleMaximizeBox = 1 << 3,
    kWindowStyleSizable = 1 << 4,
    kWindowStyleBorderless = 1 << 5,
    kWindowStyleOverlapped = kWindowStyleCaption | kWindowStyleSystemMenu | kWindowStyleMinimizeBox |
                             kWindowStyleMaximizeBox | kWindowStyleSizable
};

struct WindowMinMaxInfo
{
    int minTrackWidth;
    int minTrackHeight;
};

struct WindowCopyData
{
    const void* data;
    size_t size;
};

struct WindowMessage
{
    WindowHandle window; // null for a message to the thread (the quit message)
    UInt32 message;
    uintptr_t wParam;
    intptr_t lParam;
};

inline intptr_t MakeSizeParam(int width, int height)
{
    return intptr_t((UInt32(width) & 0xFFFF) | ((UInt32(height) & 0xFFFF) << 16));
}
inline int LowWord(intptr_t value)
{
    return int(UInt32(value) & 0xFFFF);
}
inline int HighWord(intptr_t value)
{
    return int((UInt32(value) >> 16) & 0xFFFF);
}
const int kKeySidedShift = 16; // bits 16-23: the left/right virtual key (kVirtualKeyLeftShift ...)
const intptr_t kKeyExtendedBit = intptr_t(1) << 24;   // right-hand Ctrl/Alt, keypad Enter, arrows ...
const intptr_t kKeyAltContextBit = intptr_t(1) << 29; // Alt was held
const intptr_t kKeyRepeatBit = intptr_t(1) << 30;
const intptr_t kKeyUpBit = intptr_t(1) << 31; // the key was released
inline int SignedLowWord(intptr_t value)
{
    return int(SInt16(UInt32(value) & 0xFFFF));
}
inline int SignedHighWord(intptr_t value)
{
    return int(SInt16((UInt32(value) >> 16) & 0xFFFF));
}

// ---- the layer --------------------------------------------------------------------------------------
// Starts SDL2's video (offscreen or dummy without a display); called by the first window creation.
// False when no video driver can be started.
bool InitializeWindowLayer();
// Destroys every window left, forgets the queue and the classes and stops SDL2's video.
void ShutdownWindowLayer();
// The SDL2 video driver in use ("x11", "offscreen", "dummy", ...), or "" before InitializeWindowLayer.
const char* GetWindowLayerVideoDriver();

// ---- classes and windows ----------------------------------------------------------------------------
// False when a class of that name exists or the name is empty.
bool RegisterPlatformWindowClass(const char* className, WindowProcedure procedure, UInt32 classStyles);
// False when no class of that name exists or a window of the class still exists.
bool UnregisterPlatformWindowClass(const char* className);

// Creates a window of the class; it stays hidden until ShowPlatformWindow. Sends
// kWindowMessageCreate first. Null when the class is unknown, the layer cannot start, or the
// procedure refuses the creation.
WindowHandle CreatePlatformWindow(const char* className, const char* title, UInt32 style, int width,
                                  int height, void* createParameter);
// Sends kWindowMessageDestroy, then removes the window and its queued messages. False for a handle
// that names no window.
bool DestroyPlatformWindow(WindowHandle window);
bool IsPlatformWindow(WindowHandle window);

void ShowPlatformWindow(WindowHandle window, bool show);
bool IsPlatformWindowVisible(WindowHandle window);
void SetPlatformWindowTitle(WindowHandle window, const char* title);
const char* GetPlatformWindowTitle(WindowHandle window);
// The client area's size; false (and 0 x 0) for a handle that names no window.
bool GetPlatformWindowClientSize(WindowHandle window, int& width, int& height);
// One pointer-sized value the owner keeps with the window.
void SetPlatformWindowUserData(WindowHandle window, void* data);
void* GetPlatformWindowUserData(WindowHandle window);
// The window that holds the keyboard focus, or null.
WindowHandle GetKeyboardFocusWindow();
void SetKeyboardFocusWindow(WindowHandle window);

// ---- messages ---------------------------------------------------------------------------------------
// A number above kWindowMessageFirstRegistered, the same for the same name during the process.
UInt32 RegisterWindowMessageName(const char* name);

// Queues a message; any thread. False for a window that no longer exists.
bool PostWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);
// Queues the quit message with the exit code.
void PostQuitWindowMessage(int exitCode);
// Calls the window's procedure at once and returns its result (0 for a handle that names no window).
intptr_t SendWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);
// The answers a window procedure leaves to the system: closing destroys the window,
// kWindowMessageEraseBackground answers 1, everything else 0.
intptr_t DefaultWindowProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);

// Takes the oldest message (after turning pending system events into messages) without waiting.
// False when none is queued; with remove false the message stays queued.
bool PeekWindowMessage(WindowMessage& message, bool remove);
// Waits until a message is queued and takes it. False when it is the quit message.
bool GetWindowMessage(WindowMessage& message);
// Work that GetWindowMessage does on the waiting thread every few milliseconds while no message is
// queued: requests from outside that must be answered while the loop sleeps, as Windows answers
// messages other programs send to a waiting thread. Null: none.
typedef void (*WindowMessageWaitWork)();
void SetWindowMessageWaitWork(WindowMessageWaitWork work);
// Hands the message to its window's procedure; returns the result (0 for the quit message or a
// window that no longer exists).
intptr_t DispatchWindowMessage(const WindowMessage& message);

// Posts kWindowMessageClose to every window. Safe in a signal handler: it only raises a flag that
// the queue turns into the messages the next time it is read.
void RequestCloseAllWindows();
// Whether a close was requested that the queue has not yet turned into messages: loops of their own
// that run before the message loop (a modal dialog) look at it to honour a termination signal.
bool IsCloseRequested();
// SIGINT, SIGTERM and SIGHUP become RequestCloseAllWindows: closing the terminal (SIGHUP) or being
// told to end is closing the window. An ignored SIGHUP (nohup) stays ignored.
void InstallCloseSignalHandlers();
