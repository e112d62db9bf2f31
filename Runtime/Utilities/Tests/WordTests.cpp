/*
 * Checks the string helpers with literal inputs and exact expected results: formatting, number
 * parsing and printing, hexadecimal decoding, ASCII case folding, prefixes, trimming, splitting
 * and joining. The tests share no state, so each can run alone. Many cases sit on the edges, such
 * as empty text, input that stops early, values outside the int range and bytes outside ASCII, and
 * so record what callers see there.
 */
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(WordTests, FormatCutsResultsToItsBuffer)
{
    EXPECT_EQ(Format("%s-%d", "a", 5), "a-5");
    EngineString longText(20000, 'x');
    // The 10,240-byte buffer gives one byte to the terminating zero, so 10,239 of the 20,000
    // characters remain.
    EXPECT_EQ(Format("%s", longText.c_str()).size(), 10239u);
}

TEST(WordTests, NumbersToText)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(FloatToString(1.5f, "%.2f"), "1.50");
    const float infinity = std::numeric_limits<float>::infinity();
    for (const char* format : {"%f", "%.3g", "%e"})
    {
        EXPECT_EQ(FloatToString(infinity, format), "Infinity");
        EXPECT_EQ(FloatToString(-infinity, format), "-Infinity");
        EXPECT_EQ(FloatToString(std::nanf(""), format), "NaN");
    }
}

TEST(WordTests, TextToNumbers)
{
    EXPECT_EQ(StringToInt("  -17abc"), -17);
    EXPECT_EQ(StringToInt("x"), 0);
    // Too large for an int, so the result is held at the upper limit.
    EXPECT_EQ(StringToInt("99999999999999"), 2147483647);

    int consumed = 0;
    EXPECT_FLOAT_EQ(StringToFloatSimple("-12.25xyz", &consumed), -12.25f);
    // Sign, two digits, point and two digits make six; the 'x' ends the parse.
    EXPECT_EQ(consumed, 6);
    EXPECT_FLOAT_EQ(StringToFloatSimple("+3", &consumed), 3.0f);
    EXPECT_EQ(consumed, 2);
    EXPECT_FLOAT_EQ(StringToFloatSimple(".5"), 0.5f);
    EXPECT_EQ(StringToFloatSimple("abc", &consumed), 0.0f);
    EXPECT_EQ(consumed, 0);
}

TEST(WordTests, IsNumber)
{
    struct Case
    {
        const char* text;
        bool number;
    } cases[] = {{"-1.5", true},   {"+2", true},   {"10.", true}, {".5", true},  {"1-5", false},
                 {"1.2.3", false}, {".", false},   {"", false},   {"+", false},  {"1,5", false},
                 {"1/2", false},   {"--1", false}, {" 1", false}, {"12a", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
        EXPECT_EQ(IsNumber(EngineString(c.text)), c.number) << c.text;
    }
}

TEST(WordTests, HexStringToBytes)
{
    UInt8 bytes[3] = {0, 0, 0};
    EXPECT_TRUE(HexStringToBytes("00ff7a", 3, bytes));
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7A);

    // Filled with 1 so that the check on index 1 shows that a pair which cannot be read leaves its
    // byte alone.
    UInt8 shortOutput[3] = {1, 1, 1};
    EXPECT_FALSE(HexStringToBytes("ab", 3, shortOutput)) << "stops at the end of the text";
    EXPECT_EQ(shortOutput[0], 0xAB);
    EXPECT_EQ(shortOutput[1], 1);
    EXPECT_FALSE(HexStringToBytes("zz", 1, shortOutput));
}

TEST(WordTests, CaseFoldingIsAsciiOnly)
{
    EXPECT_EQ(ToLower('Q'), 'q');
    EXPECT_EQ(ToUpper('q'), 'Q');
    EXPECT_EQ(ToLower('1'), '1');
    // 0xC4 lies outside A-Z and must come back unchanged.
    EXPECT_EQ(ToLower(char(0xC4)), char(0xC4));
    EXPECT_EQ(ToLower("MiXeD 9"), "mixed 9");
    EXPECT_EQ(ToUpper("MiXeD 9"), "MIXED 9");

    EXPECT_EQ(StrICmp("Hello", "hELLO"), 0);
    EXPECT_LT(StrICmp("apple", "Banana"), 0);
    // The exact difference is checked here, not just its sign.
    EXPECT_EQ(StrICmp("abc", "abd"), 'c' - 'd');
    EXPECT_GT(StrICmp("abc", "ab"), 0);

    EXPECT_TRUE(BeginsWith("Assets/x", "Assets"));
    EXPECT_FALSE(BeginsWith("Assets/x", "assets"));
    EXPECT_FALSE(BeginsWith("As", "Assets"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Assets/x", "aSSETS"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("As", "assets"));
}

TEST(WordTests, TrimSplitConcat)
{
    EXPECT_EQ(Trim("  \tword  x \t", " \t"), "word  x");
    EXPECT_EQ(Trim(" \t ", " \t"), "");
    EXPECT_EQ(Trim("abc", ""), "abc");

    // Separators at the front, doubled and at the end would each yield an empty piece; none may
    // survive.
    const char* text = ",a,,bc,";
    EngineStringArray pieces = Split(text, strlen(text), ',');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "bc");
    EXPECT_TRUE(Split("", 0, ',').empty());
    EXPECT_EQ(Split("a;b", 1, ';').size(), 1u) << "only length characters are read";

    EXPECT_EQ(ConcatStrings("ab", EngineString("cd")), "abcd");
}
