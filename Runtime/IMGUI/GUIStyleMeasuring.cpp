// What a GUIStyle's content needs: its size, its height at a width, its width range, and how much of a
// text fits a width.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentRects.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const float kMinWrappedWidth = 32.0f;

// The texture's own size, unscaled. A missing image and a text-only style both give zero, so
// callers can add it without a test.
Vector2f ImageSize(const GUIContent& content, int imagePosition)
{
    const Texture* image = dynamic_pptr_cast<Texture>(PPtrToObject(content.image));
    if (image == nullptr || imagePosition == kTextOnly)
        return Vector2f(0, 0);
    return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
}

Vector2f LayoutSize(const TextLayout* layout)
{
    return layout ? Vector2f(layout->GetBounds().width, layout->GetBounds().height) : Vector2f(0, 0);
}
} // namespace

// Measures the content unwrapped, joins text and image by the image position, then adds the
// padding. A fixed side replaces the measured one, padding included.
Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const bool hasText = content.text.length() != 0 && m_ImagePosition != kImageOnly;
    // The zero rect makes GetTextLayout clamp its wrap width to 0, so even a word-wrapped style is
    // measured without wrapping.
    const Vector2f text = hasText ? LayoutSize(GetTextLayout(Rectf(0, 0, 0, 0), content)) : Vector2f(0, 0);
    const Vector2f image = ImageSize(content, m_ImagePosition);
    Vector2f size;
    // With text 50 by 16 and an image 20 by 20, image left gives 70 by 20 and image above gives 50
    // by 36.
    switch (m_ImagePosition)
    {
    case kImageLeft:
        size = Vector2f(text.x + image.x, std::max(image.y, text.y));
        break;
    case kImageAbove:
        size = Vector2f(std::max(image.x, text.x), text.y + image.y);
        break;
    case kImageOnly:
        size = image;
        break;
    default:
        size = text;
        break;
    }
    // Empty content still measures one line.
    if (!hasText && image.x == 0 && m_ImagePosition != kImageOnly)
        size.y = GetLineHeight();
    // Added after the one-line minimum, so an empty field measures its line height plus the
    // padding.
    size.x += float(m_Padding.GetHorizontal());
    size.y += float(m_Padding.GetVertical());
    if (m_FixedWidth != 0)
        size.x = m_FixedWidth;
    if (m_FixedHeight != 0)
        size.y = m_FixedHeight;
    return size;
}

// The text wraps at the given width, which is the outer width, since GetTextLayout removes the
// padding itself. Empty text adds no height here, whereas CalcSize gives empty content one line.
float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    // The rect's height matters only to the fit of an image on the left; a tall one lets the width
    // decide how far that image shrinks.
    const float text =
        content.text.length() != 0 ? LayoutSize(GetTextLayout(Rectf(0, 0, width, 1000), content)).y : 0;
    const float image = ImageSize(content, m_ImagePosition).y;
    float height;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(image, text);
        break;
    case kImageAbove:
        height = image + text;
        break;
    case kImageOnly:
        height = image;
        break;
    default:
        height = text;
        break;
    }
    return height + float(m_Padding.GetVertical());
}

// The maximum is the unwrapped width. The minimum is the same unless the style wraps, because
// unwrapped text cannot be made narrower.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    // Unwrapped; the style's size and style only go with its own font.
    const bool ownFont = dynamic_pptr_cast<Font>(PPtrToObject(m_Font.GetInstanceID())) != nullptr;
    const TextLayout* layout =
        content.text.length() != 0
            ? LayoutText(content.text, 0, ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0)
            : nullptr;
    maxWidth = minWidth = LayoutSize(layout).x;
    // Wrapped text may shrink to 32 but is not widened to it: text 200 wide gets a minimum of 32,
    // text 20 wide keeps 20.
    if (m_WordWrap)
        minWidth = std::min(minWidth, kMinWrappedWidth);
    const float image = ImageSize(content, m_ImagePosition).x;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        minWidth += image;
        maxWidth += image;
        break;
    case kImageAbove:
        minWidth = std::max(minWidth, image);
        maxWidth = std::max(maxWidth, image);
        break;
    case kImageOnly:
        minWidth = maxWidth = image;
        break;
    default:
        break;
    }
    minWidth += float(m_Padding.GetHorizontal());
    maxWidth += float(m_Padding.GetHorizontal());
}

// Zero when not even a default font exists, so callers that step by it need a lower bound.
float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// Adds up advances until the next character would pass the padded width, and returns how many came
// before it. It needs the style's own font and does not fall back to the default one; -1 stands
// for no answer.
int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    Font* font = dynamic_pptr_cast<Font>(PPtrToObject(m_Font.GetInstanceID()));
    if (font == nullptr)
    {
        ErrorString("Cannot calculate num characters that fit within width when no font is assigned");
        return -1;
    }
    // The glyphs are asked for at the size and style they are measured at, so their widths exist.
    font->RequestCharactersInTexture(text.data(), text.length(), m_FontSize, unsigned(m_FontStyle));
    const float available = width - float(m_Padding.GetHorizontal());
    float used = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const float advance = font->GetCharacterWidth(text[i], m_FontSize, unsigned(m_FontStyle));
        // One character without an advance voids the whole count, not just its own place in it.
        if (advance == 0)
            return -1;
        used += advance;
        // With advances of 10, a width of 40 and 5 of padding, 35 is available: the fourth
        // character reaches 40, so the result is 3. When the padding exceeds the width, the first
        // character already fails and the result is 0.
        if (used > available)
            return i;
    }
    return text.length();
}
