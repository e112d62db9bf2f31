// The raw-input layer end to end: SDL2 events injected into a real (offscreen) window, translated by
// the window layer, handled by the window procedure's raw-input and GUI calls, and delivered to the
// input manager by the frame's update.
#include "Runtime/Input/RawInput.h"

#include "Runtime/Input/Tests/InputTestWindow.h"

#include "Platform/Window/WindowInput.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
std::vector<InputEvent> s_GuiEvents;

void RecordGuiEvent(const InputEvent& event)
{
    if (event.type != kGuiIgnore)
        s_GuiEvents.push_back(event);
}

class RawInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateScreenManager(new ScreenManager());
        GetScreenManager().SetCurrentSize(640, 480);
        m_Test.reset(new InputTestWindow());
        m_Window = m_Test->window;
        ASSERT_NE(nullptr, m_Window);
        s_GuiEvents.clear();
        SetGuiEventQueue(RecordGuiEvent);
    }
    void TearDown() override
    {
        m_Test.reset();
        DestroyScreenManager();
    }

    InputManager& Input() { return m_Test->Input(); }
    void Frame(bool paused = false) { m_Test->Frame(paused); }
    void Key(SDL_Keycode key, bool down, UInt16 modifiers = 0)
    {
        ASSERT_TRUE(InjectPlatformKey(m_Window, key, down, modifiers, false));
    }

    std::unique_ptr<InputTestWindow> m_Test;
    WindowHandle m_Window = nullptr;
};
} // namespace

TEST_F(RawInputTest, KeysBecomeTheirKeyCodes)
{
    const struct
    {
        SDL_Keycode key;
        std::vector<int> down; // key codes that go down
    } cases[] = {
        {SDLK_RALT, {313, 307}}, {SDLK_LALT, {308}},  {SDLK_KP_ENTER, {271}}, {SDLK_RETURN, {13}},
        {SDLK_RCTRL, {305}},     {SDLK_LCTRL, {306}}, {SDLK_LSHIFT, {304}},   {SDLK_RSHIFT, {303}},
        {SDLK_a, {97}},          {SDLK_F15, {296}},   {SDLK_KP_7, {263}},     {SDLK_BACKQUOTE, {96}},
        {SDLK_DELETE, {127}},    {SDLK_UP, {273}},
    };
    for (const auto& entry : cases)
    {
        Key(entry.key, true);
        Frame();
        for (int code : entry.down)
            EXPECT_TRUE(Input().GetKeyDown(code)) << SDL_GetKeyName(entry.key) << " " << code;
        int first = 0;
        ASSERT_TRUE(Input().GetFirstKeyDown(first));
        EXPECT_EQ(*std::min_element(entry.down.begin(), entry.down.end()), first)
            << SDL_GetKeyName(entry.key);
        Input().InputEndFrame();
        Key(entry.key, false);
        Frame();
        for (int code : entry.down)
            EXPECT_TRUE(Input().GetKeyUp(code)) << SDL_GetKeyName(entry.key) << " " << code;
        Input().InputEndFrame();
    }
}

TEST_F(RawInputTest, ShiftReportsEachSideFromItsOwnState)
{
    Key(SDLK_LSHIFT, true);
    Key(SDLK_RSHIFT, true);
    Frame();
    EXPECT_TRUE(Input().GetKey(304));
    EXPECT_TRUE(Input().GetKey(303));
    Input().InputEndFrame();
    Key(SDLK_LSHIFT, false);
    Frame();
    EXPECT_TRUE(Input().GetKeyUp(304));
    EXPECT_TRUE(Input().GetKey(303));
}

TEST_F(RawInputTest, WheelNotchGivesScriptsOneAndTheGuiThreeLines)
{
    const struct
    {
        int notches;
        float scripts, gui;
    } cases[] = {{1, 1.0f, -3.0f}, {-1, -1.0f, 3.0f}};
    for (const auto& entry : cases)
    {
        s_GuiEvents.clear();
        ASSERT_TRUE(InjectPlatformMouseWheel(m_Window, 0, entry.notches));
        Frame();
        EXPECT_EQ(entry.scripts, Input().GetMouseDelta().z);
        ASSERT_EQ(1u, s_GuiEvents.size());
        EXPECT_EQ(kGuiScrollWheel, s_GuiEvents[0].type);
        EXPECT_EQ(entry.gui, s_GuiEvents[0].delta.y);
        Input().InputEndFrame();
    }
}

TEST_F(RawInputTest, RawMotionIsHalvedAndTurnedUp)
{
    ASSERT_TRUE(InjectPlatformMouseMotion(m_Window, 100, 100, 6, 1));
    ASSERT_TRUE(InjectPlatformMouseMotion(m_Window, 104, 103, 4, 3));
    Frame();
    EXPECT_EQ(5.0f, Input().GetMouseDelta().x);
    EXPECT_EQ(-2.0f, Input().GetMouseDelta().y);
    // The position is the last client position, counted from the bottom of the screen.
    EXPECT_EQ(104.0f, Input().GetMousePosition().x);
    EXPECT_EQ(480.0f - 103.0f - 1.0f, Input().GetMousePosition().y);
}

TEST_F(RawInputTest, DeactivationReleasesHeldKeysAndButtons)
{
    Key(SDLK_a, true);
    ASSERT_TRUE(InjectPlatformMouseButton(m_Window, SDL_BUTTON_RIGHT, true, 1, 10, 10));
    Frame();
    ASSERT_TRUE(Input().GetKey(97));
    ASSERT_TRUE(Input().GetKey(324));
    Input().InputEndFrame();
    DeactivateRawInput();
    EXPECT_FALSE(Input().GetKey(97));
    EXPECT_TRUE(Input().GetKeyUp(97));
    EXPECT_FALSE(Input().GetKey(324));
}

TEST_F(RawInputTest, PausedFramesDiscardTheirInput)
{
    Key(SDLK_b, true);
    ASSERT_TRUE(InjectPlatformMouseWheel(m_Window, 0, 1));
    Frame(true);
    EXPECT_FALSE(Input().GetKey(98));
    Frame();
    EXPECT_FALSE(Input().GetKey(98));
    EXPECT_EQ(0.0f, Input().GetMouseDelta().z);
}

TEST_F(RawInputTest, TextReachesTheInputStringWhole)
{
    // Two, three and four UTF-8 bytes; the last beyond 16 bits. Control characters other than
    // backspace, newline and return are dropped.
    const char text[] = "a\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80\t\r";
    ASSERT_TRUE(InjectPlatformText(m_Window, text));
    Frame();
    EXPECT_EQ(std::string("a\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80\r"), Input().GetInputString());
    // The GUI gets UTF-16 units: the last character as its surrogate pair, return as newline, the
    // tab as a character.
    std::vector<UInt16> characters;
    for (const InputEvent& event : s_GuiEvents)
        if (event.type == kGuiKeyDown)
            characters.push_back(event.character);
    EXPECT_EQ((std::vector<UInt16>{'a', 0xE9, 0x6F22, 0xD83D, 0xDE00, 9, 10}), characters);
}

TEST_F(RawInputTest, TextFieldEatsKeysButNotCharacters)
{
    Input().SetTextFieldInput(true);
    Input().SetEatKeyPressOnTextFieldFocus(true);
    Key(SDLK_c, true);
    ASSERT_TRUE(InjectPlatformText(m_Window, "c"));
    Frame();
    EXPECT_FALSE(Input().GetKey(99));
    EXPECT_EQ("c", Input().GetInputString());
}

// SDL2's text events carry no control characters: Return, Tab and Backspace going down post theirs, as
// the system's message translation does , repeats included; Escape and keys with Alt none.
TEST_F(RawInputTest, ReturnTabAndBackspaceArriveAsCharacters)
{
    ASSERT_TRUE(InjectPlatformText(m_Window, "a"));
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_TAB, SDLK_BACKSPACE, SDLK_ESCAPE, SDLK_KP_ENTER})
    {
        Key(key, true);
        Key(key, false);
    }
    ASSERT_TRUE(InjectPlatformKey(m_Window, SDLK_BACKSPACE, true, 0, true)); // held: a repeat
    Key(SDLK_LCTRL, true);
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_TAB, SDLK_BACKSPACE})
        Key(key, true, KMOD_LCTRL);
    Key(SDLK_LCTRL, false);
    Key(SDLK_LALT, true);
    Key(SDLK_RETURN, true, KMOD_LALT);
    Frame();
    // The input string keeps backspace, newline and return and drops the tab (and Escape's nothing).
    EXPECT_EQ(std::string("a\r\b\r\b\n\x7F"), Input().GetInputString());
    // The GUI: return as newline, the tab as a character; backspace's character is no GUI event (its key
    // event edits; keypad Enter is Return there). Each character follows its key's event.
    std::vector<std::pair<int, UInt16>> keys; // key code, character
    for (const InputEvent& event : s_GuiEvents)
        if (event.type == kGuiKeyDown && event.keyCode != 306 && event.keyCode != 308)
            keys.push_back({event.keyCode, event.character});
    const std::vector<std::pair<int, UInt16>> expected = {{0, 'a'}, {13, 0}, {0, 10}, {9, 0},  {0, 9},
                                                          {8, 0},   {27, 0}, {13, 0}, {0, 10}, {8, 0},
                                                          {13, 0},  {0, 10}, {9, 0},  {8, 0},  {13, 0}};
    EXPECT_EQ(expected, keys);
}

// Shift+Tab is the character 9 with Shift among its modifiers, which the GUI takes as focus backwards.
TEST_F(RawInputTest, ShiftTabIsATabWithShift)
{
    Key(SDLK_LSHIFT, true);
    Key(SDLK_TAB, true, KMOD_LSHIFT);
    Frame();
    ASSERT_FALSE(s_GuiEvents.empty());
    const InputEvent& tab = s_GuiEvents.back();
    EXPECT_EQ(kGuiKeyDown, tab.type);
    EXPECT_EQ(9, tab.character);
    EXPECT_NE(0, tab.modifiers & kGuiModifierShift);
}

TEST_F(RawInputTest, GuiKeyEventsCarryKeyCodesAndModifiers)
{
    Key(SDLK_LSHIFT, true);
    Key(SDLK_LEFT, true);
    Key(SDLK_BACKSPACE, true);
    Key(SDLK_SEMICOLON, true);
    Key(SDLK_RCTRL, true);
    Frame();
    // Shift has no key code of its own for the GUI (the table leaves the shared key at 0).
    ASSERT_EQ(4u, s_GuiEvents.size());
    const struct
    {
        int keyCode, modifiers;
    } expected[] = {{276, kGuiModifierShift | kGuiModifierFunctionKey},
                    {8, kGuiModifierShift | kGuiModifierFunctionKey},
                    {59, kGuiModifierShift},
                    {305, kGuiModifierShift | kGuiModifierControl | kGuiModifierFunctionKey}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(kGuiKeyDown, s_GuiEvents[i].type) << i;
        EXPECT_EQ(expected[i].keyCode, s_GuiEvents[i].keyCode) << i;
        EXPECT_EQ(expected[i].modifiers, s_GuiEvents[i].modifiers) << i;
    }
}

TEST_F(RawInputTest, GuiMouseEventsTrackTheirDeltaAndDrags)
{
    ASSERT_TRUE(InjectPlatformMouseMotion(m_Window, 10, 20, 1, 1));
    ASSERT_TRUE(InjectPlatformMouseButton(m_Window, SDL_BUTTON_LEFT, true, 2, 10, 20));
    ASSERT_TRUE(InjectPlatformMouseMotion(m_Window, 10, 20, 0, 0)); // no movement: ignored
    ASSERT_TRUE(InjectPlatformMouseMotion(m_Window, 15, 20, 5, 0));
    Frame();
    const std::vector<InputEvent>& events = s_GuiEvents;
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(kGuiMouseMove, events[0].type);
    EXPECT_EQ(kGuiMouseDown, events[1].type);
    EXPECT_EQ(2, events[1].clickCount);
    EXPECT_EQ(kGuiMouseDrag, events[2].type);
    EXPECT_EQ(5.0f, events[2].delta.x);
    // Top-down: screen height minus the input position, which counts from the bottom.
    EXPECT_EQ(20.0f + 1.0f, events[2].mousePosition.y);
    EXPECT_EQ(1.0f, events[2].pressure);
}
