/*
 * Drives the window layer headless through a recording window procedure and checks which messages
 * reach it, in what order and with which parameters. Each test starts with TestClass registered
 * and an empty record, and ends with the layer shut down. Messages sent from inside a call, such
 * as creation or destruction, are recorded at once, while posted ones are recorded only when
 * DispatchAll takes them from the queue. The signal tests put back the default disposition of the
 * signals they raise, since it belongs to the process and outlives the fixture.
 */
#include "Platform/Window/Window.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Received
{
    WindowHandle window;
    UInt32 message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Received> s_Received;
// The recording procedure's answer to the creation message; -1 refuses the window.
intptr_t s_CreateResult = 0;

intptr_t RecordingProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    // Recorded before the default handling: a close destroys the window there, which enters this
    // procedure again, and the record must show the close ahead of the destroy.
    s_Received.push_back(Received{window, message, wParam, lParam});
    if (message == kWindowMessageCreate)
        return s_CreateResult;
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Headless: the layer picks its offscreen or dummy driver.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        s_Received.clear();
        // The creation test leaves -1 here, which would refuse the windows of later tests.
        s_CreateResult = 0;
        ASSERT_TRUE(RegisterPlatformWindowClass("TestClass", RecordingProcedure, 0));
    }
    void TearDown() override { ShutdownWindowLayer(); }

    // Every queued message, dispatched.
    int DispatchAll()
    {
        int count = 0;
        WindowMessage message;
        // Runs until the queue is empty, so messages posted while another is handled are taken
        // too. Messages sent straight to the procedure are not in the count.
        while (PeekWindowMessage(message, true))
        {
            DispatchWindowMessage(message);
            ++count;
        }
        return count;
    }

    int CountReceived(UInt32 message)
    {
        int count = 0;
        for (const Received& received : s_Received)
            count += received.message == message;
        return count;
    }
};

TEST_F(WindowTest, CreationSendsTheParameterAndARefusalDestroys)
{
    int parameter = 0;
    WindowHandle window = CreatePlatformWindow("TestClass", "title", kWindowStyleNone, 100, 50, &parameter);
    ASSERT_NE(nullptr, window);
    EXPECT_STRNE("", GetWindowLayerVideoDriver());
    // Creation, then the question of the smallest size the user may drag the window to.
    ASSERT_EQ(2u, s_Received.size());
    EXPECT_EQ(kWindowMessageCreate, s_Received[0].message);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&parameter), s_Received[0].lParam);
    EXPECT_EQ(kWindowMessageGetMinMaxInfo, s_Received[1].message);
    int width = 0, height = 0;
    EXPECT_TRUE(GetPlatformWindowClientSize(window, width, height));
    EXPECT_EQ(100, width);
    EXPECT_EQ(50, height);
    EXPECT_FALSE(IsPlatformWindowVisible(window));
    EXPECT_STREQ("title", GetPlatformWindowTitle(window));

    // A refused creation returns null, yet the procedure still gets one destroy message and can
    // release what it set up.
    s_CreateResult = -1;
    s_Received.clear();
    EXPECT_EQ(nullptr, CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr));
    EXPECT_EQ(1, CountReceived(kWindowMessageDestroy));

    EXPECT_EQ(nullptr, CreatePlatformWindow("NoSuchClass", "", kWindowStyleNone, 10, 10, nullptr));
}

TEST_F(WindowTest, PostedMessagesArriveInOrderAndDieWithTheirWindow)
{
    WindowHandle first = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
    WindowHandle second = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
    // Drops the records of the two creations, so the indices below start at the destruction.
    s_Received.clear();
    EXPECT_TRUE(PostWindowMessage(first, kWindowMessagePaint, 1, 2));
    EXPECT_TRUE(PostWindowMessage(second, kWindowMessagePaint, 3, 4));
    EXPECT_TRUE(PostWindowMessage(first, kWindowMessageKeyDown, kWindowKeyReturn, 0));

    WindowMessage peeked;
    // Peeking with false leaves the message queued, so it is still there to be dropped with its
    // window.
    ASSERT_TRUE(PeekWindowMessage(peeked, false));
    EXPECT_EQ(first, peeked.window);

    EXPECT_TRUE(DestroyPlatformWindow(first));
    EXPECT_FALSE(IsPlatformWindow(first));
    EXPECT_FALSE(PostWindowMessage(first, kWindowMessagePaint, 0, 0));
    // The handle of a destroyed window may still be passed in; the layer no longer knows it and
    // answers false.
    EXPECT_FALSE(DestroyPlatformWindow(first));
    // Three messages were posted, but the two for the first window went with it, which leaves the
    // second window's paint. The record holds two entries because the destroy was sent directly.
    EXPECT_EQ(1, DispatchAll());
    ASSERT_EQ(2u, s_Received.size());
    EXPECT_EQ(kWindowMessageDestroy, s_Received[0].message);
    EXPECT_EQ(second, s_Received[1].window);
    EXPECT_EQ(3u, s_Received[1].wParam);
    EXPECT_EQ(4, s_Received[1].lParam);
}

// Being told to end (SIGTERM, SIGINT) and the terminal closing (SIGHUP) alike.
TEST_F(WindowTest, CloseRequestClosesEveryWindowThroughTheDefaultProcedure)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signalNumber);
        s_Received.clear();
        WindowHandle first = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
        WindowHandle second = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
        // Refused while windows of the class exist. The same call succeeds once both are closed,
        // and the class is then registered again for the next signal.
        EXPECT_FALSE(UnregisterPlatformWindowClass("TestClass"));
        InstallCloseSignalHandlers();
        raise(signalNumber);
        // One signal queues a close for each window. The destroys happen inside the dispatch of
        // those closes, so 2 messages are dispatched while 2 closes and 2 destroys are recorded.
        EXPECT_EQ(2, DispatchAll());
        EXPECT_EQ(2, CountReceived(kWindowMessageClose));
        EXPECT_EQ(2, CountReceived(kWindowMessageDestroy));
        EXPECT_FALSE(IsPlatformWindow(first));
        EXPECT_FALSE(IsPlatformWindow(second));
        EXPECT_TRUE(UnregisterPlatformWindowClass("TestClass"));
        ASSERT_TRUE(RegisterPlatformWindowClass("TestClass", RecordingProcedure, 0));
        signal(signalNumber, SIG_DFL);
    }
}

// Started under nohup (SIGHUP ignored, inherited across exec): the terminal closing leaves the player
// running, while being told to end still closes it.
TEST_F(WindowTest, IgnoredHangupStaysIgnored)
{
    // Has to come before the installation, which is when an ignored SIGHUP is noticed and left
    // alone.
    signal(SIGHUP, SIG_IGN);
    InstallCloseSignalHandlers();
    raise(SIGHUP);
    EXPECT_FALSE(IsCloseRequested());
    struct sigaction current;
    ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &current));
    EXPECT_EQ(SIG_IGN, current.sa_handler);

    // raise returns only after the handler has run, so the request can be read straight away.
    raise(SIGTERM);
    EXPECT_TRUE(IsCloseRequested());
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

// The player is told to end while it starts, before its window is made: that window still closes.
TEST_F(WindowTest, CloseRequestRaisedBeforeTheFirstWindowClosesItOnceMade)
{
    InstallCloseSignalHandlers();
    raise(SIGINT);
    WindowHandle window = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
    // The request was made with no window to close; it is kept and becomes one close message for
    // the window made later.
    EXPECT_EQ(1, DispatchAll());
    EXPECT_EQ(1, CountReceived(kWindowMessageClose));
    EXPECT_FALSE(IsPlatformWindow(window));
    signal(SIGINT, SIG_DFL);
}

TEST_F(WindowTest, QuitMessageEndsGetWindowMessageWithItsCode)
{
    WindowHandle window = CreatePlatformWindow("TestClass", "", kWindowStyleNone, 10, 10, nullptr);
    PostWindowMessage(window, kWindowMessagePaint, 0, 0);
    // The paint posted earlier still comes out first. The quit then makes GetWindowMessage return
    // false but fills in the message all the same, with the code 7 in wParam.
    PostQuitWindowMessage(7);
    WindowMessage message;
    EXPECT_TRUE(GetWindowMessage(message));
    EXPECT_EQ(kWindowMessagePaint, message.message);
    EXPECT_FALSE(GetWindowMessage(message));
    EXPECT_EQ(kWindowMessageQuit, message.message);
    EXPECT_EQ(7u, message.wParam);
    EXPECT_EQ(0, DispatchWindowMessage(message));
}

TEST_F(WindowTest, RegisteredMessagesAndSizeParameters)
{
    const UInt32 identity = RegisterWindowMessageName("GameIdentityMessage");
    EXPECT_GE(identity, UInt32(kWindowMessageFirstRegistered));
    EXPECT_EQ(identity, RegisterWindowMessageName("GameIdentityMessage"));
    EXPECT_NE(identity, RegisterWindowMessageName("OtherMessage"));

    // The width goes in the low 16 bits and the height in the high ones: 1920 is 0x780 and 1080 is
    // 0x438, together 0x04380780.
    const intptr_t size = MakeSizeParam(1920, 1080);
    EXPECT_EQ(1920, LowWord(size));
    EXPECT_EQ(1080, HighWord(size));
    EXPECT_EQ(1, DefaultWindowProcedure(nullptr, kWindowMessageEraseBackground, 0, 0));
}
} // namespace
