#pragma once
// Keys, text, the mouse and input methods of the window layer.
//
// SDL2's keyboard, text, mouse and text-editing events arrive as window messages (Window.h):
//   - key events as kWindowMessageKeyDown/KeyUp (kWindowMessageSysKeyDown/SysKeyUp while Alt is held),
//     wParam the virtual key (VirtualKeys.h), lParam the extended, Alt-context, repeat and up bits;
//     both Shift keys come as kVirtualKeyShift, both Ctrl keys as kVirtualKeyControl and both Alt keys
//     as kVirtualKeyMenu, the right-hand ones with the extended bit;
//   - typed text as one kWindowMessageChar per code point, and Return, Tab and Backspace as theirs (13,
//     9, 8; with Ctrl 10, none, 0x7F) right after their key-down messages (repeats included), as the
//     system's message translation posts them: SDL2's text events carry no control characters;
//   - mouse motion as kWindowMessageMouseMove (client position) and kWindowMessageInput (the relative
//     motion); buttons as the button messages; the wheel as kWindowMessageMouseWheel and
//     kWindowMessageInput;
//   - input-method composition as kWindowMessageImeComposition (text: GetPlatformCompositionText) and
//     kWindowMessageImeEndComposition.

#include "Platform/Window/Window.h"

// ---- raw mouse packets (kWindowMessageInput) --------------------------------------------------------
enum RawMouseFlags
{
    kRawMouseMoveRelative = 0x0, // flags of a packet with relative motion only
    kRawMouseMoveAbsolute = 0x1,
    kRawMouseWheel = 0x400 // buttonData holds a wheel delta
};

struct RawMousePacket
{
    UInt32 flags;     // RawMouseFlags
    int lastX, lastY; // relative motion in counts
    int buttonData;   // the signed wheel delta when kRawMouseWheel is set
};

// wParam: flags (low 16 bits) and wheel delta (signed, high 16 bits); lParam: x (low 32), y (high 32).
inline void MakeRawMouseParams(const RawMousePacket& packet, uintptr_t& wParam, intptr_t& lParam)
{
    wParam = (uintptr_t(packet.flags) & 0xFFFF) | (uintptr_t(UInt16(SInt16(packet.buttonData))) << 16);
    lParam = intptr_t(UInt64(UInt32(packet.lastX)) | (UInt64(UInt32(packet.lastY)) << 32));
}
inline RawMousePacket ReadRawMouseParams(uintptr_t wParam, intptr_t lParam)
{
    RawMousePacket packet;
    packet.flags = UInt32(wParam & 0xFFFF);
    packet.buttonData = SInt16(UInt16((wParam >> 16) & 0xFFFF));
    packet.lastX = int(SInt32(UInt32(UInt64(lParam) & 0xFFFFFFFFu)));
    packet.lastY = int(SInt32(UInt32(UInt64(lParam) >> 32)));
    return packet;
}

// ---- key state --------------------------------------------------------------------------------------
// Whether the layer has seen the key go down and not up (left and right variants of Shift, Ctrl, Alt
// and the Windows keys are told apart: kVirtualKeyLeftShift ...). Caps lock counts as held while its
// key is held.
bool IsPlatformKeyDown(int virtualKey);
// Forgets every held key (the window lost the keyboard).
void ReleasePlatformKeys();

// ---- mouse ------------------------------------------------------------------------------------------
// The mouse position in the window's client area; false when the window does not exist.
bool GetPlatformMousePosition(WindowHandle window, int& x, int& y);
// Keeps mouse events coming to the window while a button is held outside it; release ends it.
void SetPlatformMouseCapture(WindowHandle window);
void ReleasePlatformMouseCapture();
// Relative mode: the pointer is hidden and held in the window, motion keeps arriving.
void SetPlatformMouseLocked(WindowHandle window, bool locked);

// ---- input methods ----------------------------------------------------------------------------------
// The input method on (the default) or off for the layer's windows. Typed text keeps arriving either
// way; switching off drops the composition (the window procedure ignores editing while it is off).
void SetPlatformInputMethod(bool on);
// The text being composed (UTF-8), empty when none.
const char* GetPlatformCompositionText();
// Drops the composition and resets the input method (text input stays as it was).
void CancelPlatformComposition();
// Where the input method shows its candidates: a point in the window's client area.
void SetPlatformTextInputCaret(WindowHandle window, int x, int y);

// ---- events (tests) ---------------------------------------------------------------------------------
// Queues an SDL2 event for the window as the system would; the layer translates it when the queue is
// read. False when the window does not exist or SDL2 refuses the event.
bool InjectPlatformKey(WindowHandle window, int sdlKeycode, bool down, UInt16 sdlModifiers, bool repeat);
bool InjectPlatformText(WindowHandle window, const char* utf8);
bool InjectPlatformComposition(WindowHandle window, const char* utf8);
bool InjectPlatformMouseMotion(WindowHandle window, int x, int y, int relativeX, int relativeY);
bool InjectPlatformMouseButton(WindowHandle window, int sdlButton, bool down, int clicks, int x, int y);
bool InjectPlatformMouseWheel(WindowHandle window, int x, int y);
