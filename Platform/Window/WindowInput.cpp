// Keys, text, the mouse and input methods on SDL2. Contents:
//   - key translation (SDL2 key symbols onto virtual keys)
//   - state the layer keeps (held keys and buttons, the composition)
//   - events turned into messages
//   - mouse, text input, injection
#include "Platform/Window/WindowInput.h"

#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInternal.h"

#include <cstring>
#include <string>

// =====================================================================================================
// key translation
// =====================================================================================================
namespace
{
// A row of the table ToVirtualKey searches. The extended flag ends up as kKeyExtendedBit and
// separates keys that share a virtual key, such as Return and keypad Enter.
struct KeyTranslation
{
    SDL_Keycode sdlKey;
    int virtualKey;
    bool extended;
};

// Keys whose symbols do not follow from a range (letters, digits, F-keys and keypad digits do).
const KeyTranslation kKeyTranslations[] = {
    {SDLK_BACKSPACE, kVirtualKeyBack, false},
    {SDLK_TAB, kVirtualKeyTab, false},
    {SDLK_RETURN, kVirtualKeyReturn, false},
    {SDLK_KP_ENTER, kVirtualKeyReturn, true},
    {SDLK_PAUSE, kVirtualKeyPause, false},
    {SDLK_ESCAPE, kVirtualKeyEscape, false},
    {SDLK_SPACE, kVirtualKeySpace, false},
    {SDLK_LSHIFT, kVirtualKeyShift, false},
    {SDLK_RSHIFT, kVirtualKeyShift, false},
    {SDLK_LCTRL, kVirtualKeyControl, false},
    {SDLK_RCTRL, kVirtualKeyControl, true},
    {SDLK_LALT, kVirtualKeyMenu, false},
    {SDLK_RALT, kVirtualKeyMenu, true},
    {SDLK_CAPSLOCK, kVirtualKeyCapital, false},
    {SDLK_NUMLOCKCLEAR, kVirtualKeyNumLock, false},
    {SDLK_SCROLLLOCK, kVirtualKeyScroll, false},
    {SDLK_PAGEUP, kVirtualKeyPrior, true},
    {SDLK_PAGEDOWN, kVirtualKeyNext, true},
    {SDLK_END, kVirtualKeyEnd, true},
    {SDLK_HOME, kVirtualKeyHome, true},
    {SDLK_LEFT, kVirtualKeyLeft, true},
    {SDLK_UP, kVirtualKeyUp, true},
    {SDLK_RIGHT, kVirtualKeyRight, true},
    {SDLK_DOWN, kVirtualKeyDown, true},
    {SDLK_PRINTSCREEN, kVirtualKeySnapshot, true},
    {SDLK_INSERT, kVirtualKeyInsert, true},
    {SDLK_DELETE, kVirtualKeyDelete, true},
    {SDLK_LGUI, kVirtualKeyLeftWindows, true},
    {SDLK_RGUI, kVirtualKeyRightWindows, true},
    {SDLK_APPLICATION, kVirtualKeyApps, true},
    {SDLK_KP_MULTIPLY, kVirtualKeyMultiply, false},
    {SDLK_KP_PLUS, kVirtualKeyAdd, false},
    {SDLK_KP_MINUS, kVirtualKeySubtract, false},
    {SDLK_KP_PERIOD, kVirtualKeyDecimal, false},
    {SDLK_KP_DIVIDE, kVirtualKeyDivide, true},
    {SDLK_SEMICOLON, kVirtualKeyOem1, false},
    {SDLK_EQUALS, kVirtualKeyOemPlus, false},
    {SDLK_COMMA, kVirtualKeyOemComma, false},
    {SDLK_MINUS, kVirtualKeyOemMinus, false},
    {SDLK_PERIOD, kVirtualKeyOemPeriod, false},
    {SDLK_SLASH, kVirtualKeyOem2, false},
    {SDLK_BACKQUOTE, kVirtualKeyOem3, false},
    {SDLK_LEFTBRACKET, kVirtualKeyOem4, false},
    {SDLK_BACKSLASH, kVirtualKeyOem5, false},
    {SDLK_RIGHTBRACKET, kVirtualKeyOem6, false},
    {SDLK_QUOTE, kVirtualKeyOem7, false},
};

// Listed one by one because SDL2 numbers the keypad digits 1 to 9 and then 0; the index here is
// the digit.
const SDL_Keycode kKeypadDigits[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                       SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// 0 for a key without a virtual key.
int ToVirtualKey(SDL_Keycode key, bool& extended)
{
    // Keys found by range or as keypad digits keep this false; only a table row can set it.
    extended = false;
    // Both numberings run in alphabetical order, so the distance from the first letter carries
    // over: SDLK_c is 2 past SDLK_a and gives kVirtualKeyA + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return kVirtualKeyA + int(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return kVirtualKey0 + int(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return kVirtualKeyF1 + int(key - SDLK_F1);
    // SDL2's codes for F13 onwards do not continue from F12, so they need a range of their own.
    // SDLK_F14 gives kVirtualKeyF1 + 12 + 1, the fourteenth key.
    if (key >= SDLK_F13 && key <= SDLK_F15)
        return kVirtualKeyF1 + 12 + int(key - SDLK_F13);
    for (int digit = 0; digit < 10; ++digit)
        if (key == kKeypadDigits[digit])
            return kVirtualKeyNumpad0 + digit;
    for (const KeyTranslation& translation : kKeyTranslations)
        if (translation.sdlKey == key)
        {
            extended = translation.extended;
            return translation.virtualKey;
        }
    return 0;
}

// The left/right variant the layer records as held (the messages name only the shared key).
int ToSidedVirtualKey(SDL_Keycode key, int virtualKey)
{
    // Both Shift keys have extended false in the table, so this variant is what tells them apart
    // in a message. Other keys return their virtual key unchanged, including 0.
    switch (key)
    {
    case SDLK_LSHIFT:
        return kVirtualKeyLeftShift;
    case SDLK_RSHIFT:
        return kVirtualKeyRightShift;
    case SDLK_LCTRL:
        return kVirtualKeyLeftControl;
    case SDLK_RCTRL:
        return kVirtualKeyRightControl;
    case SDLK_LALT:
        return kVirtualKeyLeftMenu;
    case SDLK_RALT:
        return kVirtualKeyRightMenu;
    default:
        return virtualKey;
    }
}

// =====================================================================================================
// state the layer keeps (main thread: the queue is read there)
// =====================================================================================================
bool s_KeysHeld[kVirtualKeyCount] = {};
// Changed in NoteInputMessageTaken, not when the SDL2 event is translated, so it matches the
// messages already taken from the queue.
UInt32 s_ButtonsHeld = 0; // WindowMouseKeys
// The unfinished input method text in UTF-8; empty means no composition is running. Unlike the
// held keys it changes as soon as the event is translated.
std::string s_Composition;
// The last value given to SetPlatformInputMethod, kept so that a repeated request does nothing.
bool s_InputMethodOn = true;

bool IsAltHeld()
{
    return s_KeysHeld[kVirtualKeyLeftMenu] || s_KeysHeld[kVirtualKeyRightMenu];
}

UInt32 MouseKeysWithModifiers()
{
    // Shift and Ctrl are derived from the held keys on each call and never stored in
    // s_ButtonsHeld, so releasing a button cannot disturb them.
    UInt32 keys = s_ButtonsHeld;
    if (s_KeysHeld[kVirtualKeyLeftShift] || s_KeysHeld[kVirtualKeyRightShift])
        keys |= kMouseKeyShift;
    if (s_KeysHeld[kVirtualKeyLeftControl] || s_KeysHeld[kVirtualKeyRightControl])
        keys |= kMouseKeyControl;
    return keys;
}

// =====================================================================================================
// events turned into messages
// =====================================================================================================

// The characters the system's message translation posts after a key-down of these keys (and of their
// repeats). SDL2's text events carry no control characters, so without these Return, Tab and Backspace
// would never arrive as characters: not in the input string, not to a text area, not as the GUI's Tab.
struct ControlCharacter
{
    int virtualKey;
    UInt32 character;   // the key alone or with Shift
    UInt32 withControl; // with Ctrl held; 0: none
};
// Return covers keypad Enter too (the same virtual key, extended).
const ControlCharacter kControlCharacters[] = {
    {kVirtualKeyBack, 8, 0x7F}, {kVirtualKeyTab, 9, 0}, {kVirtualKeyReturn, 13, 10}};

void PostControlCharacter(WindowHandle window, int virtualKey, bool withControl)
{
    for (const ControlCharacter& entry : kControlCharacters)
        if (entry.virtualKey == virtualKey)
        {
            // Return gives 13 and Ctrl+Return 10; Backspace gives 8 and Ctrl+Backspace 0x7F.
            // Ctrl+Tab finds 0 and posts nothing.
            const UInt32 character = withControl ? entry.withControl : entry.character;
            if (character != 0)
                PostWindowMessage(window, kWindowMessageChar, uintptr_t(character), 0);
            return;
        }
}

// Packs one SDL2 key event into a single message, followed by a control character where one
// applies. The held-key table is left alone here; NoteInputMessageTaken updates it from the bits
// packed into lParam.
void TranslateKey(const SDL_KeyboardEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    bool extended = false;
    const int virtualKey = ToVirtualKey(event.keysym.sym, extended);
    const int sided = ToSidedVirtualKey(event.keysym.sym, virtualKey);
    // Alt itself held or released counts as a key with Alt, as the system reports it.
    const bool withAlt = (event.keysym.mod & KMOD_ALT) != 0 || virtualKey == kVirtualKeyMenu;
    // wParam names only the shared key, so the side travels here. Right Ctrl pressed alone gives
    // wParam kVirtualKeyControl, with kVirtualKeyRightControl in bits 16-23 and kKeyExtendedBit
    // set.
    intptr_t lParam = intptr_t(sided) << kKeySidedShift;
    if (extended)
        lParam |= kKeyExtendedBit;
    if (withAlt)
        lParam |= kKeyAltContextBit;
    if (event.repeat)
        lParam |= kKeyRepeatBit;
    if (!down)
        lParam |= kKeyUpBit;
    UInt32 message = down ? kWindowMessageKeyDown : kWindowMessageKeyUp;
    if (withAlt)
        message = down ? kWindowMessageSysKeyDown : kWindowMessageSysKeyUp;
    // Posted even when the virtual key is 0, which receivers see as kWindowKeyOther.
    PostWindowMessage(window, message, uintptr_t(virtualKey), lParam);
    // Only a plain key-down yields a character: with Alt the message is kWindowMessageSysKeyDown
    // and this is skipped. Posting after the key message lets the receiver see the key before its
    // character.
    if (message == kWindowMessageKeyDown)
        PostControlCharacter(window, virtualKey, (event.keysym.mod & KMOD_CTRL) != 0);
}

// Decodes one code point; advances `text`. Ill-formed bytes give U+FFFD and advance by one.
UInt32 NextCodePoint(const unsigned char*& text)
{
    const unsigned char lead = *text++;
    // The number of continuation bytes that follow, read from the lead byte's high bits. A stray
    // continuation byte (0x80-0xBF) or a lead of 0xF8 and above gives -1.
    int length = lead < 0x80           ? 0
                 : (lead >> 5) == 0x6  ? 1
                 : (lead >> 4) == 0xE  ? 2
                 : (lead >> 3) == 0x1E ? 3
                                       : -1;
    if (length < 0)
        return 0xFFFD;
    // The mask drops the length bits of the lead byte. For C3 A9 the length is 1: 0xC3 & 0x1F is
    // 3, then (3 << 6) | 0x29 is 0xE9.
    UInt32 codePoint = length == 0 ? lead : lead & (0x3F >> length);
    for (int i = 0; i < length; ++i)
    {
        // The offending byte stays unread and starts the next code point. This also stops at the
        // terminator of a cut-off sequence, so the loop in TranslateText still finds its end.
        if ((*text & 0xC0) != 0x80)
            return 0xFFFD;
        codePoint = (codePoint << 6) | (*text++ & 0x3F);
    }
    return codePoint;
}

void TranslateText(const SDL_TextInputEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(event.text);
    while (*text != 0)
        PostWindowMessage(window, kWindowMessageChar, uintptr_t(NextCodePoint(text)), 0);
    // Committed text finishes the composition, and its characters are queued before the end
    // message. Clearing the text here keeps a following empty editing event from posting a second
    // end message.
    if (!s_Composition.empty())
    {
        s_Composition.clear();
        PostWindowMessage(window, kWindowMessageImeEndComposition, 0, 0);
    }
}

void TranslateEditing(const SDL_TextEditingEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    // Taken before the text is replaced: the start and end messages depend on the change between
    // empty and non-empty. The texts "a", "ab", "" post start and composition, then composition,
    // then end.
    const bool wasComposing = !s_Composition.empty();
    s_Composition = event.text;
    if (s_Composition.empty())
    {
        if (wasComposing)
            PostWindowMessage(window, kWindowMessageImeEndComposition, 0, 0);
        return;
    }
    if (!wasComposing)
        PostWindowMessage(window, kWindowMessageImeStartComposition, 0, 0);
    // The message carries no text. GetPlatformCompositionText returns the newest text, which may
    // be later than the one that caused this message.
    PostWindowMessage(window, kWindowMessageImeComposition, 0, kImeCompositionString);
}

struct ButtonMessages
{
    // The three messages one button can produce; TranslateButton picks one by press, release and
    // click count.
    UInt32 down, up, doubleClick;
    UInt32 mouseKey;
    uintptr_t extraButton; // 1 or 2 for the extra buttons (high word of wParam)
};

// False for a button without messages, in which case the output is left unset and must not be
// read.
bool FindButtonMessages(Uint8 button, ButtonMessages& messages)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        messages = {kWindowMessageLButtonDown, kWindowMessageLButtonUp, kWindowMessageLButtonDoubleClick,
                    kMouseKeyLeft, 0};
        return true;
    case SDL_BUTTON_RIGHT:
        messages = {kWindowMessageRButtonDown, kWindowMessageRButtonUp, kWindowMessageRButtonDoubleClick,
                    kMouseKeyRight, 0};
        return true;
    case SDL_BUTTON_MIDDLE:
        messages = {kWindowMessageMButtonDown, kWindowMessageMButtonUp, kWindowMessageMButtonDoubleClick,
                    kMouseKeyMiddle, 0};
        return true;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
    {
        const bool first = button == SDL_BUTTON_X1;
        messages = {kWindowMessageXButtonDown, kWindowMessageXButtonUp, kWindowMessageXButtonDoubleClick,
                    UInt32(first ? kMouseKeyX1 : kMouseKeyX2), uintptr_t(first ? 1 : 2)};
        return true;
    }
    default:
        return false;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    ButtonMessages messages;
    if (window == nullptr || !FindButtonMessages(event.button, messages))
        return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Only the second click of a series is a double click; a third press arrives as a plain down
    // message again.
    UInt32 message = down ? (event.clicks == 2 ? messages.doubleClick : messages.down) : messages.up;
    // The low word holds just the button that changed, until NoteInputMessageTaken replaces it
    // with everything held. The second extra button gives 0x40 | (2 << 16) = 0x20040. Coordinates
    // are cut to 16 bits, so a y of -5 travels as 0xFFFB and must be read with SignedHighWord.
    PostWindowMessage(window, message, messages.mouseKey | (messages.extraButton << 16),
                      MakeSizeParam(event.x, event.y));
}

void PostRawMouse(WindowHandle window, const RawMousePacket& packet)
{
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    MakeRawMouseParams(packet, wParam, lParam);
    PostWindowMessage(window, kWindowMessageInput, wParam, lParam);
}

void TranslateMotion(const SDL_MouseMotionEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    // The held buttons are filled in when the message is taken (NoteInputMessageTaken).
    PostWindowMessage(window, kWindowMessageMouseMove, 0, MakeSizeParam(event.x, event.y));
    // Cursor position and relative movement go out as separate messages; an event without relative
    // movement produces no raw packet.
    if (event.xrel != 0 || event.yrel != 0)
        PostRawMouse(window, RawMousePacket{kRawMouseMoveRelative, event.xrel, event.yrel, 0});
}

const int kWheelDelta = 120; // one notch

void TranslateWheel(const SDL_MouseWheelEvent& event)
{
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    // A flipped event reports the opposite direction, so the sign is turned back: y = 1 flipped
    // gives -120, y = -2 unflipped gives -240.
    const int sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    if (event.y != 0)
    {
        const int delta = sign * event.y * kWheelDelta;
        // Widened with its sign, so a receiver gets -240 back by casting wParam to intptr_t.
        PostWindowMessage(window, kWindowMessageMouseWheel, uintptr_t(intptr_t(delta)), 0);
        PostRawMouse(window, RawMousePacket{kRawMouseWheel, 0, 0, delta});
    }
    // Sideways scrolling has a window message only; no raw packet goes with it.
    if (event.x != 0)
        PostWindowMessage(window, kWindowMessageMouseHorizontalWheel,
                          uintptr_t(intptr_t(sign * event.x * kWheelDelta)), 0);
}
} // namespace

// Applies a message to the held keys and buttons and completes the wParam of mouse messages. Doing
// this in queue order makes the key and button state agree with the messages taken so far, not
// with input still waiting.
void NoteInputMessageTaken(WindowMessage& message)
{
    switch (message.message)
    {
    case kWindowMessageKeyDown:
    case kWindowMessageKeyUp:
    case kWindowMessageSysKeyDown:
    case kWindowMessageSysKeyUp:
    {
        // Reads back the left/right key that TranslateKey stored in bits 16-23. Zero, as for a key
        // without a virtual key, leaves the table untouched.
        const int sided = int((message.lParam >> kKeySidedShift) & 0xFF);
        if (sided != 0)
            s_KeysHeld[sided] = (message.lParam & kKeyUpBit) == 0;
        return;
    }
    case kWindowMessageLButtonDown:
    case kWindowMessageLButtonDoubleClick:
    case kWindowMessageRButtonDown:
    case kWindowMessageRButtonDoubleClick:
    case kWindowMessageMButtonDown:
    case kWindowMessageMButtonDoubleClick:
    case kWindowMessageXButtonDown:
    case kWindowMessageXButtonDoubleClick:
        // The button is added before wParam is rebuilt, so a press reports itself as held. With
        // left held (0x1) and Shift down (0x4), pressing right (0x2) gives 0x7. The high word,
        // which names the extra button, is kept.
        s_ButtonsHeld |= UInt32(message.wParam & 0xFFFF);
        message.wParam = (message.wParam & ~uintptr_t(0xFFFF)) | MouseKeysWithModifiers();
        return;
    case kWindowMessageLButtonUp:
    case kWindowMessageRButtonUp:
    case kWindowMessageMButtonUp:
    case kWindowMessageXButtonUp:
        // Removed before wParam is rebuilt, so a release reports only what is still held.
        s_ButtonsHeld &= ~UInt32(message.wParam & 0xFFFF);
        message.wParam = (message.wParam & ~uintptr_t(0xFFFF)) | MouseKeysWithModifiers();
        return;
    case kWindowMessageMouseMove:
        message.wParam = MouseKeysWithModifiers();
        return;
    default:
        return;
    }
}

// True means the event is of an input type, not that a message was posted: events for an unknown
// window are dropped and still return true.
bool TranslateInputEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        return true;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        return true;
    case SDL_TEXTEDITING:
        TranslateEditing(event.edit);
        return true;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        return true;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        return true;
    default:
        return false;
    }
}

void ResetInputState()
{
    // Everything below is reset silently: no key-up, button-up or end-of-composition message is
    // posted.
    ReleasePlatformKeys();
    s_ButtonsHeld = 0;
    s_Composition.clear();
    s_InputMethodOn = true;
}

// =====================================================================================================
// key state, mouse, text input
// =====================================================================================================
bool IsPlatformKeyDown(int virtualKey)
{
    // The number indexes s_KeysHeld directly, so anything outside the table is answered as not
    // held.
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount)
        return false;
    switch (virtualKey)
    {
    // Key events record Shift, Ctrl and Alt under their left or right key, so the shared keys are
    // answered by combining both sides.
    case kVirtualKeyShift:
        return s_KeysHeld[kVirtualKeyLeftShift] || s_KeysHeld[kVirtualKeyRightShift];
    case kVirtualKeyControl:
        return s_KeysHeld[kVirtualKeyLeftControl] || s_KeysHeld[kVirtualKeyRightControl];
    case kVirtualKeyMenu:
        return IsAltHeld();
    default:
        return s_KeysHeld[virtualKey];
    }
}

void ReleasePlatformKeys()
{
    // No key-up messages follow. A key that is physically still down reads as released until
    // another of its key-downs, such as a repeat, is taken.
    std::memset(s_KeysHeld, 0, sizeof(s_KeysHeld));
}

bool GetPlatformMousePosition(WindowHandle window, int& x, int& y)
{
    x = y = 0;
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    // Outside the window the position comes from the motion messages (the window has the capture
    // while a button is held).
    if (sdlWindow == nullptr || SDL_GetMouseFocus() != sdlWindow)
        return false;
    // SDL2 gives the position relative to the window with mouse focus, which is why the check
    // above demands that it be this one.
    SDL_GetMouseState(&x, &y);
    return true;
}

void SetPlatformMouseCapture(WindowHandle window)
{
    // SDL2's call takes no window; the handle only has to name an existing one.
    if (GetPlatformSDLWindow(window) != nullptr)
        SDL_CaptureMouse(SDL_TRUE);
}

void ReleasePlatformMouseCapture()
{
    if (IsWindowLayerStarted())
        SDL_CaptureMouse(SDL_FALSE);
}

void SetPlatformMouseLocked(WindowHandle window, bool locked)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return;
    // The grab confines the pointer to the window, while relative mode hides it and keeps movement
    // coming as deltas. Both are switched together, so unlocking undoes both.
    SDL_SetWindowGrab(sdlWindow, locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void SetPlatformInputMethod(bool on)
{
    if (on == s_InputMethodOn)
        return;
    s_InputMethodOn = on;
    // Switching off drops a composition in progress; switching on only records the flag.
    if (!on)
        CancelPlatformComposition();
}

const char* GetPlatformCompositionText()
{
    // Points into the layer's own string, so it is valid only until the composition next changes;
    // copy it to keep it.
    return s_Composition.c_str();
}

void CancelPlatformComposition()
{
    // Cleared even when text input is inactive. An empty editing event that follows then finds
    // nothing being composed and posts no end message.
    s_Composition.clear();
    if (!IsWindowLayerStarted() || !SDL_IsTextInputActive())
        return;
    // Stopping and starting text input is how SDL2 tells the input method to drop its composition.
    SDL_StopTextInput();
    SDL_StartTextInput();
}

void SetPlatformTextInputCaret(WindowHandle window, int x, int y)
{
    if (GetPlatformSDLWindow(window) == nullptr)
        return;
    SDL_Rect rect = {x, y, 1, 1};
    SDL_SetTextInputRect(&rect);
}

// =====================================================================================================
// injection
// =====================================================================================================
namespace
{
// The windowID argument must refer to a field inside the event: it is filled in here before SDL2
// copies the event into its queue. False means no such window, or that SDL2 filtered or refused
// the event.
bool PushForWindow(WindowHandle window, SDL_Event& event, Uint32& windowID)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr)
        return false;
    windowID = SDL_GetWindowID(sdlWindow);
    return SDL_PushEvent(&event) == 1;
}
} // namespace

// Queues a key event that takes the same path through TranslateKey as a real one. The modifiers
// are taken as given, so Alt+Return needs an Alt bit in sdlModifiers even after an injected Alt
// press.
bool InjectPlatformKey(WindowHandle window, int sdlKeycode, bool down, UInt16 sdlModifiers, bool repeat)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sdlKeycode;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKeycode);
    event.key.keysym.mod = sdlModifiers;
    return PushForWindow(window, event, event.key.windowID);
}

namespace
{
// SDL2's text events hold at most 31 bytes: longer text goes in pieces cut between code points.
bool InjectTextPieces(WindowHandle window, const char* utf8, Uint32 type)
{
    SDL_Window* sdlWindow = GetPlatformSDLWindow(window);
    if (sdlWindow == nullptr || utf8 == nullptr)
        return false;
    const size_t length = std::strlen(utf8);
    size_t start = 0;
    // Runs at least once, so an empty string still pushes one event. For editing text, that empty
    // event is what ends a composition.
    do
    {
        // One byte of the buffer stays free for the terminator, which SDL_zero has already
        // written.
        size_t end = std::min(length, start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back while the next piece would begin inside a character. In 40 bytes with a
        // three-byte character at offsets 30-32, end moves from 31 to 30, giving pieces of 30 and
        // 10 bytes.
        while (end < length && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        char* text = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        std::memcpy(text, utf8 + start, end - start);
        if (type == SDL_TEXTINPUT)
            event.text.windowID = SDL_GetWindowID(sdlWindow);
        else
            event.edit.windowID = SDL_GetWindowID(sdlWindow);
        // Pieces pushed before a failure stay queued, so false can mean that part of the text
        // still arrives.
        if (SDL_PushEvent(&event) != 1)
            return false;
        start = end;
    } while (start < length);
    return true;
}
} // namespace

bool InjectPlatformText(WindowHandle window, const char* utf8)
{
    return InjectTextPieces(window, utf8, SDL_TEXTINPUT);
}

bool InjectPlatformComposition(WindowHandle window, const char* utf8)
{
    return InjectTextPieces(window, utf8, SDL_TEXTEDITING);
}

// Produces the motion messages only. The pointer itself stays put, and GetPlatformMousePosition
// keeps reading SDL2's own mouse state.
bool InjectPlatformMouseMotion(WindowHandle window, int x, int y, int relativeX, int relativeY)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = relativeX;
    event.motion.yrel = relativeY;
    return PushForWindow(window, event, event.motion.windowID);
}

// A press with clicks equal to 2 becomes the double-click message; TranslateButton ignores the
// count on release.
bool InjectPlatformMouseButton(WindowHandle window, int sdlButton, bool down, int clicks, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = Uint8(sdlButton);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = Uint8(clicks);
    event.button.x = x;
    event.button.y = y;
    return PushForWindow(window, event, event.button.windowID);
}

bool InjectPlatformMouseWheel(WindowHandle window, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    // Counted in notches, not in wheel delta: y = 1 arrives as 120 in TranslateWheel. A zero axis
    // produces no message.
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return PushForWindow(window, event, event.wheel.windowID);
}
