// GUILayout from C#: the layout pass measures controls with their styles, places them in areas, rows,
// columns and windows with the larger facing margin between neighbours and the free length shared by
// what stretches, and hands the same rectangles to the events after it. A mismatch between the Layout
// event and a later one, or layout turned off, raises ArgumentException; the next pass starts clean.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/GUITestFont.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
class GUILayoutBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SetGfxDevice(&m_Device);
        CreateScreenManager(new ScreenManager());
        GetScreenManager().SetCurrentSize(640, 480);
        // Characters 8 pixels wide on 20-pixel lines, so that sizes are plain sums.
        SetGUIDefaultFont(&MakeFixedWidthFontForTests(8, 20));
        InitializeGUI();
    }
    void TearDown() override
    {
        CleanupGUI();
        Font* font = GetGUIDefaultFont();
        SetGUIDefaultFont(nullptr);
        DestroyObjectHighLevel(font);
        DestroyScreenManager();
        SetGfxDevice(nullptr);
        ClearTextMeshCache();
    }

    std::vector<std::string> Repaint()
    {
        GetGUIManager().Repaint();
        return CallStrings("GUILayoutFixture", "BoardLog");
    }
    static void Show(const char* board, const char* leaveNext = "")
    {
        Call("GUILayoutFixture", "ShowBoard", {Text(board), Text(leaveNext)});
    }

    RecordingGfxDevice m_Device;
};

using Strings = std::vector<std::string>;

// Where each board's controls were drawn, "x,y,width,height" on the screen; the skin's controls have
// margins of 4, the label a padding of 3, the button 6 across and 3 down, the window 8, 20 on top.
TEST_F(GUILayoutBindings, ControlsArePlacedByTheirMeasuresMarginsAndStretch)
{
    struct Case
    {
        const char* board;
        Strings placed;
    };
    const Case cases[] = {
        // The area (10, 10, 200, 300): the last button ends 4 above its bottom.
        {"area",
         {"label 14,14,192,26", "label height at its width 26", "button 14,44,192,26", "last 14,280,192,26"}},
        // A and B share the row; C is 50 wide, DD as wide as its text, 10 pixels of space, E takes the rest.
        {"row",
         {"a 4,4,94,26", "b 102,4,94,26", "row 0,0,200,34", "c 4,38,50,26", "d 58,38,28,26",
          "e 104,38,92,26"}},
        // The contents are 154 high, beside the skin's 15-pixel vertical scrollbar; their scroll position
        // survives the Layout event unclamped.
        {"scroll view", {"s4 4,74,177,26", "view 0,0,200,60"}},
    };
    GameObject& gameObject = NewGameObject("Layout");
    AddScript(gameObject, "GUILayoutBoard");
    for (const Case& c : cases)
    {
        Show(c.board);
        EXPECT_EQ(Repaint(), c.placed) << c.board;
    }
    DestroyObjectHighLevel(&gameObject);
}

// A style named by a string where a style is expected is the current skin's of that name: a column named
// "box" lays its button out as the skin's box does, not as a column without a style.
TEST_F(GUILayoutBindings, AStyleNamedByAStringIsTheSkinsStyleOfThatName)
{
    GameObject& gameObject = NewGameObject("Layout");
    AddScript(gameObject, "GUILayoutBoard");
    Show("named box");
    const Strings named = Repaint();
    Show("skin box");
    EXPECT_EQ(Repaint(), named);
    Show("plain column");
    EXPECT_NE(Repaint(), named);
    DestroyObjectHighLevel(&gameObject);
}

// A GUILayout window grows to its padding, its buttons and their margins; a GUI.Window lays them out at
// its own size.
TEST_F(GUILayoutBindings, ALayoutWindowGrowsToHoldItsContentsAFixedOneKeepsItsSize)
{
    struct Case
    {
        const char* board;
        float width, height;
        const char* button; // the second button, on the screen
        const char* window;
    };
    const Case cases[] = {
        {"window", 10, 10, "window button 312,74,20,26", "300,20,44,92"}, // 20 + 4 + 26 + 4 + 26 + 4 + 8 high
        {"window", 60, 100, "window button 312,74,36,26", "300,20,60,100"},
        {"fixed window", 100, 80, "window button 312,74,76,26", "300,20,100,80"},
        {"fixed window", 10, 10, "window button 312,74,20,26", "300,20,10,10"},
    };
    GameObject& gameObject = NewGameObject("Layout");
    AddScript(gameObject, "GUILayoutBoard");
    for (const Case& c : cases)
    {
        float width = c.width, height = c.height;
        Call("GUILayoutFixture", "ShowWindow", {Text(c.board), &width, &height});
        for (int frame = 0; frame < 2; ++frame)
        {
            EXPECT_EQ(Repaint(), Strings{c.button}) << c.board << " " << c.width;
            EXPECT_EQ(Call("GUILayoutFixture", "Window"), c.window) << c.board << " " << c.width;
        }
    }
    DestroyObjectHighLevel(&gameObject);
}

// A control that first shows in a Repaint has no rectangle there: one ArgumentException, and the next
// frame, whose Layout event makes it, draws it under the label.
TEST_F(GUILayoutBindings, AControlShownOnlyFromARepaintRaisesOnceThenDraws)
{
    GameObject& gameObject = NewGameObject("Layout");
    AddScript(gameObject, "GUILayoutBoard");
    Show("late control");
    size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Repaint(), Strings{});
    EXPECT_EQ(
        ScriptTestLog::Count("ArgumentException: GUILayout: this Repaint event asks for more controls than "
                             "the Layout event made",
                             mark),
        1)
        << ScriptTestLog::Text(mark);
    mark = ScriptTestLog::Mark();
    EXPECT_EQ(Repaint(), Strings{"late 4,34,632,26"});
    EXPECT_EQ(ScriptTestLog::Count("Exception", mark), 0) << ScriptTestLog::Text(mark);
    DestroyObjectHighLevel(&gameObject);
}

// Leaving OnGUI inside an area and a column, by ExitGUI or by an error, leaves the next pass intact.
TEST_F(GUILayoutBindings, LeavingOnGUIInsideAGroupLeavesTheNextPassIntact)
{
    struct Case
    {
        const char* how;
        int reports;
    };
    const Case cases[] = {{"exit", 0}, {"throw", 1}};
    GameObject& gameObject = NewGameObject("Layout");
    AddScript(gameObject, "GUILayoutBoard");
    for (const Case& c : cases)
    {
        Show("leaving a group", c.how);
        const size_t mark = ScriptTestLog::Mark();
        EXPECT_EQ(Repaint(), Strings{}) << c.how;
        EXPECT_EQ(Repaint(), Strings{"in 14,14,192,26"}) << c.how;
        EXPECT_EQ(ScriptTestLog::Count("OnGUI gave up in a group", mark), c.reports) << c.how;
        EXPECT_EQ(ScriptTestLog::Count("GUILayout", mark), 0) << c.how << ScriptTestLog::Text(mark);
        EXPECT_EQ(ScriptTestLog::Count("GUIClip", mark), 0) << c.how << ScriptTestLog::Text(mark);
    }
    DestroyObjectHighLevel(&gameObject);
}

// 64 behaviours shown once and destroyed, then 65 added one a frame: the layouts of the first are dropped
// when the GUI next makes room, so that what it keeps follows the behaviours alive.
TEST_F(GUILayoutBindings, TheLayoutsOfDestroyedBehavioursAreDropped)
{
    Show("");
    auto addBehaviours = [](int count, bool repaintEach)
    {
        std::vector<GameObject*> added;
        for (int i = 0; i < count; ++i)
        {
            added.push_back(&NewGameObject("Layout"));
            AddScript(*added.back(), "GUILayoutBoard");
            if (repaintEach)
                GetGUIManager().Repaint();
        }
        GetGUIManager().Repaint();
        return added;
    };
    for (GameObject* gameObject : addBehaviours(64, false))
        DestroyObjectHighLevel(gameObject);
    const std::vector<GameObject*> alive = addBehaviours(65, true);
    EXPECT_EQ(Call("GUILayoutFixture", "BehaviourLayouts"), "65");
    for (GameObject* gameObject : alive)
        DestroyObjectHighLevel(gameObject);
}

TEST_F(GUILayoutBindings, GUILayoutInABehaviourWithoutLayoutRaises)
{
    GameObject& gameObject = NewGameObject("No layout");
    AddScript(gameObject, "GUILayoutOff");
    GetGUIManager().Repaint();
    const Strings log = CallStrings("GUILayoutFixture", "OffLog");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("useGUILayout is false"), std::string::npos) << log.back();
    DestroyObjectHighLevel(&gameObject);
}
} // namespace
