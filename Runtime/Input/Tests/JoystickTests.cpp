// Joysticks: the classification of a device's values into axes, sliders and hats, the decoding of
// reports, and a virtual joystick on SDL2's own driver going away and coming back.
#include "Runtime/Input/JoystickDevice.h"

#include "Platform/Window/EvdevAxes.h"
#include "Platform/Window/WindowJoystick.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Input/Tests/InputTestWindow.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
JoystickValueCapability Value(int page, int usage, int dataIndex, int minimum = 0, int maximum = 255)
{
    return JoystickValueCapability{page, usage, minimum, maximum, dataIndex};
}

// First axis number of each data index, in data-index order.
std::vector<int> Targets(const std::map<int, JoystickHandler>& handlers)
{
    std::vector<int> targets;
    for (const auto& handler : handlers)
        targets.push_back(handler.second.target);
    return targets;
}

class JoystickDecodingTest : public testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};
} // namespace

TEST_F(JoystickDecodingTest, ValuesBecomeAxesSlidersAndHatsInThatOrder)
{
    // Gamepad: hat listed first, then X, Y, Rx, Ry: the axes come first, the hat takes 4 and 5.
    EXPECT_EQ((std::vector<int>{4, 0, 1, 2, 3}),
              Targets(ClassifyJoystickValues({Value(1, 0x39, 0, 0, 7), Value(1, 0x30, 1), Value(1, 0x31, 2),
                                              Value(1, 0x33, 3), Value(1, 0x34, 4)})));
    // Two hats and two axes: axes 0, 1; hats at 2 and 4.
    EXPECT_EQ((std::vector<int>{2, 4, 0, 1}),
              Targets(ClassifyJoystickValues(
                  {Value(1, 0x39, 0, 1, 8), Value(1, 0x39, 1, 0, 7), Value(1, 0x30, 2), Value(1, 0x31, 3)})));
    // Throttle, slider, dial: only the first two sliders count.
    const auto sliders = ClassifyJoystickValues({Value(2, 0xBB, 0), Value(1, 0x36, 1), Value(1, 0x37, 2)});
    EXPECT_EQ((std::vector<int>{0, 1}), Targets(sliders));
    // A hat without exactly eight positions is no hat.
    EXPECT_TRUE(ClassifyJoystickValues({Value(1, 0x39, 0, 0, 3)}).empty());
}

TEST_F(JoystickDecodingTest, AxisValuesSpanMinusOneToOne)
{
    EXPECT_EQ(1.0f, NormalizeJoystickAxis(255, 0, 255));
    EXPECT_EQ(-1.0f, NormalizeJoystickAxis(0, 0, 255));
    EXPECT_NEAR(0.0039f, NormalizeJoystickAxis(128, 0, 255), 0.0001f);
    // An axis that cannot move rests at 0 (no division by zero).
    EXPECT_EQ(0.0f, NormalizeJoystickAxis(7, 7, 7));
    EXPECT_EQ(0.0f, NormalizeJoystickAxis(0, 0, 0));
}

TEST_F(JoystickDecodingTest, GamepadReportsDecodeIntoTheState)
{
    JoystickDevice device(0, "test");
    device.Configure("Pad", 12,
                     {Value(1, 0x30, 12), Value(1, 0x31, 13), Value(1, 0x33, 14), Value(1, 0x34, 15),
                      Value(1, 0x39, 16, 0, 7)},
                     false);
    // Hat east (2), X full right, button 3 down.
    device.ProcessReport({{12, 255}, {13, 128}, {14, 0}, {15, 0}, {16, 2}, {3, 1}}, 0.0f, 0.0f);
    const JoystickState& state = *device.GetState();
    EXPECT_EQ(1.0f, state.axes[0]);
    EXPECT_EQ(1.0f, state.axes[4]);
    EXPECT_EQ(0.0f, state.axes[5]);
    ASSERT_EQ(1u, state.buttonEvents.size());
    EXPECT_EQ(std::make_pair(3, true), state.buttonEvents[0]);
    EXPECT_EQ(StringToKey("joystick 1 button 3"), state.buttonKeyCodes[3]);
    // Hat back to the centre (an out-of-range value), button released.
    device.GetState()->buttonEvents.clear();
    device.ProcessReport({{16, 8}}, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, state.axes[4]);
    EXPECT_EQ(0.0f, state.axes[5]);
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{3, false}}), state.buttonEvents);
}

TEST_F(JoystickDecodingTest, ControllerTriggersComeAsAxesEightAndNine)
{
    JoystickDevice device(0, "pad");
    device.Configure("Pad", 0, {Value(1, 0x30, 0)}, true);
    device.ProcessReport({{0, 0}}, 0.25f, 1.0f);
    EXPECT_EQ(0.25f, device.GetState()->axes[8]);
    EXPECT_EQ(1.0f, device.GetState()->axes[9]);
}

// ---- axes by their input-event codes ---------------------------------------------------------------------
namespace
{
// Absolute-axis bit sets as devices report them (EVIOCGBIT(EV_ABS)).
// A flight stick: X, Y, twist (Rz), throttle, rudder pedals and a hat (HAT0X, HAT0Y).
const unsigned char kFlightStickAxes[] = {0xE3, 0x00, 0x03};
// A racing wheel: the wheel, gas and brake pedals, and X for its paddle.
const unsigned char kRacingWheelAxes[] = {0x01, 0x07};

std::vector<int> EvdevTargets(const std::vector<int>& codes)
{
    return Targets(ClassifyJoystickValues(GetJoystickAxisValues(int(codes.size()), codes, 0)));
}
} // namespace

TEST_F(JoystickDecodingTest, AxesAreClassifiedByTheirInputEventCodes)
{
    const std::vector<int> stick = GetEvdevJoystickAxisCodes(kFlightStickAxes, sizeof(kFlightStickAxes));
    ASSERT_EQ((std::vector<int>{ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_RUDDER}), stick);
    // X 0, Y 1, the rudder in Z's place 2, twist 3, then the throttle as the slider 4: as the same
    // stick's usages (X, Y, Rz, throttle, rudder) classify.
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2}), EvdevTargets(stick));
    EXPECT_EQ(Targets(ClassifyJoystickValues(
                  {Value(1, 0x30, 0), Value(1, 0x31, 1), Value(1, 0x35, 2), Value(2, 0xBB, 3), Value(2, 0xBA, 4)})),
              EvdevTargets(stick));

    // The wheel is a slider after the axes; gas and brake are not classified.
    const std::vector<int> wheel = GetEvdevJoystickAxisCodes(kRacingWheelAxes, sizeof(kRacingWheelAxes));
    ASSERT_EQ((std::vector<int>{ABS_X, ABS_WHEEL, ABS_GAS, ABS_BRAKE}), wheel);
    const auto wheelHandlers = ClassifyJoystickValues(GetJoystickAxisValues(4, wheel, 10));
    ASSERT_EQ(2u, wheelHandlers.size());
    EXPECT_EQ(0, wheelHandlers.at(10).target);
    EXPECT_EQ(1, wheelHandlers.at(11).target);
    EXPECT_EQ(int(kJoystickHandlerSlider), wheelHandlers.at(11).kind);

    // Throttle, slider (the same code) and wheel: two sliders at the most.
    EXPECT_EQ((std::vector<int>{0, 1}), EvdevTargets({ABS_THROTTLE, ABS_THROTTLE, ABS_WHEEL}));
    // Without codes, positions decide: six axes, then sliders.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}),
              Targets(ClassifyJoystickValues(GetJoystickAxisValues(7, {}, 0))));

    // Files that are no input-event device give no codes.
    EXPECT_TRUE(ReadEvdevJoystickAxisCodes(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(ReadEvdevJoystickAxisCodes("/dev/input/event-none").empty());
    const int notAnInputDevice = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(notAnInputDevice, 0);
    EXPECT_TRUE(ReadEvdevJoystickAxisCodes(notAnInputDevice).empty());
    close(notAnInputDevice);
}

// A virtual device made through the kernel's uinput: its input-event file gives the codes.
TEST_F(JoystickDecodingTest, UinputDeviceAxesAreReadFromItsEventFile)
{
    const int device = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0)
    {
        std::printf("No /dev/uinput (%s): the virtual input-event device is not tested.\n", strerror(errno));
        GTEST_SKIP();
    }
    ioctl(device, UI_SET_EVBIT, EV_KEY);
    ioctl(device, UI_SET_KEYBIT, BTN_TRIGGER);
    ioctl(device, UI_SET_EVBIT, EV_ABS);
    const int codes[] = {ABS_X, ABS_Y, ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL, ABS_HAT0X, ABS_HAT0Y};
    for (int code : codes)
    {
        ioctl(device, UI_SET_ABSBIT, code);
        uinput_abs_setup axis;
        memset(&axis, 0, sizeof(axis));
        axis.code = UInt16(code);
        axis.absinfo.minimum = code >= ABS_HAT0X ? -1 : 0;
        axis.absinfo.maximum = code >= ABS_HAT0X ? 1 : 255;
        ioctl(device, UI_ABS_SETUP, &axis);
    }
    uinput_setup setup;
    memset(&setup, 0, sizeof(setup));
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof(setup.name), "Virtual Stick");
    ASSERT_EQ(0, ioctl(device, UI_DEV_SETUP, &setup));
    ASSERT_EQ(0, ioctl(device, UI_DEV_CREATE));

    char name[64] = {};
    ASSERT_GE(ioctl(device, UI_GET_SYSNAME(sizeof(name)), name), 0);
    // The device's input-event file, as the kernel lists it.
    std::string eventPath;
    const std::string listing = std::string("ls /sys/devices/virtual/input/") + name + " | grep '^event'";
    if (FILE* found = popen(listing.c_str(), "r"))
    {
        char line[64] = {};
        if (fgets(line, sizeof(line), found) != nullptr)
            eventPath = std::string("/dev/input/") + std::string(line, strcspn(line, "\n"));
        pclose(found);
    }
    std::vector<int> read;
    if (!eventPath.empty())
        read = ReadEvdevJoystickAxisCodes(eventPath.c_str());
    ioctl(device, UI_DEV_DESTROY);
    close(device);
    if (eventPath.empty() || read.empty())
    {
        std::printf("The uinput device's event file cannot be read here: not tested.\n");
        GTEST_SKIP();
    }
    EXPECT_EQ((std::vector<int>{ABS_X, ABS_Y, ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL}), read);
    // X 0, Y 1, rudder 2, then throttle and wheel as the two sliders.
    EXPECT_EQ((std::vector<int>{0, 1, 3, 2, 4}), EvdevTargets(read));
}

// ---- a virtual joystick through the window layer, raw input and the input manager ----------------------
namespace
{
std::vector<std::string> s_Logged;
void RecordLog(LogType, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    s_Logged.push_back(text);
}

bool Logged(const std::string& text)
{
    for (const std::string& line : s_Logged)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class VirtualJoystickTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Test.reset(new InputTestWindow(RawInputAndGuiProcedure, 64, 64));
        ASSERT_NE(nullptr, m_Test->window);
        // Raw input finds the joystick present at its start.
        DestroyRawInput();
        m_Path = AttachPlatformVirtualJoystick("Virtual Pad", 4, 1, 4);
        ASSERT_FALSE(m_Path.empty());
        CreateRawInput(m_Test->window);
        ActivateRawInput();
        AddLogListener(RecordLog);
        s_Logged.clear();
    }
    void TearDown() override { m_Test.reset(); }
    void Frame() { m_Test->Frame(); }
    InputManager& Input() { return m_Test->Input(); }

    std::unique_ptr<InputTestWindow> m_Test;
    std::string m_Path;
};
} // namespace

TEST_F(VirtualJoystickTest, UnpluggedJoystickComesBackUnderItsNumber)
{
    std::vector<std::string> names;
    GetJoystickNames(names);
    ASSERT_EQ((std::vector<std::string>{"Virtual Pad"}), names);

    ASSERT_TRUE(SetPlatformVirtualJoystickHat(m_Path, 0, 2));
    ASSERT_TRUE(SetPlatformVirtualJoystickAxis(m_Path, 0, 32767));
    Frame();
    EXPECT_EQ(1.0f, Input().GetJoystickPosition(1, 0));
    EXPECT_EQ(1.0f, Input().GetJoystickPosition(1, 4));
    EXPECT_EQ(0.0f, Input().GetJoystickPosition(1, 5));

    ASSERT_TRUE(DetachPlatformVirtualJoystick(m_Path));
    Frame();
    Frame();
    EXPECT_TRUE(Logged("Joystick disconnected (\"Virtual Pad\")."));
    GetJoystickNames(names);
    EXPECT_TRUE(names.empty());

    const std::string again = AttachPlatformVirtualJoystick("Virtual Pad", 4, 1, 4);
    ASSERT_EQ(m_Path, again);
    Frame();
    EXPECT_TRUE(Logged("Joystick reconnected (\"Virtual Pad\")."));
    GetJoystickNames(names);
    EXPECT_EQ((std::vector<std::string>{"Virtual Pad"}), names);
    // Still joystick 1: its axes arrive there.
    ASSERT_TRUE(SetPlatformVirtualJoystickAxis(m_Path, 1, -32768));
    Frame();
    EXPECT_EQ(-1.0f, Input().GetJoystickPosition(1, 1));
    EXPECT_EQ(0.0f, Input().GetJoystickPosition(2, 1));
}

TEST_F(VirtualJoystickTest, IdenticalJoysticksAreReadApart)
{
    // A second pad of the same make has no system path either: it must not share the first one's.
    const std::string second = AttachPlatformVirtualJoystick("Virtual Pad", 4, 1, 4);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(m_Path, second);
    Frame();
    EXPECT_TRUE(Logged("Joystick connected (\"Virtual Pad\")."));
    std::vector<std::string> names;
    GetJoystickNames(names);
    EXPECT_EQ((std::vector<std::string>{"Virtual Pad", "Virtual Pad"}), names);

    ASSERT_TRUE(SetPlatformVirtualJoystickAxis(second, 0, 32767));
    ASSERT_TRUE(SetPlatformVirtualJoystickAxis(m_Path, 0, -32768));
    Frame();
    EXPECT_EQ(-1.0f, Input().GetJoystickPosition(1, 0));
    EXPECT_EQ(1.0f, Input().GetJoystickPosition(2, 0));

    // Unplugged and plugged in again, the second comes back under its own path.
    ASSERT_TRUE(DetachPlatformVirtualJoystick(second));
    Frame();
    EXPECT_EQ(second, AttachPlatformVirtualJoystick("Virtual Pad", 4, 1, 4));
    ASSERT_TRUE(DetachPlatformVirtualJoystick(second));
}
