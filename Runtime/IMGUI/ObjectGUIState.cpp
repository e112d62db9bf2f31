/*
 * Hands out control IDs by matching hints, in call order, against a growing list of entries, and
 * works out where Tab goes next. BeginOnGUI has to run before the controls of each event, because
 * it rewinds the lookup that GetID advances. GetControlID then takes an ID and, during a key-down,
 * NoteFocusCycle records it relative to the focused control. CycleKeyboardControl reads those
 * notes, so it is of use only after the controls have asked for their IDs.
 */
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIState.h"

void ObjectGUIState::BeginOnGUI()
{
    m_CurrentIndex = 0;
    m_CycleState = kLookingForFocused;
    m_FirstKeyControl = m_LastKeyControl = m_PreviousKeyControl = m_NextKeyControl = -1;
    m_HasKeyboardFocus = false;
}

// Entries skipped on the way to a match are out of reach until the next BeginOnGUI. With hints A,
// B, C stored, asking for B and then A finds no A after B, so a second A is appended and the next
// lookup starts at the end.
int ObjectGUIState::GetID(int hint, bool keyboardFocusable, int& entryIndex)
{
    for (int i = m_CurrentIndex; i < int(m_Entries.size()); ++i)
    {
        if (m_Entries[i].hint == hint)
        {
            m_CurrentIndex = i + 1;
            entryIndex = i;
            return m_Entries[i].controlID;
        }
    }
    const int id = GetPermanentControlID();
    m_Entries.push_back({hint, id, keyboardFocusable, Rectf(-1, -1, -1, -1)});
    entryIndex = int(m_Entries.size()) - 1;
    m_CurrentIndex = entryIndex + 1;
    return id;
}

// With controls 5, 6, 7 and 6 focused, first and previous become 5, next and last become 7.
// Controls asking while the GUI is disabled still get an ID but are not noted, so Tab skips them.
void ObjectGUIState::NoteFocusCycle(GUIState& state, int id)
{
    if (state.GetEvent().type != kKeyDown || !state.m_Enabled)
        return;
    if (m_CycleState == kLookingForFocused)
    {
        if (m_FirstKeyControl == -1)
            m_FirstKeyControl = id;
        if (id == state.m_KeyboardControl)
        {
            m_CycleState = kFocusedSeen;
            m_HasKeyboardFocus = true;
        }
        else
            m_PreviousKeyControl = id;
    }
    else if (m_CycleState == kFocusedSeen)
    {
        m_NextKeyControl = id;
        m_CycleState = kAfterFocusedSeen;
    }
    m_LastKeyControl = id;
}

static bool IsKeyboardFocusable(int focusKind)
{
    return focusKind != 0 && focusKind != 2;
}

int ObjectGUIState::GetControlID(GUIState& state, int hint, int focusKind)
{
    // Leaving before GetID means a used event neither moves the lookup nor adds entries.
    if (state.GetEvent().type == kUsed)
        return -1;
    const bool focusable = IsKeyboardFocusable(focusKind);
    int entryIndex;
    const int id = GetID(hint, focusable, entryIndex);
    if (focusable)
        NoteFocusCycle(state, id);
    return id;
}

int ObjectGUIState::GetControlID(GUIState& state, int hint, int focusKind, const Rectf& rect)
{
    const int type = state.GetEvent().type;
    if (type == kUsed)
        return -1;
    const bool focusable = IsKeyboardFocusable(focusKind);
    int entryIndex;
    const int id = GetID(hint, focusable, entryIndex);
    if (focusable)
    {
        if (type != kLayout)
            m_Entries[entryIndex].rect = rect;
        NoteFocusCycle(state, id);
    }
    return id;
}

int CycleKeyboardControl(const std::vector<ObjectGUIState*>& objects, bool forward)
{
    const int count = int(objects.size());
    if (count == 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < count && focused == -1; ++i)
        if (objects[i]->m_HasKeyboardFocus)
            focused = i;

    if (focused != -1)
    {
        const int neighbour =
            forward ? objects[focused]->m_NextKeyControl : objects[focused]->m_PreviousKeyControl;
        if (neighbour != -1)
            return neighbour;
    }
    // The focused object itself comes last, so focus wraps within a single object.
    int index = forward ? (focused + 1) % count : (focused == -1 ? count - 1 : (focused - 1 + count) % count);
    // With three objects and focus in object 1, forward visits 2, 0, 1 and backward visits 0, 2,
    // 1. With no focus, forward starts at 0 and backward at 2.
    for (int visited = 0; visited < count; ++visited)
    {
        const int candidate = forward ? objects[index]->m_FirstKeyControl : objects[index]->m_LastKeyControl;
        if (candidate != -1)
            return candidate;
        index = forward ? (index + 1) % count : (index - 1 + count) % count;
    }
    return 0;
}
