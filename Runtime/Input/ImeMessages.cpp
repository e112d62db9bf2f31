/*
 * Handles the input-method messages of a window and keeps the input manager's composition string
 * in step with them. Each call first switches the input method on or off as the manager asks and
 * goes no further when it is off. Composition messages update the string and the caret position,
 * while a button press turns pending text into typed characters before the composition is
 * cancelled.
 */
#include "Runtime/Input/ImeMessages.h"

#include "Platform/Window/WindowInput.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>

namespace
{
// Where the candidates appear: below the composition cursor.
const int kCandidateOffsetY = 30;

// The composed text goes out as typed characters: to the GUI as UTF-16 units, to the input string
// whole.
void CommitComposition(InputManager& input)
{
    const char* text = GetPlatformCompositionText();
    const size_t length = std::strlen(text);
    if (length == 0)
        return;
    dynamic_array<UInt16> units;
    // If the conversion fails the GUI gets no characters, but the input string still receives the
    // text. The lParam of 0 leaves the key-up bit clear, so the units are not ignored as releases.
    if (ConvertUTF8toUTF16(EngineString(text), units))
        for (UInt16 unit : units)
            DispatchGuiWindowMessage(kWindowMessageChar, unit, 0);
    input.AppendInputString(text);
}

bool IsButtonDown(UInt32 message)
{
    return message == kWindowMessageLButtonDown || message == kWindowMessageRButtonDown ||
           message == kWindowMessageMButtonDown;
}
} // namespace

bool HandleImeMessage(WindowHandle window, UInt32 message, uintptr_t, intptr_t lParam, intptr_t& result)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    const bool wanted = input->GetEnableIMEComposition();
    // Repeated on each message, so a changed setting takes effect with the next message to arrive.
    SetPlatformInputMethod(wanted);
    // Off: the window has no input method; its messages change nothing.
    if (!wanted)
        return false;
    switch (message)
    {
    case kWindowMessageImeStartComposition:
        result = 0;
        return true;
    case kWindowMessageImeEndComposition:
        input->SetCompositionString(std::string());
        // The string is cleared, but false leaves the message to further handling by the caller.
        return false;
    case kWindowMessageImeComposition:
        // An empty text leaves the previous string in place; the end message or a click clears it.
        if ((lParam & kImeCompositionString) != 0 && GetPlatformCompositionText()[0] != '\0')
            input->SetCompositionString(GetPlatformCompositionText());
        {
            const Vector2f caret = input->GetCompositionCursorPos();
            SetPlatformTextInputCaret(window, int(caret.x), int(caret.y) + kCandidateOffsetY);
        }
        result = 0;
        return true;
    default:
        if (IsButtonDown(message))
        {
            // The text must be committed before the composition is cancelled. False is returned
            // afterwards, so the click itself is still processed.
            CommitComposition(*input);
            input->SetCompositionString(std::string());
            CancelPlatformComposition();
        }
        return false;
    }
}
