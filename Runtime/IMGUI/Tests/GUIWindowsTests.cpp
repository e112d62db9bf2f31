// GUI windows through the GUI manager, with a behaviour that declares windows in its layout pass and
// stand-in script calls (handles counted, window functions as native callbacks): front order and focus,
// windows left undeclared, modal windows, dragging under a rotated matrix, clicks on a window's
// background, and the handles given back after every pass.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/GUIWindowTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
struct DeclaredWindow
{
    int id;
    Rectf rect;
    bool modal = false;
    Matrix4x4f matrix = Matrix4x4f::identity;
};

// Declares its windows in every pass (only the layout pass keeps them), at depth `depth`.
class WindowBehaviour : public GUIBehaviour
{
public:
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_Object; }
    bool DoGUI(int, int) override
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetEvent();
        state.BeginOnGUI(&m_Object);
        state.m_Depth = m_Depth;
        for (DeclaredWindow& window : m_Windows)
        {
            state.m_ClipState.SetMatrix(event, window.matrix);
            window.rect = DoWindow(state, window.id, window.rect, &m_Function, GUIContent(), m_Style, nullptr,
                                   false, window.modal);
        }
        state.m_ClipState.SetMatrix(event, Matrix4x4f::identity);
        if (event.type == kMouseDown)
            m_SawClicks.push_back(event.type == kMouseDown);
        state.EndOnGUI();
        return event.type == kUsed;
    }

    std::vector<DeclaredWindow> m_Windows;
    WindowFunction m_Function;
    GUIStyle* m_Style = nullptr;
    int m_Depth = 1;
    std::vector<bool> m_SawClicks;
    ObjectGUIState m_Object;
};

class GUIWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device); // repaints point its projection at the GUI
        SetGUIWindowScriptCalls(StandInCalls());
        InitializeGUI();
        GetGUIManager().AddGUIBehaviour(m_Behaviour);
        WindowCalls().clear();
    }
    void TearDown() override
    {
        m_Behaviour.m_GUINode.RemoveFromList();
        CleanupGUI();
        SetGUIWindowScriptCalls(GUIWindowScriptCalls{});
        GetGUIControlIDState().m_HotControl = 0;
        SetGfxDevice(nullptr);
    }

    static InputEvent Mouse(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }
    void Send(const InputEvent& event)
    {
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
        EXPECT_TRUE(Handles().empty()) << "handles outlive the pass";
    }
    // The window IDs a repaint draws, in drawing order.
    std::vector<int> Repainted()
    {
        WindowCalls().clear();
        GetGUIManager().Repaint();
        EXPECT_TRUE(Handles().empty());
        std::vector<int> calls = WindowCalls();
        WindowCalls().clear();
        return calls;
    }
    static int FocusedWindowID();

    RecordingGfxDevice m_Device;
    WindowBehaviour m_Behaviour;
};

// The manager keeps the window state between passes; a repaint lends it to read.
int GUIWindowsTest::FocusedWindowID()
{
    int focused = -2;
    struct Reader : GUIBehaviour
    {
        int* out;
        bool UsesGUILayout() const override { return false; }
        ObjectGUIState& GetObjectGUIState() override { return object; }
        bool DoGUI(int, int) override
        {
            GUIWindowState* windows = GetGUIState().m_WindowState.get();
            *out = windows ? windows->m_FocusedWindow : -1;
            return false;
        }
        ObjectGUIState object;
    } reader;
    reader.out = &focused;
    GetGUIManager().AddGUIBehaviour(reader);
    GetGUIManager().Repaint();
    reader.m_GUINode.RemoveFromList();
    return focused;
}

TEST_F(GUIWindowsTest, AClickBringsAWindowToTheFrontAndFocusesItAndAClickOutsideClearsTheFocus)
{
    m_Behaviour.m_Windows = {{1, Rectf(0, 0, 100, 100)}, {2, Rectf(50, 50, 100, 100)}};
    EXPECT_EQ(Repainted(), (std::vector<int>{2, 1})); // declared order: 1 in front, drawn last
    Send(Mouse(kMouseDown, 120, 120));               // only on window 2
    EXPECT_EQ(Repainted(), (std::vector<int>{1, 2}));
    EXPECT_EQ(FocusedWindowID(), 2);
    Send(Mouse(kMouseDown, 75, 75)); // both: the front one, 2, gets it
    EXPECT_EQ(FocusedWindowID(), 2);
    Send(Mouse(kMouseDown, 400, 400));
    EXPECT_EQ(FocusedWindowID(), -1);

    BringWindowToBack(GetGUIState(), 1); // outside a pass the state holds no windows: nothing happens
    EXPECT_EQ(Repainted(), (std::vector<int>{1, 2}));
}

TEST_F(GUIWindowsTest, AWindowNotDeclaredInALayoutPassIsGoneAndLosesFocus)
{
    m_Behaviour.m_Windows = {{1, Rectf(0, 0, 100, 100)}, {2, Rectf(200, 0, 100, 100)}};
    Repainted();
    Send(Mouse(kMouseDown, 250, 50));
    EXPECT_EQ(FocusedWindowID(), 2);
    m_Behaviour.m_Windows.pop_back();
    EXPECT_EQ(Repainted(), (std::vector<int>{1}));
    EXPECT_EQ(FocusedWindowID(), -1);
}

TEST_F(GUIWindowsTest, OneModalWindowTakesEveryClickAndASecondIsRefused)
{
    LogListenerCapture log;
    m_Behaviour.m_Windows = {{1, Rectf(0, 0, 100, 100), true}, {2, Rectf(200, 0, 100, 100), true}};
    Repainted();
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
    EXPECT_EQ(m_Behaviour.m_Windows[1].rect, Rectf(200, 0, 100, 100)); // handed back unchanged
    m_Behaviour.m_SawClicks.clear();
    Send(Mouse(kMouseDown, 500, 500)); // far outside the modal window: still used up
    EXPECT_TRUE(m_Behaviour.m_SawClicks.empty());
    EXPECT_EQ(FocusedWindowID(), 1);
}

TEST_F(GUIWindowsTest, AClickOnAWindowBackgroundIsNotSeenBelowIt)
{
    GUIStyle withBackground;
    withBackground.m_Normal.m_Background.SetInstanceID(12345);
    m_Behaviour.m_Style = &withBackground;
    m_Behaviour.m_Windows = {{1, Rectf(0, 0, 100, 100)}};
    Repainted();
    m_Behaviour.m_SawClicks.clear();
    Send(Mouse(kMouseDown, 50, 50));
    EXPECT_TRUE(m_Behaviour.m_SawClicks.empty()); // ignored below the window
    Send(Mouse(kMouseDown, 300, 300));
    EXPECT_EQ(m_Behaviour.m_SawClicks.size(), 1u);
}

TEST_F(GUIWindowsTest, DraggingUnderARotatedMatrixKeepsTheGrabPointUnderTheMouse)
{
    // A quarter turn, then 300 to the right: (x, y) lands on (300 - y, x).
    Matrix4x4f rotated = Matrix4x4f::identity;
    rotated.Get(0, 0) = 0;
    rotated.Get(0, 1) = -1;
    rotated.Get(1, 0) = 1;
    rotated.Get(1, 1) = 0;
    rotated.Get(0, 3) = 300;
    m_Behaviour.m_Windows = {{1, Rectf(10, 20, 100, 50), false, rotated}};
    m_Behaviour.m_Function.body = [](GUIState& state, const GUIWindow&) {
        DragWindow(state, Rectf(0, 0, 100, 20));
    };
    Repainted();
    // The window's (10, 20) corner is at (300 - 20, 10) on screen; grab 5 below and 5 right of it in
    // the window's frame, which is (-5, +5) on screen.
    Send(Mouse(kMouseDown, 275, 15));
    Send(Mouse(kMouseDrag, 275 + 30, 15 + 40));
    Send(Mouse(kMouseUp, 305, 55));
    Repainted();
    const Rectf moved = m_Behaviour.m_Windows[0].rect;
    const Vector3f corner = rotated.MultiplyPoint3(Vector3f(moved.x, moved.y, 0));
    EXPECT_NEAR(corner.x, 280 + 30, 1e-3);
    EXPECT_NEAR(corner.y, 10 + 40, 1e-3);
    EXPECT_EQ(moved.width, 100);
    EXPECT_EQ(GetGUIControlIDState().m_HotControl, 0);
}

TEST_F(GUIWindowsTest, DragWindowOutsideAWindowFunctionIsAnError)
{
    LogListenerCapture log;
    DragWindow(GetGUIState(), Rectf(0, 0, 10, 10));
    EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
}
} // namespace
