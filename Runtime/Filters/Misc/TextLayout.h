#pragma once
// Text layout: a text, a font and the layout parameters become a mesh of one quad per character in
// up to eight sub-meshes (one per markup material), the text's rectangle and every character's cursor
// position. Layout space has x to the right and y downward; lines are aligned around x = 0. Layouts
// live in a global cache: the same request finds the same layout, and one unused for more than five
// frames is dropped by the player loop's ageing pass. Main thread only.

#include "Runtime/Filters/Misc/UTF16String.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class ChannelAssigns;
class Font;
class Mesh;

class TextLayout
{
public:
    ~TextLayout();

    // The layout-space origin placed in the rectangle for the anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The font of the layout, else the built-in default font.
    Font* GetFont() const;
    // Draws sub-mesh 0 with the channels of the applied pass and marks the layout used this frame.
    void Render(const ChannelAssigns& channels);

    const Rectf& GetBounds() const { return m_Bounds; }
    const UTF16String& GetText() const { return m_Text; }
    Mesh* GetMesh() const { return m_Mesh; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }

private:
    friend TextLayout* GetTextLayout(const UTF16String&, Font*, int, int, float, float, float, bool, bool, int, int);
    friend class TextLayoutBuilder;
    TextLayout() = default;
    float PixelRound(float value) const;
    void Generate();

    float m_WrapWidth = 0.0f;
    int m_Anchor = 0;
    int m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 0.0f;
    bool m_RichText = false;
    int m_FontID = 0;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_PixelCorrect = false;
    Rectf m_Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    UTF16String m_Text;
    Mesh* m_Mesh = nullptr;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
};

// Anchor 9 finds a cached layout of any anchor and alignment; alignment 3 takes the anchor's column.
// A null font is the built-in default font. Never null.
TextLayout* GetTextLayout(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, int fontSize,
                          int fontStyle);
// Drops the layouts unused for more than five frames.
void AgeTextMeshCache();
// Drops every layout (engine shutdown; a rebuilt font texture makes every layout's uv stale).
void ClearTextMeshCache();
size_t GetTextMeshCacheSize();

// The most characters one layout holds: four vertices each and four more stay within 16-bit indices.
const int kMaxTextLayoutCharacters = 16382;
