/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions. Decoding is strict:
 * ill-formed input fails and leaves nothing behind, though an incomplete sequence at the very end
 * is merely dropped. Encoding is lenient and writes unpaired surrogates as three bytes. Legal text
 * is also compared with iconv and has to survive the round trip.
 */
#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iconv.h>
#include <vector>

namespace
{
std::vector<UInt16> ToUnits(const EngineString& text)
{
    dynamic_array<UInt16> units;
    EXPECT_TRUE(ConvertUTF8toUTF16(text, units)) << text;
    return std::vector<UInt16>(units.begin(), units.end());
}

// glibc's converter as the reference; bytes in, bytes out.
std::string Iconv(const char* from, const char* to, const std::string& input)
{
    iconv_t converter = iconv_open(to, from);
    EXPECT_NE(converter, iconv_t(-1));
    // Ample room: UTF-8 to UTF-16 at most doubles the bytes, and the way back needs at most three
    // bytes for two.
    std::string output(input.size() * 4 + 4, '\0');
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), size_t(-1));
    iconv_close(converter);
    // iconv lowered outLeft by what it wrote, so the difference is the length of the result.
    output.resize(output.size() - outLeft);
    return output;
}

const char* const kLegalTexts[] = {
    "",
    "plain ASCII, with punctuation ~!@#",
    "caf\xC3\xA9 \xC3\x9F\xC3\xB1",                                 // two-byte sequences
    "\xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87 \xEF\xBF\xBD",           // three-byte sequences
    "\xF0\x9F\x98\x80 smile \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",     // astral characters up to U+10FFFF
    "\xED\x9F\xBF\xEE\x80\x80",                                     // around the surrogate range
    "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80", // each sequence length's bounds
};
} // namespace

TEST(UTF8Tests, DecodesTheExamples)
{
    EXPECT_EQ(ToUnits("\xE2\x82\xAC"), std::vector<UInt16>({0x20AC}));
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(ToUnits("\xF0\x9F\x98\x80"), std::vector<UInt16>({0xD83D, 0xDE00}));
    EXPECT_EQ(ToUnits("a\xE2\x82"), std::vector<UInt16>({'a'})) << "incomplete tail dropped";
}

TEST(UTF8Tests, IllFormedInputFailsWithAnEmptyResult)
{
    // In turn: a lone continuation byte, three overlong forms, an encoded surrogate, another
    // overlong form, a value above U+10FFFF, two invalid lead bytes, and a lead byte without its
    // continuation.
    const char* const illFormed[] = {"\x80",
                                     "a\xC0\xAF",
                                     "\xC1\xBF",
                                     "\xE0\x80\x80",
                                     "\xED\xA0\x80",
                                     "\xF0\x80\x80\x80",
                                     "\xF4\x90\x80\x80",
                                     "\xF5\x80\x80\x80",
                                     "\xF8\x88\x80\x80\x80",
                                     "\xC3\x28 ok"};
    for (const char* text : illFormed)
    {
        dynamic_array<UInt16> units;
        // Starts non-empty, like count below, so that the checks prove the failing call reset it.
        units.push_back(1);
        EXPECT_FALSE(ConvertUTF8toUTF16(EngineString(text), units)) << text;
        EXPECT_TRUE(units.empty());

        UInt16 buffer[16];
        size_t count = 99;
        EXPECT_FALSE(ConvertUTF8toUTF16(text, strlen(text), buffer, count));
        EXPECT_EQ(count, 0u);
    }
}

TEST(UTF8Tests, UnpairedSurrogatesAreEncodedAsTheyAre)
{
    // The literals are split before b and c because a hex escape would take those letters as
    // further digits. A proper pair still becomes one four-byte sequence.
    struct Case
    {
        std::vector<UInt16> units;
        const char* utf8;
    } cases[] = {{{0xD800}, "\xED\xA0\x80"},
                 {{'a', 0xD800}, "a\xED\xA0\x80"},
                 {{0xDC00, 'b'},
                  "\xED\xB0\x80"
                  "b"},
                 {{0xD800, 'c'},
                  "\xED\xA0\x80"
                  "c"},
                 {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"}};
    for (const Case& c : cases)
    {
        // The old text must be replaced, not appended to.
        EngineString text("junk");
        EXPECT_TRUE(ConvertUTF16toUTF8(c.units.data(), c.units.size(), text));
        EXPECT_EQ(text, c.utf8);
    }
}

TEST(UTF8Tests, AgreesWithIconvOnLegalText)
{
    for (const char* text : kLegalTexts)
    {
        std::vector<UInt16> units = ToUnits(text);
        // Naming the byte order keeps iconv from putting a byte order mark in front.
        std::string expected16 = Iconv("UTF-8", "UTF-16LE", text);
        // Must stop on a mismatch, since std::equal below reads as many bytes from units as
        // expected16 has.
        ASSERT_EQ(units.size() * 2, expected16.size()) << text;
        EXPECT_TRUE(
            std::equal(expected16.begin(), expected16.end(), reinterpret_cast<const char*>(units.data())))
            << text;

        EngineString back;
        EXPECT_TRUE(ConvertUTF16toUTF8(units.data(), units.size(), back));
        EXPECT_EQ(std::string(back.c_str(), back.size()), Iconv("UTF-16LE", "UTF-8", expected16));
        EXPECT_EQ(back, text);
    }
}
