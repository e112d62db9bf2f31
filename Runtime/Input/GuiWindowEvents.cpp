/*
 * Translates window messages into GUI input events and passes them to one installed queue
 * function. DispatchGuiWindowMessage is the way in: it does nothing without a queue, splits
 * characters beyond 16 bits in two, and has MakeGuiEventFromWindowMessage build each event. That
 * function picks a helper by message kind, then adds modifiers, mouse position and movement. The
 * last mouse position is kept between calls, so messages must be translated once each and in order
 * for the deltas to be right.
 */
#include "Runtime/Input/GuiWindowEvents.h"

#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/VirtualKeyTable.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/HookTables.h"

namespace
{
GuiEventQueue s_GuiEventQueue = nullptr;
// Written by button, move and drag events but not by the wheel; the next event's delta is measured
// from here.
Vector2f s_LastMouseEventPosition(0.0f, 0.0f);

const float kWheelNotch = 120.0f;
const float kScrollLinesPerNotch = 3.0f;

int GuiModifiers()
{
    int modifiers = 0;
    if (IsPlatformKeyDown(kVirtualKeyShift))
        modifiers |= kGuiModifierShift;
    if (IsPlatformKeyDown(kVirtualKeyControl))
        modifiers |= kGuiModifierControl;
    if (IsPlatformKeyDown(kVirtualKeyMenu))
        modifiers |= kGuiModifierAlt;
    if (IsPlatformKeyDown(kVirtualKeyLeftWindows) || IsPlatformKeyDown(kVirtualKeyRightWindows))
        modifiers |= kGuiModifierCommand;
    if (IsPlatformKeyDown(kVirtualKeyCapital))
        modifiers |= kGuiModifierCapsLock;
    return modifiers;
}

// The input manager counts y from the bottom, the GUI from the top: at height 600 a y of 100
// becomes 500. A missing manager counts as position 0,0 or height 0.
Vector2f TopDownMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    const ScreenManager* screen = GetScreenManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    return Vector2f(position.x, height - position.y);
}

struct MouseButtonMessage
{
    UInt32 message;
    int type;
    int button;
    int clickCount;
};

// Windows sends the double-click message in place of the second button-down, so it maps to a
// mouse-down with click count 2.
const MouseButtonMessage kMouseButtonMessages[] = {
    {kWindowMessageLButtonDown, kGuiMouseDown, 0, 1},
    {kWindowMessageLButtonUp, kGuiMouseUp, 0, 1},
    {kWindowMessageLButtonDoubleClick, kGuiMouseDown, 0, 2},
    {kWindowMessageRButtonDown, kGuiMouseDown, 1, 1},
    {kWindowMessageRButtonUp, kGuiMouseUp, 1, 1},
    {kWindowMessageRButtonDoubleClick, kGuiMouseDown, 1, 2},
    {kWindowMessageMButtonDown, kGuiMouseDown, 2, 1},
    {kWindowMessageMButtonUp, kGuiMouseUp, 2, 1},
    {kWindowMessageMButtonDoubleClick, kGuiMouseDown, 2, 2},
};

// Virtual keys that count as function keys for the GUI (navigation, F-keys, and not the OEM keys).
bool IsFunctionVirtualKey(int virtualKey)
{
    if (virtualKey >= 0x21 && virtualKey <= 0x2F)
        return true;
    return virtualKey >= 0x70 && !(virtualKey >= 0xBA && virtualKey <= 0xDF);
}

void MakeKeyEvent(InputEvent& event, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    event.type =
        (message == kWindowMessageKeyDown || message == kWindowMessageSysKeyDown) ? kGuiKeyDown : kGuiKeyUp;
    int virtualKey = int(wParam);
    const bool extended = (lParam & kKeyExtendedBit) != 0;
    // Windows reports both Control keys, and both Alt keys, under one code. The extended bit marks
    // the right-hand one, and the two sides have separate key codes.
    if (virtualKey == kVirtualKeyControl)
        virtualKey = extended ? kVirtualKeyRightControl : kVirtualKeyLeftControl;
    else if (virtualKey == kVirtualKeyMenu)
        virtualKey = extended ? kVirtualKeyRightMenu : kVirtualKeyLeftMenu;
    // A virtual key without a key code gives 0, and the event is dropped rather than sent with no
    // key.
    const int code = VirtualKeyToKeyCode(virtualKey);
    if (code == 0)
    {
        event.type = kGuiIgnore;
        return;
    }
    event.keyCode = UInt16(code);
    // Code 8 is backspace. Its virtual key lies outside the function ranges, so it is named here
    // to get the flag too.
    if (IsFunctionVirtualKey(virtualKey) || code == 8)
        event.modifiers |= kGuiModifierFunctionKey;
}

void MakeCharacterEvent(InputEvent& event, uintptr_t wParam, intptr_t lParam)
{
    UInt32 character = UInt32(wParam);
    // Control characters and 0x7F are not text; only tab, line feed and carriage return pass.
    // Backspace and delete therefore reach the GUI as key events alone.
    if ((lParam & kKeyUpBit) != 0 || character == 0x7F ||
        (character < 0x20 && character != 13 && character != 10 && character != 9))
    {
        event.type = kGuiIgnore;
        return;
    }
    event.type = kGuiKeyDown;
    // Return arrives as 13 and goes out as 10, so the GUI sees a single kind of line break.
    event.character = UInt16(character == 13 ? 10 : character);
}

bool MakeMouseEvent(InputEvent& event, UInt32 message, uintptr_t wParam)
{
    if (message == kWindowMessageMouseMove)
    {
        event.type = kGuiMouseMove;
        // Left wins over right, and middle is then added as a bit. Left alone keeps button 0,
        // right gives 1, middle 2, and right with middle 3.
        if (wParam & kMouseKeyLeft)
            event.type = kGuiMouseDrag;
        else if (wParam & kMouseKeyRight)
        {
            event.type = kGuiMouseDrag;
            event.button = 1;
        }
        if (wParam & kMouseKeyMiddle)
        {
            event.type = kGuiMouseDrag;
            event.button |= 2;
        }
        return true;
    }
    for (const MouseButtonMessage& entry : kMouseButtonMessages)
        if (entry.message == message)
        {
            event.type = entry.type;
            event.button = entry.button;
            event.clickCount = entry.clickCount;
            return true;
        }
    return false;
}
} // namespace

InputEvent MakeGuiEventFromWindowMessage(UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    InputEvent event;
    event.type = kGuiIgnore;
    switch (message)
    {
    case kWindowMessageKeyDown:
    case kWindowMessageSysKeyDown:
    case kWindowMessageKeyUp:
    case kWindowMessageSysKeyUp:
        MakeKeyEvent(event, message, wParam, lParam);
        break;
    case kWindowMessageChar:
        MakeCharacterEvent(event, wParam, lParam);
        break;
    case kWindowMessageMouseWheel:
        event.type = kGuiScrollWheel;
        // wParam is read as the signed wheel distance itself. One notch forward, 120, gives -3
        // lines, since y grows downward in the GUI.
        event.delta.y = -float(intptr_t(wParam)) / kWheelNotch * kScrollLinesPerNotch;
        break;
    case kWindowMessageMouseHorizontalWheel:
        event.type = kGuiScrollWheel;
        event.delta.x = float(intptr_t(wParam)) / kWheelNotch * kScrollLinesPerNotch;
        break;
    default:
        if (!MakeMouseEvent(event, message, wParam))
            return event;
        break;
    }
    if (event.type == kGuiIgnore)
        return event;
    // Added with |= because MakeKeyEvent may already have set the function-key bit.
    event.modifiers |= GuiModifiers();
    event.mousePosition = TopDownMousePosition();
    // Relies on the enum order: the four mouse types are 0 to 3, below the key types.
    const bool mouseEvent = event.type <= kGuiMouseDrag || event.type == kGuiScrollWheel;
    if (!mouseEvent)
        return event; // keys: pressure 0, no delta, no clicks
    event.pressure = 1.0f;
    // A wheel event's delta already holds the scroll amount, so the pointer movement must not
    // overwrite it.
    if (event.type != kGuiScrollWheel)
    {
        event.delta = event.mousePosition - s_LastMouseEventPosition;
        s_LastMouseEventPosition = event.mousePosition;
        // A move message can arrive without any movement, and such an event is ignored. Presses
        // and releases are kept even with a zero delta.
        if ((event.type == kGuiMouseMove || event.type == kGuiMouseDrag) && event.delta.x == 0.0f &&
            event.delta.y == 0.0f)
            event.type = kGuiIgnore;
    }
    return event;
}

void DispatchGuiWindowMessage(UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    if (s_GuiEventQueue == nullptr)
        return;
    if (message == kWindowMessageChar && wParam > 0xFFFF && wParam <= 0x10FFFF)
    {
        // The GUI's characters are UTF-16 units: a character beyond them goes as its surrogate pair.
        const UInt32 offset = UInt32(wParam) - 0x10000;
        // For 0x1F600 the offset is 0xF600, giving 0xD83D and then 0xDE00. The high unit must go
        // first.
        s_GuiEventQueue(MakeGuiEventFromWindowMessage(message, 0xD800 + (offset >> 10), lParam));
        s_GuiEventQueue(MakeGuiEventFromWindowMessage(message, 0xDC00 + (offset & 0x3FF), lParam));
        return;
    }
    // Ignored events are handed over as well, so the queue function has to check for kGuiIgnore.
    s_GuiEventQueue(MakeGuiEventFromWindowMessage(message, wParam, lParam));
}

// Null removes the queue, after which dispatching does nothing.
void SetGuiEventQueue(GuiEventQueue queue)
{
    RecordHookTableInstalled("GuiEventQueue", queue != nullptr);
    s_GuiEventQueue = queue;
}
