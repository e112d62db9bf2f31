// The native controls and the style's state choice: buttons and toggles own the mouse from press to
// release, labels only draw, and the drawn look follows hover, focus, active and on.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Covers x 10 to 110 and y 10 to 30, so kInside lies within it and kOutside is past it on both
// axes.
const Rectf kButtonRect(10, 10, 100, 20);
const Vector2f kInside(50, 15), kOutside(300, 300);

// m_State lives as long as one test, so the hot control set by a press is still there when a later
// Button call sends the release. Each test gets a fresh fixture.
class GUIControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        m_Content.tooltip = UTF16String("tip");
    }
    void TearDown() override
    {
        // A test that stops between press and release would otherwise end with a control still
        // owning the mouse.
        m_State.m_ControlIDState.m_HotControl = 0;
        // The global device points at a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        SetGfxDevice(nullptr);
    }

    // One OnGUI call drawing one button on an event of this type at this mouse position.
    bool Button(int type, const Vector2f& mouse)
    {
        // The event is the state's own and is changed in place, so after the call a test can read
        // its type to see whether the button turned it into kUsed. The clip state is begun before
        // the GUI state and ended after it.
        InputEvent& event = m_State.GetEvent();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = Vector2f(0, 0);
        m_State.m_ClipState.BeginOnGUI(event);
        m_State.BeginOnGUI(&m_Object);
        // No ID is passed in. The button has to arrive at the same ID in each of these calls, or
        // the release would not match the hot control recorded by the press.
        const bool clicked = DoButton(m_State, kButtonRect, m_Content, m_Style);
        m_State.EndOnGUI();
        m_State.m_ClipState.EndOnGUI(event);
        return clicked;
    }

    RecordingGfxDevice m_Device;
    GUIState m_State;
    ObjectGUIState m_Object;
    GUIStyle m_Style;
    GUIContent m_Content;
};

// The press returns false but takes the event and makes the button hot. The click is reported only
// by the release, which also sets m_Changed and clears the hot control.
TEST_F(GUIControlsTest, AButtonClicksOnAReleaseInsideAndOwnsTheMouseInBetween)
{
    EXPECT_FALSE(Button(kMouseDown, kInside));
    EXPECT_EQ(m_State.GetEvent().type, kUsed);
    const int hot = m_State.m_ControlIDState.m_HotControl;
    EXPECT_NE(hot, 0);
    // The hot button uses the drag although the mouse is far outside its rect, and leaving the
    // rect does not cancel the press: coming back before the release still clicks.
    EXPECT_FALSE(Button(kMouseDrag, kOutside));
    EXPECT_EQ(m_State.GetEvent().type, kUsed);
    EXPECT_TRUE(Button(kMouseUp, kInside));
    EXPECT_TRUE(m_State.m_Changed);
    EXPECT_EQ(m_State.m_ControlIDState.m_HotControl, 0);
}

// A release outside is still used and still clears the hot control, since the button owned the
// press; only the return value and m_Changed show that there was no click.
TEST_F(GUIControlsTest, AButtonReleasedOutsideLetsGoWithoutAClick)
{
    Button(kMouseDown, kInside);
    EXPECT_FALSE(Button(kMouseUp, kOutside));
    EXPECT_FALSE(m_State.m_Changed);
    EXPECT_EQ(m_State.GetEvent().type, kUsed);
    EXPECT_EQ(m_State.m_ControlIDState.m_HotControl, 0);
    // A release with no press before it is not the button's.
    EXPECT_FALSE(Button(kMouseUp, kInside));
    EXPECT_EQ(m_State.GetEvent().type, kMouseUp);
    // A press outside is not taken.
    EXPECT_FALSE(Button(kMouseDown, kOutside));
    EXPECT_EQ(m_State.GetEvent().type, kMouseDown);
}

// The toggle's value belongs to the caller: DoToggle takes the current value and returns the new
// one. Passing false gives false on the press and true on the release.
TEST_F(GUIControlsTest, AToggleInvertsItsValueOnAClick)
{
    InputEvent& event = m_State.GetEvent();
    m_State.m_ClipState.BeginOnGUI(event);
    m_State.BeginOnGUI(&m_Object);
    event.type = kMouseDown;
    event.mousePosition = kInside;
    // The ID is fetched once and handed to each call, so press and release reach the same control
    // within a single OnGUI pass.
    const int id = m_State.GetControlID(1, 0);
    EXPECT_FALSE(DoToggle(m_State, kButtonRect, id, false, m_Content, m_Style));
    event.type = kMouseUp;
    EXPECT_TRUE(DoToggle(m_State, kButtonRect, id, false, m_Content, m_Style));
    EXPECT_TRUE(m_State.m_Changed);
    // An event that is no click hands back the value passed in, here true.
    event.type = kKeyDown;
    EXPECT_TRUE(DoToggle(m_State, kButtonRect, id, true, m_Content, m_Style));
    m_State.EndOnGUI();
    m_State.m_ClipState.EndOnGUI(event);
}

TEST_F(GUIControlsTest, ARepaintOverAControlMarksTheMouseUsedAndSetsItsTooltip)
{
    // The inside position comes first, so the outside round also shows that nothing is carried
    // over from the control hovered before.
    for (const Vector2f& mouse : {kInside, kOutside})
    {
        const bool inside = mouse == kInside;
        InputEvent& event = m_State.GetEvent();
        event.type = kRepaint;
        event.mousePosition = mouse;
        // Reset for each round, or the outside repaint would see the flag set by the inside one.
        m_State.m_MouseUsed = false;
        m_State.m_ClipState.BeginOnGUI(event);
        m_State.BeginOnGUI(&m_Object);
        DoButton(m_State, kButtonRect, m_Content, m_Style);
        EXPECT_EQ(m_State.m_MouseUsed, inside);
        EXPECT_EQ(m_State.GetTooltip().has_value(), inside);
        EXPECT_EQ(m_State.GetMouseTooltip().value_or(u""), inside ? u"tip" : u"");
        m_State.EndOnGUI();
        m_State.m_ClipState.EndOnGUI(event);
        // Tooltips last until the end of the OnGUI call.
        EXPECT_FALSE(m_State.GetTooltip().has_value());
    }
}

// Drawing is detected by its side effect: Draw replaces the GUI clip rect when it goes ahead, so a
// sentinel that is still in place means the style was skipped.
TEST_F(GUIControlsTest, RectsAboveOrBelowTheVisibleRectAreNotDrawnThoseBesideItAre)
{
    InputEvent& event = m_State.GetEvent();
    event.type = kLayout;
    m_State.m_ClipState.BeginOnGUI(event);
    // With no scroll, the visible rect spans y 0 to 100.
    m_State.m_ClipState.Push(event, Rectf(0, 0, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    const Rectf sentinel(1, 2, 3, 4);
    struct Case
    {
        Rectf rect;
        bool drawn;
    };
    // The rect at y -50 ends at -30 and the one at 120 starts below 100, so both are skipped. The
    // one at y -20 ends exactly at 0 and still counts as visible, so touching the edge is enough.
    // Being out of range in x alone never skips a rect.
    for (const Case& c : {Case{Rectf(0, -50, 10, 20), false}, Case{Rectf(0, 120, 10, 20), false},
                          Case{Rectf(-500, 10, 10, 20), true}, Case{Rectf(900, 10, 10, 20), true},
                          Case{Rectf(0, -20, 10, 20), true}})
    {
        SetGUIClipRect(sentinel);
        m_Style.Draw(m_State, c.rect, m_Content, false, false, false, false);
        EXPECT_EQ(GetGUIClipRect() != sentinel, c.drawn) << c.rect.x << ", " << c.rect.y;
    }
}

// A state counts as having a look when it has a background. GetStyleState tries the state that
// fits the flags and falls back to a plainer one when that has none.
TEST_F(GUIControlsTest, TheStateDrawnFollowsHoverFocusActiveAndOn)
{
    ScopedTexture<Texture2D> texture;
    const int background = texture->GetInstanceID();
    GUIStyle style;
    // Only these states have a background.
    for (int index : {1, 2, 4, 6})
        style.GetStyleState(index).m_Background.SetInstanceID(background);
    struct Case
    {
        bool hover, active, on, focus, enabled;
        // Compared by address, because the states with a background share one texture and could
        // not be told apart by content. GetStyleState must therefore return a reference into the
        // style itself.
        const GUIStyleState* expected;
    };
    // Normal has no background here and is still returned, as the last resort. Disabling drops
    // hover and active but keeps on, so the last row gives on-normal, not normal.
    const Case cases[] = {
        {false, false, false, false, true, &style.m_Normal},
        {true, false, false, false, true, &style.m_Hover},
        {true, true, false, false, true, &style.m_Active},
        {false, true, false, false, true, &style.m_Normal}, // active needs hover
        {false, false, false, true, true, &style.m_Hover},  // focus without a look shows hover
        {true, true, false, false, false, &style.m_Normal}, // disabled
        {false, false, true, false, true, &style.m_OnNormal},
        {true, false, true, false, true, &style.m_OnNormal}, // on-hover has no background
        {true, true, true, false, true, &style.m_OnActive},
        {true, true, true, false, false, &style.m_OnNormal},
    };
    for (const Case& c : cases)
    {
        // Enabled is read from the GUI state, not passed as an argument, so it has to be set
        // before each lookup.
        m_State.m_Enabled = c.enabled;
        EXPECT_EQ(&style.GetStyleState(m_State, c.hover, c.active, c.on, c.focus), c.expected)
            << c.hover << c.active << c.on << c.focus << c.enabled;
    }
    // An on-style without an on-normal look falls back to normal.
    style.m_OnNormal.m_Background.SetInstanceID(0);
    EXPECT_EQ(&style.GetStyleState(m_State, false, false, true, false), &style.m_Normal);
    m_State.m_Enabled = true;
}
} // namespace
