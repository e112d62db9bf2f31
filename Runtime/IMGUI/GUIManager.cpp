/*
 * Runs GUI passes over the registered behaviours. QueueEvent stores input until SendQueuedEvents
 * replays it, while Repaint builds its event from the last one seen; both paths end in DoGUIEvent.
 * There the persistent state is lent to the shared GUIState, behaviours without layout run first,
 * a layout call finds the depth of the others, and the event then visits those in depth order
 * before the state is taken back. InitializeGUI must come before any pass, because GetGUIState
 * dereferences its pointer.
 */
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
GUIManager* s_GUIManager = nullptr;
GUIState* s_GUIState = nullptr;

const int kShiftModifier = 1;
const UInt16 kTabCharacter = 9;
const UInt16 kBackTabCharacter = 25;
// Far up and to the left, so that ordinary control rects don't contain the pointer while the
// cursor is locked.
const float kLockedCursorPosition = -10000.0f;

double CurrentRealTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetRealtime() : 0.0;
}

// EndWindows inside a clip pass of its own; nothing at all before the first window is declared.
void EndWindowsInClipPass(GUIState& state, bool ignoreModal)
{
    if (!state.m_WindowState)
        return;
    state.m_ClipState.BeginOnGUI(state.GetEvent());
    EndWindows(state, ignoreModal);
    state.m_ClipState.EndOnGUI(state.GetEvent());
}

// 1 for forward, -1 for backward, 0 when the event is no tab key press. The sign comes from the
// shift modifier, whichever of the two characters arrived.
int TabDirection(const InputEvent& event)
{
    if (event.type != kKeyDown || (event.character != kTabCharacter && event.character != kBackTabCharacter))
        return 0;
    return (event.modifiers & kShiftModifier) ? -1 : 1;
}
} // namespace

void GUIManager::QueueEvent(const InputEvent& event)
{
    // The mask changes when the event is queued, not when it is handled. The modulo keeps the
    // shift within 32 bits: button 1 uses bit 1, and so would button 33.
    if (event.type == kMouseDown)
        m_MouseButtonMask |= 1u << (unsigned(event.button) % 32);
    else if (event.type == kMouseUp)
        m_MouseButtonMask &= ~(1u << (unsigned(event.button) % 32));
    if (event.type == kMouseMove)
    {
        // A move takes no queue slot; the next repaint picks up its position from here.
        m_LastEvent = event;
        return;
    }
    if (event.type == kIgnore)
        return;
    if (event.type == kMouseDown || event.type == kMouseUp || event.type == kKeyDown)
        m_LastInputTime = CurrentRealTime();
    m_LastEvent = event;
    // A paused player keeps queueing: keep the newest events and say so once.
    if (m_Queue.size() >= kMaxQueuedEvents)
    {
        m_Queue.pop_front();
        if (!m_QueueOverflowReported)
            ErrorString("GUI event queue is full: the oldest events are dropped");
        m_QueueOverflowReported = true;
    }
    m_Queue.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    while (!m_Queue.empty())
    {
        // The event is passed by reference and so must stay in the queue until its pass is over.
        // The queue is tested again afterwards because pop_front on an empty deque is undefined.
        DoGUIEvent(m_Queue.front(), true);
        if (m_Queue.empty())
            break;
        m_Queue.pop_front();
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // Works on a copy, so m_LastEvent keeps its own type while the repaint inherits its pointer
    // position and modifiers.
    InputEvent repaint(m_LastEvent);
    repaint.type = kRepaint;
    DoGUIEvent(repaint, false);
}

// The two tables are moved, so the manager's own pointers are null during a pass. Each way out of
// DoGUIEvent therefore has to call TakeBackPersistentState, or the names and windows would stay
// behind in the state.
void GUIManager::LendPersistentState(GUIState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_KeyboardFocusShown = m_KeyboardFocusShown;
    state.m_NamedControls = std::move(m_NamedControls);
    state.m_WindowState = std::move(m_WindowState);
}

void GUIManager::TakeBackPersistentState(GUIState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_KeyboardFocusShown = state.m_KeyboardFocusShown;
    m_NamedControls = std::move(state.m_NamedControls);
    m_WindowState = std::move(state.m_WindowState);
    if (m_WindowState)
        ReleaseWindowHandles(*m_WindowState);
}

void GUIManager::CollectParticipants(bool& used)
{
    m_LayoutBehaviours.clear();
    // The list is moved aside and each node handed back as it is visited: a behaviour removed by a call
    // is skipped, one added by a call waits for the next pass.
    List<GUIBehaviour> pending;
    pending.splice_back(m_Behaviours);
    while (!pending.empty())
    {
        // The node goes back to m_Behaviours before its DoGUI call, which takes it off pending,
        // lets the loop end and keeps the list order. Once the event is used, later behaviours
        // without layout are skipped, but those with layout are still collected.
        ListNode<GUIBehaviour>* node = pending.front();
        m_Behaviours.push_back(*node);
        GUIBehaviour& behaviour = *node->GetData();
        if (behaviour.UsesGUILayout())
            m_LayoutBehaviours.push_back(&behaviour);
        else if (!used)
            used = behaviour.DoGUI(0, 0);
    }
}

void GUIManager::DoGUIEvent(InputEvent& event, bool isInputEvent)
{
    GUIState& state = GetGUIState();
    // SetEvent comes before GetEvent because its hook may switch the current record. The edits to
    // current below touch that record, not the caller's event.
    state.SetEvent(event);
    InputEvent& current = state.GetEvent();
    LendPersistentState(state);
    if (m_Behaviours.empty())
    {
        m_MouseUsed = false;
        TakeBackPersistentState(state);
        return;
    }
    if (const ScreenManager* screen = GetScreenManagerPtr(); screen && screen->GetLockCursor())
        current.mousePosition = Vector2f(kLockedCursorPosition, kLockedCursorPosition);
    // Position and tab direction are read before any behaviour runs, since a call may change the
    // current event.
    const Vector2f passMousePosition = current.mousePosition;
    const int tabDirection = TabDirection(current);

    bool used = false;
    CollectParticipants(used);

    const bool noModal = !(state.m_WindowState && state.m_WindowState->m_ModalWindow);
    m_Participants.clear();
    if (!m_LayoutBehaviours.empty())
    {
        const int ownType = current.type;
        current.type = kLayout;
        BeginWindows(state, true, noModal);
        for (GUIBehaviour* behaviour : m_LayoutBehaviours)
        {
            // The depth is read straight after the layout call, so a value set during that call
            // decides the order. The stable sort keeps list order between equal depths.
            behaviour->DoGUI(1, 0);
            m_Participants.push_back({state.m_Depth, behaviour});
        }
        EndWindowsInClipPass(state, noModal);
        std::stable_sort(m_Participants.begin(), m_Participants.end(),
                         [](const Participant& a, const Participant& b) { return a.depth < b.depth; });
        current.type = ownType;
    }

    // Read again after the behaviours without layout have run: if one of them turned a mouse down
    // into kUsed, the focus and mouse rules below no longer treat it as a mouse down.
    const int ownType = current.type;
    if (!isInputEvent)
    {
        state.m_MouseUsed = false;
        m_MouseUsed = false;
        BeginWindows(state, true, noModal);
        // Highest depth first; the windows right after the last participant of depth 1 or above.
        bool windowsDrawn = false;
        for (size_t i = m_Participants.size(); i-- > 0;)
        {
            // With sorted depths 0, 1 and 5, the loop draws 5, then 1, where the next depth is
            // below 1 and the windows follow, then 0 on top of them. The test for i == 0 covers
            // the case where no depth is below 1.
            const bool windowsDue = !windowsDrawn && (i == 0 || m_Participants[i - 1].depth < 1);
            m_Participants[i].behaviour->DoGUI(1, 0);
            if (windowsDue)
            {
                windowsDrawn = true;
                EndWindowsInClipPass(state, noModal);
            }
        }
        if (!noModal)
        {
            // Drawn after all participants and ordinary windows, so the modal window ends up on
            // top.
            state.m_ClipState.BeginOnGUI(current);
            RepaintModalWindow(state);
            state.m_ClipState.EndOnGUI(current);
        }
    }
    else
    {
        // The pointer can move and click between two frames with no repaint in between.
        const bool clickElsewhere =
            (ownType == kMouseDown || ownType == kMouseUp) && passMousePosition != m_MouseUsedPosition;
        // If a repaint found the mouse used at (10, 10), a press at (10, 10) starts with the flag
        // set, but a press at (200, 50) starts with it clear.
        state.m_MouseUsed = m_MouseUsed && !clickElsewhere;
        // Lowest depth first; the windows get the event before the first participant above depth 0.
        bool windowsHadEvent = false;
        for (size_t i = 0; i < m_Participants.size() && !used; ++i)
        {
            // With depths 0, 1 and 5, depth 0 gets the event first and the windows come in at i =
            // 1. A modal window moves that to i = 0, and the last index serves when no depth is
            // above 0.
            const bool windowsNow = !windowsHadEvent && (!noModal || i + 1 == m_Participants.size() ||
                                                         m_Participants[i].depth > 0);
            if (windowsNow)
            {
                windowsHadEvent = true;
                BeginWindows(state, true, noModal);
            }
            used = m_Participants[i].behaviour->DoGUI(1, 0);
            if (windowsNow)
                EndWindows(state, noModal);
        }
        if (ownType == kMouseDown && !used)
            state.m_KeyboardControl = 0; // clicking on nothing removes keyboard focus
        if (ownType == kMouseDown || ownType == kMouseUp)
            state.m_MouseUsed = state.m_MouseUsed || used;
    }

    // Tab moves focus only if nothing used the key. A focused window keeps the cycle within its
    // own controls; otherwise it runs through the participants from lowest depth to highest.
    if (tabDirection != 0 && !used && !m_Participants.empty())
    {
        std::vector<ObjectGUIState*> objects;
        GUIWindow* focused =
            state.m_WindowState ? state.m_WindowState->FindWindow(state.m_WindowState->m_FocusedWindow) : nullptr;
        if (focused != nullptr)
            objects.push_back(&focused->m_ObjectGUIState);
        else
            for (const Participant& participant : m_Participants)
                objects.push_back(&participant.behaviour->GetObjectGUIState());
        state.m_KeyboardControl = CycleKeyboardControl(objects, tabDirection > 0);
    }
    TakeBackPersistentState(state);
    m_MouseUsed = state.m_MouseUsed;
    m_MouseUsedPosition = passMousePosition;
}

void InitializeGUI()
{
    s_GUIManager = new GUIManager();
    s_GUIState = new GUIState();
}

void CleanupGUI()
{
    delete s_GUIState;
    s_GUIState = nullptr;
    delete s_GUIManager;
    s_GUIManager = nullptr;
}

GUIManager& GetGUIManager()
{
    return *s_GUIManager;
}

// Null before InitializeGUI and after CleanupGUI, so callers can test for a running GUI.
GUIManager* GetGUIManagerPtr()
{
    return s_GUIManager;
}

GUIState& GetGUIState()
{
    return *s_GUIState;
}
