#pragma once
// GUIState: what the GUI calls of one OnGUI pass share (colours, enabled and changed flags, depth,
// tooltips, the clip stack, the event being handled) and the control-ID bookkeeping behind the hot and
// keyboard controls. One per process while the GUI runs; the GUI manager lends it the keyboard focus and
// named controls for the length of a pass.

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class ObjectGUIState;

// Process-wide and never destroyed, so IDs and the hot control survive a restart of the GUI.
struct GUIControlIDState
{
    int m_NextPermanentID = 1;
    int m_HotControl = 0; // the control that owns the mouse, 0 for none
    bool m_MouseHoverAllowed = true;
};
GUIControlIDState& GetGUIControlIDState();

// A fresh ID, never handed out again.
int GetPermanentControlID();

struct NamedControl
{
    int controlID;
    int windowID; // -1 outside a window
};
typedef std::map<std::string, NamedControl> NamedControlTable;

class GUIState
{
public:
    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // The event being handled: the state's own record, or a script event's made current.
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    void SetCurrentEventRecord(InputEvent* event) { m_CurrentEvent = event ? event : &m_OwnedEvent; }
    // Lets the script side make its master event the current record, then copies the event into it.
    void SetEvent(const InputEvent& event);

    // Around each OnGUI call: colours white, enabled, unchanged, depth 1, the object's IDs from the start.
    void BeginOnGUI(ObjectGUIState* objectState);
    // Forgets the pending control name and the tooltips.
    void EndOnGUI();

    // Outside OnGUI a fresh permanent ID; inside, the running object's ID for this hint, registered under
    // the pending control name (except for focus kind 2).
    int GetControlID(int hint, int focusKind);
    int GetControlID(int hint, int focusKind, const Rectf& rect);

    // Focuses the control registered under this name, else clears the keyboard control.
    void FocusControl(const std::string& name);
    void SetNextControlName(const std::string& name) { m_NextControlName = name; }
    // The name registered for the keyboard control, else "".
    std::string GetNameOfFocusedControl() const;

    // Both tooltips become the text.
    void SetTooltip(const std::u16string& text);
    // The mouse tooltip, else the keyboard tooltip, else none.
    const std::optional<std::u16string>& GetTooltip() const;
    const std::optional<std::u16string>& GetMouseTooltip() const { return m_MouseTooltip; }
    void SetMouseTooltip(const std::u16string& text) { m_MouseTooltip = text; }
    void SetKeyboardTooltip(const std::u16string& text) { m_KeyboardTooltip = text; }

    int m_KeyboardControl = 0;
    std::unique_ptr<NamedControlTable> m_NamedControls; // lent by the GUI manager; made on first use
    std::unique_ptr<GUIWindowState> m_WindowState;      // lent by the GUI manager; made by the first window
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    bool m_Enabled = true;
    bool m_Changed = false;
    int m_Depth = 0;
    bool m_KeyboardFocusShown = true; // controls may show keyboard focus only while set
    bool m_MouseUsed = false;         // the mouse was over a drawn control in this pass
    int m_OnGUIDepth = 0;             // nesting of BeginOnGUI calls
    GUIClipState m_ClipState;
    GUIControlIDState& m_ControlIDState;

    ObjectGUIState* GetObjectGUIState() const { return m_ObjectGUIState; }
    // Gives an outer control-ID record back after a nested call (a window's function).
    void SetObjectGUIState(ObjectGUIState* objectState) { m_ObjectGUIState = objectState; }

private:
    void RegisterPendingName(int id, int focusKind);

    std::optional<std::string> m_NextControlName;
    std::optional<std::u16string> m_MouseTooltip;
    std::optional<std::u16string> m_KeyboardTooltip;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    InputEvent m_OwnedEvent;
    InputEvent* m_CurrentEvent;
};

// Called by SetEvent before the copy; the script bindings install it. Null (the default) calls nothing.
void SetGUIMasterEventHook(void (*makeMasterEventCurrent)());

// The event's type as every control sees it: clicks outside the topmost clip, and everything but
// repaint, layout and used while the GUI is disabled, read as kIgnore.
int GetEventType(const GUIState& state, const InputEvent& event);
// As GetEventType, but while a control owns the mouse only that control (and, for keys, the keyboard
// control) gets mouse and key events outside the topmost clip.
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int id);
