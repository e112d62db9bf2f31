// The dynamic font texture: glyphs packed into cells and uploaded (the texels the device holds equal
// the rasterised glyph at each record's uv), turned wide glyphs, padding and spacing, resets, growth
// up to the device's limit, and the rebuild notification.
#include "Runtime/Filters/Misc/GlyphPacker.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>

namespace
{
// Exercises glyph requests on a dynamic font, from the request down to the texels the device
// holds. A test makes the font from a file, may change padding or spacing and reset the texture,
// then calls Request, which fills the font's records and packer and uploads to m_TexelDevice.
// Results are read back from the character records, the packer's placed rectangles and the
// device's copy of the texture, which have to agree. Font, device copy and maxTextureSize are set
// anew for each test, but the rebuild callback and gFontFrameCounter are globals that a test has
// to put back.
class FontTextureTests : public FontTestBase
{
protected:
    // The length is passed as a count of UTF-16 units, so the text needs no terminator. Size 0
    // stands for the font's own size: glyphs requested with 0 are found again under 16, the size
    // MakeDynamicFont sets by default.
    bool Request(const std::u16string& text, int size = 0, unsigned style = kStyleNormal,
                 TextFormatChanges changes = TextFormatChanges())
    {
        return FontAsset().RequestCharactersInTexture(reinterpret_cast<const UInt16*>(text.data()), int(text.size()),
                                                      size, style, std::move(changes));
    }
};
} // namespace

TEST_F(FontTextureTests, TexelsAtEachRecordEqualTheRasterisedGlyph)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    FontAsset().SetCharacterPadding(1);
    // The reset follows the padding and precedes the first request, so the records compared below
    // were packed with a padding of 1.
    ASSERT_TRUE(FontAsset().ResetDynamicTexture());
    EXPECT_EQ(FontAsset().GetGlyphPacker().cellSize, 128u) << "8 x 16 rounded up to a power of two";
    // A 256 x 256 texture in cells of 128 gives 2 x 2 cells.
    EXPECT_EQ(FontAsset().GetGlyphPacker().GetCellCount(), 4u);
    ASSERT_TRUE(Request(u"Wide \u2014 glyphs: gjq_", 0, kStyleNormal));
    ASSERT_TRUE(Request(u"Ab", 30, kStyleBold));

    int flippedCount = 0;
    for (const CharacterInfo& record : FontAsset().GetCharacterRects())
    {
        SCOPED_TRACE(record.index);
        // Rasterised again under the record's own size and style, so the bold pair of size 30 is
        // held against its own bitmaps.
        const RasterizedGlyph glyph =
            FontAsset().RasterizeGlyph(UInt16(record.index), record.size, unsigned(record.style));
        // Strictly wider than high: a square glyph stays upright.
        EXPECT_EQ(record.flipped, glyph.width > glyph.height);
        flippedCount += record.flipped ? 1 : 0;
        // TexelsOf strips the padding and turns a flipped glyph back, and GlyphRows drops the
        // pitch, so both sides are plain rows of the glyph's width.
        EXPECT_EQ(TexelsOf(record), FontTest::GlyphRows(glyph.pixels, glyph.width, glyph.height, glyph.pitch));
        // The quad grows by the padding on every side.
        EXPECT_EQ(record.vert.x, glyph.vert.x - 1.0f);
        EXPECT_EQ(record.vert.width, glyph.vert.width + 2.0f);
        // Heights in vert are negative, so taking 2 away enlarges the quad: a glyph 12 high goes
        // from -12 to -14.
        EXPECT_EQ(record.vert.height, glyph.vert.height - 2.0f);
        // The advance leaves the padding out; adding it would push laid out characters apart.
        EXPECT_EQ(record.width, glyph.advance);
    }
    // Without a turned glyph the flipped branch of TexelsOf would go unused and the comparison
    // above would prove less.
    EXPECT_GE(flippedCount, 2) << "the dash and the underscore are wider than high";
}

TEST_F(FontTextureTests, PaddingAndSpacingWidenTheReservedRectangle)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    FontAsset().SetCharacterPadding(1);
    FontAsset().SetCharacterSpacing(1);
    ASSERT_TRUE(FontAsset().ResetDynamicTexture());
    const RasterizedGlyph glyph = FontAsset().RasterizeGlyph('H', 16, kStyleNormal);
    // The sums below need an upright glyph; a turned one would be stored with width and height
    // swapped.
    ASSERT_LE(glyph.width, glyph.height);
    ASSERT_TRUE(Request(u"H"));
    ASSERT_EQ(FontAsset().GetGlyphPacker().GetPlacedRects().size(), 1u);
    const GlyphPacker::Rect reserved = FontAsset().GetGlyphPacker().GetPlacedRects()[0];
    // Padding counts on both sides and spacing once: 1 + 1 + 1 = 3 more than the bitmap.
    EXPECT_EQ(reserved.width, glyph.width + 3);
    EXPECT_EQ(reserved.height, glyph.height + 3);
    const CharacterInfo& record = FontAsset().GetCharacterRects()[0];
    // Multiplying by the texture's 256 pixels turns uv back into texels. The spacing stays outside
    // the uv, hence 2 here against 3 in the packer. The uv height is negative because uv.y marks
    // the last stored row's edge and the rectangle runs back from it.
    EXPECT_FLOAT_EQ(record.uv.width * 256.0f, float(glyph.width + 2)) << "the uv spans the padded glyph";
    EXPECT_FLOAT_EQ(record.uv.height * 256.0f, -float(glyph.height + 2));
}

TEST_F(FontTextureTests, SpacesAndMissingGlyphsReserveSpaceOnceAndControlsNone)
{
    MakeDynamicFont(FontTest::kLiberationSerif, {"Liberation Serif"}, 16, true);
    TemporaryTestFolder empty;
    UseSystemFontFolder(empty.Path()); // no installed face has Hiragana
    // Taken after the set-up, because the device counts the blanking of a texture as an upload
    // too.
    const int uploadsBefore = m_TexelDevice.GetSubUploadCount();
    ASSERT_TRUE(Request(u" \t\n\u3042"));
    EXPECT_EQ(m_TexelDevice.GetSubUploadCount(), uploadsBefore) << "nothing with pixels";
    ASSERT_EQ(FontAsset().GetCharacterRects().size(), 2u) << "tab and newline are never packed";
    EXPECT_TRUE(FontAsset().GetCharacterInfo(' ', 16, 0));
    EXPECT_GT(FontAsset().GetCharacterWidth(' '), 0.0f);
    // The record exists, as the count of 2 shows, so a failed lookup does not mean that the
    // character was not requested yet.
    EXPECT_FALSE(FontAsset().GetCharacterInfo(0x3042, 16, 0)) << "width 0 still reads as absent";
    // Each reserved a square of the spacing; asking again reserves nothing more.
    EXPECT_EQ(FontAsset().GetGlyphPacker().GetPlacedRects()[1].width, 1);
    ASSERT_TRUE(Request(u"\u3042 \u3042"));
    EXPECT_EQ(FontAsset().GetCharacterRects().size(), 2u);
    EXPECT_EQ(FontAsset().GetGlyphPacker().GetPlacedRects().size(), 2u);
}

TEST_F(FontTextureTests, BitmapFontsAnswerAtOnce)
{
    // MakeDynamicFont is not called, so the font is the plain one SetUp leaves: the request
    // succeeds without a texture and adds no record.
    EXPECT_TRUE(Request(u"anything", 40, kStyleBold));
    EXPECT_TRUE(FontAsset().GetCharacterRects().empty());
}

TEST_F(FontTextureTests, FreePointsOfEqualSumAreTriedLeftFirst)
{
    GlyphPacker packer;
    packer.cellSize = 16;
    int x = 0, y = 0;
    ASSERT_TRUE(packer.Place(5, 5, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The first square leaves the candidates (0, 5) and (5, 0). Both sum to 5, so the smaller x
    // decides and the next square goes to (0, 5).
    const std::vector<GlyphPacker::Point> points(packer.GetFreePoints().begin(), packer.GetFreePoints().end());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 5);
    ASSERT_TRUE(packer.Place(5, 5, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
    // A rectangle slides to the cell's left and top edges from its candidate point.
    GlyphPacker slide;
    slide.cellSize = 16;
    // 4 x 8 at the origin leaves (0, 8) and (4, 0) with the sums 8 and 4, so the next square takes
    // (4, 0).
    ASSERT_TRUE(slide.Place(4, 8, x, y));
    ASSERT_TRUE(slide.Place(4, 4, x, y)); // at (4, 0)
    ASSERT_TRUE(slide.Place(4, 4, x, y)); // (0, 8) comes first: x + y is 8 for both, x 0 first
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 8);
    // The three refusals: left of the cell, past its right edge (15 + 2 = 17 against 16), and over
    // (3, 7), which the 4 x 8 rectangle covers.
    EXPECT_FALSE(slide.RectFits(-1, 0, 1, 1));
    EXPECT_FALSE(slide.RectFits(15, 0, 2, 1));
    EXPECT_FALSE(slide.RectFits(3, 7, 2, 2));
    // Edges may touch: the second rectangle ends at x 8, and 8 + 8 = 16 is the cell's own edge.
    EXPECT_TRUE(slide.RectFits(8, 0, 8, 8));
}

TEST_F(FontTextureTests, AFullTextureIsRebuiltThenGrownAndTheScriptHearsOnce)
{
    // Static so that the lambda can count without a capture. It is zeroed by hand because a static
    // keeps its value if the test runs again in the same process.
    static int s_Callbacks = 0;
    s_Callbacks = 0;
    SetFontTextureRebuiltCallback([](Font&) { ++s_Callbacks; });
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    ASSERT_TRUE(FontAsset().ResetDynamicTexture());
    gFontFrameCounter = 40;
    // 52 glyphs of 56 pixels overflow the four 128-pixel cells: the first failure rebuilds at the same
    // size with the glyphs of this frame, the second grows the texture.
    ASSERT_TRUE(Request(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 56));
    EXPECT_EQ(s_Callbacks, 1);
    EXPECT_EQ(FontAsset().GetGlyphPacker().textureWidth, 256u);
    EXPECT_EQ(FontAsset().GetGlyphPacker().textureHeight, 512u) << "a square texture grows in height first";
    // The cell doubled as well, so 256 x 512 now holds two cells of 256.
    EXPECT_EQ(FontAsset().GetGlyphPacker().cellSize, 256u);
    EXPECT_EQ(Texels().height, 512);
    for (char16_t ch : std::u16string(u"AZaz"))
        EXPECT_TRUE(FontAsset().GetCharacterInfo(UInt16(ch), 56, 0)) << char(ch);
    // Present glyphs cost a lookup: no rebuild, no callback.
    ASSERT_TRUE(Request(u"Zelta", 56));
    EXPECT_EQ(s_Callbacks, 1);
    // Both globals go back, or later tests would still call this counter and start at frame 40.
    SetFontTextureRebuiltCallback(nullptr);
    gFontFrameCounter = 0;
}

TEST_F(FontTextureTests, GrowthStopsAtTheDeviceLimitWhichStaysSticky)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    // From 256 x 256, growth doubles the height of a square texture and otherwise the width.
    // GrowDynamicTexture does not stop at the limit itself: the last step reaches 2048 x 4096,
    // twice the height the device allows.
    const std::pair<UInt32, UInt32> sizes[] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024},
                                               {1024, 2048}, {2048, 2048}, {2048, 4096}};
    for (const auto& size : sizes)
    {
        FontAsset().GrowDynamicTexture(16);
        EXPECT_EQ(FontAsset().GetGlyphPacker().textureWidth, size.first);
        EXPECT_EQ(FontAsset().GetGlyphPacker().textureHeight, size.second);
    }
    LogListenerCapture log;
    // The limit takes effect in the reset, which reports failure and cuts the height back to 2048.
    // That size is allowed, so the second reset has nothing to refuse.
    EXPECT_FALSE(FontAsset().ResetDynamicTexture());
    EXPECT_TRUE(log.Contains("Failed to generate dynamic font texture, because all the needed characters do not "
                             "fit onto a single texture. Try using less text or a smaller font size."));
    EXPECT_EQ(FontAsset().GetGlyphPacker().textureHeight, 2048u);
    EXPECT_TRUE(FontAsset().ResetDynamicTexture()) << "the next reset at the limit succeeds";
    EXPECT_EQ(Texels().width, 2048);
    EXPECT_TRUE(Request(u"ok"));
}

TEST_F(FontTextureTests, MarkupSizesAndStylesChooseEachCharactersGlyph)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    // "a<b>b<size=40>c</size>d</b>e": the tags' characters are skipped.
    const std::u16string text = u"a<b>b<size=40>c</size>d</b>e";
    // Start and length cover the whole tag in UTF-16 units: 1 to 3, 5 to 13, 15 to 21 and 23 to
    // 26. That leaves a, b, c, d and e at 0, 4, 14, 22 and 27.
    TextFormatChange bold;
    bold.start = 1;
    bold.length = 3;
    bold.flags = kFormatBold;
    TextFormatChange size;
    size.start = 5;
    size.length = 9;
    size.flags = kFormatSize;
    size.state.size = 40;
    TextFormatChange closeSize;
    closeSize.start = 15;
    closeSize.length = 7;
    closeSize.flags = kFormatSize | kFormatClosing;
    TextFormatChange closeBold;
    closeBold.start = 23;
    closeBold.length = 4;
    closeBold.flags = kFormatBold | kFormatClosing;
    ASSERT_TRUE(Request(text, 0, kStyleNormal, {bold, size, closeSize, closeBold}));
    EXPECT_TRUE(FontAsset().GetCharacterInfo('a', 16, 0));
    EXPECT_TRUE(FontAsset().GetCharacterInfo('b', 16, kStyleBold));
    EXPECT_TRUE(FontAsset().GetCharacterInfo('c', 40, kStyleBold));
    // Closing the size brings back 16 while the bold around it stays open.
    EXPECT_TRUE(FontAsset().GetCharacterInfo('d', 16, kStyleBold));
    EXPECT_TRUE(FontAsset().GetCharacterInfo('e', 16, 0));
    EXPECT_FALSE(FontAsset().GetCharacterInfo('<', 16, 0));
    // Five in total, so the letters inside the tags, such as a normal b of size 16, added none.
    EXPECT_EQ(FontAsset().GetCharacterRects().size(), 5u);

    // A size no texture can hold asks for the largest one instead; below 0 is the font's size.
    TextFormatChange huge = size;
    huge.start = 0;
    // A change of length 0 skips no characters, so the x at index 0 is itself requested at the
    // changed size.
    huge.length = 0;
    huge.state.size = 1 << 30;
    TextFormatChange negative = huge;
    negative.start = 1;
    negative.state.size = -5;
    GetGraphicsCaps().maxTextureSize = 512;
    EXPECT_FALSE(Request(u"xy", 0, kStyleNormal, {huge})) << "a 512-pixel glyph fits no 512-pixel texture";
    ASSERT_TRUE(FontAsset().ResetDynamicTexture());
    ASSERT_TRUE(Request(u"y", 0, kStyleNormal, {negative}));
    EXPECT_TRUE(FontAsset().GetCharacterInfo('y', 16, 0));
}

TEST_F(FontTextureTests, NewFontNamesResetTheTextureAndTheSameNamesDoNot)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    ASSERT_TRUE(Request(u"abc"));
    // A reset blanks the texture with one upload over its whole area, while the glyphs of abc
    // arrive as partial ones. Saving the count leaves the set-up's resets out of the comparison.
    const int resets = m_TexelDevice.GetWholeUploadCount();
    FontAsset().SetFontNames(FontAsset().GetFontNames());
    EXPECT_EQ(m_TexelDevice.GetWholeUploadCount(), resets);
    EXPECT_EQ(FontAsset().GetCharacterRects().size(), 3u);
    FontAsset().SetFontNames({"Liberation Sans"});
    EXPECT_EQ(m_TexelDevice.GetWholeUploadCount(), resets + 1);
    // The old records describe glyphs of the former face at places now blanked, so they have to go
    // with the texels.
    EXPECT_TRUE(FontAsset().GetCharacterRects().empty());
}
