// Rich-text markup: every tag form, colour values, quads, nesting, and values that are not numbers.
#include "Runtime/Filters/Misc/TextMarkup.h"
#include "Runtime/Filters/Misc/UTF16String.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    int start, length, flags;
};

// The records hold offsets and values, not pointers into the text, so they stay usable after the
// local UTF-16 copy is destroyed on return.
TextFormatChanges Parse(const char* text)
{
    const UTF16String units(text);
    return ParseTextFormatChanges(units.data(), units.length());
}

// Each channel is compared, alpha included, so a colour that differs only in transparency fails.
bool SameColor(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST(TextMarkupTests, TagsBecomeRecordsOnlyWhenTheyNest)
{
    struct Case
    {
        const char* text;
        std::vector<Expected> records;
    };
    // Offsets count from 0: in "<b>bold</b>" the opening tag takes units 0 to 2 and the word units
    // 3 to 6, so the closing record starts at 7 with length 4 and flags 0x8000 | 0x1. An empty
    // list expects the whole parse to yield nothing: "<b>x</b><x>" loses even its complete bold
    // pair because of the unknown tag after it.
    const Case cases[] = {
        {"<b>bold</b>", {{0, 3, 0x1}, {7, 4, 0x8001}}},
        {"<I>x</i>", {{0, 3, 0x2}, {4, 4, 0x8002}}},
        {"<COLOR=red>x</color>", {{0, 11, 0x4}, {12, 8, 0x8004}}},
        {"<size>x</size>", {{0, 6, 0x8}, {7, 7, 0x8008}}},
        {"<quad>", {{0, 6, 0x20}, {0, 0, 0x8020}}},
        {"<b><i>x</b></i>", {}},
        {"<b>never closed", {}},
        {"closed </b> alone", {}},
        {"<quad></quad>", {}},
        {"< b>x</b>", {}},
        {"<bold>x", {}},
        {"<b>x</b><x>", {}},
        {"<b=1>x</b>", {{0, 3, 0x1}, {6, 4, 0x8001}}},
        {"cut <b", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const TextFormatChanges changes = Parse(c.text);
        // This must be an ASSERT: with more changes than expected records, the loop below would
        // index past the end of c.records.
        ASSERT_EQ(changes.size(), c.records.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].start, c.records[i].start) << i;
            EXPECT_EQ(changes[i].length, c.records[i].length) << i;
            EXPECT_EQ(changes[i].flags, c.records[i].flags) << i;
        }
    }
}

TEST(TextMarkupTests, ValuesOfColoursSizesMaterialsAndQuads)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
        int size;
        int material;
    };
    // Short hex forms double each digit: #ff00 reads as ff, ff, 00, 00, so its fourth digit is an
    // alpha of 0, while #f00 has no alpha digit and gets 255. Five digits or an unknown name leave
    // the default white. A size of -40 gives 0, the font's own size.
    const Case cases[] = {
        {"<color=#f00>x</color>", {255, 0, 0, 255}, 0, 0},
        {"<color=#ff000080>x</color>", {255, 0, 0, 128}, 0, 0},
        {"<color=#0A0B0C>x</color>", {10, 11, 12, 255}, 0, 0},
        {"<color=#ff00>x</color>", {255, 255, 0, 0}, 0, 0},
        {"<color=RED>x</color>", {255, 0, 0, 255}, 0, 0},
        {"<color=reddish>x</color>", {255, 255, 255, 255}, 0, 0},
        {"<color='red'>x</color>", {255, 0, 0, 255}, 0, 0},
        {"<color=#12345>x</color>", {255, 255, 255, 255}, 0, 0},
        {"<size=20>x</size>", {255, 255, 255, 255}, 20, 0},
        {"<size=>x</size>", {255, 255, 255, 255}, 0, 0},
        {"<size=121>x</size>", {255, 255, 255, 255}, 2, 0},
        {"<size=-40>x</size>", {255, 255, 255, 255}, 0, 0},
        {"<size=50000>x</size>", {255, 255, 255, 255}, 4096, 0},
        {"<material=2>x</material>", {255, 255, 255, 255}, 0, 2},
        {"<material=abc>x</material>", {255, 255, 255, 255}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const TextFormatChanges changes = Parse(c.text);
        // Even an unusable value must leave the tag pair in place; the checks below read the
        // opening record only.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_TRUE(SameColor(changes[0].state.color, c.color));
        EXPECT_EQ(changes[0].state.size, c.size);
        EXPECT_EQ(changes[0].state.material, c.material);
    }

    const TextFormatChanges quad = Parse("<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1>");
    ASSERT_EQ(quad.size(), 2u);
    // 0x38 is quad 0x20, material 0x10 and size 0x8; the x, y, width and height attributes set no
    // bit of their own.
    EXPECT_EQ(quad[0].flags, 0x38);
    EXPECT_EQ(quad[0].state.material, 1);
    EXPECT_EQ(quad[0].state.size, 40);
    EXPECT_EQ(quad[0].state.quadRect.x, 0.5f);
    EXPECT_EQ(quad[0].state.quadRect.y, 0.0f);
    EXPECT_EQ(quad[0].state.quadRect.width, 0.5f);
    EXPECT_EQ(quad[0].state.quadRect.height, 1.0f);
    // A quad has no closing tag in the text, so its closing record covers no characters.
    EXPECT_EQ(quad[1].length, 0);
    EXPECT_EQ(quad[1].flags, 0x8038);
    const TextFormatChanges badNumber = Parse("<quad x=oops>");
    ASSERT_EQ(badNumber.size(), 2u);
    EXPECT_EQ(badNumber[0].state.quadRect.x, 0.0f) << "the default stays";
}

TEST(TextMarkupTests, FormatStackPushesAndPopsButKeepsItsBase)
{
    // The stack starts with one default state, the base that ApplyFormatChange copies from and
    // refuses to pop.
    TextFormatStack stack(1);
    TextFormatChange change;
    // Italic is left out, so the style expected below is 1 and not 3.
    change.flags = kFormatBold | kFormatColor | kFormatSize | kFormatMaterial | kFormatQuad;
    change.state.color = ColorRGBA32{1, 2, 3, 4};
    change.state.size = 30;
    change.state.material = 5;
    // These values differ from the default 0, 0, 1, 1, so a copied quad would show in the check of
    // x.
    change.state.quadRect = Rectf(9, 9, 9, 9);
    ApplyFormatChange(stack, change);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back().style, 1);
    EXPECT_TRUE(SameColor(stack.back().color, ColorRGBA32{1, 2, 3, 4}));
    EXPECT_EQ(stack.back().size, 30);
    EXPECT_EQ(stack.back().material, 5);
    EXPECT_EQ(stack.back().quadRect.x, 0.0f) << "the quad is never copied";
    TextFormatChange closing;
    closing.flags = kFormatClosing | kFormatBold;
    ApplyFormatChange(stack, closing);
    // The first closing change takes the stack from two entries to one; this second one finds only
    // the base and must leave it.
    ApplyFormatChange(stack, closing);
    EXPECT_EQ(stack.size(), 1u);
}
