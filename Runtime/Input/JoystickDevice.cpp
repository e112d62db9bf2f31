// Joystick devices. Contents:
//   - the state
//   - classification and decoding
//   - the device
#include "Runtime/Input/JoystickDevice.h"

#include "Platform/Window/WindowJoystick.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <linux/input-event-codes.h>

// =====================================================================================================
// the state
// =====================================================================================================
JoystickState::JoystickState(int number) : joystickNumber(number)
{
    char name[40];
    for (int button = 0; button < kJoystickStateButtonCount; ++button)
    {
        // Key names count joysticks from 1 while `number` counts from 0, so number 0 asks for
        // "joystick 1 button 0" and so on. A name that fails to format, or that StringToKey
        // answers with 0, is stored as -1, so that "no key" cannot be taken for a key code.
        const int length = std::snprintf(name, sizeof(name), "joystick %d button %d", number + 1, button);
        buttonKeyCodes[button] = length > 0 && length < int(sizeof(name)) ? StringToKey(name) : -1;
        if (buttonKeyCodes[button] == 0)
            buttonKeyCodes[button] = -1;
    }
}

// =====================================================================================================
// classification and decoding
// =====================================================================================================
namespace
{
const int kMaxSliders = 2;
const int kMaxHats = 4;
const int kHatPositions = 8;
const float kDiagonal = 0.70710677f;

// One accepted value before targets are assigned. `index` orders it within its kind only; the
// final axis number comes after sorting.
struct ClassifiedValue
{
    int kind;
    int index;
    int dataIndex;
    int minimum;
    int maximum;
};
} // namespace

// Maps data indices to handlers in two passes: collect the recognised values, then sort them and
// hand out consecutive axis numbers. Target numbers therefore follow kind and usage, not the order
// in which the device lists its values. Values of other usages get no handler, and ProcessReport
// skips their items.
std::map<int, JoystickHandler> ClassifyJoystickValues(const std::vector<JoystickValueCapability>& values)
{
    std::vector<ClassifiedValue> entries;
    int sliders = 0, hats = 0;
    for (const JoystickValueCapability& value : values)
    {
        // Keeps the low 16 bits, so a maximum of 0xFFFF that arrived sign-extended as -1 becomes
        // 65535 again.
        const int maximum16 = value.logicalMaximum & 0xFFFF;
        if (value.usagePage == 1 && value.usage >= 0x30 && value.usage <= 0x35)
            entries.push_back({kJoystickHandlerAxis, value.usage - 0x30, value.dataIndex, 0, maximum16});
        else if (value.usagePage == 2 && value.usage == 0xBA)
            entries.push_back({kJoystickHandlerAxis, 2, value.dataIndex, 0, maximum16});
        else if (((value.usagePage == 1 && value.usage >= 0x36 && value.usage <= 0x38) ||
                  (value.usagePage == 2 && value.usage == 0xBB)) &&
                 sliders < kMaxSliders)
        {
            // Sliders are indexed in order of arrival. Once two are taken, further ones match no
            // branch and are dropped.
            entries.push_back({kJoystickHandlerSlider, sliders, value.dataIndex, 0, maximum16});
            ++sliders;
        }
        else if (value.usagePage == 1 && value.usage == 0x39 && hats < kMaxHats &&
                 value.logicalMaximum - value.logicalMinimum + 1 == kHatPositions)
        {
            // Only hats with exactly eight positions get here, since HatDirectionToAxes knows just
            // those. Limits 0 to 7 pass; 0 to 3 give four positions and are ignored.
            entries.push_back(
                {kJoystickHandlerHat, hats, value.dataIndex, value.logicalMinimum, value.logicalMaximum});
            ++hats;
        }
    }
    // The sort is stable because two entries can tie: usage 0x32 and page 2 usage 0xBA both have
    // index 2, and they keep the device's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ClassifiedValue& a, const ClassifiedValue& b)
                     { return a.kind != b.kind ? a.kind < b.kind : a.index < b.index; });
    std::map<int, JoystickHandler> handlers;
    int nextAxis = 0;
    for (const ClassifiedValue& entry : entries)
    {
        handlers[entry.dataIndex] = JoystickHandler{entry.kind, nextAxis, entry.minimum, entry.maximum};
        // A hat occupies two axis numbers, x at its target and y at the next. Gaps in usage are
        // closed: indices 0, 1 and 5 of one kind get three consecutive targets.
        nextAxis += entry.kind == kJoystickHandlerHat ? 2 : 1;
    }
    return handlers;
}

// Translates a Linux ABS_ code into the usage pair ClassifyJoystickValues understands. Returns
// false for other codes and then leaves `usage` unchanged, though `usagePage` has already been set
// to 1.
bool GetJoystickUsageOfEvdevAxis(int code, int& usagePage, int& usage)
{
    usagePage = 1;
    if (code >= ABS_X && code <= ABS_RZ)
        usage = 0x30 + (code - ABS_X);
    else if (code == ABS_WHEEL)
        usage = 0x38;
    else if (code == ABS_THROTTLE || code == ABS_RUDDER)
    {
        usagePage = 2;
        usage = code == ABS_THROTTLE ? 0xBB : 0xBA;
    }
    else
        return false;
    return true;
}

std::vector<JoystickValueCapability> GetJoystickAxisValues(int axisCount, const std::vector<int>& axisCodes,
                                                           int firstDataIndex)
{
    std::vector<JoystickValueCapability> values;
    for (int axis = 0; axis < axisCount; ++axis)
    {
        int usagePage = 1;
        // Without axis codes the position decides: the first six axes become usages 0x30 to 0x35
        // and the rest sliders. With codes, an axis that has no usage is left out, but its data
        // index stays reserved, which keeps the numbering equal to the one Open builds.
        int usage = axis < 6 ? 0x30 + axis : 0x36;
        if (axisCodes.empty() || (size_t(axis) < axisCodes.size() &&
                                  GetJoystickUsageOfEvdevAxis(axisCodes[size_t(axis)], usagePage, usage)))
            values.push_back(JoystickValueCapability{usagePage, usage, 0, 0xFFFF, firstDataIndex + axis});
    }
    return values;
}

// Scales a raw value linearly so that `minimum` gives -1 and `maximum` gives 1. With limits 0 and
// 65535, raw 0 gives -65535 / 65535 = -1, and raw 32768 gives 1 / 65535, just above zero.
float NormalizeJoystickAxis(UInt32 raw, int minimum, int maximum)
{
    const SInt32 range = maximum - minimum;
    // A value that cannot move has no direction: the axis rests at its centre.
    if (range == 0)
        return 0.0f;
    // The subtraction is done unsigned, and the result is widened to 64 bits so that doubling it
    // cannot overflow.
    const SInt64 offset = SInt64(UInt32(raw - UInt32(minimum)));
    return float(2 * offset - range) / float(range);
}

void HatDirectionToAxes(int direction, float& x, float& y)
{
    // Directions run clockwise from up, and the diagonals are scaled to length 1. Any direction
    // outside 0-7, such as -1, means centred and gives 0, 0.
    static const float kAxes[kHatPositions][2] = {
        {0, 1},  {kDiagonal, kDiagonal},   {1, 0},  {kDiagonal, -kDiagonal},
        {0, -1}, {-kDiagonal, -kDiagonal}, {-1, 0}, {-kDiagonal, kDiagonal}};
    x = y = 0.0f;
    if (direction < 0 || direction >= kHatPositions)
        return;
    x = kAxes[direction][0];
    y = kAxes[direction][1];
}

// =====================================================================================================
// the device
// =====================================================================================================
JoystickDevice::JoystickDevice(int joystickNumber, const std::string& path)
    : m_JoystickNumber(joystickNumber), m_Path(path)
{
}

JoystickDevice::~JoystickDevice()
{
    Close();
}

// Rebuilds all decoding state and marks the device open, without needing a platform handle. The
// fresh JoystickState also discards button events still queued in the old one.
void JoystickDevice::Configure(const std::string& productName, int buttonCount,
                               const std::vector<JoystickValueCapability>& values, bool xinput)
{
    m_ProductName = productName;
    m_Handlers = ClassifyJoystickValues(values);
    // Button handlers use kind -1 and data indices from 0, replacing any value handler at the same
    // index.
    for (int button = 0; button < buttonCount; ++button)
        m_Handlers[button] = JoystickHandler{-1, button, 0, 0};
    const size_t bits = size_t(std::max(buttonCount, int(kJoystickStateButtonCount)));
    m_Buttons.assign(bits, false);
    m_PreviousButtons.assign(bits, false);
    m_Hats.clear();
    m_PreviousHats.clear();
    // Hats are keyed by the axis number of their x part. Current and previous both start at -1,
    // centred.
    for (const auto& handler : m_Handlers)
        if (handler.second.kind == kJoystickHandlerHat)
            m_Hats[handler.second.target] = m_PreviousHats[handler.second.target] = -1;
    m_State.reset(new JoystickState(m_JoystickNumber));
    m_State->xinput = xinput;
    m_Open = true;
}

bool JoystickDevice::Open()
{
    Close();
    PlatformJoystickLayout layout;
    m_Device = OpenPlatformJoystick(m_Path, layout);
    if (m_Device == nullptr)
        return false;
    // Hats have eight positions; buttons come first in data order, then the axes, then the hats.
    std::vector<JoystickValueCapability> values =
        GetJoystickAxisValues(layout.axisCount, layout.axisCodes, layout.buttonCount);
    m_AxisDataIndices.clear();
    m_HatDataIndices.clear();
    // Data indices must match those ReadReports sends. With 10 buttons, 6 axes and 1 hat, the
    // buttons are 0-9, the axes 10-15 and the hat 16.
    int dataIndex = layout.buttonCount;
    for (int axis = 0; axis < layout.axisCount; ++axis)
        m_AxisDataIndices.push_back(dataIndex++);
    for (int hat = 0; hat < layout.hatCount; ++hat)
    {
        values.push_back(JoystickValueCapability{1, 0x39, 0, 7, dataIndex});
        m_HatDataIndices.push_back(dataIndex++);
    }
    Configure(layout.name, layout.buttonCount, values, layout.hasTriggers);
    return true;
}

// Leaves m_State, the handlers and the product name in place, so the last values stay readable and
// ReadReports can still name the device in its warning.
void JoystickDevice::Close()
{
    ClosePlatformJoystick(m_Device);
    m_Device = nullptr;
    m_Open = false;
}

// Returns false only on the call that finds the device gone. That call closes it, so later calls
// take the early exit and return true.
bool JoystickDevice::ReadReports()
{
    if (!m_Open || m_Device == nullptr)
        return true;
    PlatformJoystickState state;
    if (!ReadPlatformJoystick(m_Device, state))
    {
        Close();
        WarningString(Format("Joystick disconnected (\"%s\").", m_ProductName.c_str()));
        return false;
    }
    std::vector<JoystickDataItem> items;
    // Only pressed buttons are listed; ProcessReport treats a missing one as released.
    for (size_t button = 0; button < state.buttons.size(); ++button)
        if (state.buttons[button])
            items.push_back(JoystickDataItem{int(button), 1});
    // Shifts the signed range -32768 to 32767 to 0 to 65535, the limits declared in
    // GetJoystickAxisValues.
    for (size_t axis = 0; axis < state.axes.size() && axis < m_AxisDataIndices.size(); ++axis)
        items.push_back(JoystickDataItem{m_AxisDataIndices[axis], UInt32(state.axes[axis] + 32768)});
    // A centred hat is sent as 8, one past the last direction, which decodes to 0, 0.
    for (size_t hat = 0; hat < state.hats.size() && hat < m_HatDataIndices.size(); ++hat)
        items.push_back(JoystickDataItem{m_HatDataIndices[hat],
                                         UInt32(state.hats[hat] < 0 ? kHatPositions : state.hats[hat])});
    ProcessReport(items, state.leftTrigger, state.rightTrigger);
    return true;
}

// Turns one full snapshot into state changes. Buttons and hats are cleared first, so those without
// an item count as released, while an axis without an item keeps its last value.
void JoystickDevice::ProcessReport(const std::vector<JoystickDataItem>& items, float leftTrigger,
                                   float rightTrigger)
{
    m_PreviousButtons = m_Buttons;
    std::fill(m_Buttons.begin(), m_Buttons.end(), false);
    for (auto& hat : m_Hats)
    {
        m_PreviousHats[hat.first] = hat.second;
        hat.second = -1;
    }
    for (const JoystickDataItem& item : items)
    {
        auto found = m_Handlers.find(item.dataIndex);
        if (found == m_Handlers.end())
            continue;
        const JoystickHandler& handler = found->second;
        if (handler.kind < 0)
        {
            if (size_t(handler.target) < m_Buttons.size())
                m_Buttons[size_t(handler.target)] = item.value != 0;
        }
        else if (handler.kind == kJoystickHandlerHat)
            m_Hats[handler.target] = int(item.value) - handler.minimum;
        else if (handler.target < kJoystickStateAxisCount)
            m_State->axes[handler.target] =
                NormalizeJoystickAxis(item.value, handler.minimum, handler.maximum);
    }
    // Done after the item loop so that the trigger values replace whatever the items wrote to axes
    // 8 and 9.
    if (m_State->xinput)
    {
        m_State->axes[8] = leftTrigger;
        m_State->axes[9] = rightTrigger;
    }
    // Queues an event only where a button differs from the previous report; a held button adds
    // nothing.
    for (size_t button = 0; button < m_Buttons.size(); ++button)
        if (m_Buttons[button] != m_PreviousButtons[button])
            m_State->buttonEvents.emplace_back(int(button), bool(m_Buttons[button]));
    for (const auto& hat : m_Hats)
    {
        // Hat axes are written only when the direction changes. Going from centred to direction 1
        // sets both axes to about 0.707.
        if (hat.second == m_PreviousHats[hat.first])
            continue;
        float x = 0.0f, y = 0.0f;
        HatDirectionToAxes(hat.second, x, y);
        if (hat.first < kJoystickStateAxisCount)
            m_State->axes[hat.first] = x;
        if (hat.first + 1 < kJoystickStateAxisCount)
            m_State->axes[hat.first + 1] = y;
    }
}

// Clears only the current values. The next ProcessReport copies them as the previous ones, so a
// button still held then queues a new down event. m_State is not touched here.
void JoystickDevice::ClearButtonsAndHats()
{
    std::fill(m_Buttons.begin(), m_Buttons.end(), false);
    for (auto& hat : m_Hats)
        hat.second = -1;
}
