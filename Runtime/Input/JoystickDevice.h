#pragma once
// Joystick devices: a controller's values classified into up to 20 axes (axes, then sliders, then
// the two axes of each hat) and its buttons, decoded once per frame into a JoystickState that the
// raw-input layer hands to the input manager.

#include "Runtime/Utilities/BaseTypes.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PlatformJoystick;

enum
{
    kJoystickStateButtonCount = 20,
    kJoystickStateAxisCount = 20
};

// One joystick as the input manager sees it.
struct JoystickState
{
    explicit JoystickState(int number);

    int joystickNumber;                             // 0-based
    bool xinput = false;                            // its triggers come as axes 8 and 9
    int buttonKeyCodes[kJoystickStateButtonCount];  // "joystick <number + 1> button <b>", -1 without a name
    std::vector<std::pair<int, bool>> buttonEvents; // (button, down) since the last frame
    float axes[kJoystickStateAxisCount] = {};
};

// A value a device reports, by its usage: page 1 usages 0x30-0x35 are X, Y, Z, Rx, Ry, Rz, 0x36-0x38
// slider, dial and wheel, 0x39 the hat switch; page 2 usage 0xBA the rudder and 0xBB the throttle.
struct JoystickValueCapability
{
    int usagePage;
    int usage;
    int logicalMinimum;
    int logicalMaximum;
    int dataIndex;
};

enum JoystickHandlerKind
{
    kJoystickHandlerAxis = 0,   // axes and sliders
    kJoystickHandlerSlider = 1, // sorted after the axes, handled as axes
    kJoystickHandlerHat = 2
};

struct JoystickHandler
{
    int kind;   // JoystickHandlerKind, or -1 for a button
    int target; // button number, or first axis number
    int minimum;
    int maximum;
};

// The value capabilities classified, sorted (axes, sliders, hats; stable) and numbered: data index ->
// handler. At most 2 sliders and 4 hats; a hat needs exactly 8 positions.
std::map<int, JoystickHandler> ClassifyJoystickValues(const std::vector<JoystickValueCapability>& values);
// The usage an input-event axis code stands for: ABS_X..ABS_RZ are X..Rz, ABS_THROTTLE the throttle,
// ABS_RUDDER the rudder, ABS_WHEEL the wheel. The system gives a slider the throttle's code and a dial
// the rudder's, so a dial is read as a rudder (a slider and a throttle classify alike). False for the
// codes the classification ignores.
bool GetJoystickUsageOfEvdevAxis(int code, int& usagePage, int& usage);
// The value capabilities of a device's axisCount axes, data indices from firstDataIndex on: by their
// input-event codes when there are codes (an axis whose code is ignored has none), else the first six
// X..Rz in order and the rest sliders.
std::vector<JoystickValueCapability> GetJoystickAxisValues(int axisCount, const std::vector<int>& axisCodes,
                                                           int firstDataIndex);
// (2 (raw - minimum) - (maximum - minimum)) / (maximum - minimum); 0 when maximum equals minimum.
float NormalizeJoystickAxis(UInt32 raw, int minimum, int maximum);
// The x and y of a hat direction 0..7 (north, clockwise); anything else is centred.
void HatDirectionToAxes(int direction, float& x, float& y);

struct JoystickDataItem
{
    int dataIndex;
    UInt32 value; // a button's item is present only while it is down
};

// One joystick device ever seen; closed when unplugged, reopened under the same path.
class JoystickDevice
{
public:
    JoystickDevice(int joystickNumber, const std::string& path);
    ~JoystickDevice();
    JoystickDevice(const JoystickDevice&) = delete;
    JoystickDevice& operator=(const JoystickDevice&) = delete;

    // Opens the device through the window layer. False when it cannot be opened.
    bool Open();
    // Sets the device up from a description: buttons get data indices 0..buttonCount-1.
    void Configure(const std::string& productName, int buttonCount,
                   const std::vector<JoystickValueCapability>& values, bool xinput);
    void Close();
    bool IsOpen() const { return m_Open; }
    // Reads the device's current state. False when it went away (it is closed, and warned about).
    bool ReadReports();
    // One report's items.
    void ProcessReport(const std::vector<JoystickDataItem>& items, float leftTrigger, float rightTrigger);
    // Drops held buttons and hats (the window lost the input).
    void ClearButtonsAndHats();

    int GetJoystickNumber() const { return m_JoystickNumber; }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetProductName() const { return m_ProductName; }
    JoystickState* GetState() const { return m_State.get(); }

private:
    int m_JoystickNumber;
    std::string m_Path;
    std::string m_ProductName;
    PlatformJoystick* m_Device = nullptr; // null for a configured device without the window layer
    bool m_Open = false;
    std::map<int, JoystickHandler> m_Handlers; // data index -> handler
    std::vector<bool> m_Buttons;
    std::vector<bool> m_PreviousButtons;
    std::map<int, int> m_Hats; // first axis number -> direction, -1 centred
    std::map<int, int> m_PreviousHats;
    std::vector<int> m_AxisDataIndices; // the window layer's axes in order
    std::vector<int> m_HatDataIndices;
    std::unique_ptr<JoystickState> m_State;
};
