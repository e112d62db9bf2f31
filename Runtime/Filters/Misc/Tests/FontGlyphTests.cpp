// Faces and glyphs of dynamic fonts: FreeType's own rendering as the oracle, synthetic bold and
// italic, the face search by name and style, the fallbacks, and a library that failed to start.
#include "Runtime/Filters/Misc/FontFaces.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// What FreeType itself renders for the character: the face of the file at size pixels, with the
// engine's synthetic transform, one-bit glyphs widened to 0 and 255 here bit by bit.
struct ReferenceGlyph
{
    std::vector<UInt8> rows;
    int width = 0, height = 0, left = 0, top = 0;
    long advance = 0;
};

ReferenceGlyph RenderWithFreeType(const char* path, UInt16 ch, int size, bool stretch, bool shear, bool mono,
                                  int loadFlags)
{
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
    FT_Matrix matrix = {stretch ? 0x14000 : 0x10000, shear ? 0x4000 : 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), loadFlags), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.advance = face->glyph->metrics.horiAdvance;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
        {
            const UInt8* row = bitmap.buffer + y * bitmap.pitch;
            glyph.rows.push_back(mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x]);
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

class FontGlyphTests : public FontTestBase
{
protected:
    void ExpectGlyphEquals(UInt16 ch, int size, unsigned style, const ReferenceGlyph& reference)
    {
        const RasterizedGlyph glyph = FontAsset().RasterizeGlyph(ch, size, style);
        ASSERT_EQ(glyph.width, reference.width);
        ASSERT_EQ(glyph.height, reference.height);
        EXPECT_EQ(FontTest::GlyphRows(glyph.pixels, glyph.width, glyph.height, glyph.pitch), reference.rows);
        EXPECT_EQ(glyph.vert.x, float(reference.left));
        EXPECT_EQ(glyph.vert.y, float(reference.top) - FontAsset().GetAscent());
        EXPECT_EQ(glyph.vert.width, float(reference.width));
        EXPECT_EQ(glyph.vert.height, -float(reference.height));
        EXPECT_EQ(glyph.advance, RoundGlyphAdvance(reference.advance));
    }
};
} // namespace

TEST_F(FontGlyphTests, GlyphsEqualFreeTypesOwnRendering)
{
    // No installed font may answer the styles: bold and italic are synthesised from the font's data.
    TemporaryTestFolder empty;
    UseSystemFontFolder(empty.Path());
    struct Mode
    {
        const char* label;
        int renderingMode;
        unsigned style;
        bool mono;
        int loadFlags;
    };
    const Mode modes[] = {{"regular, unhinted", 0, kStyleNormal, false, FT_LOAD_NO_HINTING},
                          {"synthetic bold, hinted", 1, kStyleBold, false, FT_LOAD_DEFAULT},
                          {"synthetic bold italic", 0, kStyleBoldAndItalic, false, FT_LOAD_NO_HINTING},
                          {"mono", 2, kStyleNormal, true, FT_LOAD_TARGET_MONO}};
    const std::pair<const char*, const char*> fonts[] = {{FontTest::kDejaVuSans, "DejaVu Sans"},
                                                         {FontTest::kLiberationSerif, "Liberation Serif"}};
    for (const auto& file : fonts)
    {
        MakeDynamicFont(file.first, {file.second});
        FontAsset().SetAscent(3.0f);
        for (const Mode& mode : modes)
            for (int size : {8, 13, 24, 64})
                for (UInt16 ch : {UInt16('g'), UInt16('W'), UInt16(0xE9)})
                {
                    SCOPED_TRACE(std::string(file.second) + ", " + mode.label + ", size " + std::to_string(size) +
                                 ", character " + std::to_string(ch));
                    FontAsset().SetFontRenderingMode(mode.renderingMode);
                    ExpectGlyphEquals(ch, size, mode.style,
                                      RenderWithFreeType(file.first, ch, size, (mode.style & kStyleBold) != 0,
                                                         (mode.style & kStyleItalic) != 0, mode.mono,
                                                         mode.loadFlags));
                }
    }
}

TEST_F(FontGlyphTests, SizeZeroIsTheFontsSizeAndASpaceKeepsItsAdvance)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 20);
    ExpectGlyphEquals('k', 0, kStyleNormal,
                      RenderWithFreeType(FontTest::kDejaVuSans, 'k', 20, false, false, false, FT_LOAD_NO_HINTING));
    const RasterizedGlyph space = FontAsset().RasterizeGlyph(' ', 20, kStyleNormal);
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_EQ(space.width * space.height, 0);
    EXPECT_EQ(space.advance,
              RoundGlyphAdvance(RenderWithFreeType(FontTest::kDejaVuSans, ' ', 20, false, false, false,
                                                   FT_LOAD_NO_HINTING)
                                    .advance));
    EXPECT_GT(space.advance, 0.0f);
}

TEST_F(FontGlyphTests, AdvancesRoundHalfUp)
{
    const std::pair<long, float> cases[] = {{480, 8.0f}, {479, 7.0f}, {0, 0.0f}, {32, 1.0f}, {31, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundGlyphAdvance(c.first), c.second) << c.first;
}

TEST_F(FontGlyphTests, FamilyNameWithBoldFindsTheInstalledBoldFace)
{
    // No data of its own: the installed fonts answer, and "DejaVu Sans Bold" is the family in bold.
    MakeDynamicFont(nullptr, {"DejaVu Sans Bold"});
    ExpectGlyphEquals('R', 24, kStyleNormal,
                      RenderWithFreeType(FontTest::kDejaVuSansBold, 'R', 24, false, false, false,
                                         FT_LOAD_NO_HINTING));
    // A bold request of it needs no synthesis either.
    ExpectGlyphEquals('R', 24, kStyleBold,
                      RenderWithFreeType(FontTest::kDejaVuSansBold, 'R', 24, false, false, false,
                                         FT_LOAD_NO_HINTING));
}

TEST_F(FontGlyphTests, CharactersNoNamedFaceHasComeFromTheFallbackNames)
{
    // Installed: DejaVu Sans alone. Liberation Serif has no Hiragana; the search ends at the built-in
    // face's family, DejaVu Sans, which has none either: the glyph is empty.
    TemporaryTestFolder installed;
    std::filesystem::create_symlink(FontTest::kDejaVuSans, installed / "DejaVuSans.ttf");
    UseSystemFontFolder(installed.Path());
    MakeDynamicFont(FontTest::kLiberationSerif, {"Liberation Serif"});
    const RasterizedGlyph missing = FontAsset().RasterizeGlyph(0x3042, 16, kStyleNormal);
    EXPECT_EQ(missing.pixels, nullptr);
    EXPECT_EQ(missing.advance, 0.0f);
    // An arrow that Liberation Serif lacks and DejaVu Sans has comes from the last fallback name.
    ExpectGlyphEquals(0x21E8, 16, kStyleNormal,
                      RenderWithFreeType(FontTest::kDejaVuSans, 0x21E8, 16, false, false, false,
                                         FT_LOAD_NO_HINTING));
}

TEST_F(FontGlyphTests, DataThatIsNoFontIsReported)
{
    LogListenerCapture log;
    Font& font = FontAsset();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontSize(16);
    font.SetFontData(Font::FontData(100, 'x'));
    font.SetFontNames({"DejaVu Sans"});
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Contains("Failed to load font from memory"));
    // The name's installed font still serves.
    EXPECT_NE(font.RasterizeGlyph('a', 16, kStyleNormal).pixels, nullptr);
}

TEST_F(FontGlyphTests, MemoryFacesPutTheirFamilyFirstAndServeTheNormalStyle)
{
    TemporaryTestFolder empty;
    UseSystemFontFolder(empty.Path());
    MakeDynamicFont(FontTest::kDejaVuSansBold, {"Arial"});
    EXPECT_EQ(FontAsset().GetFontNames(), Font::FontNames({"DejaVu Sans", "Arial"}));
    // The bold file answers normal requests too, and unsynthesised.
    ExpectGlyphEquals('x', 16, kStyleNormal,
                      RenderWithFreeType(FontTest::kDejaVuSansBold, 'x', 16, false, false, false,
                                         FT_LOAD_NO_HINTING));
    // Waking again reopens the faces (the old ones are closed first) without naming the family twice.
    FontAsset().AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(FontAsset().GetFontNames(), Font::FontNames({"DejaVu Sans", "Arial"}));
    ExpectGlyphEquals('x', 16, kStyleBold,
                      RenderWithFreeType(FontTest::kDejaVuSansBold, 'x', 16, false, false, false,
                                         FT_LOAD_NO_HINTING));
}

TEST_F(FontGlyphTests, RenderingModesGiveTheirLoadFlags)
{
    LogListenerCapture log;
    EXPECT_EQ(GetGlyphLoadFlags(0), FT_LOAD_NO_HINTING);
    EXPECT_EQ(GetGlyphLoadFlags(1), FT_LOAD_DEFAULT);
    EXPECT_EQ(GetGlyphLoadFlags(2), FT_LOAD_TARGET_MONO);
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(GetGlyphLoadFlags(7), FT_LOAD_NO_HINTING);
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
    // Mode 3 follows the desktop: the registry's setting, else fontconfig's antialiasing (on here).
    ResetFontSmoothingForTests();
    EXPECT_EQ(GetGlyphLoadFlags(3), FT_LOAD_DEFAULT);
}

TEST_F(FontGlyphTests, FreeTypeThatFailsToStartIsNeverCalled)
{
    CleanupDynamicFonts();
    SetFreeTypeInitFunctionForTests([](FT_Library*) -> FT_Error { return FT_Err_Out_Of_Memory; });
    LogListenerCapture log;
    InitializeDynamicFonts();
    EXPECT_TRUE(log.Contains("Could not initialize FreeType"));
    EXPECT_EQ(GetFreeTypeLibrary(), nullptr);
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"});
    const RasterizedGlyph glyph = FontAsset().RasterizeGlyph('a', 16, kStyleNormal);
    EXPECT_EQ(glyph.pixels, nullptr);
    EXPECT_EQ(glyph.advance, 0.0f);
    CleanupDynamicFonts(); // nothing to release

    SetFreeTypeInitFunctionForTests(nullptr);
    InitializeDynamicFonts();
    ASSERT_NE(GetFreeTypeLibrary(), nullptr);
    FontAsset().AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(FontAsset().RasterizeGlyph('a', 16, kStyleNormal).pixels, nullptr);
}

// The engine can start again in one process: the second start replaces the library (the sanitizer
// build's leak check sees a lost one); the faces of the first are retired and open again on waking.
TEST_F(FontGlyphTests, StartingAgainReplacesTheLibraryAndRetiresItsFaces)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"});
    ASSERT_NE(FontAsset().RasterizeGlyph('a', 16, kStyleNormal).pixels, nullptr);
    const unsigned generation = GetFreeTypeGeneration();
    InitializeDynamicFonts();
    ASSERT_NE(GetFreeTypeLibrary(), nullptr);
    EXPECT_EQ(GetFreeTypeGeneration(), generation + 1);
    FontAsset().AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(FontAsset().RasterizeGlyph('a', 16, kStyleNormal).pixels, nullptr);
}

TEST_F(FontGlyphTests, CutOrGarbageFontDataLogsAndDrawsNothing)
{
    TemporaryTestFolder empty;
    UseSystemFontFolder(empty.Path()); // nothing installed may stand in for the damaged data
    const Font::FontData whole = FontTest::ReadFontFile(FontTest::kDejaVuSans);
    Font::FontData garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 131 + 7);
    const Font::FontData cases[] = {Font::FontData(whole.begin(), whole.begin() + 12),
                                    Font::FontData(whole.begin(), whole.begin() + 20000), garbage};
    for (const Font::FontData& data : cases)
    {
        SCOPED_TRACE(data.size());
        LogListenerCapture log;
        Font& font = FontAsset();
        font.SetConvertCase(Font::kDynamicFont);
        font.SetFontSize(16);
        font.SetFontData(data);
        font.SetFontNames({"Damaged"});
        font.AwakeFromLoad(kDefaultAwakeFromLoad);
        for (UInt16 ch : {UInt16('A'), UInt16('g'), UInt16(0xE9)})
        {
            const RasterizedGlyph glyph = font.RasterizeGlyph(ch, 16, kStyleNormal);
            EXPECT_EQ(glyph.pixels, nullptr) << ch;
        }
        // A face FreeType opened from the cut file may still fail each glyph; one it refused is logged.
        if (FontAsset().GetFaceCache().IsEmpty())
        {
            EXPECT_TRUE(log.Contains("Failed to load font from memory"));
        }
    }
}
