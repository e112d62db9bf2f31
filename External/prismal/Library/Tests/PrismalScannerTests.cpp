/*
 * Checks the tokens, line numbers and error messages that PrismalScanner produces for short pieces
 * of shader text. Each test runs its text through ScanAll, which drives a new scanner to its end
 * token and keeps a copy of what every call gave, so no scanner state passes from one case to the
 * next. Most tests walk a table of cases and stream the source text into the assertion, so a
 * failure names its case. Tests that care about diagnostics pass their own ShaderErrorList and
 * compare it as one string built by Messages.
 */
#include "External/prismal/Library/PrismalScanner.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct ScannedToken
{
    // Either a kToken constant or the character itself for punctuation, such as '{' or '*'.
    int kind;
    int value;
    float number;
    std::string text;
    // The scanner's line once the token has been read, so a token that spans breaks carries the
    // line it ends on.
    int line;
};

std::vector<ScannedToken> ScanAll(const std::string& text, ShaderErrorList& errors)
{
    PrismalScanner scanner(text.data(), text.size(), errors);
    std::vector<ScannedToken> tokens;
    // Ends only on kTokenEnd, which is not stored; the scanner must therefore return it after an
    // error too, or this would never finish.
    for (;;)
    {
        PrismalTokenValue value;
        int kind = scanner.Next(value);
        if (kind == kTokenEnd)
            return tokens;
        tokens.push_back(ScannedToken{kind, value.value, value.number, value.text, scanner.GetLine()});
    }
}

std::vector<ScannedToken> ScanAll(const std::string& text)
{
    // The list is dropped on return, so tests using this overload do not notice reported errors.
    ShaderErrorList errors;
    return ScanAll(text, errors);
}

// Gives one line per entry, such as "2 W look here", so order, line, severity and text are
// compared together.
std::string Messages(const ShaderErrorList& errors)
{
    std::string all;
    for (const ShaderError& error : errors.GetErrors())
        all += std::to_string(error.line) + (error.warning ? " W " : " E ") + error.message + "\n";
    return all;
}
} // namespace

TEST(PrismalScanner, KeywordsIgnoreCaseAndNeedAWordBoundary)
{
    struct Case
    {
        const char* text;
        int kind;
    } cases[] = {
        {"SubShader", kTokenSubShader}, {"SUBSHADER", kTokenSubShader}, {"subShader", kTokenSubShader},
        {"ZWritex", kTokenIdentifier},  {"#LINE5", kTokenIdentifier},   {"Cube_", kTokenIdentifier},
        {"[_MainTex]", kTokenBracketedName},
    };
    for (const Case& c : cases)
    {
        std::vector<ScannedToken> tokens = ScanAll(c.text);
        // Stops the test before tokens[0] is read from an empty result, and shows that "ZWritex"
        // is one identifier, not a keyword and a rest.
        ASSERT_EQ(1u, tokens.size()) << c.text;
        EXPECT_EQ(c.kind, tokens[0].kind) << c.text;
    }
}

TEST(PrismalScanner, TokenSequencesFollowTheContexts)
{
    // The same word changes kind with its place: Off is a fog mode right after Mode but kTokenOff
    // once the block has closed. Spacing matters as well: "previous alpha" is one source with
    // value 4, while "Previous  Alpha" with two spaces is source 0 and then an identifier. Unlike
    // "Cube_", "2Dx" does split, into a dimension and an identifier.
    struct Case
    {
        const char* text;
        std::vector<int> kinds;
        std::vector<int> values; // checked for the value-carrying tokens, in order
    } cases[] = {
        {"ColorMask RGB", {kTokenColorMask, kTokenColorMaskBits}, {14}},
        {"ColorMask 0", {kTokenColorMask, kTokenColorMaskBits}, {0}},
        {"ColorMask Off", {kTokenColorMask, kTokenIdentifier}, {}},
        {"ZTest On", {kTokenZTest, kTokenIdentifier}, {}},
        {"ZTest True", {kTokenZTest, kTokenComparison}, {4}},
        {"ZTest Off On", {kTokenZTest, kTokenOff, kTokenOn}, {}},
        {"Blend ConstantColor Zero", {kTokenBlend, kTokenBlendFactor, kTokenBlendFactor}, {1, 0}},
        {"SetTexture [_A] { Combine Previous  Alpha }",
         {kTokenSetTexture, kTokenBracketedName, '{', kTokenCombine, kTokenCombinerSource, kTokenIdentifier, '}'},
         {0}},
        {"SetTexture [_A] { combine previous alpha * One - texture } Color",
         {kTokenSetTexture, kTokenBracketedName, '{', kTokenCombine, kTokenCombinerSource, '*', kTokenOne, '-',
          kTokenCombinerSource, '}', kTokenColor},
         {4, 1}},
        {"Bind \"vertex\", color Color",
         {kTokenBind, kTokenString, ',', kTokenBindTarget, kTokenColor},
         {2}},
        {"Fog { Mode Off Color (1,1,1,1) } Off",
         {kTokenFog, '{', kTokenMode, kTokenFogMode, kTokenColor, '(', kTokenNumber, ',', kTokenNumber, ',',
          kTokenNumber, ',', kTokenNumber, ')', '}', kTokenOff},
         {0}},
        {"2Dx", {kTokenTextureDimension, kTokenIdentifier}, {2}},
        {"TexGen CubeReflect Combine", {kTokenIdentifier, kTokenIdentifier, kTokenIdentifier}, {}},
        {"Cube { TexGen CubeReflect } TexGen",
         {kTokenTextureDimension, '{', kTokenTexGen, kTokenTexGenMode, '}', kTokenIdentifier},
         {4, 4}},
        {"ColorMaterial \t\n AmbientAndDiffuse Lighting",
         {kTokenColorMaterial, kTokenColorMaterialMode, kTokenLighting},
         {2}},
    };
    for (const Case& c : cases)
    {
        std::vector<ScannedToken> tokens = ScanAll(c.text);
        std::vector<int> kinds, values;
        for (const ScannedToken& token : tokens)
        {
            kinds.push_back(token.kind);
            // A kind missing here has its value ignored, so a new value-carrying token must be
            // added for its numbers to be checked.
            static const int kValueKinds[] = {kTokenColorMaskBits,    kTokenComparison, kTokenBlendFactor,
                                              kTokenCombinerSource,   kTokenBindTarget, kTokenFogMode,
                                              kTokenTextureDimension, kTokenTexGenMode, kTokenColorMaterialMode};
            if (std::find(std::begin(kValueKinds), std::end(kValueKinds), token.kind) != std::end(kValueKinds))
                values.push_back(token.value);
        }
        EXPECT_EQ(c.kinds, kinds) << c.text;
        EXPECT_EQ(c.values, values) << c.text;
    }
}

TEST(PrismalScanner, NumbersHaveNoExponentsAndTakeTheirSign)
{
    struct Case
    {
        const char* text;
        std::vector<int> kinds;
        // Compared only when the first token is a number; the 0.0f in the '+' and '-' rows is a
        // filler.
        float first;
    } cases[] = {
        {"1.5", {kTokenNumber}, 1.5f},
        {"-.5", {kTokenNumber}, -0.5f},
        {"1.", {kTokenNumber}, 1.0f},
        {"+1", {'+', kTokenNumber}, 0.0f},
        {"1e5", {kTokenNumber, kTokenIdentifier}, 1.0f},
        {"0.125", {kTokenNumber}, 0.125f},
        {"- 1", {'-', kTokenNumber}, 0.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<ScannedToken> tokens = ScanAll(c.text);
        std::vector<int> kinds;
        for (const ScannedToken& token : tokens)
            kinds.push_back(token.kind);
        EXPECT_EQ(c.kinds, kinds) << c.text;
        if (c.kinds[0] == kTokenNumber)
        {
            EXPECT_FLOAT_EQ(c.first, tokens[0].number) << c.text;
        }
    }
    // The exponent is not lost: "1e5" yields the number 1 and then the identifier "e5".
    EXPECT_EQ("e5", ScanAll("1e5")[1].text);
}

TEST(PrismalScanner, LinesCountEveryKindOfBreak)
{
    struct Case
    {
        const char* text;
        int lastLine;
    } cases[] = {
        {"\"a\nb\nc\" x", 3},     {"a\n\rb", 2},          {"a\r\nb", 2},       {"a\r\rb", 3},
        {"a // c\nb", 2},         {"/* a\n /* b\n */ c\n */ x", 4},             {"#LINE 40\nx", 40},
        {"#line 40\r\nx", 41},    {"#LINE 7\rx", 7},      {"#LINE\nx", 0},
        {"#LINE 99999999999999\nx", 2147483647},
        {"#LINE 2147483647\r\n\"\n\"\nx", 2147483647},
    };
    for (const Case& c : cases)
    {
        std::vector<ScannedToken> tokens = ScanAll(c.text);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(c.lastLine, tokens.back().line) << c.text;
    }
}

TEST(PrismalScanner, NestedBlockCommentEndsAtItsOwnClose)
{
    // The first close ends only the inner comment; without nesting, "still" would come out as a
    // token and the count would not be 1.
    std::vector<ScannedToken> tokens = ScanAll("/* a /* b */ still */ Pass");
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(kTokenPass, tokens[0].kind);
}

TEST(PrismalScanner, ScannerErrorsEndTheStream)
{
    struct Case
    {
        const char* text;
        const char* messages;
    } cases[] = {
        {"Pass\n/* open", "2 E Parse error: Block comment not closed (EOF in comment)\n"},
        {"#LINE 12", "1 E Parse error: EOF in #LINE directive\n"},
        {"#warning", "1 E Parse error: #warning not terminated\n"},
        {"#error  \nPass", "1 E Parse error: #error not terminated\n"},
        {"#warning no line break", "1 E Parse error: #warning not terminated\n"},
    };
    for (const Case& c : cases)
    {
        ShaderErrorList errors;
        // The tokens are not needed; that the call returns shows the end token follows the error.
        ScanAll(c.text, errors);
        EXPECT_EQ(c.messages, Messages(errors)) << c.text;
    }
}

TEST(PrismalScanner, MessageDirectivesAddTheirTextAndScanningGoesOn)
{
    ShaderErrorList errors;
    // Blanks before the message and the "\r\n" after it are left out of the text, and #ERROR adds
    // an error without ending the scan.
    std::vector<ScannedToken> tokens = ScanAll("Pass\n#warning  look here\n#ERROR bad\r\nPass", errors);
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(4, tokens[1].line);
    EXPECT_EQ("2 W look here\n3 E bad\n", Messages(errors));
}

TEST(PrismalScanner, StringsKeepEveryByteAndGrowWithoutLimit)
{
    std::string longText(100000, 'x');
    std::vector<ScannedToken> tokens = ScanAll("\"" + longText + "\" \"unterminated");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ(longText, tokens[0].text);
    // A quote with no partner becomes a token of its own, and the word after it is scanned as
    // usual.
    EXPECT_EQ('"', tokens[1].kind);
    EXPECT_EQ(kTokenIdentifier, tokens[2].kind);
}
