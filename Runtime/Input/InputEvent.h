#pragma once
// InputEvent: the native record behind a GUI event. It owns its command name, so copies duplicate it.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/BaseTypes.h"

struct InputEvent
{
    enum
    {
        kNewEventType = 11
    };

    int type;
    Vector2f mousePosition;
    Vector2f delta; // pointer movement
    int button;     // mouse button
    int modifiers;  // modifier-key bits
    float pressure; // pen pressure
    int clickCount;
    UInt16 character;
    UInt16 keyCode;    // key code of the input manager's numbering
    char* commandName; // owned; null for none

    // Type 11, every other field zero, no command name.
    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy of `name` (null for none).
    void SetCommandName(const char* name);
};
