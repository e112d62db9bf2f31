// The GUI event cycle with test behaviours that keep the OnGUI contract: depth order for repaints and
// input, queued events, layout-less behaviours first, focus and Tab.

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Sends events and repaints through the global GUI manager and checks which behaviours were
// called, in what order and with which event type. TestBehaviour appends its name and the event
// type to the log behind CallLog(), and most checks on order compare that log with an expected
// list. Two derived behaviours read or change the GUI state first and then pass the call on to
// TestBehaviour. The fixture starts the GUI and empties the log before each test, because the log
// is a static that outlives a single test.
const int kManagerFieldHint = 300;

std::vector<std::string>& CallLog()
{
    static std::vector<std::string> calls;
    return calls;
}

// Draws `fields` keyboard-focusable controls at its depth; uses clicks when it is told to.
class TestBehaviour : public GUIBehaviour
{
public:
    TestBehaviour(const char* name, int depth, bool layout = true)
        : m_Name(name), m_Depth(depth), m_Layout(layout)
    {
    }

    bool UsesGUILayout() const override { return m_Layout; }
    ObjectGUIState& GetObjectGUIState() override { return m_Object; }
    bool DoGUI(int, int) override
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetEvent();
        state.BeginOnGUI(&m_Object);
        // Has to follow BeginOnGUI, which resets the depth to 1. The GUI state is where a
        // behaviour makes its depth known.
        state.m_Depth = m_Depth;
        // Logged before the click is used, so the entry shows the type the event arrived with and
        // not kUsed.
        CallLog().push_back(m_Name + ":" + std::to_string(event.type));
        // Keeps only the IDs of the latest pass. They stay comparable between passes because
        // m_Object remembers which ID each request got.
        m_FieldIDs.clear();
        for (int i = 0; i < m_Fields; ++i)
            m_FieldIDs.push_back(state.GetControlID(kManagerFieldHint, 1));
        // Comes after the ID requests, since a control asking for an ID during a used event gets
        // -1.
        if (m_UsesClicks && event.type == kMouseDown)
            event.type = kUsed;
        state.EndOnGUI();
        // The event is a reference into the GUI state, so this reports a use made above or an
        // event that was already used.
        return event.type == kUsed;
    }

    std::string m_Name;
    int m_Depth;
    bool m_Layout;
    bool m_UsesClicks = false;
    int m_Fields = 0;
    std::vector<int> m_FieldIDs;
    ObjectGUIState m_Object;
};

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGUI();
        CallLog().clear();
    }
    void TearDown() override { CleanupGUI(); }

    static InputEvent Event(int type, UInt16 character = 0, int modifiers = 0)
    {
        InputEvent event;
        event.type = type;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
    // The calls of the passes that are not layout passes.
    static std::vector<std::string> NonLayoutCalls()
    {
        // Drops entries containing ":8", the layout type, and empties the shared log, so the next
        // check in the same test sees only newer calls.
        std::vector<std::string> calls;
        for (const std::string& call : CallLog())
            if (call.find(":" + std::to_string(kLayout)) == std::string::npos)
                calls.push_back(call);
        CallLog().clear();
        return calls;
    }
};

TEST_F(GUIManagerTest, RepaintsDrawHighDepthsFirstAndClicksReachLowDepthsFirst)
{
    TestBehaviour two("2", 2), one("1", 1), zero("0", 0), minusOne("-1", -1);
    // The order of adding is neither rising nor falling in depth, so the expected lists can only
    // come from sorting by depth.
    for (TestBehaviour* behaviour : {&zero, &two, &minusOne, &one})
        GetGUIManager().AddGUIBehaviour(*behaviour);

    GetGUIManager().Repaint();
    EXPECT_EQ(NonLayoutCalls(), (std::vector<std::string>{"2:7", "1:7", "0:7", "-1:7"}));

    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(NonLayoutCalls(), (std::vector<std::string>{"-1:0", "0:0", "1:0", "2:0"}));

    // Once one uses the click, those after it do not see it.
    zero.m_UsesClicks = true;
    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().SendQueuedEvents();
    // Depth -1 comes first and leaves the click alone, depth 0 uses it, and depths 1 and 2 are not
    // called for it.
    EXPECT_EQ(NonLayoutCalls(), (std::vector<std::string>{"-1:0", "0:0"}));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, QueuedEventsEachGetAFullPassAndMovesAreNeverQueued)
{
    TestBehaviour behaviour("b", 1);
    GetGUIManager().AddGUIBehaviour(behaviour);
    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().QueueEvent(Event(kMouseMove));
    GetGUIManager().QueueEvent(Event(kIgnore));
    GetGUIManager().QueueEvent(Event(kMouseUp));
    // Of the four events only the press and the release are kept: kIgnore is dropped just like the
    // move. Queuing by itself calls no behaviour.
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 2u);
    EXPECT_TRUE(CallLog().empty());
    GetGUIManager().SendQueuedEvents();
    // Each queued event brings its own layout pass (8) ahead of it, giving 8, 0 for the press and
    // 8, 1 for the release.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"b:8", "b:0", "b:8", "b:1"}));
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 0u);
}

TEST_F(GUIManagerTest, AFullQueueDropsItsOldestEventsAndSaysSoOnce)
{
    LogListenerCapture log;
    // Five events more than the queue holds, so the limit is passed five times while a single
    // message is expected.
    for (int i = 0; i < GUIManager::kMaxQueuedEvents + 5; ++i)
        GetGUIManager().QueueEvent(Event(kKeyDown, UInt16('a')));
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), size_t(GUIManager::kMaxQueuedEvents));
    int reports = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        reports += entry.text.find("GUI event queue is full") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(GUIManagerTest, BehavioursWithoutLayoutSeeEveryEventFirst)
{
    TestBehaviour layout("layout", 1), plain("plain", 5, false);
    GetGUIManager().AddGUIBehaviour(layout);
    GetGUIManager().AddGUIBehaviour(plain);
    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().SendQueuedEvents();
    // By depth alone the layout behaviour (1) would get the click before the plain one (5). Doing
    // without layout outranks depth, and also spares the plain behaviour the layout pass.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"plain:0", "layout:8", "layout:0"}));
    CallLog().clear();
    plain.m_UsesClicks = true;
    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().SendQueuedEvents();
    // The layout pass still runs after the plain behaviour has used the click; only the click
    // itself is withheld.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"plain:0", "layout:8"}));
}

// Reads the keyboard control each time it is called.
class FocusProbe : public TestBehaviour
{
public:
    FocusProbe() : TestBehaviour("probe", 1) {}
    bool DoGUI(int layoutMode, int secondMode) override
    {
        // Taken before the base class runs. The probe draws no fields, so it watches the focus
        // without being a stop in the Tab cycle.
        m_Focused = GetGUIState().m_KeyboardControl;
        return TestBehaviour::DoGUI(layoutMode, secondMode);
    }
    // Starts at -1 because 0 already means that nothing has the focus.
    int m_Focused = -1;
};

TEST_F(GUIManagerTest, TabCyclesFocusAcrossBehavioursAndAClickOnNothingClearsIt)
{
    TestBehaviour first("first", 1), second("second", 1);
    FocusProbe probe;
    first.m_Fields = 3;
    second.m_Fields = 2;
    for (TestBehaviour* behaviour :
         {static_cast<TestBehaviour*>(&first), &second, static_cast<TestBehaviour*>(&probe)})
        GetGUIManager().AddGUIBehaviour(*behaviour);
    const auto send = [](InputEvent event)
    {
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
        // If the manager did not put its own focus back for the repaint, the probe would read -99
        // and the step would fail.
        GetGUIState().m_KeyboardControl = -99; // between passes the focus lives in the manager
        GetGUIManager().Repaint();
    };
    // Fills m_FieldIDs, which the table below indexes while it is being built; before a first pass
    // the vectors are empty.
    GetGUIManager().Repaint();
    struct Step
    {
        InputEvent event;
        int expected;
    };
    // Each step starts from the focus the previous one left, so the rows cannot be reordered. The
    // focus runs first[0], first[1], first[0], second[1], first[0], none.
    const Step steps[] = {
        {Event(kKeyDown, 9), first.m_FieldIDs[0]},     // nothing focused: the first field of all
        {Event(kKeyDown, 9), first.m_FieldIDs[1]},     // the next one
        {Event(kKeyDown, 25, 1), first.m_FieldIDs[0]}, // Shift+Tab: back
        {Event(kKeyDown, 9, 1), second.m_FieldIDs[1]}, // back from the first wraps to the last of all
        {Event(kKeyDown, 9), first.m_FieldIDs[0]},     // and forward again
        {Event(kMouseDown), 0},                        // a click nobody uses
    };
    for (const Step& step : steps)
    {
        send(step.event);
        EXPECT_EQ(probe.m_Focused, step.expected) << step.event.type << " " << step.event.character;
    }
}

TEST_F(GUIManagerTest, WithoutBehavioursAPassOnlyClearsTheMouseUsedFlag)
{
    GetGUIManager().QueueEvent(Event(kMouseDown));
    GetGUIManager().SendQueuedEvents();
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    // The press sets bit 0 of the mask even though no behaviour is there to receive it.
    EXPECT_EQ(GetGUIManager().GetMouseButtonMask(), 1u);
    GetGUIManager().QueueEvent(Event(kMouseUp));
    // The release has been queued but not sent, so the mask follows QueueEvent and does not wait
    // for the pass.
    EXPECT_EQ(GetGUIManager().GetMouseButtonMask(), 0u);
}

// A control that, like a drawn button, marks the mouse as used while a repaint finds the pointer over it,
// and uses nothing itself.
class HoveredControl : public TestBehaviour
{
public:
    HoveredControl() : TestBehaviour("control", 1) {}
    bool DoGUI(int layoutMode, int secondMode) override
    {
        GUIState& state = GetGUIState();
        // Only a repaint sets the flag. During a press or release the control does nothing, so a
        // mouse reported as used then must have been carried over from the hover.
        if (state.GetEvent().type == kRepaint && state.GetEvent().mousePosition == Vector2f(10, 10))
            state.m_MouseUsed = true;
        return TestBehaviour::DoGUI(layoutMode, secondMode);
    }
};

// The repaint's hover holds for a click where it was seen; a pointer that moved and clicked before the
// next repaint clicks on the scene.
TEST_F(GUIManagerTest, AHoverCarriesOverOnlyToAClickAtTheSamePosition)
{
    HoveredControl control;
    GetGUIManager().AddGUIBehaviour(control);
    const struct
    {
        Vector2f click;
        bool used;
    } cases[] = {{Vector2f(10, 10), true}, {Vector2f(200, 150), false}, {Vector2f(10, 11), false}};
    // Each case hovers at (10, 10) again first, so no result depends on the case before it. The
    // last one is a single pixel off and already loses the hover.
    for (const auto& c : cases)
    {
        InputEvent move = Event(kMouseMove);
        move.mousePosition = Vector2f(10, 10);
        GetGUIManager().QueueEvent(move);
        GetGUIManager().Repaint();
        // Shows that the hover was really there; otherwise the cases expecting false would pass
        // without testing anything.
        ASSERT_TRUE(GetGUIManager().GetMouseUsed());
        // No repaint comes between press and release, so the answer has to hold for both.
        for (int type : {kMouseDown, kMouseUp})
        {
            InputEvent click = Event(type);
            click.mousePosition = c.click;
            GetGUIManager().QueueEvent(click);
            GetGUIManager().SendQueuedEvents();
            EXPECT_EQ(GetGUIManager().GetMouseUsed(), c.used) << c.click.x << "," << c.click.y << " " << type;
        }
    }
}
} // namespace
