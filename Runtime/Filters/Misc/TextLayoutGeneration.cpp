// Generating a text layout: markup applied through a format stack, one quad per character written
// straight into the mesh's vertex data, lines aligned and words wrapped by moving quads already
// written, and the indices and bounds set at the end.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMarkup.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kMaxTextMaterials = 8;
const UInt32 kTextChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelUV0);
} // namespace

// One builder serves one run: its fields start from their initialisers and nothing resets them.
// The pen walks through the text, and beside it are kept the start of the line, the start of the
// current word and the width the line has if it breaks before that word. Quads are written where
// the pen stands, before it is known whether their word fits, so wrapping and alignment shift them
// afterwards.
class TextLayoutBuilder
{
public:
    TextLayoutBuilder(TextLayout& layout) : m_Layout(layout), m_Font(layout.GetFont()), m_Wrap(layout.m_WrapWidth != 0.0f)
    {
        TextFormatState base;
        base.style = layout.m_FontStyle;
        base.size = layout.m_FontSize;
        // The bottom entry is the layout's own format. State() reads back() without a test, so the
        // stack must keep at least this entry.
        m_FormatStack.push_back(base);
    }

    void Generate()
    {
        // Prepare comes first because the line height, the pen's start and m_MaterialCount depend
        // on the markup. SetupMesh must precede the layout pass, which writes through the
        // iterators it obtains. The bounds are read only after the last line has closed, and
        // FinishMesh uses them.
        Prepare();
        SetupMesh();
        LayoutCharacters();
        m_Layout.m_Bounds = GetBounds();
        FinishMesh();
    }

private:
    float PixelRound(float value) const { return m_Layout.PixelRound(value); }
    float FontSize() const { return m_Font != nullptr ? float(m_Font->GetFontSize()) : 0.0f; }
    float Ascent() const { return m_Font != nullptr ? m_Font->GetAscent() : 0.0f; }
    const TextFormatState& State() const { return m_FormatStack.back(); }

    void Prepare()
    {
        const UTF16String& text = m_Layout.m_Text;
        if (m_Layout.m_RichText)
            m_Changes = ParseTextFormatChanges(text.data(), text.length());
        // Size 0 stands for the font's own size. The largest size in the text sets one line height
        // for the whole layout, so a single large word spaces out every line.
        float maxSize = m_Layout.m_FontSize != 0 ? float(m_Layout.m_FontSize) : FontSize();
        for (TextFormatChange& change : m_Changes)
        {
            if ((change.flags & kFormatSize) != 0)
                maxSize = std::max(maxSize, change.state.size != 0 ? float(change.state.size) : FontSize());
            if ((change.flags & (kFormatMaterial | kFormatQuad)) == 0)
                continue;
            if (change.state.material < 0 || change.state.material >= kMaxTextMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", kMaxTextMaterials));
                change.state.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.state.material + 1);
        }
        if (m_Font == nullptr)
            return;
        m_Font->RequestCharactersInTexture(text.data(), text.length(), m_Layout.m_FontSize,
                                           unsigned(m_Layout.m_FontStyle), m_Changes);
        // The pen starts at the top of a line in the font's own size. Larger glyphs reach higher
        // above the baseline, so the first line moves down by the difference: font size 16, ascent
        // 12 and largest size 32 give (32 / 16 - 1) * 12 = 12. The test for size 0 keeps the
        // division valid.
        if (m_Font->IsDynamic() && m_Font->GetFontSize() != 0)
            m_FirstLineOffset = PixelRound((maxSize / FontSize() - 1.0f) * Ascent());
        m_Pen = Vector3f(0.0f, m_FirstLineOffset, 0.0f);
        m_LineHeight = PixelRound(m_Font->GetLineSpacing(int(maxSize)) * m_Layout.m_LineSpacing);
    }

    // The vertex data is sized once with all three channels and written in place: filling separate
    // arrays and handing them to the mesh channel by channel re-laid the block out per channel.
    void SetupMesh()
    {
        const int length = m_Layout.m_Text.length();
        // Each character has four vertices, and four more belong to the line break that
        // LayoutCharacters adds at the end. 16382 characters need 65532 vertices and fit; 16383
        // need 65536, so the text is cut to the limit. The 64-bit product cannot overflow for a
        // long text.
        m_CharCount = 4 * SInt64(length) + 4 > 65535 ? kMaxTextLayoutCharacters : length;
        const UInt32 vertexCount = 4 * UInt32(m_CharCount) + 4;
        Mesh*& mesh = m_Layout.m_Mesh;
        if (mesh == nullptr)
        {
            mesh = Object::Produce<Mesh>();
            mesh->Reset();
            mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            mesh->SetHideFlags(Object::kHideAndDontSave);
            mesh->MarkDynamic();
        }
        else
            mesh->Clear(true);
        mesh->FormatVertices(vertexCount, kTextChannels);
        const VertexData& vertices = mesh->GetVertexData();
        // Invisible characters leave colour and texture coordinates as they are: zero.
        std::memset(vertices.GetDataPtr(), 0, vertices.GetDataSize());
        m_SwizzleColors = GetGraphicsCaps().usesBGRAVertexColors;
        mesh->SetColorsSwizzled(m_SwizzleColors);
        m_Positions = mesh->GetVertexBegin();
        m_Colors = mesh->GetColorBegin();
        m_UVs = mesh->GetUvBegin(0);
        m_Layout.m_CursorPositions.assign(size_t(m_CharCount) + 1, Vector2f(0.0f, 0.0f));
        m_Indices[0].reserve(6 * size_t(m_CharCount));
    }

    ColorRGBA32 VertexColor() const
    {
        ColorRGBA32 color = State().color;
        if (m_SwizzleColors)
            SwapColorRedBlue(color, color);
        return color;
    }

    void LayoutCharacters()
    {
        // The pass runs one step past the text and treats that step as a line break, which aligns
        // and counts the last line even when the text does not end in one. ApplyFormatChanges may
        // move m_CharIndex forward over tags, so the index is read after it.
        for (m_CharIndex = 0; m_CharIndex <= m_CharCount; ++m_CharIndex)
        {
            ApplyFormatChanges();
            const int i = m_CharIndex;
            const UInt16 c = i < m_CharCount ? m_Layout.m_Text[i] : UInt16('\n');
            m_Layout.m_CursorPositions[size_t(i)] = Vector2f(m_Pen.x, m_Pen.y - m_FirstLineOffset);
            switch (c)
            {
            case '\t': AddTab(); break;
            case '\n': AddLineBreak(); break;
            case ' ': AddSpace(); break;
            default: AddGlyph(c); break;
            }
        }
    }

    // Collapses a character's four vertices to the pen position. Characters that draw nothing
    // still own their vertex slot, since a character's vertices are found at 4 * index.
    void DegenerateQuad(int character)
    {
        if (character >= 0 && character <= m_CharCount)
            for (size_t k = 0; k < 4; ++k)
                m_Positions[4 * size_t(character) + k] = m_Pen;
    }

    void AddIndices(int character, int material)
    {
        // The two triangles share corners 0 and 2: character 5 gives 21, 22, 20 and 22, 23, 20.
        // The last possible character, 16381, ends at vertex 65527, within 16 bits.
        const UInt16 base = UInt16(4 * character);
        const UInt16 quad[] = {UInt16(base + 1), UInt16(base + 2), base, UInt16(base + 2), UInt16(base + 3), base};
        std::vector<UInt16>& list = m_Indices[size_t(std::clamp(material, 0, kMaxTextMaterials - 1))];
        list.insert(list.end(), quad, quad + 6);
    }

    void ApplyFormatChanges()
    {
        while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].start <= m_CharIndex)
        {
            const TextFormatChange& change = m_Changes[m_NextChange];
            const int first = m_CharIndex;
            m_CharIndex += change.length;
            if (m_CharIndex > m_CharCount)
            {
                m_CharIndex = m_CharCount;
                return;
            }
            for (int skipped = first; skipped < m_CharIndex; ++skipped)
                DegenerateQuad(skipped);
            ApplyFormatChange(m_FormatStack, change);
            // The quad takes the slot of the tag's last character: a six-character tag at 0 draws
            // in slot 5. The tag's slots are collapsed first, otherwise the quad would be wiped
            // out, and the format is applied first because size, colour and material are read from
            // State().
            if ((change.flags & kFormatQuad) != 0 && (change.flags & kFormatClosing) == 0 && m_CharIndex > 0)
                AddInlineQuad(change, m_CharIndex - 1);
            ++m_NextChange;
        }
    }

    void AddInlineQuad(const TextFormatChange& change, int character)
    {
        const float size = State().size != 0 ? float(State().size) : FontSize();
        const bool dynamic = m_Font != nullptr && m_Font->IsDynamic() && FontSize() != 0.0f;
        // The quad is a square standing on the baseline, as tall as the ascent at its size: size
        // 32 in a font of size 16 with ascent 12 gives 24, from 12 above the pen to 12 below it.
        const float h = dynamic ? size / FontSize() * Ascent() : Ascent();
        const float baseY = m_Pen.y + Ascent();
        const Rectf& r = change.state.quadRect;
        const size_t v = 4 * size_t(character);
        m_Positions[v + 0] = Vector3f(m_Pen.x, baseY - h, m_Pen.z);
        m_Positions[v + 1] = Vector3f(m_Pen.x + h, baseY - h, m_Pen.z);
        m_Positions[v + 2] = Vector3f(m_Pen.x + h, baseY, m_Pen.z);
        m_Positions[v + 3] = Vector3f(m_Pen.x, baseY, m_Pen.z);
        m_UVs[v + 0] = Vector2f(r.x, r.y + r.height);
        m_UVs[v + 1] = Vector2f(r.x + r.width, r.y + r.height);
        m_UVs[v + 2] = Vector2f(r.x + r.width, r.y);
        m_UVs[v + 3] = Vector2f(r.x, r.y);
        const ColorRGBA32 color = VertexColor();
        for (size_t k = 0; k < 4; ++k)
            m_Colors[v + k] = color;
        m_Pen.x += PixelRound(h);
        AddIndices(character, State().material);
    }

    float Kerning(UInt16 c) const
    {
        if (m_Font == nullptr || m_PreviousChar < 0 || m_Font->GetKerningValues().empty())
            return 0.0f;
        // Pairs match on both full 16-bit characters.
        const auto found = m_Font->GetKerningValues().find(Font::KerningPair(UInt16(m_PreviousChar), c));
        if (found == m_Font->GetKerningValues().end())
            return 0.0f;
        if (m_Layout.m_FontSize == 0 || FontSize() == 0.0f)
            return found->second;
        // Kerning values are in units of the font's own size: -1 at size 16 becomes -2 for a
        // layout of size 32.
        return PixelRound(float(m_Layout.m_FontSize) * found->second / FontSize());
    }

    void AddGlyph(UInt16 c)
    {
        const int i = m_CharIndex;
        Rectf vert(0, 0, 0, 0), uv(0, 0, 0, 0);
        bool flipped = false;
        float advance = 0.0f;
        if (m_Font != nullptr)
        {
            m_Font->GetCharacterRenderInfo(c, State().size, unsigned(State().style), vert, uv, flipped);
            advance = m_Font->GetCharacterWidth(c, State().size, unsigned(State().style));
        }
        if (m_Layout.m_PixelCorrect)
        {
            advance = std::floor(advance + 0.5f);
            vert.y = std::floor(vert.y + 0.5f);
            vert.x = std::floor(vert.x + 0.5f);
            vert.width = std::floor(vert.width + 0.5f);
            vert.height = std::floor(vert.height + 0.5f);
        }
        m_Pen.x += Kerning(c);

        const size_t v = 4 * size_t(i);
        // vert has y upward from the pen while layout space has y downward, hence the subtraction.
        m_Positions[v + 0] = Vector3f(m_Pen.x + vert.x, m_Pen.y - vert.y, m_Pen.z);
        m_Positions[v + 1] = Vector3f(m_Pen.x + vert.x + vert.width, m_Pen.y - vert.y, m_Pen.z);
        m_Positions[v + 2] = Vector3f(m_Pen.x + vert.x + vert.width, m_Pen.y - (vert.y + vert.height), m_Pen.z);
        m_Positions[v + 3] = Vector3f(m_Pen.x + vert.x, m_Pen.y - (vert.y + vert.height), m_Pen.z);
        m_UVs[v + 0] = Vector2f(uv.x, uv.y + uv.height);
        m_UVs[v + 1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
        m_UVs[v + 2] = Vector2f(uv.x + uv.width, uv.y);
        m_UVs[v + 3] = Vector2f(uv.x, uv.y);
        // Swapping two opposite corners transposes the glyph's image, which suits a glyph stored
        // turned in the texture.
        if (flipped)
            std::swap(m_UVs[v + 0], m_UVs[v + 2]);
        const ColorRGBA32 color = VertexColor();
        for (size_t k = 0; k < 4; ++k)
            m_Colors[v + k] = color;
        AddIndices(i, State().material);

        // The glyph is already written when it turns out too wide, so its whole word moves to the
        // next line. With wrap width 50 and advances of 10, "aa bbb" overflows at its last
        // character: the first line is aligned with width 20, the word moves left by 30 from x =
        // 30 to 0, and the pen goes from 50 to 20 before the glyph's advance is added.
        if (m_Wrap && m_Layout.m_WrapWidth < m_Pen.x + advance)
        {
            // The word has the line to itself, so there is no blank to break at and the line
            // breaks before this character instead.
            if (m_WordStart == m_LineStart)
            {
                m_WordWidth = 0.0f;
                m_WordStart = i;
                m_LineWidthAtBreak = m_WordStartX = m_Pen.x;
            }
            AlignLine(m_LineWidthAtBreak, m_LineStart, m_WordStart - m_LineStart);
            OffsetCharacters(-m_WordStartX, m_LineHeight, m_WordStart, i - m_WordStart + 1);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
            m_LineStart = m_WordStart;
            m_Pen.x -= m_WordStartX;
            m_LineWidth = m_WordWidth;
            m_Pen.y += m_LineHeight;
            m_WordStartX = 0.0f;
            m_PendingSpace = 0.0f;
        }
        m_PreviousChar = c;
        m_WordWidth += advance;
        m_Pen.x += advance;
        // Blanks count towards the line only once a glyph follows, so trailing blanks do not shift
        // centred or right-aligned text.
        m_LineWidth += m_PendingSpace + advance;
        m_PendingSpace = 0.0f;
    }

    void AddSpace()
    {
        DegenerateQuad(m_CharIndex);
        const float advance =
            m_Font != nullptr ? m_Font->GetCharacterWidth(' ', State().size, unsigned(State().style)) : 0.0f;
        // Only the first blank of a run records the width, so the line ends at its last glyph:
        // with advances of 10, "a" and two blanks record 10.
        if (m_PendingSpace == 0.0f)
            m_LineWidthAtBreak = m_Pen.x;
        m_WordStart = m_CharIndex + 1;
        m_PendingSpace += advance;
        m_WordWidth = 0.0f;
        m_Pen.x += advance;
        m_WordStartX = m_Pen.x;
    }

    void AddLineBreak()
    {
        const int i = m_CharIndex;
        DegenerateQuad(i);
        // The count includes the line break itself, so a cursor at the end of the line is aligned
        // with it.
        AlignLine(m_LineWidth, m_LineStart, i - m_LineStart + 1);
        m_Pen.x = 0.0f;
        m_Pen.y += m_LineHeight;
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
        m_LineWidth = 0.0f;
        m_WordStart = m_LineStart = i + 1;
        m_PendingSpace = 0.0f;
    }

    void AddTab()
    {
        const int i = m_CharIndex;
        const float tabSize = m_Layout.m_TabSize;
        if (m_PendingSpace == 0.0f)
            m_LineWidthAtBreak = m_Pen.x;
        m_PendingSpace = 0.0f;
        // The next multiple of the tab size beyond the pen: with 40, a pen at 50 goes to 80, and
        // so does one exactly at 40. A size of 0 leaves the pen in place.
        const float stop = tabSize > 0.0f ? (std::floor(m_Pen.x / tabSize) + 1.0f) * tabSize : m_Pen.x;
        if (!m_Wrap || stop <= m_Layout.m_WrapWidth)
            m_Pen.x = m_LineWidth = stop;
        else
        {
            AlignLine(m_LineWidth, m_LineStart, i - m_LineStart);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
            m_Pen.y += m_LineHeight;
            m_Pen.x = m_LineWidth = tabSize;
            m_MaxLineWidth = std::max(m_MaxLineWidth, tabSize);
            m_LineStart = i + 1;
        }
        DegenerateQuad(i);
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        m_WordStart = i + 1;
    }

    void AlignLine(float width, int first, int count)
    {
        if (m_Layout.m_Alignment == 1)
            OffsetCharacters(PixelRound(-width * 0.5f), 0.0f, first, count);
        else if (m_Layout.m_Alignment == 2)
            OffsetCharacters(-width, 0.0f, first, count);
    }

    // Quads and cursors must move together, or the cursor positions would part from the glyphs.
    // The range is held to 0 to m_CharCount, whose last entry is the closing line break; a count
    // of 0 does nothing.
    void OffsetCharacters(float dx, float dy, int first, int count)
    {
        for (int character = std::max(first, 0); character < first + count && character <= m_CharCount; ++character)
        {
            for (size_t k = 0; k < 4; ++k)
            {
                Vector3f& p = m_Positions[4 * size_t(character) + k];
                p.x += dx;
                p.y += dy;
            }
            Vector2f& cursor = m_Layout.m_CursorPositions[size_t(character)];
            cursor.x += dx;
            cursor.y += dy;
        }
    }

    Rectf GetBounds() const
    {
        // The closing line break has already moved the pen down, so the height is the line count
        // times the line height: three lines of 20 give 60.
        Rectf bounds(0.0f, m_FirstLineOffset, 0.0f, m_Pen.y - m_FirstLineOffset);
        switch (m_Layout.m_Alignment)
        {
        case 0: bounds.width = PixelRound(m_MaxLineWidth); break;
        case 1:
            bounds.x = -PixelRound(m_MaxLineWidth * 0.5f);
            bounds.width = PixelRound(m_MaxLineWidth);
            break;
        case 2:
            bounds.x = -PixelRound(m_MaxLineWidth);
            bounds.width = std::fabs(bounds.x);
            break;
        default: break;
        }
        return bounds;
    }

    void FinishMesh()
    {
        Mesh* mesh = m_Layout.m_Mesh;
        // The sub-mesh number equals the material index, so a material that draws nothing keeps an
        // empty sub-mesh.
        mesh->SetSubMeshCount(UInt32(m_MaterialCount));
        for (int material = 0; material < m_MaterialCount; ++material)
            if (!m_Indices[size_t(material)].empty())
                mesh->SetIndices(m_Indices[size_t(material)].data(), UInt32(m_Indices[size_t(material)].size()),
                                 UInt32(material), kPrimitiveTriangles, kMeshIndicesUInt16);
        const Rectf& b = m_Layout.m_Bounds;
        MinMaxAABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        box.Encapsulate(Vector3f(b.x, b.y, 0.0f));
        box.Encapsulate(Vector3f(b.x + b.width, b.y + b.height, 0.0f));
        mesh->SetBounds(AABB(box));
        // The vertices were written straight through the iterators, so the mesh has to be told
        // that these channels changed.
        mesh->SetChannelsDirty(kTextChannels, false);
    }

    TextLayout& m_Layout;
    Font* m_Font;
    TextFormatChanges m_Changes;
    // Views into the mesh's vertex data, valid from SetupMesh on: nothing re-lays the block out until
    // FinishMesh.
    StrideIterator<Vector3f> m_Positions;
    StrideIterator<ColorRGBA32> m_Colors;
    StrideIterator<Vector2f> m_UVs;
    bool m_SwizzleColors = false;
    std::vector<UInt16> m_Indices[kMaxTextMaterials];
    size_t m_NextChange = 0;
    int m_CharIndex = 0;
    int m_PreviousChar = -1;
    int m_WordStart = 0;
    int m_LineStart = 0;
    int m_CharCount = 0;
    int m_MaterialCount = 1;
    float m_LineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    // Pen x where the glyphs before the last possible break end; AlignLine takes it as the line's
    // width on a wrap.
    float m_LineWidthAtBreak = 0.0f;
    float m_WordStartX = 0.0f;
    float m_PendingSpace = 0.0f;
    float m_MaxLineWidth = 0.0f;
    bool m_Wrap;
    Vector3f m_Pen{0.0f, 0.0f, 0.0f};
    float m_FirstLineOffset = 0.0f;
    TextFormatStack m_FormatStack;
};

void TextLayout::Generate()
{
    TextLayoutBuilder(*this).Generate();
}
