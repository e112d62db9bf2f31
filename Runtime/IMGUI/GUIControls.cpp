/*
 * Draws labels, buttons and toggles and turns mouse events into clicks. Each call deals with the
 * state's current event; a press spans several calls tied together by the hot control ID, so a
 * control needs the same ID from the press to the release.
 */
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
const int kButtonHint = 2001146706;

// The press, own-the-mouse, release cycle both buttons and toggles share; true for a click.
bool HandlePress(GUIState& state, const Rectf& rect, int id, bool on, const GUIContent& content,
                 GUIStyle& style)
{
    InputEvent& event = state.GetEvent();
    int& hotControl = state.m_ControlIDState.m_HotControl;
    switch (GetEventTypeForControl(state, event, id))
    {
    case kMouseDown:
        if (GUIRectContains(rect, event.mousePosition))
        {
            hotControl = id;
            event.type = kUsed;
        }
        return false;
    case kMouseUp:
        if (hotControl != id)
            return false;
        // Let go before the rect test, so a release outside the rect frees the mouse and uses up
        // the event but does not count as a click.
        hotControl = 0;
        event.type = kUsed;
        if (!GUIRectContains(rect, event.mousePosition))
            return false;
        state.m_Changed = true;
        return true;
    case kMouseDrag:
        if (hotControl == id)
            event.type = kUsed;
        return false;
    case kRepaint:
        style.DrawWithControlID(state, rect, content, id, on);
        return false;
    default:
        return false;
    }
}
} // namespace

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    if (state.GetEvent().type != kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    const Vector2f& mouse = state.GetEvent().mousePosition;
    // The rect may reach past the clip, so the mouse has to be in the visible part as well.
    if (content.tooltip.length() != 0 && GUIRectContains(rect, mouse) &&
        GUIRectContains(state.m_ClipState.GetVisibleRect(), mouse))
        state.SetMouseTooltip(ToU16String(content.tooltip));
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    // The ID is requested whatever the event type, before HandlePress picks the ones it handles.
    const int id = state.GetControlID(kButtonHint, 0, rect);
    return HandlePress(state, rect, id, false, content, style);
}

bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content,
              GUIStyle& style)
{
    // The caller keeps the value: a click returns its opposite, otherwise it comes back unchanged.
    return HandlePress(state, rect, id, value, content, style) ? !value : value;
}
