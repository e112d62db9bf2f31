/*
 * Turns the description of a font made from a font file into plain field assignments. Expansion
 * sorts the description's keys, reads the file into memory, opens it with FreeType and derives the
 * size-dependent fields from the face. Without characters it then stores the file's bytes; with
 * them it rasterises the glyphs, packs them into a new texture and adds their records and kerning.
 * The expanding call relies on a "ttf" key being present, so the check for one comes first. The
 * FreeType face and library are released on each path after they open.
 */
#include "Tools/assettool/FontBuild.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/UTF16String.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/assettool/Description.h"

#include <ft2build.h>
#include <freetype/freetype.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Returns false so that a failing caller can report and return in one statement.
bool FontError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

DescriptionValue RectValue(float x, float y, float width, float height)
{
    return RecordValue(
        {{"x", NumberValue(x)}, {"y", NumberValue(y)}, {"width", NumberValue(width)}, {"height", NumberValue(height)}});
}

// One rendered glyph of a bitmap font, its rows copied out of FreeType's slot.
struct BitmapGlyph
{
    UInt16 ch;
    int width, height, left, top;
    float advance;
    std::vector<UInt8> rows;
    int x = 0, y = 0; // in the texture
};

const int kBitmapFontTextureWidth = 256;
const int kBitmapGlyphSpacing = 1;

// The glyphs on shelves of a texture 256 pixels wide (wider when a glyph is), as high as the smallest
// power of two that holds them; the texture and the records follow the dynamic font's layout.
bool BuildBitmapFont(FT_Face face, const UTF16String& characters, int size, float ascent, const std::string& name,
                     const std::string& sourceName, DescriptionObject& expanded, ExpandedFont& extra, int line)
{
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel: size 16 is passed as
    // 1024. A width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72);
    std::vector<BitmapGlyph> glyphs;
    int width = kBitmapFontTextureWidth;
    for (int i = 0; i < characters.length(); ++i)
    {
        const UInt16 ch = characters[i];
        // A repeated character keeps its first glyph, so each one gets a single record and a
        // single place in the texture.
        if (std::any_of(glyphs.begin(), glyphs.end(), [&](const BitmapGlyph& g) { return g.ch == ch; }))
            continue;
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        // Index 0 is the face's missing glyph. A character without a glyph, or one that fails to
        // load or render, is left out and the build goes on.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        BitmapGlyph glyph{ch, int(bitmap.width), int(bitmap.rows), face->glyph->bitmap_left, face->glyph->bitmap_top,
                          RoundGlyphAdvance(face->glyph->metrics.horiAdvance), {}};
        // The next load overwrites the slot, hence the copy. Rows lie pitch bytes apart in
        // FreeType's buffer but are packed at glyph.width here, which the copy into the texture
        // relies on.
        for (int y = 0; y < glyph.height; ++y)
            glyph.rows.insert(glyph.rows.end(), bitmap.buffer + y * bitmap.pitch,
                              bitmap.buffer + y * bitmap.pitch + glyph.width);
        width = std::max(width, glyph.width + kBitmapGlyphSpacing);
        glyphs.push_back(std::move(glyph));
    }
    int x = 0, y = 0, shelf = 0;
    for (BitmapGlyph& glyph : glyphs)
    {
        // Starts a new shelf below the tallest glyph of the current one. With a width of 256 and
        // glyphs 100 wide, x goes 0, 101, 202; the third would end at 302, so it moves to x = 0.
        if (x + glyph.width > width)
        {
            x = 0;
            y += shelf + kBitmapGlyphSpacing;
            shelf = 0;
        }
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + kBitmapGlyphSpacing;
        shelf = std::max(shelf, glyph.height);
    }
    // The last shelf has not been added to y yet. With y = 21 and shelf = 18 the glyphs need 39
    // rows and height becomes 64; with no glyphs it stays 1.
    int height = 1;
    while (height < y + shelf)
        height *= 2;

    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetName(name.c_str());
    if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
    {
        // The texture has not been handed to the caller yet, so it must be destroyed here.
        DeleteObjectInternal(texture);
        return FontError(sourceName, line, "the glyphs need a texture of " + std::to_string(width) + " x " +
                                         std::to_string(height) + " pixels, more than a texture holds");
    }
    UInt8* texels = texture->GetRawImageData();
    // Clears the gaps between glyphs and the unused rest; an Alpha8 texel is one byte.
    std::memset(texels, 0, size_t(width) * size_t(height));
    DescriptionAssignment records = AssignmentAt("m_CharacterRects", line);
    records.value.kind = DescriptionValue::kArray;
    for (const BitmapGlyph& glyph : glyphs)
    {
        for (int row = 0; row < glyph.height; ++row)
            std::memcpy(texels + size_t(glyph.y + row) * size_t(width) + size_t(glyph.x),
                        glyph.rows.data() + size_t(row) * size_t(glyph.width), size_t(glyph.width));
        // Both rectangles start at the glyph's bottom edge and have a negative height. A glyph 10
        // high at y = 21 in a texture 64 high gets v = 31/64 and height -10/64, ending at 21/64.
        // In vert, y is measured from the ascent line: top 12 and ascent 15 give -3, with height
        // -10.
        records.value.elements.push_back(RecordValue(
            {{"index", NumberValue(glyph.ch)},
             {"uv", RectValue(float(glyph.x) / float(width), float(glyph.y + glyph.height) / float(height),
                              float(glyph.width) / float(width), -float(glyph.height) / float(height))},
             {"vert", RectValue(float(glyph.left), float(glyph.top) - ascent, float(glyph.width), -float(glyph.height))},
             {"width", NumberValue(glyph.advance)},
             {"flipped", NumberValue(0)}}));
    }
    expanded.assignments.push_back(records);

    // The face's kerning between the font's characters, at its size.
    if (FT_HAS_KERNING(face))
    {
        DescriptionAssignment kerning = AssignmentAt("m_KerningValues", line);
        kerning.value.kind = DescriptionValue::kArray;
        // Pairs are ordered and include a character with itself, as kerning for "AV" and "VA" can
        // differ. Pairs with no kerning get no entry.
        for (const BitmapGlyph& first : glyphs)
            for (const BitmapGlyph& second : glyphs)
            {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.ch), FT_Get_Char_Index(face, second.ch),
                                   FT_KERNING_UNFITTED, &delta) != 0 || delta.x == 0)
                    continue;
                // Unfitted kerning is in 1/64 pixel and not rounded to whole pixels: a delta of
                // -32 is stored as -0.5.
                kerning.value.elements.push_back(RecordValue(
                    {{"first", RecordValue({{"first", NumberValue(first.ch)}, {"second", NumberValue(second.ch)}})},
                     {"second", NumberValue(double(delta.x) / 64.0)}}));
            }
        expanded.assignments.push_back(kerning);
    }
    // Set only on success; from here the texture is the caller's to destroy.
    extra.texture = texture;
    return true;
}
} // namespace

bool IsFontFileDescription(const DescriptionObject& object)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == "ttf")
            return true;
    return false;
}

// `expanded` must not be the same object as `object`: its assignments are cleared while the
// pointers below refer to those of `object`.
bool ExpandFontFileDescription(const DescriptionObject& object, const std::string& sourceName,
                               DescriptionObject& expanded, ExpandedFont& extra)
{
    expanded = object;
    expanded.assignments.clear();
    const DescriptionAssignment* file = nullptr;
    const DescriptionAssignment* size = nullptr;
    const DescriptionAssignment* characters = nullptr;
    const DescriptionAssignment* texture = nullptr;
    bool namesGiven = false;
    std::string name;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        // The last of several equal keys wins. Keys not consumed here pass through in their order,
        // ahead of the derived fields.
        if (assignment.path == "ttf")
            file = &assignment;
        else if (assignment.path == "size")
            size = &assignment;
        else if (assignment.path == "characters")
            characters = &assignment;
        else if (assignment.path == "texture")
            texture = &assignment;
        else
        {
            namesGiven = namesGiven || assignment.path == "m_FontNames";
            if (assignment.path == "m_Name" && assignment.value.kind == DescriptionValue::kString)
                name = assignment.value.text;
            expanded.assignments.push_back(assignment);
        }
    }
    // The texture reference arrives as a record of two fields: the first must be 0, for this file,
    // and the second is the path ID.
    if (characters != nullptr &&
        (characters->value.kind != DescriptionValue::kString || texture == nullptr ||
         texture->value.kind != DescriptionValue::kRecord || texture->value.fields.size() != 2 ||
         texture->value.fields[0].value.integer != 0))
        return FontError(sourceName, characters->line,
                         "a bitmap font needs characters = \"...\" and texture = @P, a path ID of this file");
    if (file->value.kind != DescriptionValue::kString)
        return FontError(sourceName, file->line, "ttf needs a file name");
    if (size == nullptr || size->value.kind != DescriptionValue::kNumber || !size->value.isInteger ||
        size->value.integer < 1 || size->value.integer > 4096)
        return FontError(sourceName, object.line, "a font from a file needs a size of 1 to 4096 pixels");

    const std::string path = ResolveDescriptionPath(file->value.text, sourceName);
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.good() && !stream.eof())
        return FontError(sourceName, file->line, "cannot read " + path);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return FontError(sourceName, file->line, "FreeType did not start");
    // FreeType does not copy the memory, so `bytes` must outlive the face.
    const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                           FT_Long(bytes.size()), 0, &face) == 0;
    // The calculation below divides by units_per_EM, and the family name may become the font's
    // name, so neither can be missing.
    if (!opened || face->units_per_EM == 0 || face->family_name == nullptr)
    {
        if (opened)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return FontError(sourceName, file->line, path + " is not a scalable font with a family name");
    }
    const double pixels = double(size->value.integer);
    // Converts font units to pixels: at size 16 with 2048 units per em, an ascender of 1900 gives
    // 1900 * 16 / 2048 = 14.84.
    const double perUnit = pixels / double(face->units_per_EM);
    const int line = file->line;
    const double ascent = double(face->ascender) * perUnit;
    expanded.assignments.push_back(NumberAssignment("m_FontSize", pixels, false, line));
    expanded.assignments.push_back(NumberAssignment("m_Ascent", ascent, false, line));
    expanded.assignments.push_back(NumberAssignment("m_LineSpacing", double(face->height) * perUnit, false, line));
    if (characters != nullptr)
    {
        expanded.assignments.push_back(NumberAssignment("m_ConvertCase", 0, true, line));
        // The field keeps the reference as given, and texturePathID comes from the same value, so
        // the font points at the texture the caller writes there.
        DescriptionAssignment textureField = *texture;
        textureField.path = "m_Texture";
        expanded.assignments.push_back(textureField);
        extra.texturePathID = SInt32(texture->value.fields[1].value.integer);
        const bool built = BuildBitmapFont(face, UTF16String(characters->value.text.c_str()),
                                           int(size->value.integer), float(ascent), name, sourceName, expanded,
                                           extra, line);
        // The glyph rows are already copied into the texture, so the face can go whether or not
        // the build succeeded.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return built;
    }
    expanded.assignments.push_back(NumberAssignment("m_ConvertCase", -2, true, line));
    expanded.assignments.push_back(StringAssignment("m_FontData", bytes, line));
    // Font names given in the description take precedence over the face's family.
    if (!namesGiven)
    {
        DescriptionAssignment names = AssignmentAt("m_FontNames", line);
        names.value.kind = DescriptionValue::kArray;
        DescriptionValue family;
        family.kind = DescriptionValue::kString;
        // Copied into the value's own string, because family_name belongs to the face and goes
        // with it.
        family.text = face->family_name;
        family.line = line;
        names.value.elements.push_back(family);
        expanded.assignments.push_back(names);
    }
    // The face goes first: closing the library also destroys any faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
