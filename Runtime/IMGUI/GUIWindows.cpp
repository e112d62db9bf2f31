/*
 * Keeps the windows of a GUIState from one event to the next and runs their script callbacks.
 * DoWindow only records a window: its rect, title, colours, matrix and script handles.
 * BeginWindows passes an input event to the one window it belongs to, while EndWindows runs the
 * callbacks for layout and repaint. On a layout event the order must be BeginWindows, DoWindow,
 * EndWindows, because the first clears the used marks, the second sets them and the third drops
 * windows left unmarked. A modal window is held apart from the sorted list and painted by
 * RepaintModalWindow.
 */
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>

namespace
{
// All entries are null until SetGUIWindowScriptCalls fills them, so each use tests its entry
// first.
GUIWindowScriptCalls s_ScriptCalls = {};

// Where a drag started: one window can be dragged at a time.
struct WindowDragStart
{
    Vector2f offset;
    Vector2f size;
} s_DragStart;

// The line comes from the caller's __LINE__; taken in here it would be the same for every message.
void ReportWindowError(const char* message, int line)
{
    DebugStringToFile(message, 0, "Runtime/IMGUI/GUIWindows", line, kError);
}

Vector2f WindowPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    const Vector3f moved = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0));
    return Vector2f(moved.x, moved.y);
}

// Zero means no handle: ReleaseHandles passes over it, and BeginWindows does not call a window
// whose function handle is zero.
UInt32 TakeHandle(void* scriptObject)
{
    return s_ScriptCalls.takeHandle != nullptr ? s_ScriptCalls.takeHandle(scriptObject) : 0;
}

// Puts the smallest depth, the front window, first and renumbers from 0, which leaves -1 free for
// the next window to be raised. Depths 0, 1, 2 with the third set to -1 put that window first and
// become 0, 1, 2 again. The sort is stable, so windows of equal depth keep their order.
void SortWindows(GUIWindowState& windows)
{
    std::stable_sort(windows.m_Windows.begin(), windows.m_Windows.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) {
                         return a->m_Depth < b->m_Depth;
                     });
    for (size_t i = 0; i < windows.m_Windows.size(); ++i)
        windows.m_Windows[i]->m_Depth = int(i);
    windows.m_NeedsSort = false;
}

// The colours, enabled flag and matrix a window step changes and gives back.
struct SavedGUIValues
{
    // Must be made before the first CallWindow or FindWindowUnderMouse, as both change the state
    // and leave it changed.
    explicit SavedGUIValues(GUIState& state)
        : color(state.m_Color), backgroundColor(state.m_BackgroundColor), contentColor(state.m_ContentColor),
          enabled(state.m_Enabled), matrix(state.m_ClipState.GetMatrix())
    {
    }
    void Restore(GUIState& state) const
    {
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
        state.m_ClipState.SetMatrix(state.GetEvent(), matrix);
    }
    ColorRGBAf color, backgroundColor, contentColor;
    bool enabled;
    Matrix4x4f matrix;
};

// Runs one window's callback under the colours, enabled flag and matrix DoWindow recorded. It does
// not put those back, so the caller must restore them; the clip, object state and focus flag it
// does put back itself. The state must already have its m_WindowState.
void CallWindow(GUIWindow& window, GUIState& state)
{
    GUIWindowState& windows = *state.m_WindowState;
    InputEvent& event = state.GetEvent();
    state.m_Color = window.m_Color;
    state.m_BackgroundColor = window.m_BackgroundColor;
    state.m_ContentColor = window.m_ContentColor;
    state.m_Enabled = window.m_Enabled;
    state.m_ClipState.SetMatrix(event, window.m_Matrix);
    // Marks the window as running for the length of the callback; DragWindow finds its window
    // through this.
    windows.m_CurrentWindow = &window;

    // Tested before the clip is pushed, while the mouse position and m_Position are still in the
    // same space.
    const bool mouseInside = GUIRectContains(window.m_Position, event.mousePosition);
    if (event.type == kRepaint && mouseInside)
        state.m_MouseUsed = true;
    GUIStyle* style = s_ScriptCalls.styleOfHandle != nullptr ? s_ScriptCalls.styleOfHandle(window.m_Style) : nullptr;
    // The focused window is drawn with the on flag set, so its title and frame take the style's on
    // looks; the active and keyboard focus flags stay off.
    if (style != nullptr && event.type == kRepaint)
        style->Draw(state, window.m_Position, window.m_Title, mouseInside, false,
                    windows.m_FocusedWindow == window.m_ID, false);

    state.m_ClipState.Push(event, window.m_Position, Vector2f(0, 0), Vector2f(0, 0), false);
    // Kept because BeginOnGUI puts the window's own object state in its place until the callback
    // is over.
    ObjectGUIState* outerObject = state.GetObjectGUIState();
    const bool outerFocusShown = state.m_KeyboardFocusShown;
    state.BeginOnGUI(&window.m_ObjectGUIState);
    // Controls inside show keyboard focus only when their window is the focused one, even if the
    // keyboard control's id matches.
    state.m_KeyboardFocusShown = windows.m_FocusedWindow == window.m_ID;
    if (s_ScriptCalls.callWindowFunction != nullptr)
        s_ScriptCalls.callWindowFunction(window);
    state.EndOnGUI();
    state.SetObjectGUIState(outerObject);
    state.m_ClipState.Pop(event);
    windows.m_CurrentWindow = nullptr;
    state.m_KeyboardFocusShown = outerFocusShown;
}

// The first hit wins, so the list must be sorted front to back. The clip state is left with the
// matrix of the last window tested, which the caller has to restore.
GUIWindow* FindWindowUnderMouse(GUIState& state)
{
    GUIWindowState& windows = *state.m_WindowState;
    InputEvent& event = state.GetEvent();
    if (windows.m_ModalWindow && GUIRectContains(windows.m_ModalWindow->m_Position, event.mousePosition))
        return windows.m_ModalWindow.get();
    for (const std::unique_ptr<GUIWindow>& window : windows.m_Windows)
    {
        // Each window was declared under its own matrix, so that matrix must be in place before
        // the mouse position is compared with the window's rect.
        state.m_ClipState.SetMatrix(event, window->m_Matrix);
        if (GUIRectContains(window->m_Position, event.mousePosition))
            return window.get();
    }
    return nullptr;
}

// The window that gets an input event of this type, or none.
GUIWindow* WindowForEvent(GUIState& state, int type, bool modalRules)
{
    GUIWindowState& windows = *state.m_WindowState;
    switch (type)
    {
    case kMouseDown:
    {
        // Cleared before the search, so a press outside all windows leaves none focused.
        windows.m_FocusedWindow = -1;
        GUIWindow* target = modalRules ? windows.m_ModalWindow.get() : FindWindowUnderMouse(state);
        if (target == nullptr)
            return nullptr;
        // Smaller than any depth SortWindows hands out, so the pressed window becomes the front
        // one. A modal window is not in the list and so is not moved by this.
        target->m_Depth = -1;
        windows.m_FocusedWindow = target->m_ID;
        SortWindows(windows);
        return target;
    }
    case kMouseUp:
    case kMouseMove:
    case kMouseDrag:
        if (modalRules)
            return windows.m_ModalWindow.get();
        // With no control held, the window under the mouse gets the event. During a drag it goes
        // to the focused window, so the drag goes on when the pointer leaves that window.
        if (state.m_ControlIDState.m_HotControl == 0)
            return FindWindowUnderMouse(state);
        return windows.FindWindow(windows.m_FocusedWindow);
    case kScrollWheel:
    case kDragUpdated:
    case kDragPerform:
    case 15:
        return modalRules ? windows.m_ModalWindow.get() : FindWindowUnderMouse(state);
    // Remaining events, such as keys, follow the focus and not the mouse; -1 means no window has
    // it.
    default:
        if (modalRules)
            return windows.m_ModalWindow.get();
        return windows.m_FocusedWindow != -1 ? windows.FindWindow(windows.m_FocusedWindow) : nullptr;
    }
}
} // namespace

// Erasing a window from the list is therefore enough to give its script handles back.
GUIWindow::~GUIWindow()
{
    ReleaseHandles();
}

// Each handle is zeroed once it is given up, so DoWindow, ReleaseWindowHandles and the destructor
// can all call this without releasing one twice.
void GUIWindow::ReleaseHandles()
{
    for (UInt32* handle : {&m_Function, &m_Skin, &m_Style})
    {
        if (*handle != 0 && s_ScriptCalls.releaseHandle != nullptr)
            s_ScriptCalls.releaseHandle(*handle);
        *handle = 0;
    }
}

// Looks through the list first and then at the modal window. The pointer holds until EndWindows
// drops the window on a layout event.
GUIWindow* GUIWindowState::FindWindow(int id)
{
    for (const std::unique_ptr<GUIWindow>& window : m_Windows)
        if (window->m_ID == id)
            return window.get();
    if (m_ModalWindow && m_ModalWindow->m_ID == id)
        return m_ModalWindow.get();
    return nullptr;
}

void SetGUIWindowScriptCalls(const GUIWindowScriptCalls& calls)
{
    RecordHookTableMembers("GUIWindowScriptCalls", &calls,
                           {HOOK_TABLE_MEMBER(takeHandle), HOOK_TABLE_MEMBER(releaseHandle),
                            HOOK_TABLE_MEMBER(styleOfHandle), HOOK_TABLE_MEMBER(callWindowFunction)});
    // Copied by value, so the caller's table need not stay alive.
    s_ScriptCalls = calls;
}

// Finds or makes the record for this id and refreshes it; nothing is drawn or called here. The
// rect returned can differ from clientRect after a move, so a caller that ignores it puts the
// window back on its next call.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, void* function, const GUIContent& title,
               void* style, void* skin, bool forceRect, bool isModal)
{
    if (!state.m_WindowState)
        state.m_WindowState = std::make_unique<GUIWindowState>();
    GUIWindowState& windows = *state.m_WindowState;
    GUIWindow* window = windows.FindWindow(id);
    if (window == nullptr)
    {
        // A second modal window with a new id is refused before any record is made, and the caller
        // gets its own rect back.
        if (isModal && windows.m_ModalWindow)
        {
            ReportWindowError("You cannot show two modal windows at once", __LINE__);
            return clientRect;
        }
        auto made = std::make_unique<GUIWindow>();
        made->m_ID = id;
        window = made.get();
        if (isModal)
            windows.m_ModalWindow = std::move(made);
        else
        {
            windows.m_Windows.push_back(std::move(made));
            windows.m_NeedsSort = true;
        }
    }
    else if (isModal && window != windows.m_ModalWindow.get())
    {
        if (!windows.m_ModalWindow)
        {
            auto found = std::find_if(windows.m_Windows.begin(), windows.m_Windows.end(),
                                      [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            // Moves ownership out of the list, and the empty slot must be erased at once, since
            // the loops over the list dereference each entry. The raw window pointer stays valid
            // because the object itself does not move.
            windows.m_ModalWindow = std::move(*found);
            windows.m_Windows.erase(found);
            windows.m_NeedsSort = true;
        }
        else
            ReportWindowError("Attempting to show modal windows at once; the newer windows will not be modal",
                              __LINE__);
    }

    // A move by DragWindow or MoveWindow wins over clientRect for one call. If the window was
    // dragged to x 120 while the script still passes 100, this call returns 120, and passing 100
    // again next time moves it back.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = clientRect;
    window->m_Title = title;
    // The handles of the previous call go first; overwriting them would leave them unreleased.
    window->ReleaseHandles();
    window->m_Function = TakeHandle(function);
    window->m_Skin = TakeHandle(skin);
    window->m_Style = TakeHandle(style);
    // Keeps the window through the next clean-up in EndWindows.
    window->m_Used = true;
    // The callback runs later, when the state may have changed, so the values current at the
    // declaration are stored for CallWindow to apply.
    window->m_Enabled = state.m_Enabled;
    window->m_Color = state.m_Color;
    window->m_BackgroundColor = state.m_BackgroundColor;
    window->m_ContentColor = state.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

void BeginWindows(GUIState& state, bool beginClip, bool ignoreModal)
{
    if (!state.m_WindowState)
        return;
    GUIWindowState& windows = *state.m_WindowState;
    InputEvent& event = state.GetEvent();
    const SavedGUIValues saved(state);
    if (beginClip)
        state.m_ClipState.BeginOnGUI(event);
    // Hit testing takes the first match, so the order must be right before the event is handed
    // out.
    if (windows.m_NeedsSort)
        SortWindows(windows);
    const bool modalRules = !ignoreModal && windows.m_ModalWindow;

    GUIWindow* target = nullptr;
    if (event.type == kRepaint)
    {
        // Lets the GUI behind the windows show hover only when the mouse is over none of them and
        // no modal window rules.
        state.m_ControlIDState.m_MouseHoverAllowed = !modalRules && FindWindowUnderMouse(state) == nullptr;
        return;
    }
    if (event.type == kLayout)
    {
        // DoWindow sets the mark again for each window still declared; EndWindows removes those
        // that stay unmarked.
        for (const std::unique_ptr<GUIWindow>& window : windows.m_Windows)
            window->m_Used = false;
        if (modalRules)
            windows.m_ModalWindow->m_Used = false;
    }
    else
        target = WindowForEvent(state, event.type, modalRules);

    // A zero function handle means DoWindow has not renewed it since the last release, so there is
    // nothing to call.
    if (target != nullptr && target->m_Function != 0)
    {
        CallWindow(*target, state);
        // Reads the type again after the callback: an event that a control inside has used is no
        // longer a press or a scroll and is left alone.
        if (event.type == kMouseDown || event.type == kScrollWheel)
        {
            GUIStyle* style =
                s_ScriptCalls.styleOfHandle != nullptr ? s_ScriptCalls.styleOfHandle(target->m_Style) : nullptr;
            // A modal window swallows the press or scroll. Another window hides it from the GUI
            // behind only if its normal look has a background handle; without one the event goes
            // on.
            if (modalRules)
                event.type = kUsed;
            else if (style != nullptr && !style->m_Normal.m_Background.IsNull())
                event.type = kIgnore;
        }
    }
    saved.Restore(state);
    if (beginClip)
        state.m_ClipState.EndOnGUI(event);
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    if (!state.m_WindowState)
        return;
    GUIWindowState& windows = *state.m_WindowState;
    InputEvent& event = state.GetEvent();
    const SavedGUIValues saved(state);
    if (event.type == kRepaint)
    {
        GUIWindow* hovered = windows.m_ModalWindow ? windows.m_ModalWindow.get() : FindWindowUnderMouse(state);
        // Runs from back to front, so the front window at index 0 is painted last, over the
        // others.
        for (auto window = windows.m_Windows.rbegin(); window != windows.m_Windows.rend(); ++window)
        {
            // Only the window under the mouse may show hover, so one that is covered there does
            // not light up. With a modal window open, none in the list may.
            state.m_ControlIDState.m_MouseHoverAllowed = window->get() == hovered && !windows.m_ModalWindow;
            CallWindow(**window, state);
        }
        state.m_ControlIDState.m_MouseHoverAllowed = ignoreModal || !windows.m_ModalWindow;
    }
    else if (event.type == kLayout)
    {
        bool focusedSurvives = false;
        // Goes backwards so that an erase does not shift entries still to be visited. The test
        // comes before the decrement, so the unsigned index stops at 0 and an empty list is
        // skipped.
        for (size_t i = windows.m_Windows.size(); i-- > 0;)
        {
            if (!windows.m_Windows[i]->m_Used)
            {
                windows.m_Windows.erase(windows.m_Windows.begin() + std::ptrdiff_t(i));
                windows.m_NeedsSort = true;
            }
            else if (windows.m_Windows[i]->m_ID == windows.m_FocusedWindow)
                focusedSurvives = true;
        }
        if (!ignoreModal && windows.m_ModalWindow && !windows.m_ModalWindow->m_Used)
            windows.m_ModalWindow.reset();
        // Keeps the focus from naming a listed window that has just been removed.
        if (!focusedSurvives)
            windows.m_FocusedWindow = -1;
        if (windows.m_NeedsSort)
            SortWindows(windows);
        if (!ignoreModal && windows.m_ModalWindow)
            CallWindow(*windows.m_ModalWindow, state);
        for (size_t i = 0; i < windows.m_Windows.size(); ++i)
            CallWindow(*windows.m_Windows[i], state);
    }
    // CallWindow leaves the last window's colours and matrix in place, which the GUI after the
    // windows must not inherit.
    saved.Restore(state);
    // Handles taken during layout are kept, because BeginWindows calls into them on the next
    // event. While a modal window rules they are kept here too, and RepaintModalWindow releases
    // them.
    if (event.type != kLayout && (ignoreModal || !windows.m_ModalWindow))
        ReleaseWindowHandles(windows);
}

// Belongs after EndWindows, so the modal window is painted over all the others and the handles
// EndWindows kept for it are released.
void RepaintModalWindow(GUIState& state)
{
    if (!state.m_WindowState)
        return;
    GUIWindowState& windows = *state.m_WindowState;
    const SavedGUIValues saved(state);
    if (state.GetEvent().type == kRepaint)
    {
        // EndWindows turned hover off for what lies behind the modal window; the modal window
        // itself may show it.
        state.m_ControlIDState.m_MouseHoverAllowed = true;
        if (windows.m_ModalWindow)
            CallWindow(*windows.m_ModalWindow, state);
    }
    saved.Restore(state);
    if (state.GetEvent().type != kLayout)
        ReleaseWindowHandles(windows);
}

// Makes dragRect, in the window's own coordinates, a handle for moving the window. It works by
// holding the hot control from press to release, so it must be called on each event of the
// callback.
void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindow* window = state.m_WindowState ? state.m_WindowState->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    InputEvent& event = state.GetEvent();
    int& hotControl = state.m_ControlIDState.m_HotControl;
    // Taken for every event type, so the id held in hotControl at the press is the same one met by
    // the drag and the release.
    const int id = state.GetControlID(0, 2);
    // The absolute position is used because one relative to the window would shift along with the
    // window being dragged.
    const Vector2f& mouse = state.m_ClipState.GetAbsoluteMousePosition();
    switch (GetEventTypeForControl(state, event, id))
    {
    case kMouseDown:
        if (GUIRectContains(dragRect, event.mousePosition))
        {
            hotControl = id;
            event.type = kUsed;
            // The grip in absolute space: with the mouse at (150, 80) and the corner at (100, 50)
            // it is (50, 30). A drag to (170, 90) then puts the corner at (120, 60).
            s_DragStart.offset =
                mouse - WindowPoint(window->m_Matrix, Vector2f(window->m_Position.x, window->m_Position.y));
            s_DragStart.size = Vector2f(window->m_Position.width, window->m_Position.height);
        }
        break;
    case kMouseUp:
        // Only the control that took the mouse may let it go; a release meant for another one
        // passes through unused.
        if (hotControl == id)
        {
            hotControl = 0;
            event.type = kUsed;
        }
        break;
    case kMouseDrag:
        if (hotControl == id)
        {
            // The new corner is absolute, while m_Position is kept in the space of the window's
            // matrix, so it has to be mapped back.
            Matrix4x4f inverse;
            InvertMatrix4x4(window->m_Matrix, inverse);
            const Vector2f position = WindowPoint(inverse, mouse - s_DragStart.offset);
            window->m_Position = Rectf(position.x, position.y, s_DragStart.size.x, s_DragStart.size.y);
            // Makes the next DoWindow keep this position instead of the rect the script passes.
            window->m_Moved = true;
            event.type = kUsed;
        }
        break;
    default:
        break;
    }
}

// While a modal window is open, no other window can take the focus. The id is not looked up here;
// one that no listed window has is reset to -1 by EndWindows on the next layout.
void FocusWindow(GUIState& state, int id)
{
    GUIWindowState* windows = state.m_WindowState.get();
    if (windows != nullptr && (!windows->m_ModalWindow || windows->m_ModalWindow->m_ID == id))
        windows->m_FocusedWindow = id;
}

namespace
{
// Gives the window of this ID the depth the choice makes of the others', to be sorted in next.
void ReorderWindow(GUIState& state, int id, bool toFront)
{
    GUIWindowState* windows = state.m_WindowState.get();
    // The modal window is outside the list and has no place among the others' depths.
    if (windows == nullptr || (windows->m_ModalWindow && windows->m_ModalWindow->m_ID == id))
        return;
    // For depths 0, 1 and 2, moving to the front gives -1 and moving to the back gives 3;
    // SortWindows turns them into 0 to 2 again.
    int extreme = 0;
    for (const std::unique_ptr<GUIWindow>& window : windows->m_Windows)
        extreme = toFront ? std::min(extreme, window->m_Depth) : std::max(extreme, window->m_Depth);
    for (const std::unique_ptr<GUIWindow>& window : windows->m_Windows)
        if (window->m_ID == id)
        {
            window->m_Depth = toFront ? extreme - 1 : extreme + 1;
            // Only flagged and not sorted here, so a call from inside a window's callback does not
            // reorder the list EndWindows is walking.
            windows->m_NeedsSort = true;
        }
}
} // namespace

void BringWindowToFront(GUIState& state, int id)
{
    ReorderWindow(state, id, true);
}

void BringWindowToBack(GUIState& state, int id)
{
    ReorderWindow(state, id, false);
}

// Sets m_Moved so that the next DoWindow keeps the new rect. An equal rect changes nothing and
// leaves the script's next rect in force.
void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.m_WindowState ? state.m_WindowState->FindWindow(id) : nullptr;
    if (window != nullptr && window->m_Position != rect)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

// An unknown id gives an empty rect at the origin and raises no error.
Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = state.m_WindowState ? state.m_WindowState->FindWindow(id) : nullptr;
    return window != nullptr ? window->m_Position : Rectf(0, 0, 0, 0);
}

// Joins the rects as they were stored, without applying each window's matrix, and counts the modal
// window too.
Rectf GetWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = state.m_WindowState.get();
    if (windows == nullptr)
        return Rectf(0, 0, 0, 0);
    // Starting so that the right and bottom edges are 0.
    float left = FLT_MAX, top = FLT_MAX, right = 0, bottom = 0;
    auto grow = [&](const Rectf& rect) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    };
    for (const std::unique_ptr<GUIWindow>& window : windows->m_Windows)
        grow(window->m_Position);
    if (windows->m_ModalWindow)
        grow(windows->m_ModalWindow->m_Position);
    // Rects (10, 10, 50, 50) and (40, 0, 100, 30) give left 10, top 0, right 140 and bottom 60,
    // returned as (10, 0, 130, 60).
    return Rectf(left, top, right - left, bottom - top);
}

// Gives up the script handles but keeps the windows with their positions and depths. BeginWindows
// then passes them over until DoWindow takes new handles.
void ReleaseWindowHandles(GUIWindowState& windows)
{
    for (const std::unique_ptr<GUIWindow>& window : windows.m_Windows)
        window->ReleaseHandles();
    if (windows.m_ModalWindow)
        windows.m_ModalWindow->ReleaseHandles();
}
