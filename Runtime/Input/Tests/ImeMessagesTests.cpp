// Input-method messages end to end: compositions injected into a real (offscreen) window update the
// composition string, a click commits the composed text first, and with the input method off the
// composition is ignored.
#include "Runtime/Input/ImeMessages.h"

#include "Runtime/Input/Tests/InputTestWindow.h"

#include "Platform/Window/WindowInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Injected messages wait in the window's queue until DispatchAll sends them through
// ImeTestProcedure, which offers each to the input-method handler first and passes the rest on to
// raw input and the GUI events. Results are read from the input manager and from these two
// variables, which the procedure and the GUI recorder fill. They sit at file level because both
// callbacks are plain functions without a context argument, so SetUp clears them for each test.
std::vector<InputEvent> s_ImeGuiEvents;
std::string s_InputStringAtClick;

void RecordImeGuiEvent(const InputEvent& event)
{
    if (event.type != kGuiIgnore)
        s_ImeGuiEvents.push_back(event);
}

intptr_t ImeTestProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = 0;
    if (HandleImeMessage(window, message, wParam, lParam, result))
        return result;
    // Read after HandleImeMessage has seen the click but before raw input and the GUI get it, so
    // text found here was in place ahead of both.
    if (message == kWindowMessageLButtonDown)
        s_InputStringAtClick = GetInputManager().GetInputString();
    return RawInputAndGuiProcedure(window, message, wParam, lParam);
}

class ImeMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Test.reset(new InputTestWindow(ImeTestProcedure, 200, 100));
        m_Window = m_Test->window;
        ASSERT_NE(nullptr, m_Window);
        Input().SetIMECompositionMode(1); // on
        s_ImeGuiEvents.clear();
        s_InputStringAtClick.clear();
        // The InputTestWindow destructor sets the queue back to null, so TearDown only has to
        // reset m_Test.
        SetGuiEventQueue(RecordImeGuiEvent);
    }
    void TearDown() override { m_Test.reset(); }
    void DispatchAll() { m_Test->DispatchAll(); }
    InputManager& Input() { return m_Test->Input(); }

    std::unique_ptr<InputTestWindow> m_Test;
    WindowHandle m_Window = nullptr;
};

// Three code points: 3 + 3 + 4 = 10 bytes of UTF-8, but 1 + 1 + 2 = 4 units of UTF-16.
const char kComposed[] =
    "\xE3\x81\xAB\xE3\x81\xBB\xF0\x9F\x98\x80"; // two kana and a character beyond 16 bits
} // namespace

TEST_F(ImeMessagesTest, EditingUpdatesTheCompositionString)
{
    ASSERT_TRUE(InjectPlatformComposition(m_Window, "\xE3\x81\xAB"));
    DispatchAll();
    EXPECT_EQ("\xE3\x81\xAB", Input().GetCompositionString());
    ASSERT_TRUE(InjectPlatformComposition(m_Window, kComposed));
    DispatchAll();
    // The new text replaces the old: appending would leave the first kana there twice.
    EXPECT_EQ(kComposed, Input().GetCompositionString());
    EXPECT_TRUE(Input().GetInputString().empty());
    // Ending the composition without text clears it.
    ASSERT_TRUE(InjectPlatformComposition(m_Window, ""));
    DispatchAll();
    EXPECT_EQ("", Input().GetCompositionString());
}

TEST_F(ImeMessagesTest, ClickCommitsTheCompositionFirst)
{
    ASSERT_TRUE(InjectPlatformComposition(m_Window, kComposed));
    // Queued before anything is dispatched, so the composition is still open when the click
    // arrives.
    ASSERT_TRUE(InjectPlatformMouseButton(m_Window, SDL_BUTTON_LEFT, true, 1, 5, 5));
    DispatchAll();
    EXPECT_EQ(kComposed, s_InputStringAtClick);
    EXPECT_EQ("", Input().GetCompositionString());
    EXPECT_STREQ("", GetPlatformCompositionText());
    // The GUI hears the characters (as UTF-16 units) before the click.
    ASSERT_EQ(5u, s_ImeGuiEvents.size());
    EXPECT_EQ(0x306B, s_ImeGuiEvents[0].character);
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(0xD83D, s_ImeGuiEvents[2].character);
    EXPECT_EQ(0xDE00, s_ImeGuiEvents[3].character);
    EXPECT_EQ(kGuiMouseDown, s_ImeGuiEvents[4].type);
}

TEST_F(ImeMessagesTest, InputMethodOffIgnoresCompositions)
{
    Input().SetIMECompositionMode(2);                                                 // off
    ASSERT_TRUE(InjectPlatformMouseButton(m_Window, SDL_BUTTON_LEFT, true, 1, 5, 5)); // switches it off
    // The press has to be handled here, so that the new mode is in force before the composition is
    // injected.
    DispatchAll();
    ASSERT_TRUE(InjectPlatformComposition(m_Window, kComposed));
    ASSERT_TRUE(InjectPlatformMouseButton(m_Window, SDL_BUTTON_LEFT, false, 1, 5, 5));
    DispatchAll();
    EXPECT_EQ("", Input().GetCompositionString());
    EXPECT_EQ("", Input().GetInputString());
}
