#pragma once
// Floating GUI windows: declared by scripts in the layout pass of OnGUI and remembered by ID across
// events, kept front to back, handed the input event they are concerned by, drawn between the
// behaviours of depth 1 and above and those of depth 0 and below, focused, dragged and moved. At most
// one window is modal: it is drawn above everything and takes every event.
//
// A window's function, skin and style are script objects: the window holds strong handles to them
// from its declaration to the end of the GUI pass only, through the calls the script runtime installs.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <memory>
#include <vector>

class GUIState;
class GUIStyle;

struct GUIWindow
{
    int m_ID = 0;
    ObjectGUIState m_ObjectGUIState; // the control IDs of the window's contents
    Rectf m_Position;                // in the coordinates of its GUI matrix
    int m_Depth = -1;                // smaller is further in front; -1 for a new window
    GUIContent m_Title;
    bool m_Used = false;  // declared in the current layout pass
    bool m_Moved = false; // dragged or moved since the last declaration
    bool m_ForceRect = false;
    UInt32 m_Function = 0, m_Skin = 0, m_Style = 0; // script handles, 0 for none
    ColorRGBAf m_Color, m_BackgroundColor, m_ContentColor;
    Matrix4x4f m_Matrix;
    bool m_Enabled = true;

    ~GUIWindow();
    void ReleaseHandles();
};

struct GUIWindowState
{
    std::vector<std::unique_ptr<GUIWindow>> m_Windows; // front to back
    int m_FocusedWindow = -1;
    bool m_NeedsSort = false;
    GUIWindow* m_CurrentWindow = nullptr; // the window whose function runs
    std::unique_ptr<GUIWindow> m_ModalWindow;

    GUIWindow* FindWindow(int id);
};

// What windows need of the script runtime; installed when it starts.
struct GUIWindowScriptCalls
{
    UInt32 (*takeHandle)(void* scriptObject); // a strong handle; 0 for null
    void (*releaseHandle)(UInt32 handle);
    GUIStyle* (*styleOfHandle)(UInt32 handle); // the native style behind a script style handle
    // Runs the window function with the window's ID, skin, force-rect flag, size and style.
    void (*callWindowFunction)(const GUIWindow& window);
};
void SetGUIWindowScriptCalls(const GUIWindowScriptCalls& calls);

// Declares or updates the window for this pass; the rect to draw it at this frame.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, void* function, const GUIContent& title,
               void* style, void* skin, bool forceRect, bool isModal);
// Hands the current event to the window it concerns (or, for layout, marks the windows undeclared).
void BeginWindows(GUIState& state, bool beginClip, bool ignoreModal);
// Draws every window in a repaint; in a layout, drops the undeclared windows and lays out the rest.
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
// Lets the window whose function runs be dragged by the rect.
void DragWindow(GUIState& state, const Rectf& dragRect);
void FocusWindow(GUIState& state, int id);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
Rectf GetWindowsBounds(GUIState& state);
void ReleaseWindowHandles(GUIWindowState& windows);
