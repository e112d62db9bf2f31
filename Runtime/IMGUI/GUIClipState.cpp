/*
 * Turns nested clip rectangles into the coordinates that GUI code sees. BeginOnGUI saves the
 * event's mouse position and puts the root on the stack; Push, Pop and SetMatrix then change the
 * top or the matrix and go through Apply, which recomputes the event's mouse, the enabled flag and
 * the visible rect from the saved absolute values. For a repaint Apply also hands the top to
 * ApplyToDevice. EndOnGUI takes the root off and gives the event its absolute mouse back, so
 * pushes and pops have to balance between the two calls.
 */
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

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

Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f out;
    matrix.PerspectiveMultiplyPoint3(Vector3f(point.x, point.y, 0), out);
    return Vector2f(out.x, out.y);
}

// A NaN or infinite entry would turn every mouse position and the device transform into NaN, even when
// elimination happens to find an "inverse".
bool AllEntriesFinite(const Matrix4x4f& matrix)
{
    const float* entries = matrix.GetPtr();
    return std::all_of(entries, entries + 16, [](float entry) { return std::isfinite(entry); });
}

Vector2f Origin(const Rectf& rect)
{
    return Vector2f(rect.x, rect.y);
}

// The pixel size of what the GUI draws into: the active render texture, else the screen.
void GetTargetSize(float& width, float& height)
{
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = float(active->GetDataWidth());
        height = float(active->GetDataHeight());
        return;
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen ? float(screen->GetWidth()) : 0.0f;
    height = screen ? float(screen->GetHeight()) : 0.0f;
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
    // Saved before Apply rewrites the event. A position of (120, 80) with a delta of (5, 0) gives
    // a previous position of (115, 80).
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
            ReportClipError("GUI Error: You are popping more GUIClips than you are pushing. Make sure they "
                            "are balanced)");
            return;
        }
        ReportClipError(
            "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    // Subtracting the two saved positions gives back the delta BeginOnGUI received, which for a
    // wheel event means its wheel amounts.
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
    // The pushed rect is relative to the parent's scrolled content. Directly under the root, the
    // origin -10000 and the scroll offset 10000 cancel, so a rect at x 50 starts at screen x 50.
    float x0 = bounds.x + screenRect.x + parent.scrollOffset.x;
    float y0 = bounds.y + screenRect.y + parent.scrollOffset.y;
    float x1 = x0 + screenRect.width;
    float y1 = y0 + screenRect.height;
    // What the parent cuts at its left or top moves into the scroll offset, so content stays in place.
    if (x0 < bounds.x)
    {
        // With the parent's left edge at 100, a rect from 80 to 130 and no scroll gives a scroll
        // offset of -20 and a cut rect from 100 to 130. Under an identity matrix Clip then turns
        // screen x 100 into 20, the same content point as without the cut.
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

    // Filled in as a local, since push_back may reallocate the stack and leave parent and bounds
    // dangling.
    GUIClipEntry entry;
    entry.physicalRect = Rectf(x0, y0, x1 - x0, y1 - y0);
    entry.screenRect = screenRect;
    entry.scrollOffset = scrollOffset;
    entry.globalScrollOffset = parent.globalScrollOffset + scrollOffset;
    // Without a reset the offset adds to the parent's; with one it starts afresh from this entry's
    // own scrolled origin.
    entry.renderOffset =
        resetOffset ? Vector2f(x0 + scrollOffset.x + renderOffset.x, y0 + scrollOffset.y + renderOffset.y)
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
    // Inverted into a local first, so a refused matrix leaves m_Matrix and m_InverseMatrix a
    // matching pair.
    Matrix4x4f inverse;
    if (!AllEntriesFinite(matrix) || !InvertMatrix4x4(matrix, inverse))
    {
        ReportClipError(
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
            "you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

// Starts from the saved absolute positions each time, so repeated calls do not add up shifts. Clip
// reads the top of the stack rather than the entry parameter, so the entry passed has to be the
// top already.
void GUIClipState::Apply(InputEvent& event, const GUIClipEntry& entry)
{
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    m_Enabled = GUIRectContains(entry.physicalRect, TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition));
    // A wheel event's delta holds wheel amounts, not a pointer movement.
    if (event.type != kScrollWheel)
        event.delta = Clip(m_AbsoluteMousePosition) - Clip(m_PreviousAbsoluteMousePosition);
    // In the entry's own coordinates: a scroll offset of (0, -30) and a size of 200 x 100 give (0,
    // 30, 200, 100).
    m_VisibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                          entry.physicalRect.height);
    if (event.type == kRepaint)
        ApplyToDevice(entry);
}

void GUIClipState::ApplyToDevice(const GUIClipEntry& entry)
{
    const Rectf& physical = entry.physicalRect;
    const float rx = RoundToPixel(physical.x - entry.renderOffset.x);
    const float ry = RoundToPixel(physical.y - entry.renderOffset.y);
    const float w = RoundToPixel(std::max(physical.width, 0.0f));
    const float h = RoundToPixel(std::max(physical.height, 0.0f));
    float targetWidth, targetHeight;
    GetTargetSize(targetWidth, targetHeight);
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return; // nothing to draw into

    // Scale the GUI's own coordinates down to the entry's size and move them to its pixels.
    const Vector3f scale(w / targetWidth, h / targetHeight, 1.0f);
    // With an identity matrix, no scroll or render offset, a target 800 wide and an entry 200 wide
    // at x 100, the scale is 0.25 and the translation 25. GUI x 0 becomes 25 in a projection 200
    // wide, which the full viewport stretches to pixel 100.
    Vector3f origin;
    m_Matrix.PerspectiveMultiplyPoint3(Vector3f(rx, ry, 0), origin);
    Matrix4x4f placement;
    placement.SetScale(scale);
    // The placement acts after the GUI matrix and origin is in unscaled pixels, so the translation
    // has to be scaled here.
    placement.Get(0, 3) = scale.x * origin.x;
    placement.Get(1, 3) = scale.y * origin.y;
    const Matrix4x4f combined = placement * m_Matrix;

    GfxDevice& device = GetGfxDevice();
    // The viewport spans the whole target, not the entry; the cutting is left to the clip rect set
    // at the end.
    device.SetViewport(0, 0, int(targetWidth), int(targetHeight));
    Vector3f scrolled;
    m_Matrix.PerspectiveMultiplyPoint3(Vector3f(-entry.scrollOffset.x, -entry.scrollOffset.y, 0), scrolled);
    scrolled.x *= scale.x;
    scrolled.y *= scale.y;
    const float width = RoundToPixel(physical.width);
    const float height = RoundToPixel(physical.height);
    Matrix4x4f projection;
    projection.SetOrtho(scrolled.x, scrolled.x + width, scrolled.y + height, scrolled.y, -1.0f, 100.0f);
    projection *= combined;
    ApplyHalfTexelCorrection(device, projection, true); // y grows downwards
    device.SetProjectionMatrix(projection.GetPtr());
    // GUI coordinates are screen pixels: the view of the camera that rendered last must not move them, nor
    // the clip texture's eye-linear coordinates.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    // m_VisibleRect must already belong to this entry, so Apply sets it before calling here.
    SetGUIClipRect(m_VisibleRect);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    // The matrix acts on the point alone; origin and scroll offset are added afterwards. With
    // origin (100, 50), scroll offset (0, -30) and an identity matrix, (0, 30) becomes (100, 50).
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
    // A pure translation: the GUI matrix is not applied and the size stays as it is.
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
