#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The root spans far past any screen; its scroll offset cancels its origin, so coordinates under it are
// screen coordinates.
const GUIClipEntry kRootClip = {Rectf(-10000, -10000, 40000, 40000), Rectf(-10000, -10000, 40000, 40000),
                                Vector2f(10000, 10000), Vector2f(0, 0), Vector2f(0, 0)};

void ReportClipError(const char* message)
{
    DebugStringToFile(message, 0, "", 0, kError);
}

bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f out;
    matrix.PerspectiveMultiplyPoint3(Vector3f(point.x, point.y, 0), out);
    return Vector2f(out.x, out.y);
}

Vector2f Origin(const Rectf& rect)
{
    return Vector2f(rect.x, rect.y);
}
} // namespace

GUIClipState::GUIClipState()
    : m_AbsoluteMousePosition(0, 0), m_PreviousAbsoluteMousePosition(0, 0), m_VisibleRect(0, 0, 0, 0)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_PreviousAbsoluteMousePosition = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    m_Stack.push_back(kRootClip);
    Apply(event, m_Stack.back());
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (m_Stack.size() != 1 && event.type != kIgnore && event.type != kUsed)
    {
        if (m_Stack.empty())
        {
            ReportClipError(
                "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ReportClipError(
            "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_PreviousAbsoluteMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ReportClipError("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry& parent = m_Stack.back();
    const Rectf& bounds = parent.physicalRect;
    float x0 = bounds.x + screenRect.x + parent.scrollOffset.x;
    float y0 = bounds.y + screenRect.y + parent.scrollOffset.y;
    float x1 = x0 + screenRect.width;
    float y1 = y0 + screenRect.height;
    // What the parent cuts at its left or top moves into the scroll offset, so content stays in place.
    if (x0 < bounds.x)
    {
        scrollOffset.x += x0 - bounds.x;
        x0 = bounds.x;
    }
    if (y0 < bounds.y)
    {
        scrollOffset.y += y0 - bounds.y;
        y0 = bounds.y;
    }
    x1 = std::min(x1, bounds.x + bounds.width);
    y1 = std::min(y1, bounds.y + bounds.height);
    if (x0 >= x1)
        x1 = x0;
    if (y0 >= y1)
        y1 = y0;

    GUIClipEntry entry;
    entry.physicalRect = Rectf(x0, y0, x1 - x0, y1 - y0);
    entry.screenRect = screenRect;
    entry.scrollOffset = scrollOffset;
    entry.globalScrollOffset = parent.globalScrollOffset + scrollOffset;
    entry.renderOffset = resetOffset ? Vector2f(x0 + scrollOffset.x + renderOffset.x, y0 + scrollOffset.y + renderOffset.y)
                                     : parent.renderOffset + renderOffset;
    m_Stack.push_back(entry);
    Apply(event, m_Stack.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Stack.size() <= 1)
    {
        ReportClipError("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event, m_Stack.back());
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_Stack.empty())
        Apply(event, m_Stack.back());
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4(matrix, inverse))
    {
        ReportClipError("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
                        "you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

void GUIClipState::Apply(InputEvent& event, const GUIClipEntry& entry)
{
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    m_Enabled = Contains(entry.physicalRect, TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition));
    // A wheel event's delta holds wheel amounts, not a pointer movement.
    if (event.type != kScrollWheel)
        event.delta = Clip(m_AbsoluteMousePosition) - Clip(m_PreviousAbsoluteMousePosition);
    m_VisibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                          entry.physicalRect.height);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    return TransformPoint(m_Matrix, point) + Origin(top.physicalRect) + top.scrollOffset;
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    return TransformPoint(m_InverseMatrix, point) - top.scrollOffset - Origin(top.physicalRect);
}

Rectf GUIClipState::Unclip(const Rectf& rect) const
{
    if (m_Stack.empty())
        return Rectf(0, 0, 0, 0);
    const GUIClipEntry& top = m_Stack.back();
    const Vector2f shift = top.scrollOffset + Origin(top.physicalRect);
    return Rectf(rect.x + shift.x, rect.y + shift.y, rect.width, rect.height);
}

Rectf GUIClipState::Clip(const Rectf& rect) const
{
    if (m_Stack.empty())
        return Rectf(0, 0, 0, 0);
    const GUIClipEntry& top = m_Stack.back();
    const Vector2f shift = top.globalScrollOffset + Origin(top.physicalRect);
    return Rectf(rect.x - shift.x, rect.y - shift.y, rect.width, rect.height);
}

Rectf GUIClipState::GetTopRect() const
{
    return m_Stack.empty() ? Rectf(0, 0, 0, 0) : m_Stack.back().screenRect;
}

Rectf GUIClipState::GetTopmostRect() const
{
    return m_Stack.empty() ? Rectf(0, 0, 0, 0) : m_Stack.back().physicalRect;
}
