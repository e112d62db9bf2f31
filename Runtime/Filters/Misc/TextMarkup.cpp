/*
 * Scans UTF-16 text once from left to right and turns each tag it recognises into a format change
 * with its start, length, flags and value. The parsing helpers share one position, taken by
 * reference: a name that does not match leaves it alone, and after a complete tag it rests on the
 * closing bracket. An opening quad tag yields two changes, the second a closing one of length
 * zero. When the scan is done the whole list is checked for nesting and dropped if it fails.
 */
#include "Runtime/Filters/Misc/TextMarkup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Tag names, then quad attribute names; both searches run over the whole table.
const char* const kFormatNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// The values index kFormatNames, so both orders must agree. The names up to kNameQuad are tags and
// also index kTagFlags; those after it are only attributes of a quad.
enum
{
    kNameBold,
    kNameItalic,
    kNameColor,
    kNameSize,
    kNameMaterial,
    kNameQuad,
    kNameX,
    kNameY,
    kNameWidth,
    kNameHeight,
    kNameCount
};
const int kTagFlags[] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatQuad};

struct NamedColor
{
    const char* name;
    UInt8 r, g, b;
};
const NamedColor kColorNames[] = {
    {"red", 255, 0, 0},        {"cyan", 0, 255, 255},      {"blue", 0, 0, 255},      {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},  {"white", 255, 255, 255},   {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},        {"orange", 255, 165, 0},    {"brown", 165, 42, 42},   {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},      {"olive", 128, 128, 0},     {"navy", 0, 0, 128},      {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},     {"magenta", 255, 0, 255}};

char ToLower(UInt16 unit)
{
    const char c = char(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// True when the name stands at pos; pos is left after it.
bool MatchName(const UInt16* text, int length, int& pos, const char* name)
{
    int at = pos;
    for (const char* c = name; *c != '\0'; ++c, ++at)
        if (at >= length || ToLower(text[at]) != *c)
            return false;
    pos = at;
    return true;
}

// The table index of the tag at pos, with pos on the character after its name; -1 when none.
int ParseFormatTag(const UInt16* text, int length, int& pos, bool& closing)
{
    if (text[pos] != '<' || pos + 1 >= length)
        return -1;
    closing = text[pos + 1] == '/';
    const int nameStart = pos + (closing ? 2 : 1);
    for (int index = 0; index < kNameCount; ++index)
    {
        int at = nameStart;
        if (!MatchName(text, length, at, kFormatNames[index]) || at >= length)
            continue;
        const UInt16 e = text[at];
        // The character after the name decides: a b directly before the closing bracket is a tag,
        // the b of "bold" is not. A closing tag may not carry a value, and only quad may be
        // followed by a blank, as it alone takes a list of attributes.
        if ((e == '=' && !closing) || (e == ' ' && index == kNameQuad) || e == '>')
        {
            pos = at;
            return index;
        }
    }
    return -1;
}

int ParseFormatAttributeName(const UInt16* text, int length, int& pos)
{
    for (int index = 0; index < kNameCount; ++index)
    {
        int at = pos;
        if (MatchName(text, length, at, kFormatNames[index]) && at < length && text[at] == '=')
        {
            pos = at;
            return index;
        }
    }
    return -1;
}

std::string ParseFormatAttributeValue(const UInt16* text, int length, int& pos, bool stopAtBlank)
{
    std::string value;
    if (pos >= length || text[pos] != '=')
        return value;
    ++pos;
    while (pos < length && text[pos] != '>' && !(stopAtBlank && text[pos] == ' '))
        value.push_back(char(text[pos++] & 0xFF));
    if (value.size() > 2 && value.front() == value.back())
        value = value.substr(1, value.size() - 2);
    return value;
}

int StringToInt(const std::string& value)
{
    // Text that is no number gives 0. The range is not checked here; TextLayoutBuilder::Prepare
    // replaces a material index outside its limits.
    return int(std::strtol(value.c_str(), nullptr, 10));
}

// Sizes a texture can draw: none below 0, none above the largest dynamic font texture.
int ParseFormatSize(const std::string& value)
{
    // Text that is no number gives 0, which the layout reads as the font's own size; "-5" also
    // ends at 0 and "9999" at 4096.
    const long size = std::strtol(value.c_str(), nullptr, 10);
    return int(std::clamp(size, 0L, 4096L));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0; // not a digit: reads as 0
}

// Reads attributes up to the closing bracket, in whatever order they come, and adds the flags of
// size, colour and material to the quad's own, so one change can carry them all together.
void ParseQuadAttributes(const UInt16* text, int length, int& pos, TextFormatChange& change)
{
    while (pos < length && text[pos] != '>')
    {
        const int name = ParseFormatAttributeName(text, length, pos);
        if (name < 0)
        {
            // Blanks and characters that start no attribute are stepped over one at a time, which
            // also carries the loop past the '=' left by a name with nothing to read.
            ++pos;
            continue;
        }
        float* rectField = nullptr;
        switch (name)
        {
        case kNameColor:
            change.flags |= kFormatColor;
            change.state.color = ParseFormatColor(ParseFormatAttributeValue(text, length, pos, true));
            break;
        case kNameSize:
            change.flags |= kFormatSize;
            change.state.size = ParseFormatSize(ParseFormatAttributeValue(text, length, pos, true));
            break;
        case kNameMaterial:
            change.flags |= kFormatMaterial;
            change.state.material = StringToInt(ParseFormatAttributeValue(text, length, pos, true));
            break;
        case kNameX: rectField = &change.state.quadRect.x; break;
        case kNameY: rectField = &change.state.quadRect.y; break;
        case kNameWidth: rectField = &change.state.quadRect.width; break;
        case kNameHeight: rectField = &change.state.quadRect.height; break;
        default: break; // b, i, quad: nothing to read
        }
        // A value that is no number leaves the field as it was.
        if (rectField != nullptr)
            std::sscanf(ParseFormatAttributeValue(text, length, pos, true).c_str(), "%f", rectField);
    }
}

bool ValidateFormatNesting(const TextFormatChanges& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatClosing) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        // A closing tag must carry exactly the flags of the innermost open one: opening b, then i,
        // and closing b first fails, and so does a tag still open at the end.
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}
} // namespace

ColorRGBA32 ParseFormatColor(const std::string& value)
{
    ColorRGBA32 color{255, 255, 255, 255};
    if (!value.empty() && value[0] == '#')
    {
        std::string digits = value;
        if (digits.size() == 4 || digits.size() == 5)
        {
            std::string doubled = "#";
            // Each digit is written twice: "#f80" becomes "#ff8800", that is 255, 136, 0. Without
            // alpha digits the alpha stays at 255.
            for (size_t i = 1; i < digits.size(); ++i)
                doubled += std::string(2, digits[i]);
            digits = doubled;
        }
        if (digits.size() != 7 && digits.size() != 9)
            return color;
        UInt8* bytes[] = {&color.r, &color.g, &color.b, &color.a};
        for (size_t i = 0; 1 + 2 * i < digits.size(); ++i)
            *bytes[i] = UInt8(HexDigit(digits[1 + 2 * i]) * 16 + HexDigit(digits[2 + 2 * i]));
        return color;
    }
    for (const NamedColor& named : kColorNames)
        if (strcasecmp(value.c_str(), named.name) == 0)
            return ColorRGBA32{named.r, named.g, named.b, 255};
    return color;
}

TextFormatChanges ParseTextFormatChanges(const UInt16* text, int length)
{
    TextFormatChanges changes;
    for (int pos = 0; pos < length; ++pos)
    {
        bool closing = false;
        const int start = pos;
        const int index = ParseFormatTag(text, length, pos, closing);
        if (index < 0)
            continue;
        TextFormatChange change;
        change.start = start;
        // x, y, width and height are no tags on their own: with only the closing flag they match
        // no opening change, so ValidateFormatNesting rejects the list.
        change.flags = index <= kNameQuad ? kTagFlags[index] : kFormatClosing;
        if (closing)
            change.flags |= kFormatClosing;
        else if (index == kNameColor)
            change.state.color = ParseFormatColor(ParseFormatAttributeValue(text, length, pos, false));
        else if (index == kNameSize)
            change.state.size = ParseFormatSize(ParseFormatAttributeValue(text, length, pos, false));
        else if (index == kNameMaterial)
            change.state.material = StringToInt(ParseFormatAttributeValue(text, length, pos, false));
        else if (index == kNameQuad)
            ParseQuadAttributes(text, length, pos, change);
        // Cut text ends the tag at its last character.
        pos = std::min(pos, length - 1);
        // pos rests on the tag's last character here, and the loop's own step then leaves it: a b
        // tag that starts at 1 ends at 3 and has length 3.
        change.length = pos - start + 1;
        changes.push_back(change);
        if (index == kNameQuad)
        {
            // A quad needs no closing tag in the text, so a copy with the same flags closes it.
            // Its length of 0 makes the layout apply it right after the quad has been drawn,
            // without skipping any characters.
            TextFormatChange selfClosing = change;
            selfClosing.length = 0;
            selfClosing.flags |= kFormatClosing;
            changes.push_back(selfClosing);
        }
    }
    if (!ValidateFormatNesting(changes))
        changes.clear();
    return changes;
}
