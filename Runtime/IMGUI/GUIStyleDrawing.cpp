// Drawing a GUIStyle: the sliced background, then the content's image and text inside the padding,
// masked by the clip texture.

#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentRects.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const float kTabSize = 16.0f;
const int kAlignmentFromAnchor = 3;

// The handle may name any kind of object, so the checked cast gives null for one that is not a
// texture.
Texture* ResolveTexture(const PPtr<Object>& handle)
{
    return dynamic_pptr_cast<Texture>(PPtrToObject(handle.GetInstanceID()));
}

// A state counts as having its own look only through a background that resolves to a texture; a
// text colour alone does not make GetStyleState choose it.
bool HasBackground(const GUIStyleState& state)
{
    return ResolveTexture(state.m_Background) != nullptr;
}

// Takes rect by value, so the clamp changes a copy and the caller's rect stays as it was.
Rectf Intersect(Rectf rect, const Rectf& other)
{
    rect.Clamp(other);
    return rect;
}

// A disabled GUI draws everything a style draws at half alpha.
ColorRGBAf Dimmed(const GUIState& state, ColorRGBAf color)
{
    // Only alpha changes: 0.8 becomes 0.4, while red, green and blue stay.
    if (!state.m_Enabled)
        color.a *= 0.5f;
    return color;
}

// Draws the glyphs by moving the world matrix to the text's offset and rendering the layout once
// per material pass. The text material is shared, so its colour and texture are set anew on each
// call.
void DrawTextLayout(TextLayout& layout, const Rectf& textRect, const ColorRGBAf& color)
{
    Material* material = GetGUITextureClipTextMaterial();
    Font* font = layout.GetFont();
    // Leaves before any device state is touched, so there is nothing to restore.
    if (material == nullptr || font == nullptr)
        return;
    static const FastPropertyName kColor = MakeFastPropertyName("_Color");
    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    material->SetColor(kColor, color);
    TextureRef fontTexture = TextureRef::FromInstanceID(font->GetTexture().GetInstanceID());
    // A font without a texture of its own falls back to the main texture of its material.
    if (fontTexture.IsNull() && font->GetMaterial())
        fontTexture = font->GetMaterial()->GetTexture(kMainTex);
    material->SetTexture(kMainTex, fontTexture);

    GfxDevice& device = GetGfxDevice();
    float savedWorld[16], savedView[16];
    // Copies the values and not the pointers, so setting a new matrix cannot alter what is put
    // back at the end.
    std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    const Vector2f offset = layout.GetTextOffset(textRect);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device.SetWorldMatrix(world.GetPtr());
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no channels is skipped, and the remaining passes still run.
        if (const ChannelAssigns* channels = material->SetPass(pass, subShader, true))
            layout.Render(*channels);
    }
    // Without this, whatever is drawn next would be shifted by the text's offset.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
} // namespace

// Picks the look by rank: active, then focused, then hover, then normal, passing over states
// without a background. The reference returned points into this style, so it must not outlive it.
const GUIStyleState& GUIStyle::GetStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                             bool hasKeyboardFocus)
{
    GUIStyleState& normal = on ? m_OnNormal : m_Normal;
    GUIStyleState& hover = on ? m_OnHover : m_Hover;
    GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    GUIStyleState& active = on ? m_OnActive : m_Active;
    GUIStyleState* candidate = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // Focus outranks hover. Without a focused background the hover look stands in, even when
        // the pointer is elsewhere.
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    // Needs the pointer as well as the press, so a pressed control loses its active look once the
    // pointer is dragged off it.
    if (isActive && isHover && HasBackground(active))
        candidate = &active;
    // A disabled GUI drops every candidate and so shows a normal look, which the drawing methods
    // then dim.
    if (!state.m_Enabled)
        candidate = nullptr;
    if (candidate != nullptr && HasBackground(*candidate))
        return *candidate;
    // An on-style without its own normal look falls back to the plain one.
    return HasBackground(normal) || !on ? normal : m_Normal;
}

// Zero means not fixed, for each side on its own. The origin stays, so a fixed size grows or
// shrinks the rect to the right and downward.
Rectf GUIStyle::ApplyFixedSize(const Rectf& rect) const
{
    return Rectf(rect.x, rect.y, m_FixedWidth != 0 ? m_FixedWidth : rect.width,
                 m_FixedHeight != 0 ? m_FixedHeight : rect.height);
}

// Falls back to the GUI's default font, and the result can still be null; GetLineHeight tests for
// that.
Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = dynamic_pptr_cast<Font>(PPtrToObject(m_Font.GetInstanceID())))
        return own;
    return GetGUIDefaultFont();
}

// Lays out the text for the padded rect. A wrap width of 0 means no wrapping, which is what a
// style without word wrap gets. Null means there is no text to place, so callers must test for it.
TextLayout* GUIStyle::GetTextLayout(const Rectf& rect, const GUIContent& content) const
{
    const Rectf contentRect = m_Padding.Remove(rect);
    float wrapWidth = 0;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        const Texture* image = dynamic_pptr_cast<Texture>(PPtrToObject(content.image));
        if (m_ImagePosition == kImageLeft && image != nullptr)
        {
            const float imageWidth = float(image->GetDataWidth()),
                        imageHeight = float(image->GetDataHeight());
            // The image shrinks to fit but is not enlarged. A 40 by 40 image in a content rect of
            // 100 by 20 gets a fit of 0.5, takes 20 of the width and leaves 80 for wrapping. The
            // lower bound of 0 covers a rect smaller than its padding.
            const float fit = std::clamp(
                std::min(contentRect.width / imageWidth, contentRect.height / imageHeight), 0.0f, 1.0f);
            wrapWidth -= RoundToPixel(fit * imageWidth);
        }
        // No room at all (measuring in a zero rect, as CalcSize does, or a rect narrower than the
        // padding): one line, not one character a line.
        wrapWidth = std::max(wrapWidth, 0.0f);
    }
    return LayoutText(content.text, wrapWidth, m_FontSize, m_FontStyle);
}

// Size and style are parameters because CalcMinMaxWidth may pass 0 in place of the style's own
// values. The leading :: is needed: without it the name would find the member GetTextLayout, which
// takes other arguments.
TextLayout* GUIStyle::LayoutText(const UTF16String& text, float wrapWidth, int fontSize, int fontStyle) const
{
    return ::GetTextLayout(text, GetCurrentFont(), m_Alignment, kAlignmentFromAnchor, wrapWidth, kTabSize,
                           1.0f, m_RichText, true, fontSize, fontStyle);
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus)
{
    const Rectf fixed = ApplyFixedSize(rect);
    const float x0 = RoundToPixel(fixed.x), y0 = RoundToPixel(fixed.y);
    // Rounds the far edges and derives the size from them, so two controls that share an edge
    // still share it after rounding, with no gap or overlap.
    const float x1 = RoundToPixel(fixed.x + fixed.width), y1 = RoundToPixel(fixed.y + fixed.height);
    const Rectf snapped(x0, y0, x1 - x0, y1 - y0);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Culls only what lies wholly above or below; a rect that just touches the visible one is
    // still drawn.
    if (y1 < visible.y || visible.GetYMax() < y0)
        return; // no horizontal culling: the clip texture masks what lies beside
    // BeginWindows and EndWindows clear this flag while a window should keep the hover from what
    // is being drawn. The active look goes too, because GetStyleState asks for hover there.
    if (!state.m_ControlIDState.m_MouseHoverAllowed)
        isHover = false;

    const GUIStyleState& look = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, snapped, look);
    DrawContent(state, snapped, content, look);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& look)
{
    // Must come before the early return: DrawContent sets a clip rect of its own only when its
    // content overflows and otherwise relies on this one.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    Texture* background = ResolveTexture(look.m_Background);
    if (background == nullptr)
        return;
    const ColorRGBAf color = Dimmed(state, state.m_Color * state.m_BackgroundColor);
    // Overflow enlarges the background alone; the content keeps to rect. With x 10, width 100,
    // left 4 and right 6, the background starts at 6 and is 110 wide.
    const Rectf outer(rect.x - float(m_Overflow.m_Left), rect.y - float(m_Overflow.m_Top),
                      rect.width + float(m_Overflow.GetHorizontal()),
                      rect.height + float(m_Overflow.GetVertical()));
    GUITextureBorders borders;
    borders.left = m_Border.m_Left;
    borders.right = m_Border.m_Right;
    borders.top = m_Border.m_Top;
    borders.bottom = m_Border.m_Bottom;
    DrawGUITextureBorders(outer, background, borders, ColorRGBA32(color), GetGUITextureClipMaterial());
}

// Measures text and image first, lets CalcContentRects place them together, then draws each.
// DrawBackground must have run before, since it sets the clip rect used when nothing overflows.
void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content,
                           const GUIStyleState& look)
{
    TextLayout* layout = nullptr;
    Vector2f textSize(0, 0);
    if (m_ImagePosition != kImageOnly && content.text.length() != 0)
    {
        layout = GetTextLayout(rect, content);
        if (layout != nullptr)
            textSize = Vector2f(layout->GetBounds().width, layout->GetBounds().height);
    }
    Texture* image = dynamic_pptr_cast<Texture>(PPtrToObject(content.image));
    // Stays zero for a missing image or a text-only style, so no room is asked for an image.
    Vector2f imageSize(0, 0);
    if (image != nullptr && m_ImagePosition != kTextOnly)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    const Rectf contentRect = m_Padding.Remove(rect);
    const GUIContentRects rects =
        CalcContentRects(contentRect, imageSize, textSize, m_ImagePosition, m_Alignment, m_ContentOffset);
    const ColorRGBAf imageColor = Dimmed(state, state.m_Color * state.m_ContentColor);
    const ColorRGBAf textColor = Dimmed(state, look.m_TextColor * (state.m_Color * state.m_ContentColor));

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Clips only when the content is larger than the padded rect: a total width of 120 in a rect
    // of 100 is clipped, one of 90 is not, even where an offset pushes it into the padding.
    const bool clipped =
        m_Clipping != 0 && (rects.totalSize.x > contentRect.width || rects.totalSize.y > contentRect.height);
    if (clipped)
    {
        const Rectf region = Intersect(Rectf(contentRect.x + m_ClipOffset.x + m_ContentOffset.x,
                                             contentRect.y + m_ClipOffset.y + m_ContentOffset.y,
                                             contentRect.width, contentRect.height),
                                       visible);
        // Nothing would be visible. The clip rect has not been narrowed yet, so returning here
        // leaves none to restore.
        if (region.width <= 0 || region.height <= 0)
            return;
        SetGUIClipRect(region);
    }
    if (rects.textRect.width != 0 && layout != nullptr)
        DrawTextLayout(*layout, rects.textRect, textColor);
    if (rects.imageRect.width != 0)
        DrawGUITextureFullRect(rects.imageRect, image, ColorRGBA32(imageColor), GetGUITextureClipMaterial());
    // Puts the visible rect back, so the next control is not masked by this one's content rect.
    if (clipped)
        SetGUIClipRect(visible);
}

// Derives the four look flags from the event, the hot control and the keyboard control, draws,
// then offers the tooltip.
void GUIStyle::DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContent& content, int id,
                                 bool on)
{
    const bool inRect = GUIRectContains(rect, state.GetEvent().mousePosition);
    const bool overControl = inRect && state.m_ClipState.GetEnabled();
    const int hotControl = state.m_ControlIDState.m_HotControl;
    // While another control is held, this one shows no hover: with id 7, a hot control of 0 or 7
    // allows it and 5 does not.
    const bool isHover = overControl && (id == hotControl || hotControl == 0);
    // Marks the mouse as used even while another control is hot, since the pointer is over the GUI
    // either way.
    if (overControl)
        state.m_MouseUsed = true;
    // A held control looks pressed only while the pointer is inside it, though it stays the hot
    // control when the pointer leaves.
    const bool isActive = id == hotControl && state.m_Enabled && inRect;
    const bool hasKeyboardFocus =
        id == state.m_KeyboardControl && state.m_Enabled && state.m_KeyboardFocusShown;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.tooltip.length() == 0)
        return;
    const std::u16string tooltip = ToU16String(content.tooltip);
    // The hot control keeps its tooltip even after the pointer has left its rect.
    if (overControl || isActive || id == hotControl)
        state.SetMouseTooltip(tooltip);
    if (hasKeyboardFocus)
        state.SetKeyboardTooltip(tooltip);
}
