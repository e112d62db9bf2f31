#pragma once
// GUIClipState: the stack of clip rectangles GUI code pushes (scroll views, windows) and the GUI
// matrix. Inside a clip, coordinates are relative to its rectangle shifted by its scroll offset; each
// change of the top rewrites the event's mouse position and delta into the top's coordinates and, in a
// repaint, points the device's projection and the clip mask at the top.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

struct InputEvent;

struct GUIClipEntry
{
    Rectf physicalRect;          // on screen, cut by the parent
    Rectf screenRect;            // as pushed, in the parent's coordinates
    Vector2f scrollOffset;       // as pushed, less what the parent cut at its left or top
    Vector2f globalScrollOffset; // this and the ancestors' scroll offsets below the root
    Vector2f renderOffset;       // where drawing of this entry's origin goes
};

class GUIClipState
{
public:
    GUIClipState();

    // Starts a pass with the root entry (screen coordinates) and an identity matrix.
    void BeginOnGUI(InputEvent& event);
    // Removes the root (one entry, reporting unbalanced pushes) and gives the event its unclipped mouse.
    void EndOnGUI(InputEvent& event);

    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);

    // A matrix without an inverse is reported and ignored.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

    // Between the top entry's coordinates and screen coordinates; zeros with an empty stack.
    Vector2f Unclip(const Vector2f& point) const;
    Rectf Unclip(const Rectf& rect) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf Clip(const Rectf& rect) const;

    // The top's rect as pushed, and as cut on screen; zero rects with an empty stack.
    Rectf GetTopRect() const;
    Rectf GetTopmostRect() const;
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    // Whether the mouse lies inside the top entry.
    bool GetEnabled() const { return m_Enabled; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    size_t GetDepth() const { return m_Stack.size(); }
    // Empties the stack without the balance checks (after a script exception).
    void Clear() { m_Stack.clear(); }

private:
    void Apply(InputEvent& event, const GUIClipEntry& entry);
    // In a repaint: the device's projection so that the entry's GUI coordinates land on its pixels.
    void ApplyToDevice(const GUIClipEntry& entry);

    std::vector<GUIClipEntry> m_Stack; // top last
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_PreviousAbsoluteMousePosition;
    Rectf m_VisibleRect;
    bool m_Enabled = false;
};
