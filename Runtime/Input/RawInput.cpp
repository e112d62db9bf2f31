// The raw-input layer. Contents:
//   - the process's object
//   - window messages
//   - RawInput: set-up, keys, raw mouse, the frame's update, activation
#include "Runtime/Input/RawInput.h"

#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowInput.h"
#include "Platform/Window/WindowJoystick.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/VirtualKeyTable.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace
{
// Null until CreateRawInput succeeds and again after DestroyRawInput, so the free functions below
// test it before each use.
RawInput* s_RawInput = nullptr;

// The mouse capture is counted per window: presses after the first only count.
WindowHandle s_CaptureWindow = nullptr;
// Presses not yet matched by a release. It is zero exactly when s_CaptureWindow is null.
int s_CaptureCount = 0;

const int kMouseButtonKey = 323; // left; right, middle and the two extra buttons follow

// One mouse button's three messages and the key they set. The two extra buttons share one set of
// messages, so they are told apart in HandleMouseButtonMessage instead of having rows here.
struct ButtonKey
{
    UInt32 down, doubleClick, up;
    int key;
};

const ButtonKey kButtonKeys[] = {
    {kWindowMessageLButtonDown, kWindowMessageLButtonDoubleClick, kWindowMessageLButtonUp, kMouseButtonKey},
    {kWindowMessageRButtonDown, kWindowMessageRButtonDoubleClick, kWindowMessageRButtonUp,
     kMouseButtonKey + 1},
    {kWindowMessageMButtonDown, kWindowMessageMButtonDoubleClick, kWindowMessageMButtonUp,
     kMouseButtonKey + 2},
};

} // namespace

// Encodes one code point as UTF-8 and appends it to the input manager's text. Surrogates and
// values above 0x10FFFF have no UTF-8 form and are dropped.
void AppendCharToInputString(UInt32 codePoint)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return;
    // Four bytes are the longest encoding and the fifth keeps the terminator. Zero-filling means
    // each branch writes only its own bytes.
    char text[5] = {};
    if (codePoint < 0x80)
        text[0] = char(codePoint);
    else if (codePoint < 0x800)
    {
        // Two bytes hold 5 + 6 bits: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        text[0] = char(0xC0 | (codePoint >> 6));
        text[1] = char(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        // Three bytes hold 4 + 6 + 6 bits: 0x20AC becomes E2 82 AC.
        text[0] = char(0xE0 | (codePoint >> 12));
        text[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        text[2] = char(0x80 | (codePoint & 0x3F));
    }
    else
    {
        // Four bytes hold 3 + 6 + 6 + 6 bits: 0x1F600 becomes F0 9F 98 80.
        text[0] = char(0xF0 | (codePoint >> 18));
        text[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
        text[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
        text[3] = char(0x80 | (codePoint & 0x3F));
    }
    input->AppendInputString(text);
}

namespace
{

// Sets the key and keeps the mouse captured while any button is held, so that a release outside
// the window still arrives. Pressing left then right counts to 2; the first release leaves 1 and
// keeps the capture, the second reaches 0 and ends it.
void PressMouseButton(WindowHandle window, int key)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, true);
    if (s_CaptureWindow == window && s_CaptureCount > 0)
    {
        ++s_CaptureCount;
        return;
    }
    // A press in a different window moves the capture there: the old one is released first, and
    // the count restarts at 1 rather than carrying over.
    if (s_CaptureWindow != nullptr)
        ReleasePlatformMouseCapture();
    s_CaptureWindow = window;
    s_CaptureCount = 1;
    SetPlatformMouseCapture(window);
}

void ReleaseMouseButton(int key)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, false);
    // A release can come without a counted press, for instance after a capture change reset the
    // count. The key is still released above, but the count must not go negative.
    if (s_CaptureCount == 0)
        return;
    if (--s_CaptureCount == 0)
    {
        ReleasePlatformMouseCapture();
        s_CaptureWindow = nullptr;
    }
}

// Maps a button message to its key and passes it on as a press or release; false when the message
// is not a button's. A double click counts as a press because Windows sends it in place of the
// second button-down message.
bool HandleMouseButtonMessage(WindowHandle window, UInt32 message, uintptr_t wParam)
{
    int key = -1;
    bool down = false;
    for (const ButtonKey& entry : kButtonKeys)
        if (message == entry.down || message == entry.doubleClick || message == entry.up)
        {
            key = entry.key;
            down = message != entry.up;
        }
    if (message == kWindowMessageXButtonDown || message == kWindowMessageXButtonDoubleClick ||
        message == kWindowMessageXButtonUp)
    {
        // The high word of wParam says which extra button it was: 1 gives key 326, anything else
        // 327.
        key = HighWord(intptr_t(wParam)) == 1 ? kMouseButtonKey + 3 : kMouseButtonKey + 4;
        down = message != kWindowMessageXButtonUp;
    }
    if (key < 0)
        return false;
    if (down)
        PressMouseButton(window, key);
    else
        ReleaseMouseButton(key);
    return true;
}

// The system variants must be included: Windows sends them instead of the plain ones while Alt is
// held, and for F10.
bool IsKeyMessage(UInt32 message)
{
    return message == kWindowMessageKeyDown || message == kWindowMessageKeyUp ||
           message == kWindowMessageSysKeyDown || message == kWindowMessageSysKeyUp;
}

// The height used to flip y. The screen manager's value wins; the window's client height serves
// only while there is no screen manager.
int ScreenHeightFor(WindowHandle window)
{
    if (const ScreenManager* screen = GetScreenManagerPtr())
        return screen->GetHeight();
    int width = 0, height = 0;
    GetPlatformWindowClientSize(window, width, height);
    return height;
}
} // namespace

// =====================================================================================================
// the process's object
// =====================================================================================================
void CreateRawInput(WindowHandle window)
{
    // A second call is ignored, even with another window; SetRawInputWindow is the way to change
    // windows.
    if (s_RawInput != nullptr)
        return;
    ConsolePrintf("<RI> Initializing input.\r\n");
    s_RawInput = new RawInput();
    if (!s_RawInput->Initialize(window))
    {
        delete s_RawInput;
        s_RawInput = nullptr;
        ConsolePrintf("<RI> Input initialization failed.\r\n");
    }
}

void DestroyRawInput()
{
    if (s_RawInput == nullptr)
        return;
    s_RawInput->Shutdown();
    delete s_RawInput;
    s_RawInput = nullptr;
}

bool IsRawInputCreated()
{
    return s_RawInput != nullptr;
}

RawInput* GetRawInputPtr()
{
    return s_RawInput;
}

void UpdateRawInput(bool paused)
{
    if (s_RawInput != nullptr)
        s_RawInput->Update(paused);
}

// Updating with discard set throws away the keys, motion and button events gathered so far, so
// they cannot show up again after the axes are reset.
void ResetInput()
{
    if (s_RawInput != nullptr)
        s_RawInput->Update(true);
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

void ResetRawInput(WindowHandle window)
{
    if (s_RawInput != nullptr)
    {
        s_RawInput->SetWindow(window);
        s_RawInput->Update(true);
    }
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

void ActivateRawInput()
{
    if (s_RawInput != nullptr)
        s_RawInput->SetActive(true);
}

void DeactivateRawInput()
{
    if (s_RawInput != nullptr)
        s_RawInput->SetActive(false);
}

void GetJoystickNames(std::vector<std::string>& names)
{
    names.clear();
    if (s_RawInput != nullptr)
        s_RawInput->GetJoystickNames(names);
}

void SetRawInputWindow(WindowHandle window, bool)
{
    // The active flag switched Windows' mouse trails off and on; SDL2 has none.
    if (s_RawInput != nullptr)
        s_RawInput->SetWindow(window);
}

// Turns a client position with y growing downwards into an input position with y growing upwards.
// At height 600, y = 0 becomes 599 and y = 599 becomes 0. For an invisible window it returns false
// and leaves the outputs untouched.
bool ScreenToInputPosition(WindowHandle window, int x, int y, float& inputX, float& inputY)
{
    if (!IsPlatformWindowVisible(window))
        return false;
    inputX = float(x);
    inputY = float(ScreenHeightFor(window) - y - 1);
    return true;
}

// =====================================================================================================
// window messages
// =====================================================================================================
void HandleRawInputWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam,
                                 bool& handled)
{
    // Only the wheel message sets this to true. Everything else is observed here and left for the
    // caller to process further.
    handled = false;
    if (message == kWindowMessageInput)
    {
        if (s_RawInput != nullptr)
            s_RawInput->OnInputMessage(wParam, lParam);
        return;
    }
    if (IsKeyMessage(message))
    {
        if (s_RawInput != nullptr)
            s_RawInput->OnKeyMessage(message, wParam, lParam);
        return;
    }
    switch (message)
    {
    case kWindowMessageChar:
        // Control characters are dropped except backspace (8), line feed (10) and carriage return
        // (13), which reach the input string as characters.
        if (wParam < 0x20 && wParam != 8 && wParam != 10 && wParam != 13)
            return;
        AppendCharToInputString(UInt32(wParam));
        return;
    case kWindowMessageMouseMove:
    {
        float x = 0.0f, y = 0.0f;
        InputManager* input = GetInputManagerPtr();
        // The words are read as signed because a captured mouse can be left of or above the
        // window, which gives negative coordinates.
        if (input != nullptr &&
            ScreenToInputPosition(window, SignedLowWord(lParam), SignedHighWord(lParam), x, y))
            input->SetMousePosition(Vector2f(x, y));
        return;
    }
    case kWindowMessageMouseWheel:
        // Wheel steps are counted from the raw packets in OnInputMessage, so this message adds
        // nothing and is merely marked as handled.
        handled = true;
        return;
    case kWindowMessageCaptureChanged:
        // The capture has already gone, so only the bookkeeping is reset. Button releases that
        // follow find a zero count and do not release the capture again.
        s_CaptureWindow = nullptr;
        s_CaptureCount = 0;
        return;
    case kWindowMessageDeviceChange:
        if (s_RawInput != nullptr && (wParam == kDeviceArrival || wParam == kDeviceRemoveComplete))
            s_RawInput->OnDeviceChange(GetPlatformDeviceChangePath(lParam), wParam == kDeviceArrival);
        return;
    default:
        HandleMouseButtonMessage(window, message, wParam);
        return;
    }
}

// =====================================================================================================
// RawInput
// =====================================================================================================
bool RawInput::Initialize(WindowHandle window)
{
    Shutdown();
    m_Window = window;
    char name[40];
    for (int button = 0; button < kJoystickStateButtonCount; ++button)
    {
        // A name that was cut short or failed to format is treated like an unknown one. Both end
        // up as -1, the value DeliverJoysticks and ReleaseEverything skip.
        const int length = std::snprintf(name, sizeof(name), "joystick button %d", button);
        const int key = length > 0 && length < int(sizeof(name)) ? StringToKey(name) : 0;
        m_AnyJoystickButtonKeys[button] = key != 0 ? key : -1;
    }
    // Without the joystick subsystem the player simply has no joysticks.
    if (StartPlatformJoysticks())
    {
        SetPlatformJoystickNotificationWindow(window);
        for (const std::string& path : GetPlatformJoystickPaths())
            AddDevice(path, false);
    }
    ConsolePrintf("<RI> Input initialized.\r\n");
    return true;
}

// Also run at the start of Initialize, so that setting up again starts from empty lists.
// m_Joysticks refers to states owned by the devices and is therefore emptied before them.
void RawInput::Shutdown()
{
    m_Joysticks.clear();
    m_Devices.clear();
    m_Window = nullptr;
}

bool RawInput::SetWindow(WindowHandle window)
{
    m_Window = window;
    SetPlatformJoystickNotificationWindow(window);
    return true;
}

// =====================================================================================================
// joysticks
// =====================================================================================================
void RawInput::AddDevice(const std::string& path, bool arrival)
{
    // A device that comes back is found by its path, ignoring case, and keeps its joystick number.
    // If reopening fails the function stops there, so no second entry is made for the same path.
    if (arrival)
        for (const auto& device : m_Devices)
            if (strcasecmp(device->GetPath().c_str(), path.c_str()) == 0)
            {
                if (!device->Open())
                    return;
                m_Joysticks[device->GetJoystickNumber()] = device->GetState();
                LogString(Format("Joystick reconnected (\"%s\").", device->GetProductName().c_str()));
                return;
            }
    // The number is used up only once the device opens. One that fails is destroyed on return, and
    // the next device gets the same number.
    std::unique_ptr<JoystickDevice> device(new JoystickDevice(m_NextJoystickNumber, path));
    if (!device->Open())
        return;
    // The state pointer stays valid after the move below, since moving the unique_ptr does not
    // move the device it owns.
    m_Joysticks[m_NextJoystickNumber] = device->GetState();
    ++m_NextJoystickNumber;
    if (arrival)
        LogString(Format("Joystick connected (\"%s\").", device->GetProductName().c_str()));
    m_Devices.push_back(std::move(device));
}

void RawInput::OnDeviceChange(const std::string& path, bool arrived)
{
    if (path.empty())
        return;
    if (arrived)
    {
        AddDevice(path, true);
        return;
    }
    // An unplugged device is closed but stays in m_Devices, which is what lets AddDevice recognise
    // it later. The IsOpen test avoids a second warning when PollJoysticks has already noticed the
    // loss.
    for (const auto& device : m_Devices)
        if (strcasecmp(device->GetPath().c_str(), path.c_str()) == 0 && device->IsOpen())
        {
            device->Close();
            m_Joysticks.erase(device->GetJoystickNumber());
            WarningString(Format("Joystick disconnected (\"%s\").", device->GetProductName().c_str()));
        }
}

// One failure does not stop the loop, so the remaining devices are still read in the same frame.
// The result tells Update whether to deliver now or wait.
bool RawInput::PollJoysticks()
{
    bool allRead = true;
    for (const auto& device : m_Devices)
        if (!device->ReadReports())
        {
            m_Joysticks.erase(device->GetJoystickNumber());
            allRead = false;
        }
    return allRead;
}

// Lists open devices in order of joystick number, without gaps: with 0 and 2 open and 1 unplugged
// there are two names, the second being that of joystick 2.
void RawInput::GetJoystickNames(std::vector<std::string>& names) const
{
    names.clear();
    std::map<int, std::string> byNumber;
    for (const auto& device : m_Devices)
        if (device->IsOpen())
            byNumber[device->GetJoystickNumber()] = device->GetProductName();
    for (const auto& entry : byNumber)
        names.push_back(entry.second);
}

// Sends each open device's axes and button events to the input manager. Joystick numbers are
// 0-based here but passed on plus one, so joystick 0 fills position 1.
void RawInput::DeliverJoysticks(InputManager& input)
{
    for (const auto& device : m_Devices)
    {
        JoystickState* state = device->IsOpen() ? device->GetState() : nullptr;
        if (state == nullptr)
            continue;
        for (int axis = 0; axis < kJoystickStateAxisCount; ++axis)
            input.SetJoystickPosition(state->joystickNumber + 1, axis, state->axes[axis]);
        // Events are replayed in order, so a button pressed and released within one frame still
        // delivers both changes. Each sets the key shared by all joysticks and the one belonging
        // to this joystick.
        for (const auto& event : state->buttonEvents)
        {
            // Buttons from 20 on have no entry in either key table, and indexing with them would
            // read past the end.
            if (event.first >= kJoystickStateButtonCount)
                continue;
            if (m_AnyJoystickButtonKeys[event.first] != -1)
                input.SetKeyState(m_AnyJoystickButtonKeys[event.first], event.second);
            if (state->buttonKeyCodes[event.first] != -1)
                input.SetKeyState(state->buttonKeyCodes[event.first], event.second);
        }
    }
}

// Queues key changes for Update to deliver instead of setting them at once, which lets a whole
// frame's keys be withheld while a text field has the focus. The extended flag separates keys
// sharing a virtual key, such as the keypad's Enter from the main one.
void RawInput::OnKeyMessage(UInt32, uintptr_t wParam, intptr_t lParam)
{
    const bool down = (lParam & kKeyUpBit) == 0;
    const bool extended = (lParam & kKeyExtendedBit) != 0;
    const int virtualKey = int(wParam);
    switch (virtualKey)
    {
    case kVirtualKeyReturn:
        m_KeyEvents.emplace_back(extended ? 271 : 13, down);
        return;
    case kVirtualKeyShift:
        // Both Shift keys share one message: their own states say which is down.
        m_KeyEvents.emplace_back(304, IsPlatformKeyDown(kVirtualKeyLeftShift));
        // Both states are queued on every Shift message: letting go of the left key while holding
        // the right gives 304 up and 303 down.
        m_KeyEvents.emplace_back(303, IsPlatformKeyDown(kVirtualKeyRightShift));
        return;
    case kVirtualKeyControl:
        if (extended)
            m_KeyEvents.emplace_back(305, down);
        else
        {
            // AltGr on layouts that send Ctrl with it.
            if ((lParam & kKeyAltContextBit) != 0)
                m_KeyEvents.emplace_back(313, down);
            m_KeyEvents.emplace_back(306, down);
        }
        return;
    case kVirtualKeyMenu:
        if (extended)
        {
            m_KeyEvents.emplace_back(313, down);
            m_KeyEvents.emplace_back(307, down);
        }
        else
            m_KeyEvents.emplace_back(308, down);
        return;
    default:
    {
        // Keys without a code give 0 and are not queued.
        const int code = VirtualKeyToKeyCode(virtualKey);
        if (code != 0)
            m_KeyEvents.emplace_back(code, down);
        return;
    }
    }
}

void RawInput::OnInputMessage(uintptr_t wParam, intptr_t lParam)
{
    const RawMousePacket packet = ReadRawMouseParams(wParam, lParam);
    // Motion is added only when the flags equal the relative value exactly; a packet with any
    // other flags adds none.
    if (packet.flags == kRawMouseMoveRelative)
    {
        m_MotionX += float(packet.lastX);
        m_MotionY += float(packet.lastY);
    }
    // Each wheel packet counts as at most one step whatever its size: 120 adds 1 and -240 adds -1.
    // Several packets in a frame add up.
    if (packet.flags & kRawMouseWheel)
        m_Wheel += float(std::min(1, std::max(-1, packet.buttonData)));
}

// Runs one frame: cursor position, joystick polling, delivery, then clearing. With discard set
// nothing is delivered, but the polling and clearing still happen. The cursor comes before the
// m_Enabled test, so it is followed even while input is inactive.
bool RawInput::Update(bool discard)
{
    InputManager* input = GetInputManagerPtr();
    int x = 0, y = 0;
    float inputX = 0.0f, inputY = 0.0f;
    if (!discard && input != nullptr && GetPlatformMousePosition(m_Window, x, y) &&
        ScreenToInputPosition(m_Window, x, y, inputX, inputY))
        input->SetMousePosition(Vector2f(inputX, inputY));
    if (!m_Enabled)
        return true;
    // A joystick that went away this frame: everything gathered waits for the next frame.
    if (!PollJoysticks())
        return false;
    if (!discard && input != nullptr)
    {
        DeliverJoysticks(*input);
        // Raw motion is halved and its y turned to grow upwards: a motion of (10, 4) is delivered
        // as (5, -2). The wheel goes through unscaled as z.
        input->SetMouseDelta(Vector3f(m_MotionX * 0.5f, m_MotionY * -0.5f, m_Wheel));
        // Keys withheld for a text field are lost when the queue is cleared below, not delayed.
        // Joysticks and mouse motion are unaffected.
        const bool eaten = input->GetEatKeyPressOnTextFieldFocus() && input->GetTextFieldInput();
        if (!eaten)
            for (const auto& keyEvent : m_KeyEvents)
                input->SetKeyState(keyEvent.first, keyEvent.second);
    }
    m_MotionX = m_MotionY = m_Wheel = 0.0f;
    m_KeyEvents.clear();
    for (const auto& device : m_Devices)
        if (device->GetState() != nullptr)
            device->GetState()->buttonEvents.clear();
    return true;
}

void RawInput::SetActive(bool active)
{
    if (active)
    {
        m_Enabled = true;
        // Motion gathered while inactive is dropped, so the first update after activation does not
        // make the view jump.
        m_MotionX = m_MotionY = m_Wheel = 0.0f;
        return;
    }
    for (const auto& device : m_Devices)
        if (device->IsOpen())
            device->ClearButtonsAndHats();
    m_Enabled = false;
    m_KeyEvents.clear();
    m_MotionX = m_MotionY = m_Wheel = 0.0f;
    // This follows ClearButtonsAndHats so that any events it leaves behind go too;
    // ReleaseEverything sends the releases itself.
    for (const auto& device : m_Devices)
        if (device->GetState() != nullptr)
            device->GetState()->buttonEvents.clear();
    ReleaseEverything();
}

// The window lost the input: nothing held may stay held without a release that will never come.
void RawInput::ReleaseEverything()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->SetMouseDelta(Vector3f::zero);
    for (int key = kFirstMouseButtonKey; key < kFirstMouseButtonKey + kMouseButtonCount; ++key)
        input->SetKeyState(key, false);
    for (int key = 0; key < kFirstMouseButtonKey; ++key)
        input->SetKeyState(key, false);
    for (const auto& device : m_Devices)
        if (JoystickState* state = device->GetState())
        {
            // The stored axes must be zeroed as well as the manager's, because DeliverJoysticks
            // sends the stored values again on each delivery.
            std::fill(std::begin(state->axes), std::end(state->axes), 0.0f);
            for (int axis = 0; axis < kJoystickStateAxisCount; ++axis)
                input->SetJoystickPosition(state->joystickNumber + 1, axis, 0.0f);
            for (int button = 0; button < kJoystickStateButtonCount; ++button)
                if (state->buttonKeyCodes[button] != -1)
                    input->SetKeyState(state->buttonKeyCodes[button], false);
        }
    // These keys are shared by all joysticks, so they are released once, outside the device loop,
    // and even when there is no device.
    for (int button = 0; button < kJoystickStateButtonCount; ++button)
        if (m_AnyJoystickButtonKeys[button] != -1)
            input->SetKeyState(m_AnyJoystickButtonKeys[button], false);
}
