// The Input group as scripts call it, with the key states injected into the input manager.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Runs the managed InputFixture through Call and compares the text it returns with key states,
// axes and a mouse position written straight into the input manager. An exception raised for the
// script comes back as text too, so refusals are checked by the same comparison as answers. The
// tests share the manager that GetInputManager() returns, so whatever one leaves behind the next
// would see. A test that holds a key therefore releases it and one that adds axes removes them,
// and TearDown then closes the input frame.
class InputBindings : public BindingTest
{
protected:
    void TearDown() override
    {
        // A key released during a frame still reads as held and up until the frame ends, so this
        // call is what finishes the releases made in the test bodies.
        GetInputManager().InputEndFrame();
        GetInputManager().ResetInputAxes();
    }
    // Value arguments travel as pointers, so the address of the local copy is passed; it stays
    // valid for the whole call.
    static std::string Key(const char* method, int key) { return Call("InputFixture", method, {&key}); }
};

TEST_F(InputBindings, KeyCodesOutsideTheTableRaiseAndZeroIsNeverHeld)
{
    InputManager& input = GetInputManager();
    // 569 is the highest code accepted and 570 the first refused. Only 569 is pressed, so 568
    // answering false shows that the lookup is not off by one.
    input.SetKeyState(569, true);
    EXPECT_EQ(Key("Key", 0), "false");
    EXPECT_EQ(Key("Key", 569), "true");
    EXPECT_EQ(Key("Key", 568), "false");
    for (int key : {570, -1})
        EXPECT_EQ(Key("Key", key), "ZeltaException: Invalid KeyCode enum.") << key;
    EXPECT_EQ(Key("KeyDown", 570), "ZeltaException: Invalid KeyCode enum.");
    input.SetKeyState(569, false);
}

// The enum names exactly the codes the key table names, so a script can name every key.
TEST_F(InputBindings, KeyCodeNamesEveryKeyOfTheKeyTable)
{
    // Code 0 is put in by hand because the loop starts at 1. The loop runs well past 569, so a
    // name given to a code beyond the table would show up as a mismatch, and the comparison also
    // fixes ascending order without duplicates.
    std::vector<int> tableCodes = {0};
    for (int code = 1; code < 1024; ++code)
        if (!KeyToString(code).empty())
            tableCodes.push_back(code);
    EXPECT_EQ(CallArray<int>("InputFixture", "KeyCodes"), tableCodes);
    const std::pair<const char*, const char*> names[] = {{"r", "R"},
                                                         {"0", "Alpha0"},
                                                         {"[5]", "Keypad5"},
                                                         {"page down", "PageDown"},
                                                         {"f15", "F15"},
                                                         {"left ctrl", "LeftControl"},
                                                         {"mouse 6", "Mouse6"},
                                                         {"world 95", "World95"},
                                                         {"joystick button 19", "JoystickButton19"},
                                                         {"joystick 11 button 19", "Joystick11Button19"}};
    for (const auto& [tableName, enumName] : names)
    {
        // Goes from table name to code to enum name, so "[5]" must come out as Keypad5 without the
        // number being written here.
        int code = StringToKey(tableName);
        EXPECT_EQ(Call("InputFixture", "KeyCodeName", {&code}), enumName) << tableName;
    }
}

TEST_F(InputBindings, AKeyPressedAndReleasedInOneFrameIsHeldAndUp)
{
    InputManager& input = GetInputManager();
    const int kSpace = 32;
    input.SetKeyState(kSpace, true);
    input.SetKeyState(kSpace, false);
    // The release came before this query, yet the key counts as held until InputEndFrame, so a tap
    // shorter than a frame is not lost to a script that polls once per frame.
    EXPECT_EQ(Key("Key", kSpace), "true");
    EXPECT_EQ(Key("KeyDown", kSpace), "true");
    EXPECT_EQ(Key("KeyUp", kSpace), "true");
    input.InputEndFrame();
    EXPECT_EQ(Key("Key", kSpace), "false");
    EXPECT_EQ(Key("KeyUp", kSpace), "false");
}

TEST_F(InputBindings, KeyNamesResolveAndUnknownNamesRaiseWithTheName)
{
    GetInputManager().SetKeyState(27, true);
    EXPECT_EQ(Call("InputFixture", "KeyNamed", {Text("escape")}), "true");
    EXPECT_EQ(Call("InputFixture", "KeyNamed", {Text("")}), "ZeltaException: Input Key named:  is unknown");
    // The whole name has to appear in the message, so text cut to a shorter length would fail.
    const std::string longName(300, 'q');
    EXPECT_EQ(Call("InputFixture", "KeyNamed", {Text(longName.c_str())}),
              "ZeltaException: Input Key named: " + longName + " is unknown");
    GetInputManager().SetKeyState(27, false);
}

// Button n is key code 323 + n; codes outside the key table are never held (and never read past it).
TEST_F(InputBindings, MouseButtonsOutsideTheKeyTableAnswerFalse)
{
    GetInputManager().SetKeyState(323, true);
    EXPECT_EQ(Key("MouseButton", 0), "true");
    // 246 gives 569, a valid key that is not pressed; 247 gives 570, just past the end; -323 and
    // -324 give 0 and -1. With 2147483647 the sum 323 + n does not fit an int, and the last value
    // is the smallest int, written as a subtraction because its digits alone exceed int.
    for (int button : {246, 247, -323, -324, 2147483647, -2147483647 - 1})
        EXPECT_EQ(Key("MouseButton", button), "false") << button;
    GetInputManager().SetKeyState(323, false);
}

TEST_F(InputBindings, AxesOfOneNameGiveTheLargestMagnitude)
{
    std::vector<InputAxis>& axes = GetInputManager().GetAxes();
    // The old count is both the index of the first added axis and the size to shrink back to, so
    // axes that were already there are untouched.
    const size_t before = axes.size();
    axes.emplace_back("Twin");
    axes.emplace_back("Twin");
    // 0.5 is the larger magnitude, so -0.5 wins with its sign kept; a plain maximum would answer
    // 0.3.
    axes[before].SetValue(-0.5f);
    axes[before + 1].SetValue(0.3f);
    EXPECT_EQ(CallValue<float>("InputFixture", "Axis", {Text("Twin")}), -0.5f);
    // An unknown axis name answers 0, whereas an unknown key name raises.
    EXPECT_EQ(CallValue<float>("InputFixture", "Axis", {Text("No such axis")}), 0.0f);
    axes.resize(before);
}

TEST_F(InputBindings, DevicesThePlayerLacksAnswerEmpty)
{
    int index = 0;
    EXPECT_EQ(Call("InputFixture", "Touch", {&index}), "ZeltaException: Index out of bounds.");
    EXPECT_EQ(Call("InputFixture", "AccelerationEvent", {&index}), "ZeltaException: Index out of bounds.");
    // The mouse position is the one device value set here; it must come back as the first two
    // floats of the list.
    GetInputManager().SetMousePosition(Vector2f(12.0f, 34.0f));
    EXPECT_EQ(CallArray<float>("InputFixture", "Devices"),
              (std::vector<float>{12, 34, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}));
}

// A script's integer never reaches the engine as an object address.
TEST_F(InputBindings, TouchLookupByAddressAnswersNull)
{
    // The address of a live object is the harder case: a real object lies there, and the lookup
    // must still answer null, just as for the made-up 0x1234.
    Object& object = *Object::Produce(ClassID(Camera));
    long long address = reinterpret_cast<intptr_t>(&object);
    EXPECT_EQ(Call("InputFixture", "TouchObjectAt", {&address}), "null");
    address = 0x1234;
    EXPECT_EQ(Call("InputFixture", "TouchObjectAt", {&address}), "null");
    DestroyObjectHighLevel(&object, true);
}
} // namespace
