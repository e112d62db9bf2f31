/*
 * Maps an index to a style's state or offset, in the order GUIStyle::Transfer names them; callers
 * must keep it below kStateCount or kOffsetCount.
 */
#include "Runtime/IMGUI/GUIStyle.h"

GUIStyleState& GUIStyle::GetStyleState(int index)
{
    GUIStyleState* const states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                                &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return *states[index];
}

RectOffset& GUIStyle::GetRectOffset(int index)
{
    RectOffset* const offsets[kOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return *offsets[index];
}
