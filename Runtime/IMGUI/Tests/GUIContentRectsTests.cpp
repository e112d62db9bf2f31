// Placing a control's image and text inside its padded rect.

#include "Runtime/IMGUI/GUIContentRects.h"

#include <gtest/gtest.h>

namespace
{
// Results are compared exactly, which works because the expected coordinates and sizes come out as
// whole numbers; a row that needs fractions would need a tolerance.
TEST(GUIContentRectsTest, ImagesScaleDownToFitAndTheBlockFollowsTheAlignment)
{
    // alignment runs row by row from the upper left: the rows below use 0 for upper left, 1 for
    // top centre, 4 for the middle and 8 for lower right.
    struct Case
    {
        const char* what;
        Rectf content;
        Vector2f image, text;
        int imagePosition, alignment;
        Rectf imageRect, textRect;
        Vector2f total;
    };
    // A part that is not shown must come back as this zero rect, not as an empty rect at the
    // content's origin; the lower right row, whose content starts at (10, 10), tells the two
    // apart.
    const Rectf none(0, 0, 0, 0);
    // For the image above, each part is centred on its own: (100 - 32) / 2 = 34 and (100 - 50) / 2
    // = 25. The text starts at y 32 with no gap, and the total is the wider width by the summed
    // heights, 50 x 42.
    const Case cases[] = {
        // min(32/64, 20/64): the image shrinks to 20 x 20 and leaves a pixel before the text.
        {"image left", Rectf(5, 7, 120, 32), Vector2f(64, 64), Vector2f(100, 16), kImageLeft, 0,
         Rectf(5, 7, 20, 20), Rectf(26, 9, 100, 16), Vector2f(120, 20)},
        {"image left, no image", Rectf(0, 0, 120, 32), Vector2f(0, 0), Vector2f(100, 16), kImageLeft, 0, none,
         Rectf(0, 0, 100, 16), Vector2f(100, 16)},
        // Centred, the origin rounded to whole pixels: (101 - 40) / 2 + 0.5 -> 31, (51 - 13) / 2 + 0.5 -> 19.
        {"text centred", Rectf(0, 0, 101, 51), Vector2f(0, 0), Vector2f(40, 13), kTextOnly, 4, none,
         Rectf(31, 19, 40, 13), Vector2f(40, 13)},
        {"lower right", Rectf(10, 10, 100, 50), Vector2f(0, 0), Vector2f(40, 10), kTextOnly, 8, none,
         Rectf(70, 50, 40, 10), Vector2f(40, 10)},
        {"image above, centred", Rectf(0, 0, 100, 100), Vector2f(32, 32), Vector2f(50, 10), kImageAbove, 1,
         Rectf(34, 0, 32, 32), Rectf(25, 32, 50, 10), Vector2f(50, 42)},
        {"image only, never scaled up", Rectf(0, 0, 100, 100), Vector2f(32, 16), Vector2f(50, 10), kImageOnly,
         0, Rectf(0, 0, 32, 16), none, Vector2f(32, 16)},
        {"image only, scaled down", Rectf(0, 0, 16, 100), Vector2f(32, 16), Vector2f(0, 0), kImageOnly, 0,
         Rectf(0, 0, 16, 8), none, Vector2f(16, 8)},
        {"text only ignores the image", Rectf(0, 0, 100, 100), Vector2f(32, 16), Vector2f(50, 10), kTextOnly,
         0, none, Rectf(0, 0, 50, 10), Vector2f(50, 10)},
    };
    for (const Case& c : cases)
    {
        const GUIContentRects rects =
            CalcContentRects(c.content, c.image, c.text, c.imagePosition, c.alignment, Vector2f(0, 0));
        EXPECT_EQ(rects.imageRect, c.imageRect) << c.what;
        EXPECT_EQ(rects.textRect, c.textRect) << c.what;
        EXPECT_EQ(rects.totalSize, c.total) << c.what;
    }
}

// The offset is added after alignment, so upper-left text moves from (0, 0) to (3, 4) and keeps
// its size.
TEST(GUIContentRectsTest, TheContentOffsetMovesTheBlock)
{
    const GUIContentRects rects = CalcContentRects(Rectf(0, 0, 100, 20), Vector2f(0, 0), Vector2f(10, 10),
                                                   kTextOnly, 0, Vector2f(3, 4));
    EXPECT_EQ(rects.textRect, Rectf(3, 4, 10, 10));
}
} // namespace
