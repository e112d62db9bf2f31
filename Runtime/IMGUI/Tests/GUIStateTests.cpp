// Control IDs, keyboard focus, Tab cycling, named controls and the per-control event type.

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include <gtest/gtest.h>

namespace
{
// Exercises GUIState directly, without the manager, by playing single OnGUI calls against one or
// more ObjectGUIState objects. RunOnGUI sets the event type, opens the call, lets a lambda request
// controls and closes it again. What a pass learns stays in the ObjectGUIState: the control
// entries with their IDs and rects, and the notes on focusable controls that CycleKeyboardControl
// reads afterwards. That is why the tests run a pass again after changing the focus. The last test
// asks which event type a given control gets to see.
const int kButtonHint = 100;
const int kFieldHint = 200;

// One OnGUI call of a behaviour drawing what `draw` asks for, on an event of the given type.
template <class Draw> void RunOnGUI(GUIState& state, ObjectGUIState& object, int eventType, Draw draw)
{
    // Set before the call opens, because ID requests behave differently by type: layout stores no
    // rects, key-down notes the focus cycle and a used event hands out no IDs.
    state.GetEvent().type = eventType;
    state.BeginOnGUI(&object);
    draw();
    state.EndOnGUI();
}

// Three focusable fields in one behaviour, run through a key-down pass; returns their IDs.
std::vector<int> ThreeFields(GUIState& state, ObjectGUIState& object)
{
    std::vector<int> ids;
    // It has to be a key-down pass, as other passes leave the focus notes unset and
    // CycleKeyboardControl would have nothing to go by.
    RunOnGUI(state, object, kKeyDown,
             [&]
             {
                 for (int i = 0; i < 3; ++i)
                     ids.push_back(state.GetControlID(kFieldHint, 1));
             });
    return ids;
}

TEST(GUIStateTest, ControlIDsStayTheSameAcrossEventsAndALabelBetweenChangesNothing)
{
    GUIState state;
    ObjectGUIState object;
    int first = 0, second = 0;
    RunOnGUI(state, object, kLayout,
             [&]
             {
                 first = state.GetControlID(kButtonHint, 0);
                 second = state.GetControlID(kButtonHint, 0);
             });
    // Both requests pass the same hint, so it is their order within the pass that tells them
    // apart.
    EXPECT_NE(first, second);
    for (int type : {kRepaint, kMouseDown, kKeyDown})
    {
        // Every pass searches the remembered entries from the start again, so the same order of
        // requests finds the same IDs.
        RunOnGUI(state, object, type,
                 [&]
                 {
                     EXPECT_EQ(state.GetControlID(kButtonHint, 0), first) << type;
                     // A label asks for no ID; another kind of control between the buttons gets its own.
                     EXPECT_EQ(state.GetControlID(kButtonHint, 0), second) << type;
                 });
    }
    // A new kind of control gets a fresh ID at the end; what follows it is looked up after it.
    RunOnGUI(state, object, kRepaint,
             [&]
             {
                 // The entries so far are two buttons, so the field finds no match and is added as
                 // the third. The button after it searches only behind the field, finds nothing
                 // and becomes a fourth entry, although two buttons are already known.
                 const int field = state.GetControlID(kFieldHint, 1);
                 EXPECT_GT(field, second);
                 EXPECT_GT(state.GetControlID(kButtonHint, 0), field);
             });
    // A field requested after the buttons finds its entry again.
    RunOnGUI(state, object, kRepaint,
             [&]
             {
                 EXPECT_EQ(state.GetControlID(kButtonHint, 0), first);
                 // After the first button the search passes over the unclaimed second one and
                 // stops at the field, entry 2. A control left out of a pass does not shift those
                 // after it.
                 EXPECT_EQ(state.GetControlID(kFieldHint, 1), object.GetEntries()[2].controlID);
             });
}

TEST(GUIStateTest, OutsideOnGUIEveryRequestIsFreshAndAUsedEventGivesMinusOne)
{
    GUIState state;
    const int a = state.GetControlID(kButtonHint, 0);
    const int b = state.GetControlID(kButtonHint, 0);
    EXPECT_NE(a, b);
    // A permanent ID is also new, and higher than the last one handed out here.
    EXPECT_GT(GetPermanentControlID(), b);

    ObjectGUIState object;
    RunOnGUI(state, object, kUsed, [&] { EXPECT_EQ(state.GetControlID(kButtonHint, 0), -1); });
    // The refused request leaves no entry behind, so a used event cannot disturb the order that
    // later passes rely on.
    EXPECT_TRUE(object.GetEntries().empty());
}

TEST(GUIStateTest, RectsAreKeptForFocusableControlsOutsideLayout)
{
    GUIState state;
    ObjectGUIState object;
    const Rectf rect(1, 2, 3, 4);
    RunOnGUI(state, object, kLayout,
             [&]
             {
                 state.GetControlID(kFieldHint, 1, rect);
                 state.GetControlID(kButtonHint, 0, rect);
             });
    // In the layout pass even the focusable field keeps the -1 rect that marks it as not yet
    // placed.
    EXPECT_EQ(object.GetEntries()[0].rect, Rectf(-1, -1, -1, -1));
    RunOnGUI(state, object, kRepaint,
             [&]
             {
                 state.GetControlID(kFieldHint, 1, rect);
                 state.GetControlID(kButtonHint, 0, rect);
             });
    EXPECT_EQ(object.GetEntries()[0].rect, rect);
    // The button asked with 0 as its second argument, so its rect is not stored even on a repaint.
    EXPECT_EQ(object.GetEntries()[1].rect, Rectf(-1, -1, -1, -1));
}

TEST(GUIStateTest, TabWrapsWithinOneBehaviourBothWays)
{
    GUIState state;
    ObjectGUIState object;
    std::vector<int> ids = ThreeFields(state, object);
    state.m_KeyboardControl = ids[2];
    // Runs the pass again now that ids[2] has the focus. CycleKeyboardControl is given only the
    // objects, so the neighbours of the focused field must be noted here first.
    ThreeFields(state, object);
    EXPECT_EQ(CycleKeyboardControl({&object}, true), ids[0]);
    // The result of the first call is not written back, so both directions are measured from
    // ids[2]: forward wraps to ids[0] and backward gives ids[1].
    EXPECT_EQ(CycleKeyboardControl({&object}, false), ids[1]);

    state.m_KeyboardControl = ids[0];
    ThreeFields(state, object);
    EXPECT_EQ(CycleKeyboardControl({&object}, false), ids[2]);
    EXPECT_EQ(CycleKeyboardControl({&object}, true), ids[1]);
}

TEST(GUIStateTest, TabFromTheLastFieldMovesToTheNextBehaviourWithFields)
{
    GUIState state;
    ObjectGUIState x, empty, y;
    std::vector<int> xIds = ThreeFields(state, x);
    state.m_KeyboardControl = xIds[2];
    ThreeFields(state, x);
    // Holds a button but no focusable field, so the cycle has to step over this object in both
    // directions.
    RunOnGUI(state, empty, kKeyDown, [&] { state.GetControlID(kButtonHint, 0); });
    std::vector<int> yIds = ThreeFields(state, y);
    EXPECT_EQ(CycleKeyboardControl({&x, &empty, &y}, true), yIds[0]);
    // Backwards from x's first field wraps round to y's last.
    state.m_KeyboardControl = xIds[0];
    // Only x is run again: the focus moved between x's own fields, and y held it neither before
    // nor after.
    ThreeFields(state, x);
    EXPECT_EQ(CycleKeyboardControl({&x, &empty, &y}, false), yIds[2]);
    // Nobody focused: forward starts at the first object, backward at the last.
    state.m_KeyboardControl = 0;
    ThreeFields(state, x);
    EXPECT_EQ(CycleKeyboardControl({&x, &empty, &y}, true), xIds[0]);
    EXPECT_EQ(CycleKeyboardControl({&x, &empty, &y}, false), yIds[2]);
    // With no focusable field anywhere the answer is 0, the value for no focus.
    EXPECT_EQ(CycleKeyboardControl({&empty}, true), 0);
}

TEST(GUIStateTest, TheFocusCycleIsOnlyNotedInEnabledKeyDownPasses)
{
    GUIState state;
    ObjectGUIState object;
    RunOnGUI(state, object, kRepaint, [&] { state.GetControlID(kFieldHint, 1); });
    // -1 means that no focusable control has been noted. All three passes share one object, so a
    // note made by an earlier one would still show in the later checks.
    EXPECT_EQ(object.m_FirstKeyControl, -1);
    RunOnGUI(state, object, kKeyDown,
             [&]
             {
                 // Switched off inside the pass, since BeginOnGUI turns it on again.
                 state.m_Enabled = false;
                 state.GetControlID(kFieldHint, 1);
             });
    EXPECT_EQ(object.m_FirstKeyControl, -1);
    // Enabled and on a key-down, but the second argument is 0, so there is nothing to note.
    RunOnGUI(state, object, kKeyDown, [&] { state.GetControlID(kFieldHint, 0); });
    EXPECT_EQ(object.m_FirstKeyControl, -1);
}

TEST(GUIStateTest, NamedControlsFocusAndReportTheirNames)
{
    GUIState state;
    ObjectGUIState object;
    int field = 0, unnamed = 0;
    RunOnGUI(state, object, kLayout,
             [&]
             {
                 state.SetNextControlName("kind 2 is never named");
                 // Does not take the pending name. It waits for the next control that can have
                 // one, which is the first field, and is then spent, so the second field stays
                 // unnamed.
                 state.GetControlID(kButtonHint, 2);
                 field = state.GetControlID(kFieldHint, 1);
                 unnamed = state.GetControlID(kFieldHint, 1);
             });
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
    state.FocusControl("kind 2 is never named");
    EXPECT_EQ(state.m_KeyboardControl, field);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "kind 2 is never named");
    state.m_KeyboardControl = unnamed;
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
    state.FocusControl("missing");
    // An unknown name takes the focus away instead of leaving it where it was.
    EXPECT_EQ(state.m_KeyboardControl, 0);
}

TEST(GUIStateTest, BeginAndEndOnGUIResetTheSharedValues)
{
    GUIState state;
    ObjectGUIState object;
    state.m_Color = ColorRGBAf(1, 0, 0, 1);
    state.m_Enabled = false;
    state.m_Changed = true;
    state.BeginOnGUI(&object);
    // Green was set to 0 above, so 1 shows that the colour was reset.
    EXPECT_EQ(state.m_Color.g, 1.0f);
    EXPECT_TRUE(state.m_Enabled);
    EXPECT_FALSE(state.m_Changed);
    EXPECT_EQ(state.m_Depth, 1);
    EXPECT_EQ(state.m_OnGUIDepth, 1);
    EXPECT_FALSE(state.GetTooltip().has_value());
    state.SetTooltip(u"tip");
    EXPECT_EQ(*state.GetTooltip(), u"tip");
    // One SetTooltip fills both the general tooltip and the one for the mouse.
    EXPECT_EQ(*state.GetMouseTooltip(), u"tip");
    state.EndOnGUI();
    EXPECT_FALSE(state.GetTooltip().has_value());
    EXPECT_EQ(state.m_OnGUIDepth, 0);
    EXPECT_EQ(state.GetObjectGUIState(), nullptr);
}

TEST(GUIStateTest, EventTypesSeenByControls)
{
    GUIState state;
    InputEvent event;
    event.mousePosition = Vector2f(10, 10);
    state.m_ClipState.BeginOnGUI(event);
    // Does not contain the mouse at (10, 10), so pushing it as the clip puts the mouse outside.
    Rectf elsewhere(100, 100, 10, 10);
    struct Case
    {
        bool enabled;
        bool mouseInsideClip;
        int hotControl;
        int id;
        int type;
        int expected;
    };
    const int hot = 77, other = 78;
    // Columns are enabled, mouse inside the clip, hot control, asking control, event type and
    // expected type. In the first row the press comes through; in the second only the clip
    // differs, and the press becomes kIgnore. The last row shows kDragPerform reaching a disabled
    // control while another one is hot.
    const Case cases[] = {
        {true, true, 0, other, kMouseDown, kMouseDown},
        {true, false, 0, other, kMouseDown, kIgnore},
        {true, false, 0, other, kMouseUp, kIgnore},
        {true, false, 0, other, kDragPerform, kIgnore},
        {true, false, 0, other, kMouseDrag, kMouseDrag},
        {true, false, 0, other, kKeyDown, kKeyDown},
        {false, true, 0, other, kMouseDown, kIgnore},
        {false, true, 0, other, kKeyDown, kIgnore},
        {false, true, 0, other, kRepaint, kRepaint},
        {false, true, 0, other, kLayout, kLayout},
        {false, true, 0, other, kUsed, kUsed},
        // While a control owns the mouse.
        {true, false, hot, hot, kMouseUp, kMouseUp},
        {true, false, hot, other, kMouseUp, kIgnore},
        {true, false, hot, other, kMouseDrag, kIgnore},
        {true, true, hot, other, kMouseUp, kMouseUp},
        {true, false, hot, other, kKeyDown, kIgnore},
        {true, false, hot, 5, kKeyDown, kKeyDown}, // the keyboard control
        {true, false, hot, other, kScrollWheel, kIgnore},
        {false, true, hot, hot, kMouseUp, kIgnore},
        {true, false, hot, other, kRepaint, kRepaint},
        {false, false, hot, other, kDragPerform, kDragPerform},
    };
    // Matches the one row with ID 5: while another control is hot, a key still reaches the control
    // with the keyboard focus.
    state.m_KeyboardControl = 5;
    for (const Case& c : cases)
    {
        state.m_Enabled = c.enabled;
        state.m_ControlIDState.m_HotControl = c.hotControl;
        event.type = kLayout; // the clip set-up draws nothing
        // BeginOnGUI starts the clipping afresh, which also drops the clips pushed by earlier
        // rows, so an inside row may follow outside ones.
        if (c.mouseInsideClip)
            state.m_ClipState.BeginOnGUI(event);
        else
            state.m_ClipState.Push(event, elsewhere, Vector2f(0, 0), Vector2f(0, 0), false);
        // Set only after the clip is in place, because the set-up ran as a layout event.
        event.type = c.type;
        EXPECT_EQ(GetEventTypeForControl(state, event, c.id), c.expected)
            << "enabled " << c.enabled << " inside " << c.mouseInsideClip << " hot " << c.hotControl << " id "
            << c.id << " type " << c.type;
    }
    state.m_ControlIDState.m_HotControl = 0;
}
} // namespace
