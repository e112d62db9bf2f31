// The input manager: the key tables, the default axes, key events, the per-frame axis update of each
// axis kind, the queries over axes sharing a name, and the serialized form with keys stored as names.

#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Gives each test its own freshly produced InputManager and deletes it afterwards. Tests feed the
// manager through setters, run InputProcess or a single axis's Update, and then read the queries.
// InputEndFrame closes a simulated frame, so press and release events set before it are gone in
// the next one.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Object = Object::Produce(ClassID(InputManager));
        // A fatal failure in SetUp makes gtest skip the test body, so Input() is not dereferenced
        // there when the object could not be produced.
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override { DeleteObjectInternal(m_Object); }

    InputManager& Input() { return static_cast<InputManager&>(*m_Object); }

    // One frame of the key axis: keys held as given, then the update.
    static void Step(InputAxis& axis, InputManager& input, bool positive, bool negative, float dt)
    {
        // Update reads the key states, so both keys are set before it runs. Passing false for a
        // key that was not held changes nothing.
        input.SetKeyState(axis.positiveButton, positive);
        input.SetKeyState(axis.negativeButton, negative);
        axis.Update(input, dt);
        // Drops this frame's press events. A key pressed and released within one frame still
        // counts as held, so without this a release in the next Step would go unnoticed by the
        // axis.
        input.InputEndFrame();
    }

    Object* m_Object = nullptr;
};

// A key axis with "right" as positive, "left" as negative and no alternative keys. Its sensitivity
// and gravity are both 3 per second, the rate the expected values below are built on.
InputAxis KeyAxis(bool snap)
{
    InputAxis axis("Test");
    axis.MakeAnalogKey(StringToKey("right"), StringToKey("left"), 0, 0);
    axis.snap = snap;
    return axis;
}
} // namespace

TEST_F(InputManagerTest, KeyNameTable)
{
    struct
    {
        int code;
        const char* name;
    } const keys[] = {
        {8, "backspace"},
        {13, "return"},
        {32, "space"},
        {34, "\""},
        {36, "$"},
        {38, "&"},
        {48, "0"},
        {64, "@"},
        {92, "\\"},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {270, "[+]"},
        {271, "enter"},
        {272, "equals"},
        {280, "page up"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {306, "left ctrl"},
        {310, "left cmd"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {397, "joystick 3 button 7"},
        {569, "joystick 11 button 19"},
    };
    // Checks both directions of each pair. The joystick codes follow 350 + (joystick - 1) * 20 +
    // button: "joystick 3 button 7" is 350 + 40 + 7 = 397, and "joystick 11 button 19" is 350 +
    // 200 + 19 = 569.
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(StringToKey(k.name), k.code);
        EXPECT_EQ(KeyToString(k.code), k.name);
    }
    // Unnamed codes, unknown names and case.
    for (int code : {0, 1, 7, 10, 11, 14, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570, -1})
        EXPECT_EQ(KeyToString(code), "") << code;
    // Lookup answers 0 for a name it does not have. Some of these lie one step past a range:
    // joysticks end at 11, mouse buttons at 6 and function keys at 15.
    for (const char* name : {"%", "Space", "", "joystick 12 button 0", "mouse 7", "f16"})
        EXPECT_EQ(StringToKey(name), 0) << name;

    // Every name is unique and maps back to its code.
    std::set<std::string> names;
    int named = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        // insert reports false in second when the name is already in the set, which exposes two
        // codes sharing a name.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(StringToKey(name), code) << name;
    }
    // The groups add up to 478 named codes. Among them are 96 world keys (160 to 255), 15 function
    // keys (282 to 296), 7 mouse buttons (323 to 329) and 240 joystick buttons (330 to 569).
    // Adding or removing a key means changing this sum.
    EXPECT_EQ(named, 7 + 4 + 27 + 32 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 240);
}

TEST_F(InputManagerTest, DefaultAxes)
{
    const std::vector<InputAxis>& axes = Input().GetAxes();
    // Must be fatal: the loop indexes names by the size of axes, and the checks below reach up to
    // axes[14].
    ASSERT_EQ(axes.size(), 15u);
    const char* const names[] = {
        "Horizontal",        "Vertical",   "Fire1",    "Fire2", "Fire3", "Jump",  "Mouse X", "Mouse Y",
        "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump"};
    for (size_t i = 0; i < axes.size(); ++i)
    {
        EXPECT_EQ(axes[i].GetName(), names[i]) << i;
        // Joystick number 0 selects the combined position that InputProcess builds from the
        // separate joysticks, so the default axes answer to whichever stick is pushed furthest.
        EXPECT_EQ(axes[i].joyNum, 0) << i;
    }
    EXPECT_EQ(axes[0].positiveButton, StringToKey("right"));
    EXPECT_EQ(axes[0].altNegativeButton, StringToKey("a"));
    EXPECT_EQ(axes[0].gravity, 3.0f);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[2].altPositiveButton, StringToKey("mouse 0"));
    EXPECT_EQ(axes[2].negativeButton, 0);
    // At 1000 per second a button axis covers the whole way from 0 to 1 in a frame of only 0.001
    // s.
    EXPECT_EQ(axes[2].sensitivity, 1000.0f);
    EXPECT_EQ(axes[2].dead, 0.001f);
    EXPECT_EQ(axes[8].type, InputAxis::kMouseMovement);
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_EQ(axes[8].dead, 0.0f);
    EXPECT_EQ(axes[10].type, InputAxis::kJoystickAxis);
    EXPECT_EQ(axes[10].dead, 0.19f);
    // Of the joystick pair only the vertical axis is inverted; a stick reading of 1 comes out as
    // -1.
    EXPECT_TRUE(axes[10].invert);
    EXPECT_FALSE(axes[9].invert);
    EXPECT_EQ(axes[14].positiveButton, StringToKey("joystick button 3"));

    // Reset rebuilds the list from scratch.
    Input().GetAxes().resize(2);
    Input().SetCompositionString("kana");
    // Reset has to restore the 15 axes after the list was cut to 2, and also drop the composition
    // text set just above.
    Input().Reset();
    EXPECT_EQ(Input().GetAxes().size(), 15u);
    EXPECT_EQ(Input().GetCompositionString(), "");
}

TEST_F(InputManagerTest, KeyEventsAreEdges)
{
    const int space = StringToKey("space");
    Input().SetKeyState(space, true);
    // A second press in the same frame must not cancel the press event of the first.
    Input().SetKeyState(space, true);
    EXPECT_TRUE(Input().GetButtonDown("Jump"));
    EXPECT_TRUE(Input().GetAnyKeyDown());
    Input().InputEndFrame();
    Input().SetKeyState(space, true); // a repeat of a held key
    EXPECT_FALSE(Input().GetButtonDown("Jump"));
    EXPECT_TRUE(Input().GetButton("Jump"));
    EXPECT_FALSE(Input().GetAnyKeyDown());
    EXPECT_TRUE(Input().GetAnyKey());

    Input().SetKeyState(StringToKey("a"), false); // never held: no up event
    EXPECT_FALSE(Input().GetKeyUp(StringToKey("a")));
    // The press event went away with InputEndFrame above, so the release alone decides: the up
    // event is set and the button no longer counts as held.
    Input().SetKeyState(space, false);
    EXPECT_TRUE(Input().GetButtonUp("Jump"));
    EXPECT_FALSE(Input().GetButton("Jump"));
    // Pressed and released within one frame still counts as held for that frame.
    Input().InputEndFrame();
    Input().SetKeyState(space, true);
    Input().SetKeyState(space, false);
    EXPECT_TRUE(Input().GetButton("Jump"));
    EXPECT_TRUE(Input().GetButtonDown("Jump"));
    // kKeyCodeCount is the first index past the end. No expectation follows; the two calls only
    // have to return without disturbing anything.
    Input().SetKeyState(kKeyCodeCount, true); // out of range: ignored
    Input().SetKeyState(-1, true);
}

// Code 0 stands for "no key" (the unassigned buttons of every axis): reporting it pressed presses
// nothing, so a key the platform layer cannot name does not hold down every axis's empty slot.
TEST_F(InputManagerTest, CodeZeroIsNeverPressed)
{
    Input().SetKeyState(0, true);
    EXPECT_FALSE(Input().GetKey(0));
    EXPECT_FALSE(Input().GetAnyKey());
    EXPECT_FALSE(Input().GetButton("Jump")); // its negative and alternative buttons are 0
    EXPECT_FALSE(Input().GetButtonDown("Fire1"));
    int first = -1;
    EXPECT_FALSE(Input().GetFirstKeyDown(first));
    Input().InputProcess();
    // Two default axes are called "Jump", and both have empty slots with code 0. If that code
    // could be held, their raw value would no longer be a plain 0.
    EXPECT_EQ(Input().GetAxisRaw("Jump"), 0.0f);
}

TEST_F(InputManagerTest, ButtonDownOnlyForKeyAxes)
{
    InputAxis mouse("Look");
    mouse.MakeMouse(0);
    mouse.positiveButton = StringToKey("q");
    // push_back stores a copy, so the axis has to be complete at this point; later changes to
    // mouse would not reach the manager.
    Input().GetAxes().push_back(mouse);
    Input().SetKeyState(StringToKey("q"), true);
    // GetButton looks at the keys whatever the axis type is, while GetButtonDown passes over axes
    // that are not key axes.
    EXPECT_TRUE(Input().GetButton("Look"));
    EXPECT_FALSE(Input().GetButtonDown("Look"));
}

TEST_F(InputManagerTest, FirstKeyDownSkipsTheAnyJoystickButtons)
{
    int key = -1;
    EXPECT_FALSE(Input().GetFirstKeyDown(key));
    // 335 is "joystick button 5" from the range 330 to 349, which names no particular joystick. It
    // is skipped even when it is the only key down.
    Input().SetKeyState(335, true);
    EXPECT_FALSE(Input().GetFirstKeyDown(key));
    // 355 is "joystick 1 button 5" and 400 is "joystick 3 button 10". With both down, the lowest
    // code is the answer.
    Input().SetKeyState(355, true);
    Input().SetKeyState(400, true);
    ASSERT_TRUE(Input().GetFirstKeyDown(key));
    EXPECT_EQ(key, 355);
    // Pressed last but found first: 122 is lower than 355, so the order of the codes counts and
    // not the order of the presses.
    Input().SetKeyState(StringToKey("z"), true);
    ASSERT_TRUE(Input().GetFirstKeyDown(key));
    EXPECT_EQ(key, StringToKey("z"));
}

TEST_F(InputManagerTest, KeyAxisMovesWithSensitivityGravityAndSnap)
{
    const float dt = 0.1f;
    {
        SCOPED_TRACE("both held keeps the value, raw is 0");
        InputAxis axis = KeyAxis(true);
        // A value other than 0 shows that neither gravity nor snap acts while both directions are
        // held.
        axis.value = 0.4f;
        Step(axis, Input(), true, true, dt);
        EXPECT_EQ(axis.value, 0.4f);
        EXPECT_EQ(axis.GetValueRaw(), 0.0f);
    }
    {
        SCOPED_TRACE("snap jumps to zero, then rises");
        InputAxis axis = KeyAxis(true);
        axis.value = -0.5f;
        // The value is on the opposite side of the pressed direction, so snap spends this frame on
        // going to 0. The raw value already shows the new direction, and the rise by 3 * 0.1 = 0.3
        // starts with the next Step.
        Step(axis, Input(), true, false, dt);
        EXPECT_EQ(axis.value, 0.0f);
        EXPECT_EQ(axis.rawValue, 1.0f);
        Step(axis, Input(), true, false, dt);
        EXPECT_FLOAT_EQ(axis.value, 3.0f * dt);
        // From 0.3, three more steps of 0.3 would pass 1; the remaining ones check that the value
        // stays there.
        for (int i = 0; i < 10; ++i)
            Step(axis, Input(), true, false, dt);
        EXPECT_EQ(axis.value, 1.0f); // clamped
    }
    {
        SCOPED_TRACE("without snap sensitivity and gravity add up");
        InputAxis axis = KeyAxis(false);
        axis.value = -0.5f;
        Step(axis, Input(), true, false, dt);
        // Gravity pulls back towards zero while sensitivity pushes the same way: -0.5 + 0.6 = 0.1,
        // crossing zero within one frame.
        EXPECT_FLOAT_EQ(axis.value, -0.5f + (3.0f + 3.0f) * dt);
    }
    {
        SCOPED_TRACE("negative direction and gravity back to zero");
        InputAxis axis = KeyAxis(true);
        axis.value = 0.5f;
        Step(axis, Input(), false, true, dt);
        EXPECT_EQ(axis.value, 0.0f);
        EXPECT_EQ(axis.rawValue, -1.0f);
        Step(axis, Input(), false, true, dt);
        EXPECT_FLOAT_EQ(axis.value, -0.3f);
        Step(axis, Input(), false, false, dt);
        EXPECT_FLOAT_EQ(axis.value, -0.0f);
        EXPECT_EQ(axis.rawValue, 0.0f);
        // Gravity takes off 0.3 a frame, so starting from 0.2 it would end at -0.1 if it were not
        // stopped at zero.
        axis.value = 0.2f;
        Step(axis, Input(), false, false, dt); // gravity overshoot stops at zero
        EXPECT_EQ(axis.value, 0.0f);
    }
}

TEST_F(InputManagerTest, ButtonAxisReachesOneAndFallsInOneFrame)
{
    // The shortest frame is the hard case: reaching 1 in 0.001 s needs a rate of at least 1000 per
    // second. The longest one overshoots by far and depends on the clamp.
    for (float dt : {0.001f, 0.016f, 0.5f})
    {
        InputAxis button("B");
        button.MakeButton(StringToKey("b"), 0);
        Input().SetKeyState(StringToKey("b"), true);
        button.Update(Input(), dt);
        EXPECT_EQ(button.value, 1.0f) << dt;
        Input().SetKeyState(StringToKey("b"), false);
        // Has to come before the second Update. The key was pressed and released in the same
        // frame, so it would otherwise still count as held and the value would stay at 1.
        Input().InputEndFrame();
        button.Update(Input(), dt);
        EXPECT_EQ(button.value, 0.0f) << dt;
    }
}

TEST_F(InputManagerTest, JoystickAxisDeadZoneAndScale)
{
    struct
    {
        float raw;
        float expected;
    } const cases[] = {
        {0.19f, 0.0f}, {0.5f, (0.5f - 0.19f) / 0.81f},     {1.2f, 1.0f},  {-1.5f, -1.0f},
        {-0.1f, 0.0f}, {-0.5f, -((0.5f - 0.19f) / 0.81f)}, {0.18f, 0.0f},
    };
    InputAxis axis("Stick");
    axis.MakeJoystickAxis(3);
    // Ties the axis to joystick 2's own position. No InputProcess is needed, since only the
    // combined position of joystick 0 is built there.
    axis.joyNum = 2;
    for (const auto& c : cases)
    {
        // The part beyond the dead zone is divided by 0.81 = 1 - 0.19, so full deflection gives 1.
        // For 0.5 that is 0.31 / 0.81, about 0.383; for 1.2 it is 1.01 / 0.81, about 1.247, which
        // is clamped to 1. Negative readings mirror this.
        Input().SetJoystickPosition(2, 3, c.raw);
        axis.Update(Input(), 0.016f);
        EXPECT_FLOAT_EQ(axis.value, c.expected) << c.raw;
        // For a joystick axis GetValueRaw answers the scaled value, whereas the rawValue field
        // keeps the reading as it was set, outside the range of -1 to 1 too.
        EXPECT_EQ(axis.GetValueRaw(), axis.value);
        EXPECT_EQ(axis.rawValue, c.raw);
    }
}

TEST_F(InputManagerTest, ProcessCombinesJoysticksAndInvertsTheVerticalAxis)
{
    Input().SetJoystickPosition(1, 1, -0.5f);
    Input().SetJoystickPosition(2, 1, 0.5f); // equal magnitude: joystick 1 wins
    Input().SetJoystickPosition(3, 0, 0.9f);
    Input().SetJoystickPosition(12, 0, 5.0f); // outside the arrays: ignored
    Input().SetJoystickPosition(1, 20, 5.0f);
    // Builds joystick 0 by taking, for each axis, the reading of largest magnitude with its sign.
    // Axis 1 gets -0.5 from joystick 1 and axis 0 gets 0.9 from joystick 3.
    Input().InputProcess();
    EXPECT_EQ(Input().GetJoystickPosition(0, 1), -0.5f);
    EXPECT_EQ(Input().GetJoystickPosition(0, 0), 0.9f);
    // Reading outside the arrays answers 0, so the 5.0 given for joystick 12 above was dropped and
    // not stored elsewhere.
    EXPECT_EQ(Input().GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(Input().GetJoystickPosition(1, -1), 0.0f);

    Input().SetJoystickPosition(1, 1, 1.0f);
    Input().SetJoystickPosition(2, 1, 0.0f);
    Input().InputProcess();
    EXPECT_EQ(Input().GetAxis("Vertical"), -1.0f);
    EXPECT_EQ(Input().GetAxisRaw("Vertical"), -1.0f);
    // The "Horizontal" key axis rests at 0, so the joystick axis of that name supplies the answer:
    // 0.71 / 0.81, about 0.877.
    EXPECT_FLOAT_EQ(Input().GetAxis("Horizontal"), (0.9f - 0.19f) / 0.81f);

    // Clears the joystick positions along with the axis values; otherwise the next InputProcess
    // would bring the old values back.
    Input().ResetInputAxes();
    EXPECT_EQ(Input().GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input().GetJoystickPosition(1, 1), 0.0f);
}

TEST_F(InputManagerTest, AxesSharingANameAnswerTheLargestMagnitude)
{
    std::vector<InputAxis>& axes = Input().GetAxes();
    // The values are set directly and InputProcess is not called, because an update would replace
    // them.
    axes[0].value = 0.5f;  // keys "Horizontal"
    axes[9].value = -0.5f; // joystick "Horizontal": a tie keeps the earlier axis
    EXPECT_EQ(Input().GetAxis("Horizontal"), 0.5f);
    axes[9].value = -0.7f;
    EXPECT_EQ(Input().GetAxis("Horizontal"), -0.7f);
    EXPECT_EQ(Input().GetAxis("horizontal"), 0.0f); // names are case-sensitive
    EXPECT_EQ(Input().GetAxis("Nothing"), 0.0f);
}

TEST_F(InputManagerTest, MouseAxes)
{
    Input().SetMouseDelta(Vector3f(4.0f, -2.0f, 1.0f));
    Input().InputProcess();
    // Mouse axes scale the movement by 0.1 and do not clamp it to a frame time: a delta of 4 gives
    // 0.4.
    EXPECT_FLOAT_EQ(Input().GetAxis("Mouse X"), 0.4f);
    EXPECT_FLOAT_EQ(Input().GetAxis("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(Input().GetAxisRaw("Mouse ScrollWheel"), 0.1f); // the value, for mouse axes
    Input().AppendInputString("a");
    Input().AppendInputString("b");
    EXPECT_EQ(Input().GetInputString(), "ab");
    // Mouse movement and typed text belong to a single frame, so both must be empty once it ends.
    Input().InputEndFrame();
    EXPECT_EQ(Input().GetMouseDelta().x, 0.0f);
    EXPECT_EQ(Input().GetInputString(), "");
}

TEST_F(InputManagerTest, DescriptiveNames)
{
    struct
    {
        const char* descriptive;
        const char* descriptiveNegative;
        bool hasNegative;
        const char* positive;
        const char* negative;
    } const cases[] = {
        {"", "", false, "Axis", "Axis (-)"},           {"", "", true, "Axis (+)", "Axis (-)"},
        {"Right", "", true, "Right (+)", "Right (-)"}, {"Right", "Left", true, "Right", "Left"},
        {"Right", "", false, "Right", "Right (-)"},
    };
    // Without a descriptive name the axis name is used. A negative name of its own is shown
    // unchanged; otherwise the positive text gets "(-)". The positive text gets "(+)" only when
    // there is a negative button but no negative name.
    for (const auto& c : cases)
    {
        InputAxis axis("Axis");
        axis.descriptiveName = c.descriptive;
        axis.descriptiveNegativeName = c.descriptiveNegative;
        // Only whether a negative button is assigned matters here, not which key it is.
        axis.negativeButton = c.hasNegative ? StringToKey("left") : 0;
        EXPECT_EQ(axis.GetDescriptiveName(false), c.positive);
        EXPECT_EQ(axis.GetDescriptiveName(true), c.negative);
    }
}

TEST_F(InputManagerTest, TextFieldAndIMEState)
{
    EXPECT_TRUE(Input().GetEatKeyPressOnTextFieldFocus());
    Input().SetEatKeyPressOnTextFieldFocus(false);
    EXPECT_FALSE(Input().GetEatKeyPressOnTextFieldFocus());
    // The query outranks the setting: with a text field focused the answer is true although the
    // flag was just set to false.
    InputManager::SetTextFieldFocusQuery([] { return true; });
    EXPECT_TRUE(Input().GetEatKeyPressOnTextFieldFocus());
    // The query is set through a static function and outlives this test's manager, so leaving it
    // in place would affect later tests.
    InputManager::SetTextFieldFocusQuery(nullptr);

    EXPECT_FALSE(Input().GetEnableIMEComposition());
    Input().SetTextFieldInput(true);
    EXPECT_TRUE(Input().GetEnableIMEComposition());
    // In the initial mode composition follows the text field input. Mode 2 turns it off although
    // text input is on, and mode 1 turns it on although text input is off.
    Input().SetIMECompositionMode(2);
    EXPECT_FALSE(Input().GetEnableIMEComposition());
    Input().SetIMECompositionMode(1);
    Input().SetTextFieldInput(false);
    EXPECT_TRUE(Input().GetEnableIMEComposition());

    EXPECT_EQ(GetAcceleration().x, 0.0f);
    // The attitude at rest is the identity rotation, whose w is 1, not an all-zero quaternion.
    EXPECT_EQ(GetGyroAttitude().w, 1.0f);
    EXPECT_EQ(GetCompassInfo().trueHeading, 0.0f);
}

// ---- serialized form ------------------------------------------------------------------------------------

TEST_F(InputManagerTest, GeneratedTypeTree)
{
    // The element strings align inside the vector, so the alignment bit climbs up to the root.
    const int f = 0x800;
    Rows expected{Row(0, "Base", "InputManager", -1, 0x8000), Row(1, "m_Axes", "vector", -1, f | 0x8000),
                  Row(2, "Array", "Array", -1, f | 0x8000, 1, true), Row(3, "size", "SInt32", 4, f),
                  Row(3, "data", "InputAxis", -1, f | 0x8000, 3)};
    // The four buttons are integers in memory but appear here as strings, because keys are stored
    // by name. The order is part of the stored format: the negative button comes before the
    // positive one.
    for (const char* name : {"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                             "positiveButton", "altNegativeButton", "altPositiveButton"})
    {
        // The string's "Array" carries the alignment, the string node only the child bit.
        expected.push_back(Row(4, name, "string", -1, f | 0x8000));
        expected.push_back(Row(5, "Array", "Array", -1, f | 0x4001, 1, true));
        expected.push_back(Row(6, "size", "SInt32", 4, f | 0x1));
        expected.push_back(Row(6, "data", "char", 1, f | 0x1));
    }
    expected.push_back(Row(4, "gravity", "float", 4, f));
    expected.push_back(Row(4, "dead", "float", 4, f));
    expected.push_back(Row(4, "sensitivity", "float", 4, f));
    expected.push_back(Row(4, "snap", "bool", 1, f));
    // The alignment bit sits on the second of two one-byte fields, so that the integers after them
    // start on a four-byte boundary.
    expected.push_back(Row(4, "invert", "bool", 1, f | 0x4000));
    expected.push_back(Row(4, "type", "int", 4, f));
    expected.push_back(Row(4, "axis", "int", 4, f));
    // The last row: the run-time fields value and rawValue have none, since they are not stored.
    expected.push_back(Row(4, "joyNum", "int", 4, f));

    TypeTree tree;
    GenerateTypeTree(Input(), tree);
    EXPECT_EQ(FlattenTree(tree), expected);
}

TEST_F(InputManagerTest, RoundTripStoresKeysAsNames)
{
    std::vector<InputAxis>& axes = Input().GetAxes();
    axes.resize(2);
    axes[1] = InputAxis("Custom");
    axes[1].descriptiveName = "Go";
    axes[1].MakeAnalogKey(StringToKey("joystick 3 button 7"), StringToKey("[+]"), 0, StringToKey("f15"));
    axes[1].joyNum = 4;
    axes[1].axis = 7;
    // Comes after MakeAnalogKey, which sets up a key axis. The result has joystick type and key
    // assignments at once, showing that the keys are stored whatever the type.
    axes[1].type = InputAxis::kJoystickAxis;
    axes[1].invert = true;
    axes[1].dead = 0.25f;
    axes[1].value = 0.5f; // run time only

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Input(), &data);
    // The second axis's positive button is stored as its name.
    const std::string bytes(data.begin(), data.end());
    EXPECT_NE(bytes.find("joystick 3 button 7"), std::string::npos);
    EXPECT_NE(bytes.find("[+]"), std::string::npos);

    // The copy starts with the 15 default axes, so a size of 2 after reading shows that the list
    // is replaced and not added to.
    ScopedObject copy(Object::Produce(ClassID(InputManager)));
    ReadObjectFromVector(copy.get(), data);
    const std::vector<InputAxis>& read = static_cast<InputManager&>(*copy).GetAxes();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].positiveButton, StringToKey("right"));
    EXPECT_EQ(read[1].GetName(), "Custom");
    EXPECT_EQ(read[1].descriptiveName, "Go");
    EXPECT_EQ(read[1].positiveButton, 397);
    EXPECT_EQ(read[1].negativeButton, 270);
    // Code 0 has no name, so it is written as an empty string and must come back as 0.
    EXPECT_EQ(read[1].altPositiveButton, 0);
    EXPECT_EQ(read[1].altNegativeButton, 296);
    EXPECT_EQ(read[1].joyNum, 4);
    EXPECT_EQ(read[1].axis, 7);
    EXPECT_EQ(read[1].type, InputAxis::kJoystickAxis);
    EXPECT_TRUE(read[1].invert);
    EXPECT_TRUE(read[1].snap);
    EXPECT_EQ(read[1].dead, 0.25f);
    EXPECT_EQ(read[1].gravity, 3.0f);
    EXPECT_EQ(read[1].value, 0.0f);
}

TEST_F(InputManagerTest, UnknownStoredKeyNameReadsAsNoKey)
{
    std::vector<InputAxis>& axes = Input().GetAxes();
    axes.resize(1);
    // The letter has to differ from the axis's other one-letter keys, "a" and "d", or the search
    // below could stop at the wrong string.
    axes[0].positiveButton = StringToKey("q"); // one byte name, patched below to a name not in the table
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Input(), &data);
    const std::string bytes(data.begin(), data.end());
    // Layout: count, then the three name strings, then negativeButton ("left"), then positiveButton.
    const size_t at = bytes.find(std::string("\x01\0\0\0q", 5));
    ASSERT_NE(at, std::string::npos);
    // Skips the four length bytes and replaces just the letter. The length stays 1, so everything
    // behind it keeps its position.
    data[at + 4] = '%';

    ReadObjectFromVector(&Input(), data);
    EXPECT_EQ(Input().GetAxes()[0].positiveButton, 0);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(Input(), &again);
    // The one-letter name took 4 bytes of length, 1 letter and 3 bytes of padding, 8 in all. The
    // empty name takes only its 4 length bytes.
    EXPECT_EQ(again.size(), data.size() - 4); // the empty name and no padding
}

TEST_F(InputManagerTest, ConsistencyClearsInputState)
{
    Input().SetKeyState(StringToKey("space"), true);
    Input().GetAxes()[0].value = 1.0f;
    // Both the held key and an axis value set by hand must be gone, so neither carries over past a
    // consistency check.
    Input().CheckConsistency();
    EXPECT_FALSE(Input().GetAnyKey());
    EXPECT_EQ(Input().GetAxis("Horizontal"), 0.0f);
}

namespace
{
// An axis stored without its alternative buttons.
struct AxisWithoutAltButtons
{
    std::string m_Name = "Horizontal";
    std::string descriptiveName, descriptiveNegativeName;
    // These keys differ from the "left" and "right" of the default "Horizontal" axis, and gravity
    // differs from its 3, so values that were read can be told from values that were kept.
    std::string negativeButton = "down";
    std::string positiveButton = "up";
    float gravity = 5, dead = 0.5f, sensitivity = 2;
    bool snap = false, invert = false;
    int type = 0, axis = 0, joyNum = 0;

    // Carries the name of the real type, so the tree built from this struct describes its elements
    // as InputAxis.
    static const char* GetTypeString() { return "InputAxis"; }
    // The order of these calls is the order of the stored bytes. It follows the layout that
    // GeneratedTypeTree expects, minus the two alternative buttons.
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(descriptiveName);
        TRANSFER(descriptiveNegativeName);
        TRANSFER(negativeButton);
        TRANSFER(positiveButton);
        TRANSFER(gravity);
        TRANSFER(dead);
        TRANSFER(sensitivity);
        TRANSFER(snap);
        TRANSFER(invert);
        // Pads after the two bools, matching the alignment bit on "invert" in the type tree.
        transfer.Align();
        transfer.TransferWithTypeString(type, "type", "int");
        transfer.TransferWithTypeString(axis, "axis", "int");
        transfer.TransferWithTypeString(joyNum, "joyNum", "int");
    }
};

struct StoredAxes
{
    std::vector<AxisWithoutAltButtons> m_Axes;
    // Names the root as the manager's own type, with "m_Axes" as its only field, like the real
    // object.
    static const char* GetTypeString() { return "InputManager"; }
    template <class T> void Transfer(T& transfer) { TRANSFER(m_Axes); }
};
} // namespace

TEST_F(InputManagerTest, ButtonsMissingFromStoredDataKeepTheirKeys)
{
    StoredAxes stored;
    stored.m_Axes.resize(1);
    TypeTree tree;
    // Builds the type tree from the reduced struct. The bytes carry no field names, so the reader
    // needs this tree to see which fields are there.
    ProxyTransfer proxy(tree, 0, &stored, int(sizeof(stored)));
    proxy.Transfer(stored, "Base");
    const dynamic_array<UInt8> data = WriteField(stored, false);

    // Reads by comparing the stored tree with the current layout, which lets fields absent from
    // the tree be passed over without shifting the ones behind them.
    SafeReadObject(Input(), tree, data, 0);
    ASSERT_EQ(Input().GetAxes().size(), 1u);
    const InputAxis& axis = Input().GetAxes()[0];
    EXPECT_EQ(axis.positiveButton, StringToKey("up"));
    EXPECT_EQ(axis.negativeButton, StringToKey("down"));
    EXPECT_EQ(axis.altPositiveButton, StringToKey("d")); // the default "Horizontal" axis's keys
    EXPECT_EQ(axis.altNegativeButton, StringToKey("a"));
    // A stored field that lies behind the missing buttons, so a correct 5 also shows that the
    // reader stayed in step.
    EXPECT_EQ(axis.gravity, 5.0f);
}
