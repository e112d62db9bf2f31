// A dynamic font's faces and glyphs: the faces of its own data, and each glyph rendered by FreeType
// into 8-bit coverage.
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFaces.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Utilities/LogAssert.h"

#include <freetype/ftbitmap.h>

#include <algorithm>
#include <cmath>

namespace
{
int FaceStyle(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? kStyleBold : 0) |
           ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? kStyleItalic : 0);
}

FT_Face OpenMemoryFace(const Font::FontData& data)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                           &face) != 0)
        return nullptr;
    return face;
}

// The slot's bitmap as 8-bit coverage: as it is, or converted with 0..n-1 grey levels stretched to
// 0..255.
const FT_Bitmap* CoverageBitmap(FT_GlyphSlot slot)
{
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        return &slot->bitmap;
    FT_Bitmap* converted = GetGlyphConversionBitmap();
    if (FT_Bitmap_Convert(GetFreeTypeLibrary(), &slot->bitmap, converted, 4) != 0)
        return nullptr;
    if (converted->num_grays != 256 && converted->num_grays > 1)
    {
        // Only the glyph's own bytes: the padding at the end of each row keeps whatever an earlier
        // conversion left there, which stretched again would not fit a byte.
        const float factor = (1.0f / float(converted->num_grays - 1)) * 255.0f;
        const size_t pitch = size_t(std::abs(converted->pitch));
        for (size_t row = 0; row < converted->rows; ++row)
            for (size_t x = 0; x < converted->width; ++x)
            {
                UInt8& value = converted->buffer[row * pitch + x];
                value = UInt8(std::min(float(value) * factor, 255.0f));
            }
    }
    return converted;
}
} // namespace

float RoundGlyphAdvance(long advance)
{
    return std::floor(float(advance) / 64.0f + 0.5f);
}

void Font::LoadMemoryFaces()
{
    if (m_FontData.empty())
        return;
    m_FaceCache.Clear();
    FT_Face face = OpenMemoryFace(m_FontData);
    if (face == nullptr)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return;
    }
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = FaceStyle(face);
    m_FaceCache.Store(FontFaceKey(family, style), face);
    // A bold or italic file also answers requests for the normal style.
    if (style != 0)
        if (FT_Face normal = OpenMemoryFace(m_FontData))
            m_FaceCache.Store(FontFaceKey(family, 0), normal);
}

RasterizedGlyph Font::RasterizeGlyph(UInt16 ch, int size, unsigned style)
{
    RasterizedGlyph glyph;
    if (size == 0)
        size = m_FontSize;
    FT_Face face = FindFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, int(style), ch);
    if (face == nullptr)
    {
        // The built-in font's own faces serve through the fallback names.
        Font* builtin = GetBuiltinDefaultFont();
        if (builtin != nullptr && builtin != this)
            face = FindFaceForCharacter(builtin->m_FaceCache, m_FontNames, builtin->m_FallbackFonts, int(style), ch);
        if (face == nullptr)
            return glyph;
    }

    const int faceStyle = FaceStyle(face);
    FT_Matrix transform;
    transform.xx = (style & kStyleBold) != 0 && (faceStyle & kStyleBold) == 0 ? 0x14000 : 0x10000;
    transform.xy = (style & kStyleItalic) != 0 && (faceStyle & kStyleItalic) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * 64.0f), 72, 72);

    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (index == 0)
        return glyph;
    const int flags = GetGlyphLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return glyph;
    const FT_Bitmap* bitmap = CoverageBitmap(slot);
    if (bitmap == nullptr)
        return glyph;

    glyph.width = int(bitmap->width);
    glyph.height = int(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    glyph.vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(bitmap->width),
                       -float(bitmap->rows));
    glyph.advance = RoundGlyphAdvance(slot->metrics.horiAdvance);
    if (glyph.width != 0 && glyph.height != 0)
        glyph.pixels = bitmap->buffer;
    return glyph;
}
