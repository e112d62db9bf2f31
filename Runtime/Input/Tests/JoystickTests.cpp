// Joysticks: the classification of a device's values into axes, sliders and hats, the decoding of
// reports, and a virtual joystick on SDL2's own driver going away and coming back.
#include "Runtime/Input/JoystickDevice.h"

#include "Platform/Window/WindowJoystick.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Input/Tests/InputTestWindow.h"

#include <cstdarg>
#include <gtest/gtest.h>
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
