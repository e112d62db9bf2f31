#pragma once
// GUIManager: drives the immediate-mode GUI. It keeps the GUI behaviours, queues the window's input
// events, sends each queued event through every behaviour once per frame and a repaint when the frame is
// drawn, and keeps what must outlive one pass (keyboard focus, named controls).
//
// Behaviours with layout take part in depth ordering: a repaint draws the highest depth first (lower
// depths end up on top), input goes to the lowest depth first until a control uses it. Behaviours
// without layout see every event before them, in list order.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LinkedList.h"

#include <deque>
#include <memory>
#include <vector>

class ObjectGUIState;

// What the manager needs of a GUI behaviour; the script runtime implements it.
class GUIBehaviour
{
public:
    GUIBehaviour() : m_GUINode(this) {}
    virtual ~GUIBehaviour() = default;

    virtual bool UsesGUILayout() const = 0;
    // One OnGUI call on the GUI state's current event; true when the event ended up used.
    virtual bool DoGUI(int layoutMode, int secondMode) = 0;
    virtual ObjectGUIState& GetObjectGUIState() = 0;

    ListNode<GUIBehaviour> m_GUINode;
};

class GUIManager
{
public:
    enum
    {
        kMaxQueuedEvents = 1024
    };

    void AddGUIBehaviour(GUIBehaviour& behaviour) { m_Behaviours.push_back(behaviour.m_GUINode); }

    // From the window: mouse moves only update the last event, ignored events are dropped, the rest
    // wait for the next frame. A full queue drops its oldest event.
    void QueueEvent(const InputEvent& event);
    // Once a frame: one full pass per queued event, in arrival order.
    void SendQueuedEvents();
    // After the cameras: a repaint pass made from the last event.
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool isInputEvent);

    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_WindowsAteLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteLastEvent; }
    // When the last click or key came: the text cursor blinks from then.
    double GetLastInputEventTime() const { return m_LastInputTime; }
    UInt32 GetMouseButtonMask() const { return m_MouseButtonMask; }
    size_t GetQueuedEventCount() const { return m_Queue.size(); }

private:
    struct Participant
    {
        int depth;
        GUIBehaviour* behaviour;
    };

    void CollectParticipants(bool& used);
    void LendPersistentState(GUIState& state);
    void TakeBackPersistentState(GUIState& state);

    List<GUIBehaviour> m_Behaviours;
    std::deque<InputEvent> m_Queue;
    bool m_QueueOverflowReported = false;
    bool m_MouseUsed = false;
    // Where the pointer was in the pass that set m_MouseUsed: a hover found by a repaint says nothing
    // about a click somewhere else.
    Vector2f m_MouseUsedPosition{0, 0};
    bool m_WindowsAteLastEvent = false;
    UInt32 m_MouseButtonMask = 0;
    double m_LastInputTime = 0;
    InputEvent m_LastEvent;
    std::vector<Participant> m_Participants; // sorted by depth after each layout pass
    std::vector<GUIBehaviour*> m_LayoutBehaviours;

    // Lent to the GUI state for the length of a pass.
    int m_KeyboardControl = 0;
    bool m_KeyboardFocusShown = true;
    std::unique_ptr<NamedControlTable> m_NamedControls;
    std::unique_ptr<GUIWindowState> m_WindowState;
};

// Made at start-up (after the screen manager) and gone at clean-up; control IDs and the hot control
// outlive a restart.
void InitializeGUI();
void CleanupGUI();
GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
GUIState& GetGUIState();
