#pragma once
// Window messages turned into the immediate-mode GUI's input events.

#include "Platform/Window/Window.h"
#include "Runtime/Input/InputEvent.h"

enum GuiEventType
{
    kGuiMouseDown = 0,
    kGuiMouseUp = 1,
    kGuiMouseMove = 2,
    kGuiMouseDrag = 3,
    kGuiKeyDown = 4,
    kGuiKeyUp = 5,
    kGuiScrollWheel = 6,
    kGuiIgnore = InputEvent::kNewEventType
};

enum GuiEventModifiers
{
    kGuiModifierShift = 1,
    kGuiModifierControl = 2,
    kGuiModifierAlt = 4,
    kGuiModifierCommand = 8, // either Windows key
    kGuiModifierCapsLock = 32,
    kGuiModifierFunctionKey = 64
};

// The event for a key, character, mouse or wheel message; type kGuiIgnore for any other message.
// Mouse events take the input manager's mouse position turned top-down; their delta is the distance
// from the previous mouse event's position (kept across calls).
InputEvent MakeGuiEventFromWindowMessage(UInt32 message, uintptr_t wParam, intptr_t lParam);

// Builds the event and hands it to the GUI's event queue (a character beyond 16 bits as its two
// UTF-16 units). Without a queue nothing happens.
void DispatchGuiWindowMessage(UInt32 message, uintptr_t wParam, intptr_t lParam);
typedef void (*GuiEventQueue)(const InputEvent& event);
void SetGuiEventQueue(GuiEventQueue queue);
