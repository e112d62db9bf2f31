/*
 * Gives the event record value semantics around the one resource it owns, its command name.
 * Copying, assigning and renaming go through DuplicateName, so two events do not share a buffer
 * and each destructor frees its own.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

namespace
{
// Null stays null, which keeps "no name" apart from an empty name. The extra byte carries the
// terminator, and the result must be freed with delete[].
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}
} // namespace

InputEvent::InputEvent()
    : type(kNewEventType), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0),
      pressure(0.0f), clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // The copy is taken before the own name is freed, so assigning an event to itself keeps its name.
    char* name = DuplicateName(other.commandName);
    // Freed only after the copy succeeded: if the allocation throws, the event is still unchanged.
    delete[] commandName;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old name is freed, so the event's own commandName may be passed in.
    char* copy = DuplicateName(name);
    delete[] commandName;
    commandName = copy;
}
