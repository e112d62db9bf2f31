/*
 * Keeps text layouts in one cache, so that repeated requests with the same settings share a
 * generated layout. GetTextLayout normalises its arguments, searches the cache and generates a
 * layout only on a miss. The cache owns its entries: a returned pointer holds until
 * AgeTextMeshCache or ClearTextMeshCache deletes the layout. Cursor lookups in both directions go
 * through GetTextOffset, so they agree only when given the same rectangle.
 */
#include "Runtime/Filters/Misc/TextLayout.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
std::vector<TextLayout*> s_TextMeshCache;

// Without a time manager each frame counts as 0.
int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}


} // namespace

TextLayout::~TextLayout()
{
    if (m_Mesh != nullptr)
        DeleteObjectInternal(m_Mesh);
}

float TextLayout::PixelRound(float value) const
{
    // Halves round upwards, so 2.5 becomes 3 and -2.5 becomes -2.
    return m_PixelCorrect ? std::floor(value + 0.5f) : value;
}

Font* TextLayout::GetFont() const
{
    // The layout stores an instance ID and looks the font up on each call; the built-in font
    // stands in when that finds nothing.
    if (Font* font = PPtr<Font>::FromInstanceID(m_FontID))
        return font;
    return GetBuiltinDefaultFont();
}

void TextLayout::Render(const ChannelAssigns& channels)
{
    if (m_Mesh != nullptr)
        DrawMeshRaw(channels, *m_Mesh, 0);
    // Drawing counts as use and keeps the layout from being aged out, even when it has no mesh.
    m_LastUsedFrame = CurrentFrame();
}

Vector2f TextLayout::GetTextOffset(const Rectf& rect) const
{
    const float textHeight = m_Bounds.height;
    float x = 0.0f, y = 0.0f;
    // An anchor is row * 3 + column: 5 gives column 2, the right edge, and row 1, the vertical
    // middle.
    switch (m_Anchor % 3)
    {
    case 0: x = rect.x; break;
    case 1: x = rect.x + rect.width * 0.5f; break;
    default: x = rect.x + rect.width; break;
    }
    switch (m_Anchor / 3)
    {
    case 0: y = rect.y; break;
    case 1: y = (rect.height + 2.0f * rect.y - textHeight) * 0.5f; break;
    default: y = rect.y + rect.height - textHeight; break;
    }
    if (m_Anchor == 7)
        x = (rect.width + 2.0f * rect.x) * 0.5f;
    // Replaces whatever the switches chose: an anchor outside 0 to 8 ignores the rectangle and
    // gives a zero offset.
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(PixelRound(x), PixelRound(y));
}

Vector2f TextLayout::GetCursorPosition(const Rectf& rect, int index) const
{
    index = std::clamp(index, 0, m_Text.length());
    index = std::min(index, kMaxTextLayoutCharacters);
    index = std::min(index, int(m_CursorPositions.size()) - 1);
    const Vector2f origin = GetTextOffset(rect);
    const Vector2f& cursor = m_CursorPositions[size_t(std::max(index, 0))];
    return Vector2f(origin.x + cursor.x, origin.y + cursor.y);
}

int TextLayout::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f origin = GetTextOffset(rect);
    const Vector2f p(point.x - origin.x, point.y - origin.y);
    Font* font = GetFont();
    const float lineSpacing = PixelRound(font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f);
    const std::vector<Vector2f>& positions = m_CursorPositions;
    const int last = int(positions.size()) - 1;
    // Binary search, which relies on the positions being ordered by line and, within a line, by x.
    // With positions at x 0, 10 and 20 on one line and p.x at 14, mid is 1: the midpoint to the
    // next, 15, is not left of the point and the midpoint to the previous, 5, is, so 1 is
    // returned.
    int lo = 0, hi = last;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& at = positions[size_t(mid)];
        if (at.y <= p.y - lineSpacing)
            lo = mid + 1;
        else if (at.y <= p.y)
        {
            const Vector2f& next = positions[size_t(mid == last ? mid : mid + 1)];
            // A neighbour on another line counts as very far away, so the last position of a line
            // takes points far to its right; the -10000 below does the same for points left of a
            // line's first position.
            const float nextX = next.y != at.y ? 10000.0f : next.x;
            if ((at.x + nextX) * 0.5f < p.x)
            {
                lo = mid + 1;
                continue;
            }
            const Vector2f& previous = positions[size_t(mid == 0 ? 0 : mid - 1)];
            const float previousX = previous.y != at.y ? -10000.0f : previous.x;
            if ((at.x + previousX) * 0.5f <= p.x)
                return mid;
            hi = mid - 1;
        }
        else
            hi = mid - 1;
    }
    // No position matched: hi is then the last one before the point, so a point below the text
    // gives the final index, and one above it, or an empty list, gives 0.
    return hi >= 0 ? hi : 0;
}

TextLayout* GetTextLayout(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, int fontSize,
                          int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    bool overrideIgnored = false;
    // Dropping the overrides before the search lets requests that differ only in them share one
    // entry.
    if (font != nullptr && !font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        fontSize = 0;
        fontStyle = 0;
        overrideIgnored = true;
    }
    // Alignment 3 follows the anchor's column, so anchor 5 gives 2; anchors outside 0 to 8, 9
    // included, give 0.
    if (alignment == 3)
        alignment = (anchor >= 0 && anchor <= 8) ? anchor % 3 : 0;
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    const int frame = CurrentFrame();
    for (TextLayout* layout : s_TextMeshCache)
    {
        // Anchor 9 accepts an entry with any anchor and alignment, so the layout returned may be
        // placed differently from what alignment asked for.
        if (layout->m_FontID == fontID && (anchor == 9 || (layout->m_Anchor == anchor && layout->m_Alignment == alignment)) &&
            layout->m_WrapWidth == wrapWidth && layout->m_TabSize == tabSize && layout->m_LineSpacing == lineSpacing &&
            layout->m_FontSize == fontSize && layout->m_FontStyle == fontStyle && layout->m_RichText == richText &&
            layout->m_PixelCorrect == pixelCorrect && layout->m_Text == text)
        {
            layout->m_LastUsedFrame = frame;
            return layout;
        }
    }
    // Reached only on a miss, so a cached request does not repeat the warning each frame.
    if (overrideIgnored)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextLayout* layout = new TextLayout;
    layout->m_WrapWidth = wrapWidth;
    layout->m_Anchor = anchor == 9 ? 0 : anchor;
    layout->m_Alignment = alignment;
    layout->m_LineSpacing = lineSpacing;
    layout->m_TabSize = tabSize;
    layout->m_RichText = richText;
    layout->m_FontID = fontID;
    layout->m_FontSize = fontSize;
    layout->m_FontStyle = fontStyle;
    layout->m_PixelCorrect = pixelCorrect;
    layout->m_Text = text;
    // Generate takes no arguments, so the settings must be in the fields before this call.
    layout->Generate();
    s_TextMeshCache.push_back(layout);
    return layout;
}

void AgeTextMeshCache()
{
    const int frame = CurrentFrame();
    // Walking backwards means an erase shifts only entries already visited.
    for (size_t i = s_TextMeshCache.size(); i-- > 0;)
    {
        // A layout last used in frame 10 survives through frame 15 and is deleted in frame 16.
        if (frame - s_TextMeshCache[i]->GetLastUsedFrame() <= 5)
            continue;
        delete s_TextMeshCache[i];
        s_TextMeshCache.erase(s_TextMeshCache.begin() + long(i));
    }
}

void ClearTextMeshCache()
{
    for (size_t i = s_TextMeshCache.size(); i-- > 0;)
        delete s_TextMeshCache[i];
    s_TextMeshCache.clear();
}

size_t GetTextMeshCacheSize()
{
    return s_TextMeshCache.size();
}
