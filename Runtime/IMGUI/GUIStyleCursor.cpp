// The text cursor and selection of a style: where the cursor sits, which character a point is nearest,
// the cursor's bar, the selection band and the underline of text being composed.

#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tints the built-in white texture, so the quad comes out in the plain colour. It draws with the
// clip material, so the clip rect set last masks it.
void DrawWhiteQuad(const Rectf& rect, const ColorRGBAf& color)
{
    DrawGUITextureFullRect(rect, GetBuiltinWhiteTexture(), ColorRGBA32(color), GetGUITextureClipMaterial());
}

// The padded rect the selection is drawn in; with clipping on it is also the clip texture's rect.
Rectf BeginSelectionClip(const GUIState& state, const GUIStyle& style, const Rectf& rect)
{
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Set before the early return, so a style without clipping is still masked by the visible rect
    // and not by what an earlier draw left behind.
    SetGUIClipRect(visible);
    Rectf padded = style.m_Padding.Remove(rect);
    if (style.m_Clipping == 0)
        return padded;
    padded.Clamp(visible);
    const Vector2f shift = style.m_ContentOffset + style.m_ClipOffset;
    padded.x += shift.x;
    padded.y += shift.y;
    SetGUIClipRect(padded);
    return padded;
}

// Pairs with BeginSelectionClip. Without it the next GUI draw would still be masked by this
// style's padded rect.
void EndSelectionClip(const GUIState& state, const GUIStyle& style)
{
    if (style.m_Clipping != 0)
        SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}
} // namespace

// Takes the outer rect of the control and removes the padding itself, so callers must not pass a
// padded rect. The result carries both offsets; the drawing methods below take m_ClipOffset off
// again. Without a layout, as for a word-wrapped image-only style, it is (0, 0).
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextLayout* layout = GetTextLayout(rect, content);
    if (layout == nullptr)
        return Vector2f(0, 0);
    return layout->GetCursorPosition(m_Padding.Remove(rect), index) + m_ContentOffset + m_ClipOffset;
}

// The reverse of GetCursorPixelPosition: the offsets come off the point before the layout is
// asked. With a content offset of 3 and a clip offset of 2, a point at x 50 is looked up at x 45.
int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    const TextLayout* layout = GetTextLayout(rect, content);
    if (layout == nullptr)
        return 0;
    return layout->GetCursorIndexAtPosition(m_Padding.Remove(rect), point - m_ContentOffset - m_ClipOffset);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                          const ColorRGBAf& cursorColor) const
{
    if (!state.m_Enabled)
        return;
    // DrawContent places the text by m_ContentOffset alone, so the clip offset is removed to keep
    // the bar on the text.
    const Vector2f position = GetCursorPixelPosition(rect, content, index) - m_ClipOffset;
    DrawWhiteQuad(Rectf(position.x, position.y, 1, GetLineHeight()), state.m_Color * cursorColor);
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const Rectf fixed = ApplyFixedSize(rect);
    const Rectf rounded(RoundToPixel(fixed.x), RoundToPixel(fixed.y), RoundToPixel(fixed.width),
                        RoundToPixel(fixed.height));
    const GUIStyleState& look = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, rounded, look);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            // Needs both ends of the range, so it runs before first is overwritten. The equal ends
            // then make DrawTextSelection draw a cursor bar and not a band.
            DrawCompositionUnderline(state, rounded, content, first, last, look);
            first = last; // the cursor after the composed text
        }
        DrawTextSelection(state, rounded, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, rounded, content, look); // the text over the selection
}

void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first,
                                 int last, const ColorRGBAf& cursorColor,
                                 const ColorRGBAf& selectionColor) const
{
    if (!state.m_Enabled)
        return;
    const Rectf area = BeginSelectionClip(state, *this, rect);
    const float lineHeight = GetLineHeight();
    // An empty range is the cursor: a bar one unit wide and one line high.
    if (first == last)
    {
        // With rect.x 10 and width 100, a cursor at the end of the text at x 110 is drawn at 109.
        Vector2f p = GetCursorPixelPosition(rect, content, first) - m_ClipOffset;
        // A cursor after a text that fills the field stays inside it.
        if (first == int(content.text.length()) && p.x >= rect.x + rect.width)
            p.x -= 1;
        DrawWhiteQuad(Rectf(p.x, p.y, 1, lineHeight), state.m_Color * cursorColor);
    }
    else
    {
        const ColorRGBAf color = state.m_Color * selectionColor;
        // A selection made backwards has first greater than last; min and max put p0 at its start
        // in the text either way.
        const Vector2f p0 = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
        const Vector2f p1 = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
        // Equal y means both ends are on one line. The extra 1 takes in the column where the end
        // cursor stands: from x 20 to x 50 the band is 31 wide.
        if (p0.y == p1.y)
            DrawWhiteQuad(Rectf(p0.x, p0.y, p1.x - p0.x + 1, lineHeight), color);
        else
        {
            // The end of the first line, the whole lines between, the start of the last line.
            DrawWhiteQuad(Rectf(p0.x, p0.y, area.GetXMax() - p0.x, lineHeight), color);
            // With line height 16, p0.y 10 and p1.y 58, this band starts at 26 and is 32 high, two
            // whole lines. For neighbouring lines, 10 and 26, its height is 0.
            DrawWhiteQuad(Rectf(area.x, p0.y + lineHeight, area.width, p1.y - p0.y - lineHeight), color);
            // A selection that ends at the left edge covers nothing on its last line; the test
            // leaves out the strip of width 1 that would otherwise appear there.
            if (p1.x != area.x)
                DrawWhiteQuad(Rectf(area.x, p1.y, p1.x - area.x + 1, lineHeight), color);
        }
    }
    EndSelectionClip(state, *this);
}

void GUIStyle::DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content,
                                        int first, int last, const GUIStyleState& look) const
{
    if (!state.m_Enabled)
        return;
    const Rectf area = BeginSelectionClip(state, *this, rect);
    const float lineHeight = GetLineHeight();
    const ColorRGBAf color = look.m_TextColor * (state.m_Color * state.m_ContentColor);
    const Vector2f p0 = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
    const Vector2f p1 = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
    // At least 1 thick, so small fonts keep a visible line: height 20 gives 0.6, raised to 1,
    // while height 100 gives 3.
    const float thickness = std::max(lineHeight * 0.03f, 1.0f);
    // Puts the bottom of the line at 95% of the line height: for height 20 and thickness 1 it runs
    // from 18 to 19.
    const float yOffset = lineHeight * 0.95f - thickness;
    // The small margin keeps a rounding error in y from counting the last line as one more full
    // line.
    const float endY = p1.y - 0.01f;
    float x = p0.x, y = p0.y;
    // A positive step, so a font without line spacing cannot keep the loop going.
    const float step = std::max(std::ceil(lineHeight), 1.0f);
    // Draws every line before the last out to the right edge, the first from p0.x and later ones
    // from area.x. It leaves x and y at the last line for the quad below; on a single line the
    // body does not run and x is still p0.x.
    for (; y < endY; y += step, x = area.x)
        DrawWhiteQuad(Rectf(x, y + yOffset, area.GetXMax() - x + 1, thickness), color);
    DrawWhiteQuad(Rectf(x, y + yOffset, p1.x - x + 1, thickness), color);
    EndSelectionClip(state, *this);
}
