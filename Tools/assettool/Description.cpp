/*
 * Turns the text of a description into a FileDescription, and offers helpers that build and
 * inspect its values. ParseDescription clears the result and runs a Parser, which splits the whole
 * text into tokens first and then consumes them statement by statement through recursive descent.
 * Settings overwrite fields of the result, while externals and objects are appended, so a failed
 * parse can leave it partly filled. A failing step returns false up the call chain and its message
 * waits in the parser's single error string. The helpers at the end need no parser and give values
 * the same shape as parsed ones.
 */
#include "Tools/assettool/Description.h"

#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/GLESSubPrograms.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// A piece of the text and the line it began on. The default values form the end marker that
// Tokenize appends last: kind kEnd with empty text.
struct Token
{
    enum Kind
    {
        kIdentifier, // letters, digits, '_' and '.' (a field path), also "nan", "inf", "-inf"
        kNumber,
        kString,
        kPunctuation, // one of { } [ ] = , @ :
        kEnd
    };
    Kind kind = kEnd;
    // A string is held without its quotes and with its escapes already replaced; a number keeps
    // its spelling until ParseNumber converts it.
    std::string text;
    int line = 0;
};

bool IsIdentifierStart(char c)
{
    // The cast is needed because the character class functions are undefined for negative
    // arguments, and a plain char can be negative for bytes above 127.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Serves one Parse call, since tokens, position and error are not reset. It keeps references to
// the text and the source name, so both strings must outlive it.
class Parser
{
public:
    Parser(const std::string& text, const std::string& sourceName) : m_Text(text), m_SourceName(sourceName) {}

    bool Parse(FileDescription& out);
    const std::string& GetError() const { return m_Error; }

private:
    // ---- tokens ----
    bool Tokenize();
    bool ReadString(size_t& i, Token& token);
    // Needs a successful Tokenize first: only then does the list hold at least the end marker.
    const Token& Peek() const { return m_Tokens[m_Next]; }
    // Stays on the last token instead of stepping past it, so reading on after the end yields the
    // end marker again and m_Next remains a valid index. The list no longer changes once parsing
    // starts, so the returned reference stays good.
    const Token& Take() { return m_Tokens[m_Next < m_Tokens.size() - 1 ? m_Next++ : m_Next]; }
    // A punctuation token holds exactly one character, so text[0] exists. A quoted "{" is a
    // kString token and does not match.
    bool IsPunctuation(char c) const { return Peek().kind == Token::kPunctuation && Peek().text[0] == c; }
    // A field's name: a word, or a quoted string for stored names that hold spaces ("field of view").
    static bool IsFieldName(const Token& token)
    {
        return token.kind == Token::kIdentifier || token.kind == Token::kString;
    }
    bool Expect(char c);
    bool Fail(int line, const std::string& what);

    // ---- statements and values ----
    bool ParseStatement(FileDescription& out);
    bool ParseObject(FileDescription& out);
    bool ParseExternal(FileDescription& out);
    bool ParseValue(DescriptionValue& value);
    bool ParseNumber(const Token& token, DescriptionValue& value);
    bool ParseFileText(const Token& token, DescriptionValue& value);
    bool ParseInteger(SInt64& result, SInt64 minimum, SInt64 maximum);
    bool ParseYesNo(bool& result, const char* yes, const char* no);

    const std::string& m_Text;
    const std::string& m_SourceName;
    std::vector<Token> m_Tokens;
    size_t m_Next = 0;
    std::string m_Error;
};

bool Parser::Fail(int line, const std::string& what)
{
    // The first message wins. For "@1z" ParseNumber reports a bad number, then ParseValue fails
    // again with a more general text, and the more precise first one is kept. Returning false lets
    // callers write "return Fail(...)".
    if (m_Error.empty())
        m_Error = m_SourceName + ":" + std::to_string(line) + ": " + what;
    return false;
}

// Reads a quoted string starting at the opening quote and leaves i just after the closing one. A
// raw line break is an error, so a string token never spans lines and Tokenize can count lines
// without looking inside strings.
bool Parser::ReadString(size_t& i, Token& token)
{
    ++i; // the opening quote
    while (i < m_Text.size() && m_Text[i] != '"')
    {
        char c = m_Text[i++];
        if (c == '\n')
            return Fail(token.line, "string not closed on its line");
        if (c != '\\')
        {
            token.text += c;
            continue;
        }
        // A backslash as the very last character leaves the loop and is reported below as an
        // unclosed string.
        if (i >= m_Text.size())
            break;
        const char escaped = m_Text[i++];
        switch (escaped)
        {
        case 'n':
            token.text += '\n';
            break;
        case 't':
            token.text += '\t';
            break;
        case 'r':
            token.text += '\r';
            break;
        case '0':
            // The zero byte is kept, because std::string stores its length; such text must not be
            // cut down to a C string.
            token.text += '\0';
            break;
        case '"':
        case '\\':
            token.text += escaped;
            break;
        case 'x':
        {
            // Near the end of the text substr returns fewer than two characters, which the size
            // test below catches. With "\x41" strtol consumes both characters and the byte 65, an
            // 'A', is appended.
            const std::string digits = m_Text.substr(i, 2);
            char* end = nullptr;
            const long byte = std::strtol(digits.c_str(), &end, 16);
            if (digits.size() != 2 || end != digits.c_str() + 2)
                return Fail(token.line, "\\x needs two hexadecimal digits");
            token.text += static_cast<char>(byte);
            i += 2;
            break;
        }
        default:
            return Fail(token.line, std::string("unknown escape \\") + escaped);
        }
    }
    if (i >= m_Text.size())
        return Fail(token.line, "string not closed");
    ++i; // the closing quote
    return true;
}

// Cuts the whole text into tokens before any parsing, so an error here is reported even if an
// earlier statement is also wrong. Spaces, line breaks and comments from '#' to the end of the
// line only separate tokens.
bool Parser::Tokenize()
{
    int line = 1;
    size_t i = 0;
    while (i < m_Text.size())
    {
        const char c = m_Text[i];
        if (c == '\n')
        {
            ++line;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '#')
        {
            // Stops in front of the line break, so that the main loop still counts the line.
            while (i < m_Text.size() && m_Text[i] != '\n')
                ++i;
            continue;
        }
        Token token;
        token.line = line;
        // One character of lookahead tells "-5" and "-.5" (numbers) from "-inf" (an identifier); a
        // sign followed by something else is an unexpected character.
        const char next = i + 1 < m_Text.size() ? m_Text[i + 1] : '\0';
        const bool signedStart = (c == '-' || c == '+');
        if (c == '"')
        {
            token.kind = Token::kString;
            if (!ReadString(i, token))
                return false;
        }
        else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (signedStart && (std::isdigit(static_cast<unsigned char>(next)) || next == '.')) ||
                 (c == '.' && std::isdigit(static_cast<unsigned char>(next))))
        {
            // Digits, letters (hexadecimal, exponent) and '.', and a sign right after an exponent.
            token.kind = Token::kNumber;
            token.text += m_Text[i++];
            while (i < m_Text.size())
            {
                const char d = m_Text[i];
                const char previous = token.text.back();
                // In hexadecimal an 'e' is a digit, not an exponent, so a sign after it ends the
                // token: "1e-5" is one token, while "0x1e-5" becomes "0x1e" and "-5". Malformed
                // spellings such as "12abc" are also gathered whole here and refused later by
                // ParseNumber.
                const bool isHex = token.text.find_first_of("xX") != std::string::npos;
                if (std::isalnum(static_cast<unsigned char>(d)) || d == '.' ||
                    ((d == '-' || d == '+') && !isHex && (previous == 'e' || previous == 'E')))
                    token.text += m_Text[i++];
                else
                    break;
            }
        }
        else if (IsIdentifierStart(c) || (signedStart && IsIdentifierStart(next)))
        {
            token.kind = Token::kIdentifier;
            // Takes the first character unchecked, since it may be a sign that IsIdentifierChar
            // would refuse.
            token.text += m_Text[i++];
            while (i < m_Text.size() && IsIdentifierChar(m_Text[i]))
                token.text += m_Text[i++];
        }
        else if (std::string("{}[]=,@:").find(c) != std::string::npos)
        {
            token.kind = Token::kPunctuation;
            token.text = std::string(1, c);
            ++i;
        }
        else
            return Fail(line, std::string("unexpected character '") + c + "'");
        m_Tokens.push_back(token);
    }
    // The end marker carries the last line number, so messages about a missing end point there.
    // Peek and Take rely on its presence, even for an empty text.
    Token end;
    end.line = line;
    m_Tokens.push_back(end);
    return true;
}

// Consumes the given punctuation character or fails without moving on.
bool Parser::Expect(char c)
{
    if (!IsPunctuation(c))
        return Fail(Peek().line,
                    std::string("expected '") + c + "'" +
                        (Peek().kind == Token::kEnd ? " before the end" : ", found '" + Peek().text + "'"));
    Take();
    return true;
}

// Converts a number token and fills each numeric view of the value. The caller must pass a kNumber
// token, whose text is never empty. A fraction or exponent selects the real path, which sets only
// the double; otherwise the integer path fills the signed, unsigned and double forms.
bool Parser::ParseNumber(const Token& token, DescriptionValue& value)
{
    value.kind = DescriptionValue::kNumber;
    value.line = token.line;
    const std::string& text = token.text;
    const char* begin = text.c_str();
    char* end = nullptr;
    const bool isHex = text.find_first_of("xX") != std::string::npos;
    // Hexadecimal is excluded because its digits may include 'e': 0x1E is the integer 30, not a
    // real.
    const bool looksReal = !isHex && text.find_first_of(".eE") != std::string::npos;
    value.isNegative = text[0] == '-';
    if (looksReal)
    {
        // strtod and strtoll report overflow only through errno and never clear it, so a value
        // left by an earlier call has to be wiped first.
        errno = 0;
        value.real = std::strtod(begin, &end);
        // The whole token must be consumed, which refuses spellings such as "1.2.3".
        if (end != begin + text.size())
            return Fail(token.line, "bad number '" + text + "'");
        // Only overflow is an error, as for 1e400. A number too small for a double also may set
        // ERANGE, but its result, zero or nearly zero, is accepted.
        if (errno == ERANGE && std::isinf(value.real))
            return Fail(token.line, "number out of range '" + text + "'");
        return true;
    }
    errno = 0;
    // The sign selects the conversion so that the full range of both types can be written. -5
    // gives integer -5 and unsigned 18446744073709551611; 18446744073709551615 gives that unsigned
    // value and integer -1, with isNegative false to tell the two apart. Base 0 reads 0x10 as 16
    // and 010 as 8.
    if (value.isNegative)
    {
        value.integer = std::strtoll(begin, &end, 0);
        value.unsignedInteger = static_cast<UInt64>(value.integer);
    }
    else
    {
        value.unsignedInteger = std::strtoull(begin, &end, 0);
        value.integer = static_cast<SInt64>(value.unsignedInteger);
    }
    if (end != begin + text.size())
        return Fail(token.line, "bad number '" + text + "'");
    if (errno == ERANGE)
        return Fail(token.line, "number out of range '" + text + "'");
    value.isInteger = true;
    value.real =
        value.isNegative ? static_cast<double>(value.integer) : static_cast<double>(value.unsignedInteger);
    return true;
}

// `file "PATH"`: a string holding the file's text; PATH is relative to the description's folder unless
// absolute. A shader source is checked as the player would parse it, and gains the OpenGL ES programs of
// its OpenGL ones.
bool Parser::ParseFileText(const Token& token, DescriptionValue& value)
{
    const Token path = Take();
    if (path.kind != Token::kString)
        return Fail(token.line, "'file' needs the file's path as a string");
    // The source name doubles as the description's path, so its folder is the base for relative
    // paths.
    const std::string fullPath = ResolveDescriptionPath(path.text, m_SourceName);
    value.kind = DescriptionValue::kString;
    if (!ReadWholeFile(fullPath, value.text))
        return Fail(token.line, "cannot read '" + fullPath + "'");
    const std::string kShaderExtension = ".shader";
    if (fullPath.size() > kShaderExtension.size() &&
        fullPath.compare(fullPath.size() - kShaderExtension.size(), kShaderExtension.size(), kShaderExtension) == 0)
    {
        CheckShaderSource(fullPath, value.text);
        std::vector<std::string> errors;
        // The text is replaced by the extended one. Errors from this step are only printed as
        // warnings and do not stop the parse.
        value.text = AddGLESSubPrograms(value.text, errors);
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s: warning: no OpenGL ES program: %s\n", fullPath.c_str(), error.c_str());
    }
    return true;
}

// Parses one value of any kind, calling itself for record fields and array elements. The first
// token decides the kind, and value.line is set from it before anything can fail. The value should
// be freshly constructed, as fields and elements are appended.
bool Parser::ParseValue(DescriptionValue& value)
{
    const Token token = Take();
    value.line = token.line;
    switch (token.kind)
    {
    case Token::kNumber:
        return ParseNumber(token, value);
    case Token::kString:
        value.kind = DescriptionValue::kString;
        value.text = token.text;
        return true;
    case Token::kIdentifier:
        if (token.text == "true" || token.text == "false")
        {
            value.kind = DescriptionValue::kBool;
            // The numeric members are filled as well, so code that reads a number finds 0 or 1.
            value.integer = token.text == "true" ? 1 : 0;
            value.unsignedInteger = static_cast<UInt64>(value.integer);
            value.real = static_cast<double>(value.integer);
            return true;
        }
        if (token.text == "file")
            return ParseFileText(token, value);
        if (token.text == "nan" || token.text == "inf" || token.text == "+inf" || token.text == "-inf")
        {
            // These stay non-integers: isInteger is left false and only the double and the sign
            // are set.
            value.kind = DescriptionValue::kNumber;
            value.isNegative = token.text[0] == '-';
            value.real = token.text == "nan" ? NAN : (value.isNegative ? -INFINITY : INFINITY);
            return true;
        }
        // Only a field that holds a class ID takes a name; the field's type decides when it is applied.
        value.kind = DescriptionValue::kName;
        value.text = token.text;
        return true;
    case Token::kPunctuation:
        break;
    case Token::kEnd:
        return Fail(token.line, "expected a value before the end");
    }

    const char c = token.text[0];
    if (c == '{')
    {
        value.kind = DescriptionValue::kRecord;
        // Commas are optional between fields and one may follow the last, so "{a = 1 b = 2,}" is
        // valid, but two in a row are not, since a comma is no field name. "{}" gives a record
        // without fields. The end marker is no field name either, so an unclosed record fails
        // here.
        while (!IsPunctuation('}'))
        {
            if (!IsFieldName(Peek()))
                return Fail(Peek().line, "expected a field name or '}', found '" + Peek().text + "'");
            DescriptionField field;
            field.name = Take().text;
            if (field.name.empty())
                return Fail(value.line, "a field name cannot be empty");
            if (!Expect('=') || !ParseValue(field.value))
                return false;
            value.fields.push_back(std::move(field));
            if (IsPunctuation(','))
                Take();
        }
        Take();
        return true;
    }
    if (c == '[')
    {
        value.kind = DescriptionValue::kArray;
        while (!IsPunctuation(']'))
        {
            // Checked here so that the message names the line where the array began rather than
            // the end of the text.
            if (Peek().kind == Token::kEnd)
                return Fail(value.line, "array not closed");
            DescriptionValue element;
            if (!ParseValue(element))
                return false;
            value.elements.push_back(std::move(element));
            if (IsPunctuation(','))
                Take();
        }
        Take();
        return true;
    }
    if (c == '@')
    {
        // @pathID or @fileID:pathID, a record of the two fields of an object reference.
        DescriptionValue first, second;
        if (Peek().kind != Token::kNumber || !ParseNumber(Take(), first) || !first.isInteger)
            return Fail(token.line, "'@' needs a path ID: @pathID or @fileID:pathID");
        // A single number is the path ID, so it moves to second and first is reset to file 0,
        // keeping its kind and line: "@5" becomes m_FileID 0 and m_PathID 5. Only a following ':'
        // shows that the number was the file ID after all.
        second = first;
        first.integer = 0;
        first.unsignedInteger = 0;
        first.real = 0;
        first.isNegative = false;
        if (IsPunctuation(':'))
        {
            Take();
            first = second;
            if (Peek().kind != Token::kNumber || !ParseNumber(Take(), second) || !second.isInteger)
                return Fail(token.line, "'@fileID:' needs a path ID");
        }
        // The result equals a record written out by hand, so later code such as CollectReferences
        // needs no special case for '@'.
        value.kind = DescriptionValue::kRecord;
        value.fields.push_back({"m_FileID", first});
        value.fields.push_back({"m_PathID", second});
        return true;
    }
    return Fail(token.line, "expected a value, found '" + token.text + "'");
}

// Reads a whole number within minimum and maximum, both included; result is untouched on failure.
bool Parser::ParseInteger(SInt64& result, SInt64 minimum, SInt64 maximum)
{
    const Token token = Take();
    DescriptionValue value;
    if (token.kind == Token::kEnd)
        return Fail(token.line, "expected a whole number before the end");
    if (token.kind != Token::kNumber || !ParseNumber(token, value) || !value.isInteger)
        return Fail(token.line, "expected a whole number, found '" + token.text + "'");
    // Values above INT64_MAX have a negative integer view, so numbers without a minus are compared
    // as unsigned against the maximum. For 18446744073709551615 integer is -1, which would pass as
    // a platform, but the unsigned comparison refuses it.
    if (value.isNegative ? value.integer < minimum
                         : value.unsignedInteger > static_cast<UInt64>(maximum) || value.integer < minimum)
        return Fail(token.line, "number " + token.text + " is outside " + std::to_string(minimum) + " to " +
                                    std::to_string(maximum));
    result = value.integer;
    return true;
}

// Accepts exactly one of two words, case-sensitive and unquoted; result is true for the first.
bool Parser::ParseYesNo(bool& result, const char* yes, const char* no)
{
    const Token token = Take();
    if (token.kind == Token::kIdentifier && (token.text == yes || token.text == no))
    {
        result = token.text == yes;
        return true;
    }
    return Fail(token.line, std::string("expected ") + yes + " or " + no + ", found '" + token.text + "'");
}

// Reads what follows the word external: a quoted path name, then optional type and guid settings
// in either order. The first token that is neither ends the statement, as there is no closing
// mark.
bool Parser::ParseExternal(FileDescription& out)
{
    DescriptionExternal external;
    const Token path = Take();
    if (path.kind != Token::kString)
        return Fail(path.line, "external needs a path name in quotes");
    external.pathName = path.text;
    while (Peek().kind == Token::kIdentifier && (Peek().text == "type" || Peek().text == "guid"))
    {
        const Token key = Take();
        if (key.text == "type")
        {
            SInt64 type = 0;
            if (!ParseInteger(type, INT32_MIN, INT32_MAX))
                return false;
            external.type = static_cast<SInt32>(type);
            continue;
        }
        const Token guid = Take();
        if (guid.kind != Token::kString || guid.text.size() != 32 ||
            guid.text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return Fail(guid.line, "guid needs 32 hexadecimal digits in quotes");
        // Each word as eight digits, least significant digit first (as the dump prints GUIDs).
        for (size_t digit = 0; digit < 32; ++digit)
        {
            const char c = guid.text[digit];
            const UInt32 nibble =
                UInt32(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
            // Digit 0 of each group of eight lands in the lowest four bits: "10000000" gives 1,
            // and "00000001" gives 0x10000000.
            external.guid[digit / 8] |= nibble << (4 * (digit % 8));
        }
    }
    out.externals.push_back(std::move(external));
    return true;
}

// Reads the class, the path ID and the braced assignments of one object. A class given by name
// leaves classID at -1, and one given by number leaves className empty. The object joins the
// result only after its closing brace, so a broken one is never added.
bool Parser::ParseObject(FileDescription& out)
{
    DescriptionObject object;
    const Token classToken = Take();
    object.line = classToken.line;
    if (classToken.kind == Token::kIdentifier)
        object.className = classToken.text;
    else if (classToken.kind == Token::kNumber)
    {
        DescriptionValue id;
        if (!ParseNumber(classToken, id) || !id.isInteger || id.isNegative || id.integer > INT32_MAX)
            return Fail(classToken.line, "bad class ID '" + classToken.text + "'");
        object.classID = static_cast<int>(id.integer);
    }
    else
        return Fail(classToken.line, "object needs a class name or class ID");
    SInt64 pathID = 0;
    // Path IDs are held to 32 bits here, matching the SInt32 member.
    if (!ParseInteger(pathID, INT32_MIN, INT32_MAX))
        return false;
    object.pathID = static_cast<SInt32>(pathID);
    if (!Expect('{'))
        return false;
    while (!IsPunctuation('}'))
    {
        if (!IsFieldName(Peek()))
            return Fail(Peek().line, Peek().kind == Token::kEnd
                                         ? "object not closed with '}'"
                                         : "expected a field name, found '" + Peek().text + "'");
        DescriptionAssignment assignment;
        // Taken before the name is consumed, so messages point to the line of the field and not to
        // that of its value.
        assignment.line = Peek().line;
        const bool quoted = Peek().kind == Token::kString;
        assignment.path = Take().text;
        // A quoted name is one field's whole name (spaces and all), never a dotted path.
        if (assignment.path.empty() || assignment.path.front() == '.' || assignment.path.back() == '.' ||
            assignment.path.find("..") != std::string::npos ||
            (quoted && assignment.path.find('.') != std::string::npos))
            return Fail(assignment.line, "bad field path '" + assignment.path + "'");
        if (!Expect('=') || !ParseValue(assignment.value))
            return false;
        object.assignments.push_back(std::move(assignment));
        if (IsPunctuation(','))
            Take();
    }
    Take();
    out.objects.push_back(std::move(object));
    return true;
}

// Handles one statement chosen by its first word. Statements need no separator or fixed order;
// repeating a setting replaces the earlier value, while each external and object adds an entry.
bool Parser::ParseStatement(FileDescription& out)
{
    const Token keyword = Take();
    if (keyword.kind != Token::kIdentifier)
        return Fail(keyword.line, "expected a statement, found '" + keyword.text + "'");
    const std::string& word = keyword.text;
    SInt64 number = 0;
    if (word == "version")
    {
        if (!ParseInteger(number, 5, 9))
            return false;
        out.version = static_cast<int>(number);
        return true;
    }
    if (word == "byteorder")
        return ParseYesNo(out.bigEndian, "big", "little");
    if (word == "typetrees")
        return ParseYesNo(out.typeTrees, "yes", "no");
    if (word == "longpathids")
        return ParseYesNo(out.longPathIDs, "yes", "no");
    if (word == "engineversion")
    {
        const Token text = Take();
        if (text.kind != Token::kString)
            return Fail(text.line, "engineversion needs a text in quotes");
        out.engineVersion = text.text;
        return true;
    }
    if (word == "platform")
    {
        if (!ParseInteger(number, INT32_MIN, INT32_MAX))
            return false;
        out.targetPlatform = static_cast<SInt32>(number);
        return true;
    }
    if (word == "external")
        return ParseExternal(out);
    if (word == "object")
        return ParseObject(out);
    return Fail(keyword.line, "unknown statement '" + word + "'");
}

bool Parser::Parse(FileDescription& out)
{
    if (!Tokenize())
        return false;
    // Every statement consumes at least its keyword, so the loop always reaches the end marker or
    // an error.
    while (Peek().kind != Token::kEnd)
        if (!ParseStatement(out))
            return false;
    return true;
}
} // namespace

bool ParseDescription(const std::string& text, const std::string& sourceName, FileDescription& out,
                      std::string& error)
{
    Parser parser(text, sourceName);
    // Restores the defaults, so settings the text leaves out do not keep values from an earlier
    // use of out.
    out = FileDescription();
    // error is written only on failure; a successful call leaves its old content.
    if (parser.Parse(out))
        return true;
    error = parser.GetError();
    return false;
}

std::string ResolveDescriptionPath(const std::string& path, const std::string& sourceName)
{
    // With the source "a/b.txt", "x.shader" becomes "a/x.shader". An absolute or empty path, or a
    // source name without '/', leaves the path as it is.
    const size_t slash = sourceName.rfind('/');
    if (!path.empty() && path[0] != '/' && slash != std::string::npos)
        return sourceName.substr(0, slash + 1) + path;
    return path;
}

// Shared start of the builders below. Both the assignment and its value get the line, since
// messages may use either.
DescriptionAssignment AssignmentAt(const char* path, int line)
{
    DescriptionAssignment assignment;
    assignment.path = path;
    assignment.line = line;
    assignment.value.line = line;
    return assignment;
}

DescriptionAssignment NumberAssignment(const char* path, double number, bool integer, int line)
{
    DescriptionAssignment assignment = AssignmentAt(path, line);
    assignment.value.kind = DescriptionValue::kNumber;
    assignment.value.real = number;
    // The caller decides whether the number counts as an integer; NumberValue works it out
    // instead.
    assignment.value.isInteger = integer;
    assignment.value.integer = SInt64(number);
    // Goes through the signed type because converting a negative double straight to unsigned is
    // undefined: -1 gives the bits of 18446744073709551615.
    assignment.value.unsignedInteger = UInt64(SInt64(number));
    assignment.value.isNegative = number < 0;
    return assignment;
}

DescriptionAssignment StringAssignment(const char* path, const std::string& text, int line)
{
    DescriptionAssignment assignment = AssignmentAt(path, line);
    assignment.value.kind = DescriptionValue::kString;
    assignment.value.text = text;
    return assignment;
}

// Builds a number from a double and marks it as an integer when it has no fraction: 3.0 gives
// isInteger true, while 2.5 keeps integer 2 with isInteger false.
DescriptionValue NumberValue(double number)
{
    DescriptionValue value;
    value.kind = DescriptionValue::kNumber;
    value.real = number;
    // Only a number inside the 64-bit range converts (NaN and ±3e38 do not).
    const bool inRange = number >= -9223372036854775808.0 && number < 9223372036854775808.0;
    value.integer = inRange ? SInt64(number) : 0;
    value.isInteger = inRange && number == double(value.integer);
    value.unsignedInteger = UInt64(value.integer);
    value.isNegative = number < 0;
    return value;
}

DescriptionValue RecordValue(std::initializer_list<std::pair<const char*, DescriptionValue>> fields)
{
    DescriptionValue value;
    value.kind = DescriptionValue::kRecord;
    for (const auto& field : fields)
        value.fields.push_back({field.first, field.second});
    return value;
}

SInt64 LocalPathID(const DescriptionValue& value)
{
    // Starting at -1 makes a record without m_FileID count as not local, so the function returns 0
    // for it.
    SInt64 fileID = -1, pathID = 0;
    for (const DescriptionField& field : value.fields)
    {
        if (field.name == "m_FileID")
            fileID = field.value.integer;
        else if (field.name == "m_PathID")
            pathID = field.value.integer;
    }
    return value.kind == DescriptionValue::kRecord && fileID == 0 ? pathID : 0;
}

// Walks the value depth first and appends to references without clearing it, so one list can
// gather from several values.
void CollectReferences(const DescriptionValue& value, std::vector<DescriptionReference>& references)
{
    const DescriptionValue* fileID = nullptr;
    const DescriptionValue* pathID = nullptr;
    for (const DescriptionField& field : value.fields)
    {
        if (field.name == "m_FileID")
            fileID = &field.value;
        else if (field.name == "m_PathID")
            pathID = &field.value;
        CollectReferences(field.value, references);
    }
    // A record counts as a reference by its field names alone, whatever other fields it has. A
    // missing m_FileID means file 0, but one that is not an integer disqualifies the record.
    if (value.kind == DescriptionValue::kRecord && pathID != nullptr && pathID->isInteger &&
        (fileID == nullptr || fileID->isInteger))
        references.push_back({fileID != nullptr ? fileID->integer : 0, pathID->integer, value.line});
    for (const DescriptionValue& element : value.elements)
        CollectReferences(element, references);
}
