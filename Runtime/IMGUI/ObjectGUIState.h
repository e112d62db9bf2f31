#pragma once
// ObjectGUIState: the control-ID record of one GUI behaviour or window. Controls ask for IDs by hint in
// the order they are drawn; asking in the same order in every event gives the same IDs, which is what
// lets a control keep the mouse or the keyboard from one event to the next. It also notes, during a
// key-down pass, the keyboard-focusable controls around the focused one so that Tab can move focus.

#include "Runtime/Math/Rect.h"

#include <vector>

class GUIState;

class ObjectGUIState
{
public:
    struct IDEntry
    {
        int hint;
        int controlID;
        bool keyboardFocusable;
        Rectf rect;
    };

    enum CycleState
    {
        kLookingForFocused = 1,
        kFocusedSeen = 2,
        kAfterFocusedSeen = 3
    };

    // Starts an OnGUI call: lookups begin at the first entry and the focus cycle starts over.
    void BeginOnGUI();

    // The ID of the next control asking with this hint; focusKind 0 and 2 take no part in keyboard
    // focus. -1 while the event is used. With a rect, a focusable control's entry keeps it (not during
    // layout).
    int GetControlID(GUIState& state, int hint, int focusKind);
    int GetControlID(GUIState& state, int hint, int focusKind, const Rectf& rect);

    const std::vector<IDEntry>& GetEntries() const { return m_Entries; }

    int m_CycleState = kLookingForFocused;
    int m_FirstKeyControl = -1;
    int m_LastKeyControl = -1;
    int m_PreviousKeyControl = -1; // the last focusable control before the focused one
    int m_NextKeyControl = -1;     // the first focusable control after the focused one
    bool m_HasKeyboardFocus = false;

private:
    int GetID(int hint, bool keyboardFocusable, int& entryIndex);
    void NoteFocusCycle(GUIState& state, int id);

    std::vector<IDEntry> m_Entries; // never shrinks
    int m_CurrentIndex = 0;         // where the next lookup starts
};

// The keyboard control Tab (forward) or Shift+Tab moves to among these objects, in their order: the
// focused object's next or previous control, else the first (last) control of the following
// (preceding) object that has one, wrapping around to the focused object itself; 0 when none has any.
int CycleKeyboardControl(const std::vector<ObjectGUIState*>& objects, bool forward);
