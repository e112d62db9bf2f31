/*
 * Splits shader text into tokens, one per call to Next. The same word can mean different things in
 * different places, so m_Context selects the keyword map a word is looked up in, and the keywords
 * themselves, the special scans and a closing brace move that context on. ScanToken skips blanks
 * and comments and then tries the token forms in a fixed order, leaving words to
 * ScanWordOrKeyword. The position, line, context and ended flag persist between calls, so tokens
 * must be taken in text order. Directives change the line number or add a message, and Next hides
 * them from its caller.
 */
#include "External/prismal/Library/PrismalScanner.h"

#include "Runtime/GfxDevice/ShaderErrors.h"

#include <array>
#include <climits>
#include <string_view>
#include <unordered_map>

// Index
//   [Keyword table]  the words of each context, their tokens and the context each leads to
//   [Scanning]       one token at a time, longest match first
//   [Directives]     #LINE, #warning, #error

// ---------------------------------------------------------------------------------------------------
// [Keyword table]

namespace
{
// One bit per context, so a table entry can belong to several at once. kStay is compared with the
// next field and is not a mask; it must differ from the number of each real context.
enum : unsigned
{
    kInGeneral = 1u << kContextGeneral,
    kInComparison = 1u << kContextComparison,
    kInTexture = 1u << kContextTexture,
    kInTexGen = 1u << kContextTexGen,
    kInBind = 1u << kContextBind,
    kInFog = 1u << kContextFog,
    // General words that texgen and bind contexts know too, acting as in the general context.
    kInGeneralLike = kInGeneral | kInTexGen | kInBind,
    kStay = 0xFF
};

// One meaning of a word in a set of contexts. A word may have several entries: "off" gives
// kTokenOff in the general context but kTokenFogMode with value 0 inside a fog block.
struct PrismalKeyword
{
    const char* word; // lower case
    int token;
    // Handed to the parser in PrismalTokenValue::value; what it means depends on the token, and 0
    // is also used where the token says it all.
    int value;
    unsigned contexts;
    unsigned next; // context after the word; kStay: unchanged
};

// A word must not be listed twice for the same context with different meanings, since the first
// entry wins. Words such as "float" and "keywords" are listed for the texture context as well,
// because a texture dimension like "2D" leaves the scanner there and further sub-program items can
// follow before the closing brace.
const PrismalKeyword kPrismalKeywords[] = {
    {"properties", kTokenProperties, 0, kInGeneralLike, kStay},
    {"range", kTokenRange, 0, kInGeneralLike | kInFog, kStay},
    {"bind", kTokenBind, 0, kInGeneralLike, kContextBind},
    {"bind", kTokenBind, 0, kInTexture, kStay},
    {"bindchannels", kTokenBindChannels, 0, kInGeneralLike, kStay},
    {"tags", kTokenTags, 0, kInGeneralLike, kStay},
    {"lod", kTokenLOD, 0, kInGeneralLike, kStay},
    {"shader", kTokenShader, 0, kInGeneralLike, kStay},
    {"subshader", kTokenSubShader, 0, kInGeneralLike, kStay},
    {"category", kTokenCategory, 0, kInGeneralLike, kStay},
    {"fallback", kTokenFallback, 0, kInGeneralLike, kStay},
    {"dependency", kTokenDependency, 0, kInGeneralLike, kStay},
    {"customeditor", kTokenCustomEditor, 0, kInGeneralLike, kStay},
    {"on", kTokenOn, 0, kInGeneralLike, kStay},
    {"true", kTokenOn, 0, kInGeneralLike, kStay},
    {"off", kTokenOff, 0, kInGeneralLike, kStay},
    {"false", kTokenOff, 0, kInGeneralLike, kStay},
    {"separatespecular", kTokenSeparateSpecular, 0, kInGeneralLike, kStay},
    {"offset", kTokenOffset, 0, kInGeneralLike, kStay},
    {"name", kTokenName, 0, kInGeneralLike, kStay},
    {"zwrite", kTokenZWrite, 0, kInGeneralLike, kStay},
    {"ztest", kTokenZTest, 0, kInGeneralLike, kContextComparison},
    {"alphatest", kTokenAlphaTest, 0, kInGeneralLike, kContextComparison},
    {"fog", kTokenFog, 0, kInGeneralLike, kContextFog},
    {"colormask", kTokenColorMask, 0, kInGeneralLike, kContextColorMask},
    {"alphatomask", kTokenAlphaToMask, 0, kInGeneralLike, kStay},
    {"cull", kTokenCull, 0, kInGeneralLike, kStay},
    {"front", kTokenCullMode, 1, kInGeneralLike, kStay},
    {"back", kTokenCullMode, 2, kInGeneralLike, kStay},
    {"material", kTokenMaterial, 0, kInGeneralLike, kStay},
    {"ambient", kTokenAmbient, 0, kInGeneralLike, kStay},
    {"diffuse", kTokenDiffuse, 0, kInGeneralLike, kStay},
    {"specular", kTokenSpecular, 0, kInGeneralLike, kStay},
    {"emission", kTokenEmission, 0, kInGeneralLike, kStay},
    {"shininess", kTokenShininess, 0, kInGeneralLike, kStay},
    {"blend", kTokenBlend, 0, kInGeneralLike, kStay},
    {"zero", kTokenBlendFactor, 0, kInGeneralLike, kStay},
    {"one", kTokenBlendFactor, 1, kInGeneralLike, kStay},
    {"dstcolor", kTokenBlendFactor, 2, kInGeneralLike, kStay},
    {"srccolor", kTokenBlendFactor, 3, kInGeneralLike, kStay},
    {"oneminusdstcolor", kTokenBlendFactor, 4, kInGeneralLike, kStay},
    {"srcalpha", kTokenBlendFactor, 5, kInGeneralLike, kStay},
    {"oneminussrccolor", kTokenBlendFactor, 6, kInGeneralLike, kStay},
    {"dstalpha", kTokenBlendFactor, 7, kInGeneralLike, kStay},
    {"oneminusdstalpha", kTokenBlendFactor, 8, kInGeneralLike, kStay},
    {"srcalphasaturate", kTokenBlendFactor, 9, kInGeneralLike, kStay},
    {"oneminussrcalpha", kTokenBlendFactor, 10, kInGeneralLike, kStay},
    // The constant-colour factors have no device support: they stand in as One and Zero.
    {"constantcolor", kTokenBlendFactor, 1, kInGeneralLike, kStay},
    {"constantalpha", kTokenBlendFactor, 1, kInGeneralLike, kStay},
    {"oneminusconstantcolor", kTokenBlendFactor, 0, kInGeneralLike, kStay},
    {"oneminusconstantalpha", kTokenBlendFactor, 0, kInGeneralLike, kStay},
    {"blendop", kTokenBlendOp, 0, kInGeneralLike, kStay},
    {"add", kTokenBlendOperation, 0, kInGeneralLike, kStay},
    {"sub", kTokenBlendOperation, 1, kInGeneralLike, kStay},
    {"revsub", kTokenBlendOperation, 2, kInGeneralLike, kStay},
    {"min", kTokenBlendOperation, 3, kInGeneralLike, kStay},
    {"max", kTokenBlendOperation, 4, kInGeneralLike, kStay},
    {"colormaterial", kTokenColorMaterial, 0, kInGeneralLike, kContextColorMaterial},
    {"color", kTokenColor, 0, kInGeneral | kInTexGen | kInFog, kStay},
    {"lighting", kTokenLighting, 0, kInGeneralLike, kStay},
    {"pass", kTokenPass, 0, kInGeneralLike, kStay},
    {"grabpass", kTokenGrabPass, 0, kInGeneralLike, kStay},
    {"usepass", kTokenUsePass, 0, kInGeneralLike, kStay},
    {"settexture", kTokenSetTexture, 0, kInGeneral | kInTexture, kContextTexture},
    {"2d", kTokenTextureDimension, 2, kInGeneral | kInTexture, kContextTexture},
    {"3d", kTokenTextureDimension, 3, kInGeneral | kInTexture, kContextTexture},
    {"cube", kTokenTextureDimension, 4, kInGeneral | kInTexture, kContextTexture},
    {"rect", kTokenTextureDimension, 2, kInGeneral | kInTexture, kContextTexture},
    {"any", kTokenTextureDimension, 5, kInGeneral | kInTexture, kContextTexture},
    {"program", kTokenProgram, 0, kInGeneralLike, kStay},
    {"subprogram", kTokenSubProgram, 0, kInGeneralLike, kStay},
    {"float", kTokenFloat, 0, kInGeneral | kInTexture, kStay},
    {"vector", kTokenVector, 0, kInGeneral | kInTexture, kStay},
    {"matrix", kTokenMatrix, 0, kInGeneral | kInTexture, kStay},
    {"keywords", kTokenKeywords, 0, kInGeneral | kInTexture, kStay},
    {"constbuffer", kTokenConstBuffer, 0, kInGeneral | kInTexture, kStay},
    {"bindcb", kTokenBindCB, 0, kInGeneral | kInTexture, kStay},
    {"setbuffer", kTokenSetBuffer, 0, kInGeneral | kInTexture, kStay},

    {"never", kTokenComparison, 1, kInComparison, kContextGeneral},
    {"less", kTokenComparison, 2, kInComparison, kContextGeneral},
    {"equal", kTokenComparison, 3, kInComparison, kContextGeneral},
    {"lequal", kTokenComparison, 4, kInComparison, kContextGeneral},
    {"greater", kTokenComparison, 5, kInComparison, kContextGeneral},
    {"notequal", kTokenComparison, 6, kInComparison, kContextGeneral},
    {"gequal", kTokenComparison, 7, kInComparison, kContextGeneral},
    {"always", kTokenComparison, 8, kInComparison, kContextGeneral},
    {"true", kTokenComparison, 4, kInComparison, kContextGeneral},
    {"off", kTokenOff, 0, kInComparison, kContextGeneral},
    {"false", kTokenOff, 0, kInComparison, kContextGeneral},

    {"constantcolor", kTokenConstantColor, 0, kInTexture, kStay},
    {"combine", kTokenCombine, 0, kInTexture, kStay},
    {"previous", kTokenCombinerSource, 0, kInTexture, kStay},
    {"texture", kTokenCombinerSource, 1, kInTexture, kStay},
    {"constant", kTokenCombinerSource, 2, kInTexture, kStay},
    {"primary", kTokenCombinerSource, 3, kInTexture, kStay},
    {"previous alpha", kTokenCombinerSource, 4, kInTexture, kStay},
    {"texture alpha", kTokenCombinerSource, 5, kInTexture, kStay},
    {"constant alpha", kTokenCombinerSource, 6, kInTexture, kStay},
    {"primary alpha", kTokenCombinerSource, 7, kInTexture, kStay},
    {"one", kTokenOne, 0, kInTexture, kStay},
    {"quad", kTokenQuad, 0, kInTexture, kStay},
    {"double", kTokenDouble, 0, kInTexture, kStay},
    {"lerp", kTokenLerp, 0, kInTexture, kStay},
    {"dot3", kTokenDot3, 0, kInTexture, kStay},
    {"dot3rgba", kTokenDot3RGBA, 0, kInTexture, kStay},
    {"lightmapmode", kTokenLightmapMode, 0, kInTexture, kStay},
    {"texgen", kTokenTexGen, 0, kInTexture, kContextTexGen},

    {"spheremap", kTokenTexGenMode, 1, kInTexGen, kContextTexture},
    {"objectlinear", kTokenTexGenMode, 2, kInTexGen, kContextTexture},
    {"eyelinear", kTokenTexGenMode, 3, kInTexGen, kContextTexture},
    {"cubereflect", kTokenTexGenMode, 4, kInTexGen, kContextTexture},
    {"cubenormal", kTokenTexGenMode, 5, kInTexGen, kContextTexture},

    {"vertex", kTokenBindTarget, 1, kInBind, kContextGeneral},
    {"color", kTokenBindTarget, 2, kInBind, kContextGeneral},
    {"color0", kTokenBindTarget, 2, kInBind, kContextGeneral},
    {"normal", kTokenBindTarget, 3, kInBind, kContextGeneral},
    {"texcoord", kTokenBindTarget, 4, kInBind, kContextGeneral},
    {"texcoord0", kTokenBindTarget, 5, kInBind, kContextGeneral},
    {"texcoord1", kTokenBindTarget, 6, kInBind, kContextGeneral},
    {"texcoord2", kTokenBindTarget, 7, kInBind, kContextGeneral},
    {"texcoord3", kTokenBindTarget, 8, kInBind, kContextGeneral},
    {"texcoord4", kTokenBindTarget, 9, kInBind, kContextGeneral},
    {"texcoord5", kTokenBindTarget, 10, kInBind, kContextGeneral},
    {"texcoord6", kTokenBindTarget, 11, kInBind, kContextGeneral},
    {"texcoord7", kTokenBindTarget, 12, kInBind, kContextGeneral},
    {"attr0", kTokenBindTarget, 13, kInBind, kContextGeneral},
    {"attr1", kTokenBindTarget, 14, kInBind, kContextGeneral},
    {"attr2", kTokenBindTarget, 15, kInBind, kContextGeneral},
    {"attr3", kTokenBindTarget, 16, kInBind, kContextGeneral},
    {"attr4", kTokenBindTarget, 17, kInBind, kContextGeneral},
    {"attr5", kTokenBindTarget, 18, kInBind, kContextGeneral},
    {"attr6", kTokenBindTarget, 19, kInBind, kContextGeneral},
    {"attr7", kTokenBindTarget, 20, kInBind, kContextGeneral},
    {"attr8", kTokenBindTarget, 21, kInBind, kContextGeneral},
    {"attr9", kTokenBindTarget, 22, kInBind, kContextGeneral},
    {"attr10", kTokenBindTarget, 23, kInBind, kContextGeneral},
    {"attr11", kTokenBindTarget, 24, kInBind, kContextGeneral},
    {"attr12", kTokenBindTarget, 25, kInBind, kContextGeneral},
    {"attr13", kTokenBindTarget, 26, kInBind, kContextGeneral},
    {"attr14", kTokenBindTarget, 27, kInBind, kContextGeneral},
    {"attr15", kTokenBindTarget, 28, kInBind, kContextGeneral},

    {"mode", kTokenMode, 0, kInFog, kStay},
    {"density", kTokenDensity, 0, kInFog, kStay},
    {"off", kTokenFogMode, 0, kInFog, kStay},
    {"linear", kTokenFogMode, 1, kInFog, kStay},
    {"exp", kTokenFogMode, 2, kInFog, kStay},
    {"exp2", kTokenFogMode, 3, kInFog, kStay},
    {"global", kTokenFogMode, -1, kInFog, kStay},
};

// The keys view the string literals of kPrismalKeywords and the values point into that table,
// which lives as long as the program, so nothing is copied or freed.
typedef std::unordered_map<std::string_view, const PrismalKeyword*> PrismalKeywordMap;

// One lower-case word lookup per context, built once.
const PrismalKeywordMap& PrismalKeywordsOf(PrismalContext context)
{
    // A function-local static: the lambda runs on the first call, and the language makes that
    // initialisation thread-safe.
    static const std::array<PrismalKeywordMap, kContextCount> maps = [] {
        std::array<PrismalKeywordMap, kContextCount> built;
        for (const PrismalKeyword& keyword : kPrismalKeywords)
        {
            for (int c = 0; c < kContextCount; ++c)
            {
                // emplace keeps an entry that is already there, which is why table order decides
                // between duplicates.
                if (keyword.contexts & (1u << c))
                    built[c].emplace(keyword.word, &keyword);
            }
        }
        return built;
    }();
    // The context must be below kContextCount. No entry carries the bit of the colour mask
    // context, so its map is empty and a word looked up there is an identifier.
    return maps[context];
}

// Converts ASCII letters without consulting the locale; other bytes pass through unchanged.
inline char PrismalLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
inline bool PrismalIsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// '#' counts as a letter, so that "#line" and the message directives are read as one word.
inline bool PrismalIsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#';
}
inline bool PrismalIsIdentifierChar(char c)
{
    return PrismalIsIdentifierStart(c) || PrismalIsDigit(c);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// [Scanning]

PrismalScanner::PrismalScanner(const char* text, size_t length, ShaderErrorList& errors)
    : m_Text(text, length), m_Errors(errors)
{
}

// Looks ahead without moving. Past the end it gives NUL, so callers can test several bytes without
// bounds checks; where a real NUL and the end must be told apart, AtEnd is needed.
char PrismalScanner::Peek(size_t offset) const
{
    size_t at = m_Pos + offset;
    return at < m_Text.size() ? m_Text[at] : '\0';
}

// Reports at the current line. The false marks an error; ScanMessageDirective passes true there
// for a warning.
void PrismalScanner::ReportError(const char* message)
{
    m_Errors.Add(std::string("Parse error: ") + message, m_Line, false);
}

// Takes a pair of different break characters as one line break: CR LF advances two bytes and
// counts once, while LF LF is two breaks. Returns false, with nothing moved, on other bytes.
bool PrismalScanner::SkipLineBreak()
{
    char c = Peek();
    if (c != '\n' && c != '\r')
        return false;
    char d = Peek(1);
    m_Pos += ((d == '\n' || d == '\r') && d != c) ? 2 : 1;
    NextLine();
    return true;
}

int PrismalScanner::Next(PrismalTokenValue& value)
{
    // The end is final: after a NUL byte, an unclosed comment or an unfinished directive, further
    // calls keep giving kTokenEnd even if text remains.
    if (m_Ended)
        return kTokenEnd;
    // Tested before ScanToken because this context matches raw bytes and has no ordinary tokens.
    if (m_Context == kContextColorMaterial)
        return ScanColorMaterial(value);
    // A directive is not a token: scanning goes on after it.
    int token;
    while ((token = ScanToken(value)) == kTokenDirectiveDone)
    {
    }
    return token;
}

// Searches forward for a mode word, ignoring case, and then returns to the general context. For "
// AmbientAndDiffuse" it skips the blank, matches at the next byte and gives mode 2. If neither
// word turns up, the whole rest of the text is consumed and the end is returned.
int PrismalScanner::ScanColorMaterial(PrismalTokenValue& value)
{
    static const struct
    {
        const char* word;
        int mode;
    } kModes[] = {{"emission", 1}, {"ambientanddiffuse", 2}};
    // Nothing but the two mode words counts here: every other byte is skipped.
    while (!AtEnd())
    {
        for (const auto& mode : kModes)
        {
            size_t length = std::char_traits<char>::length(mode.word);
            size_t i = 0;
            // Peek gives NUL past the end, which matches no letter, so the comparison stops there
            // by itself.
            while (i < length && PrismalLower(Peek(i)) == mode.word[i])
                ++i;
            if (i == length)
            {
                m_Pos += length;
                value.value = mode.mode;
                m_Context = kContextGeneral;
                return kTokenColorMaterialMode;
            }
        }
        // Line breaks go through SkipLineBreak so that m_Line stays right over the skipped text.
        if (!SkipLineBreak())
            ++m_Pos;
    }
    return kTokenEnd;
}

// Measures the number at an absolute position without moving, and gives 0 if there is none. A
// minus sign is allowed, a plus sign or an exponent is not part of it: "-12.5" gives 5, "12."
// gives 3, "1e5" gives 1 and a lone "-" gives 0.
size_t PrismalScanner::NumberLength(size_t at) const
{
    size_t i = at;
    if (i < m_Text.size() && m_Text[i] == '-')
        ++i;
    size_t digits = i;
    while (i < m_Text.size() && PrismalIsDigit(m_Text[i]))
        ++i;
    if (i > digits)
    {
        if (i < m_Text.size() && m_Text[i] == '.')
        {
            ++i;
            while (i < m_Text.size() && PrismalIsDigit(m_Text[i]))
                ++i;
        }
        return i - at;
    }
    // With no digit before the point, one must follow it: ".5" is a number, while "." alone stays
    // a single character.
    if (i < m_Text.size() && m_Text[i] == '.' && i + 1 < m_Text.size() && PrismalIsDigit(m_Text[i + 1]))
    {
        i += 1;
        while (i < m_Text.size() && PrismalIsDigit(m_Text[i]))
            ++i;
        return i - at;
    }
    return 0;
}

// Expects a length from NumberLength, whose form it relies on instead of checking again. It sums
// in double and narrows at the end: "-12.5" builds 12, adds 5 * 0.1 and then applies the sign.
float PrismalScanner::NumberValue(size_t at, size_t length) const
{
    size_t i = at;
    size_t end = at + length;
    bool negative = m_Text[i] == '-';
    if (negative)
        ++i;
    double result = 0.0;
    for (; i < end && m_Text[i] != '.'; ++i)
        result = result * 10.0 + (m_Text[i] - '0');
    double weight = 0.1;
    // The first ++i steps over the point. Without a point i already equals end, so it moves past
    // it and the loop does not run.
    for (++i; i < end; ++i, weight *= 0.1)
        result += (m_Text[i] - '0') * weight;
    float value = float(result);
    return negative ? -value : value;
}

// Gives one token, or kTokenDirectiveDone for a directive that Next must skip. The first loop
// drops blanks, line breaks and comments. The order of the tests after it matters: colour masks
// and dimension words come before numbers, because "0" or the "2" of "2D" would otherwise be taken
// as a number.
int PrismalScanner::ScanToken(PrismalTokenValue& value)
{
    for (;;)
    {
        if (AtEnd())
            return kTokenEnd;
        char c = Peek();
        if (c == ' ' || c == '\t')
        {
            ++m_Pos;
            continue;
        }
        if (SkipLineBreak())
            continue;
        if (c == '/' && Peek(1) == '/')
        {
            while (!AtEnd() && Peek() != '\n' && Peek() != '\r')
                ++m_Pos;
            continue;
        }
        if (c == '/' && Peek(1) == '*')
        {
            // SkipBlockComment has already reported the error and set m_Ended.
            if (!SkipBlockComment())
                return kTokenEnd;
            continue;
        }
        if (c == '\0')
        {
            // A NUL byte ends the text, as it ends the text of a C string.
            m_Ended = true;
            return kTokenEnd;
        }
        break;
    }

    char c = Peek();
    if (m_Context == kContextColorMask)
    {
        size_t maskLength = 0;
        int bits = 0;
        // Each letter sets its bit, so "rgb" gives 8 | 4 | 2 = 14. A '0' adds no bit but does add
        // length, which lets "0" count as an empty mask.
        for (char m; (m = PrismalLower(Peek(maskLength))) == 'r' || m == 'g' || m == 'b' || m == 'a' || m == '0';
             ++maskLength)
            bits |= m == 'r' ? 8 : m == 'g' ? 4 : m == 'b' ? 2 : m == 'a' ? 1 : 0;
        size_t wordLength = 0;
        if (PrismalIsIdentifierStart(c))
            while (PrismalIsIdentifierChar(Peek(wordLength)))
                ++wordLength;
        // The mask must be at least as long as a word or number starting at the same place. "red"
        // has a mask length of 1 against a word of 3 and is not a mask; "0.5" likewise stays a
        // number.
        if (maskLength > 0 && maskLength >= wordLength && maskLength >= NumberLength(m_Pos))
        {
            m_Pos += maskLength;
            value.value = bits;
            m_Context = kContextGeneral;
            return kTokenColorMaskBits;
        }
    }

    // The dimension words that start with a digit; an identifier cannot start there, so no boundary.
    if ((c == '2' || c == '3') && PrismalLower(Peek(1)) == 'd' &&
        (m_Context == kContextGeneral || m_Context == kContextTexture))
    {
        // Does by hand what a keyword entry would do: the digit itself is the dimension value, and
        // the texture context follows.
        m_Pos += 2;
        value.value = c - '0';
        m_Context = kContextTexture;
        return kTokenTextureDimension;
    }

    // Takes "[name]" as one token, with the name in its original case. For "[_MainTex]" length
    // ends at 9, so 8 characters are copied and 10 are consumed. With a blank inside or no closing
    // bracket, '[' falls through and is returned as a character.
    if (c == '[')
    {
        size_t length = 1;
        if (PrismalIsIdentifierStart(Peek(1)))
        {
            while (PrismalIsIdentifierChar(Peek(length)))
                ++length;
            if (Peek(length) == ']')
            {
                value.text.assign(m_Text, m_Pos + 1, length - 1);
                m_Pos += length + 1;
                return kTokenBracketedName;
            }
        }
    }

    if (size_t length = NumberLength(m_Pos))
    {
        value.number = NumberValue(m_Pos, length);
        m_Pos += length;
        return kTokenNumber;
    }

    if (PrismalIsIdentifierStart(c))
        return ScanWordOrKeyword(value);

    // A string runs to the next quote, may span lines and has no escape sequences. If no closing
    // quote exists, the quote is returned as a single character.
    if (c == '"')
    {
        size_t close = m_Text.find('"', m_Pos + 1);
        if (close != std::string::npos)
        {
            value.text.assign(m_Text, m_Pos + 1, close - m_Pos - 1);
            for (char s : value.text)
            {
                if (s == '\n')
                    NextLine();
            }
            // m_Line has been moved on by the line feeds inside the string, so it now names the
            // line where the string ends.
            m_Pos = close + 1;
            return kTokenString;
        }
    }

    ++m_Pos;
    // The closing brace ends a texture or fog context, so that general keywords are known again
    // after the block.
    if (c == '}' && (m_Context == kContextTexture || m_Context == kContextFog))
        m_Context = kContextGeneral;
    // The cast keeps bytes above 127 from becoming negative token numbers where char is signed.
    return (unsigned char)c;
}

// Must be called on an identifier start, so length is at least 1 and lower[0] exists. The
// lower-case copy is for lookups only; identifiers are returned as written.
int PrismalScanner::ScanWordOrKeyword(PrismalTokenValue& value)
{
    size_t length = 0;
    while (PrismalIsIdentifierChar(Peek(length)))
        ++length;
    std::string lower(length, ' ');
    for (size_t i = 0; i < length; ++i)
        lower[i] = PrismalLower(m_Text[m_Pos + i]);

    // Directives are tested before the keyword map, so they work the same whatever context a word
    // is scanned in. Another word starting with '#' goes on to the lookup.
    if (lower[0] == '#')
    {
        if (lower == "#line")
        {
            m_Pos += length;
            return ScanLineDirective();
        }
        if (lower == "#warning" || lower == "#error")
        {
            m_Pos += length;
            return ScanMessageDirective(lower == "#error");
        }
    }

    const PrismalKeywordMap& keywords = PrismalKeywordsOf(m_Context);
    const PrismalKeyword* keyword = nullptr;
    // The two-word combiner sources ("Previous Alpha"): one blank, then the word, longer than any
    // identifier that starts here.
    if (m_Context == kContextTexture && Peek(length) == ' ')
    {
        static const char kAlpha[] = "alpha";
        size_t i = 0;
        while (i < 5 && PrismalLower(Peek(length + 1 + i)) == kAlpha[i])
            ++i;
        if (i == 5)
        {
            // The table decides whether the pair exists: "Texture Alpha" is found, while for "Lerp
            // Alpha" the lookup fails and "lerp" is tried alone below.
            auto found = keywords.find(lower + " alpha");
            if (found != keywords.end())
            {
                keyword = found->second;
                // The blank and the five letters of "alpha".
                length += 6;
            }
        }
    }
    if (!keyword)
    {
        auto found = keywords.find(lower);
        if (found != keywords.end())
            keyword = found->second;
    }

    if (!keyword)
    {
        value.text.assign(m_Text, m_Pos, length);
        m_Pos += length;
        return kTokenIdentifier;
    }
    m_Pos += length;
    value.value = keyword->value;
    // The switch happens while this word is scanned, so it is in force when the parser fetches its
    // next lookahead. In "ZTest LEqual" the first word selects the comparison context, and the
    // second gives value 4 and returns to general.
    if (keyword->next != kStay)
        m_Context = PrismalContext(keyword->next);
    return keyword->token;
}

bool PrismalScanner::SkipBlockComment()
{
    int depth = 0;
    while (!AtEnd())
    {
        if (Peek() == '/' && Peek(1) == '*')
        {
            ++depth;
            m_Pos += 2;
        }
        else if (Peek() == '*' && Peek(1) == '/')
        {
            m_Pos += 2;
            if (--depth == 0)
                return true;
        }
        else if (!SkipLineBreak())
            ++m_Pos;
    }
    // The line reported is the one where the text ran out, not the one where the comment began.
    ReportError("Block comment not closed (EOF in comment)");
    m_Ended = true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// [Directives]

int PrismalScanner::ScanLineDirective()
{
    while (Peek() == ' ' || Peek() == '\t')
        ++m_Pos;
    // Large values saturate; the digits are all read, so none of them is left behind as a number.
    int line = 0;
    for (;;)
    {
        // The number needs a byte after it; a text that ends right behind the digits is an error
        // and stops the scanner.
        if (AtEnd() || Peek() == '\0')
        {
            ReportError("EOF in #LINE directive");
            m_Ended = true;
            return kTokenEnd;
        }
        char c = Peek();
        if (!PrismalIsDigit(c))
            break;
        // Tests before multiplying, so int cannot overflow. With line at 214748364, a digit 7
        // still fits and gives 2147483647, while a digit 8 exceeds the limit of 214748363 and
        // saturates. Once at INT_MAX the value stays there.
        line = line > (INT_MAX - (c - '0')) / 10 ? INT_MAX : line * 10 + (c - '0');
        ++m_Pos;
    }
    // The byte after the digits is consumed without NextLine, so for a plain line feed the number
    // given applies to the line that follows the directive.
    char end = Peek();
    ++m_Pos;
    m_Line = line;
    // The carriage return of a CR LF pair leaves its line feed to count as a line break of its own.
    if (end == '\r' && Peek() == '\n')
    {
        ++m_Pos;
        NextLine();
    }
    return kTokenDirectiveDone;
}

// The message runs from the first non-blank character to the line break. Recording it does not
// stop the scan, even for #error; an unterminated directive does.
int PrismalScanner::ScanMessageDirective(bool isError)
{
    const char* notTerminated = isError ? "#error not terminated" : "#warning not terminated";
    while (Peek() == ' ' || Peek() == '\t')
        ++m_Pos;
    size_t start = m_Pos;
    while (!AtEnd() && Peek() != '\n' && Peek() != '\r' && Peek() != '\0')
        ++m_Pos;
    // An empty message counts as unterminated too, as does one that runs into the end of the text
    // or a NUL byte.
    if (m_Pos == start || AtEnd() || Peek() == '\0')
    {
        ReportError(notTerminated);
        m_Ended = true;
        return kTokenEnd;
    }
    // The line break is left unread: m_Line still names the directive's own line here, and the
    // next ScanToken counts the break.
    m_Errors.Add(m_Text.substr(start, m_Pos - start), m_Line, !isError);
    return kTokenDirectiveDone;
}
