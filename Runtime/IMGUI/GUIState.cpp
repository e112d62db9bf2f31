/*
 * Hands out control IDs, ties names to them and decides which event type a control sees. Between
 * BeginOnGUI and EndOnGUI, IDs come from the running object's record; without such a record they
 * come from a process-wide counter. A pending name goes to the next ID that accepts it, and
 * FocusControl later looks it up. GetEventType filters by the enabled flag and the clip, and
 * GetEventTypeForControl replaces those rules while a control is hot.
 */
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Utilities/HookTables.h"

GUIControlIDState& GetGUIControlIDState()
{
    static GUIControlIDState* state = new GUIControlIDState();
    return *state;
}

int GetPermanentControlID()
{
    return GetGUIControlIDState().m_NextPermanentID++;
}

namespace
{
void (*s_MakeMasterEventCurrent)() = nullptr;
} // namespace

void SetGUIMasterEventHook(void (*makeMasterEventCurrent)())
{
    RecordHookTableInstalled("GUIMasterEventHook", makeMasterEventCurrent != nullptr);
    s_MakeMasterEventCurrent = makeMasterEventCurrent;
}

void GUIState::SetEvent(const InputEvent& event)
{
    // The hook may point m_CurrentEvent at another record, so it runs before the copy; otherwise
    // the event would land in the old one.
    if (s_MakeMasterEventCurrent != nullptr)
        s_MakeMasterEventCurrent();
    *m_CurrentEvent = event;
}

GUIState::GUIState() : m_ControlIDState(GetGUIControlIDState()), m_CurrentEvent(&m_OwnedEvent)
{
    // Controls ignore the event until the first SetEvent.
    m_OwnedEvent.type = kIgnore;
}

void GUIState::BeginOnGUI(ObjectGUIState* objectState)
{
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = true;
    m_Changed = false;
    m_Depth = 1;
    m_ObjectGUIState = objectState;
    if (objectState)
        objectState->BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_NextControlName.reset();
    m_MouseTooltip.reset();
    m_KeyboardTooltip.reset();
    --m_OnGUIDepth;
    // An outer record is not restored here; after a nested call the caller gives it back through
    // SetObjectGUIState.
    m_ObjectGUIState = nullptr;
}

void GUIState::RegisterPendingName(int id, int focusKind)
{
    // Focus kind 2 leaves the name pending, so it passes on to the next control of another kind.
    if (focusKind == 2 || !m_NextControlName)
        return;
    if (!m_NamedControls)
        m_NamedControls = std::make_unique<NamedControlTable>();
    (*m_NamedControls)[*m_NextControlName] = NamedControl{id, -1};
    m_NextControlName.reset();
}

int GUIState::GetControlID(int hint, int focusKind)
{
    if (!m_ObjectGUIState)
        return GetPermanentControlID();
    const int id = m_ObjectGUIState->GetControlID(*this, hint, focusKind);
    RegisterPendingName(id, focusKind);
    return id;
}

int GUIState::GetControlID(int hint, int focusKind, const Rectf& rect)
{
    if (!m_ObjectGUIState)
        return GetPermanentControlID();
    const int id = m_ObjectGUIState->GetControlID(*this, hint, focusKind, rect);
    RegisterPendingName(id, focusKind);
    return id;
}

void GUIState::FocusControl(const std::string& name)
{
    m_KeyboardControl = 0;
    if (!m_NamedControls)
        return;
    const NamedControlTable::const_iterator found = m_NamedControls->find(name);
    if (found != m_NamedControls->end())
        m_KeyboardControl = found->second.controlID;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    // The map is searched in name order, so if two names hold the same ID, the alphabetically
    // first is returned.
    if (m_NamedControls)
        for (const NamedControlTable::value_type& named : *m_NamedControls)
            if (named.second.controlID == m_KeyboardControl)
                return named.first;
    return std::string();
}

void GUIState::SetTooltip(const std::u16string& text)
{
    m_MouseTooltip = text;
    m_KeyboardTooltip = text;
}

const std::optional<std::u16string>& GUIState::GetTooltip() const
{
    return m_MouseTooltip ? m_MouseTooltip : m_KeyboardTooltip;
}

int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int type = event.type;
    if (!state.m_Enabled)
        return (type == kRepaint || type == kLayout || type == kUsed) ? type : kIgnore;
    const bool pointerPress =
        type == kMouseDown || type == kMouseUp || type == kDragUpdated || type == kDragPerform;
    // Only presses and drag-and-drop events are clipped; moves, drags, keys and the wheel pass
    // through.
    if (pointerPress && !state.m_ClipState.GetEnabled())
        return kIgnore;
    return type;
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int id)
{
    const int hotControl = state.m_ControlIDState.m_HotControl;
    if (hotControl == 0)
        return GetEventType(state, event);
    const int type = event.type;
    const bool insideClip = state.m_ClipState.GetEnabled();
    // The range tests rely on the order of GUIEventType. If control 7 is hot and the mouse comes
    // up outside the clip, control 7 still gets kMouseUp and can let go, while control 8 reads
    // kIgnore.
    if (type >= kMouseDown && type <= kMouseDrag)
        return state.m_Enabled && (insideClip || id == hotControl) ? type : kIgnore;
    if (type >= kKeyDown && type <= kScrollWheel)
        return state.m_Enabled && (insideClip || id == hotControl || id == state.m_KeyboardControl) ? type
                                                                                                    : kIgnore;
    return type;
}
