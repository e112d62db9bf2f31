// The text cursor of a style: where it sits, which character a point is nearest, and its bar.

#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextLayout* layout = GetTextLayout(rect, content);
    if (layout == nullptr)
        return Vector2f(0, 0);
    return layout->GetCursorPosition(m_Padding.Remove(rect), index) + m_ContentOffset + m_ClipOffset;
}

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
    const Font* font = GetCurrentFont();
    const Vector2f position = GetCursorPixelPosition(rect, content, index) - m_ClipOffset;
    const float lineHeight = font ? font->GetLineSpacing(m_FontSize) : 0.0f;
    DrawGUITextureFullRect(Rectf(position.x, position.y, 1, lineHeight), GetBuiltinWhiteTexture(),
                           ColorRGBA32(state.m_Color * cursorColor), GetGUITextureClipMaterial());
}
