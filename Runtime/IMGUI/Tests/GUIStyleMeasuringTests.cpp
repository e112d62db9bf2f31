// Measuring content with a style over a real dynamic font (DejaVu Sans through FreeType).

#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

namespace
{
class GUIStyleMeasuringTest : public FontTestBase
{
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
        FontAsset().SetLineSpacing(19); // as the asset tool writes it for DejaVu Sans at 16
        m_Style.m_Font = PPtr<Object>(&FontAsset());
        m_Style.m_Padding = {3, 5, 2, 4};
    }
    void TearDown() override
    {
        ClearTextMeshCache(); // the layouts name this test's font
        FontTestBase::TearDown();
    }
    // The advances of the text at the style's size and style, as the font records them.
    float Advances(const UTF16String& text)
    {
        FontAsset().RequestCharactersInTexture(text.data(), text.length(), m_Style.m_FontSize, 0);
        float sum = 0;
        for (int i = 0; i < text.length(); ++i)
            sum += FontAsset().GetCharacterWidth(text[i], m_Style.m_FontSize, 0);
        return sum;
    }

    GUIStyle m_Style;
};

TEST_F(GUIStyleMeasuringTest, SizesAddPaddingAndFixedSizesWin)
{
    GUIContent content;
    content.text = UTF16String("Paint");
    const Vector2f size = m_Style.CalcSize(content);
    const TextLayout* layout = m_Style.GetTextLayout(Rectf(0, 0, 0, 0), content);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(size.x, layout->GetBounds().width + 8);
    EXPECT_EQ(size.y, layout->GetBounds().height + 6);

    m_Style.m_FixedWidth = 50;
    EXPECT_EQ(m_Style.CalcSize(content), Vector2f(50, size.y));
    float minWidth, maxWidth;
    m_Style.CalcMinMaxWidth(content, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 50);
    EXPECT_EQ(maxWidth, 50);

    // Empty content is one line of the font high, for every image position but image only.
    for (int imagePosition : {0, 1, 3})
    {
        m_Style.m_ImagePosition = imagePosition;
        EXPECT_EQ(m_Style.CalcSize(GUIContent()).y, FontAsset().GetLineSpacing() + 6) << imagePosition;
    }
    EXPECT_EQ(m_Style.GetLineHeight(), FontAsset().GetLineSpacing());
}

TEST_F(GUIStyleMeasuringTest, AWrappedTextMayShrinkTo32PixelsAndIsTallerWhenNarrow)
{
    GUIContent content;
    content.text = UTF16String("A long line of text that wraps when it is narrow");
    m_Style.m_WordWrap = true;
    float minWidth, maxWidth;
    m_Style.CalcMinMaxWidth(content, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32 + 8);
    EXPECT_GT(maxWidth, 100);
    EXPECT_GT(m_Style.CalcHeight(content, 60), m_Style.CalcHeight(content, 1000));
    EXPECT_EQ(m_Style.CalcHeight(content, 1000), FontAsset().GetLineSpacing() + 6);
}

// A word-wrapped style measures its content on one line, as it draws it when there is room.
TEST_F(GUIStyleMeasuringTest, AWrappedStyleMeasuresTheSingleLineLayout)
{
    struct
    {
        const char* text;
        RectOffset padding;
        float fixedWidth;
    } const cases[] = {
        {"W", {3, 5, 2, 4}, 0},    {"WW", {3, 5, 2, 4}, 0},      {"WWWW", {3, 5, 2, 4}, 0},
        {"WWWW", {0, 0, 0, 0}, 0}, {"two words", {3, 5, 2, 4}, 0}, {"WWWW", {3, 5, 2, 4}, 50},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        GUIContent content;
        content.text = UTF16String(c.text);
        m_Style.m_Padding = c.padding;
        m_Style.m_FixedWidth = c.fixedWidth;
        m_Style.m_WordWrap = false;
        const Vector2f singleLine = m_Style.CalcSize(content);
        m_Style.m_WordWrap = true;
        EXPECT_EQ(m_Style.CalcSize(content), singleLine);
        EXPECT_EQ(singleLine.y, FontAsset().GetLineSpacing() + float(c.padding.GetVertical()));
    }
}

TEST_F(GUIStyleMeasuringTest, CharactersThatFitAreCountedAtTheStylesSize)
{
    // At a size other than the font's own: the glyphs are requested at the size they are measured at.
    m_Style.m_FontSize = 30;
    const UTF16String text("abcdef");
    const float three = Advances(UTF16String("abc"));
    struct Case
    {
        float width;
        int expected;
    };
    for (const Case& c : {Case{three + 8, 3}, Case{three + 8 - 0.5f, 2}, Case{10000, 6}, Case{0, 0}})
        EXPECT_EQ(m_Style.GetNumCharactersThatFitWithinWidth(text, c.width), c.expected) << c.width;
    EXPECT_EQ(m_Style.GetNumCharactersThatFitWithinWidth(UTF16String(""), 100), 0);

    LogListenerCapture log;
    GUIStyle noFont;
    EXPECT_EQ(noFont.GetNumCharactersThatFitWithinWidth(text, 100), -1);
    EXPECT_TRUE(
        log.Contains("Cannot calculate num characters that fit within width when no font is assigned"));
}
} // namespace

namespace
{
TEST_F(GUIStyleMeasuringTest, TheCursorSitsAfterTheAdvancesOfTheTextBeforeIt)
{
    GUIContent content;
    content.text = UTF16String("Hello");
    m_Style.m_ContentOffset = Vector2f(2, 1);
    const Rectf rect(10, 20, 200, 30);
    const Vector2f start = m_Style.GetCursorPixelPosition(rect, content, 0);
    EXPECT_EQ(start.x, 10 + 3 + 2); // the rect, the left padding, the content offset
    for (int index = 1; index <= 5; ++index)
    {
        const Vector2f position = m_Style.GetCursorPixelPosition(rect, content, index);
        EXPECT_NEAR(position.x - start.x, Advances(UTF16String(content.text.data(), index)), 0.5f) << index;
        EXPECT_EQ(position.y, start.y) << index;
        EXPECT_EQ(m_Style.GetCursorStringIndex(rect, content, position + Vector2f(0.5f, 1)), index) << index;
    }
    // An empty text still has its cursor at the start; a wrapped image-only style has no text at all.
    EXPECT_EQ(m_Style.GetCursorPixelPosition(rect, GUIContent(), 0), start);
    m_Style.m_WordWrap = true;
    m_Style.m_ImagePosition = 2;
    EXPECT_EQ(m_Style.GetCursorPixelPosition(rect, content, 3), Vector2f(0, 0));
    EXPECT_EQ(m_Style.GetCursorStringIndex(rect, content, Vector2f(50, 25)), 0);
}
} // namespace
