#include "Tools/assettool/GLESSubPrograms.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

// A namespace of its own: the jumbo build compiles this file together with the description reader, whose
// helpers have names of the same kind.
namespace GLESSubProgramText
{
// ---- GLSL ---------------------------------------------------------------------------------------------

// Desktop built-in names and what the ES device feeds in their place (its fixed attribute names and its
// built-in matrix names).
struct BuiltinName
{
    const char* desktop;
    const char* es;
    const char* declaration;
    bool vertexInput; // an attribute: only the vertex stage may declare it
};
const BuiltinName kBuiltinNames[] = {
    {"gl_Vertex", "_glesVertex", "attribute vec4 _glesVertex;", true},
    {"gl_Color", "_glesColor", "attribute vec4 _glesColor;", true},
    {"gl_Normal", "_glesNormal", "attribute vec3 _glesNormal;", true},
    {"gl_MultiTexCoord0", "_glesMultiTexCoord0", "attribute vec4 _glesMultiTexCoord0;", true},
    {"gl_MultiTexCoord1", "_glesMultiTexCoord1", "attribute vec4 _glesMultiTexCoord1;", true},
    {"gl_MultiTexCoord2", "_glesMultiTexCoord2", "attribute vec4 _glesMultiTexCoord2;", true},
    {"gl_MultiTexCoord3", "_glesMultiTexCoord3", "attribute vec4 _glesMultiTexCoord3;", true},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp", "uniform mat4 glstate_matrix_mvp;", false},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0", "uniform mat4 glstate_matrix_modelview0;", false},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0",
     "uniform mat4 glstate_matrix_transpose_modelview0;", false},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0",
     "uniform mat4 glstate_matrix_invtrans_modelview0;", false},
    {"gl_NormalMatrix", "_glesNormalMatrix", "uniform mat3 _glesNormalMatrix;", false},
};
// Built-in names GLSL ES has as well.
const char* const kSharedBuiltinNames[] = {"gl_Position",  "gl_PointSize",   "gl_FragColor", "gl_FragData",
                                           "gl_FragCoord", "gl_FrontFacing", "gl_PointCoord"};

// The desktop device feeds the tangent to an attribute the program names "TANGENT"; the ES device binds it
// at the attribute "_glesTANGENT".
const char kDesktopTangentName[] = "TANGENT";
const char kESTangentName[] = "_glesTANGENT";

const char kGLSLPrefix[] = "!!GLSL";
const std::string kFragmentPrecision = "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#endif\n";
const char kGLESPrefix[] = "!!GLES";

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The body of "#ifdef KEYWORD" up to its matching "#endif" (nested "#if" blocks counted), as positions
// [begin, end) after the keyword's line; npos when there is no such section.
struct Section
{
    size_t begin = std::string::npos;
    size_t end = std::string::npos;
    bool Holds(size_t position) const
    {
        return begin != std::string::npos && position >= begin && position < end;
    }
};
Section FindSection(const std::string& text, const std::string& keyword)
{
    Section section;
    const size_t start = text.find("#ifdef " + keyword);
    if (start == std::string::npos)
        return section;
    const size_t lineEnd = text.find('\n', start);
    size_t position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    for (int depth = 1; depth > 0;)
    {
        const size_t nextIf = text.find("#if", position);
        const size_t nextEndif = text.find("#endif", position);
        if (nextEndif == std::string::npos)
            return section;
        if (nextIf < nextEndif)
        {
            ++depth;
            position = nextIf + 3;
            continue;
        }
        if (--depth == 0)
        {
            section.begin = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
            section.end = nextEndif;
        }
        position = nextEndif + 6;
    }
    return section;
}

const BuiltinName* FindBuiltinName(const std::string& name)
{
    for (const BuiltinName& builtin : kBuiltinNames)
        if (name == builtin.desktop)
            return &builtin;
    return nullptr;
}

bool IsSharedBuiltinName(const std::string& name)
{
    return std::any_of(std::begin(kSharedBuiltinNames), std::end(kSharedBuiltinNames),
                       [&name](const char* shared) { return name == shared; });
}

// The declarations one section needs, in the table's order.
std::string Declarations(const std::set<const BuiltinName*>& used)
{
    std::string text;
    for (const BuiltinName& builtin : kBuiltinNames)
        if (used.count(&builtin) != 0)
            text += std::string(builtin.declaration) + "\n";
    return text;
}

// ---- shader source ------------------------------------------------------------------------------------

struct Token
{
    enum Kind
    {
        kWord,
        kString,
        kOpen,
        kClose,
        kOther
    };
    Kind kind;
    size_t begin; // a string's opening quote
    size_t end;   // just after a string's closing quote
};

size_t SkipComment(const std::string& text, size_t i)
{
    if (text.compare(i, 2, "//") == 0)
    {
        const size_t end = text.find('\n', i);
        return end == std::string::npos ? text.size() : end;
    }
    if (text.compare(i, 2, "/*") == 0)
    {
        const size_t end = text.find("*/", i + 2);
        return end == std::string::npos ? text.size() : end + 2;
    }
    return i;
}

std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        const size_t afterComment = SkipComment(text, i);
        if (afterComment != i)
        {
            i = afterComment;
            continue;
        }
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        Token token{Token::kOther, i, i + 1};
        if (c == '"')
        {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            token = {Token::kString, i, std::min(end + 1, text.size())};
        }
        else if (IsIdentifierChar(c))
        {
            size_t end = i;
            while (end < text.size() && IsIdentifierChar(text[end]))
                ++end;
            token = {Token::kWord, i, end};
        }
        else if (c == '{' || c == '}')
            token.kind = c == '{' ? Token::kOpen : Token::kClose;
        tokens.push_back(token);
        i = token.end;
    }
    return tokens;
}

// The index of the brace that closes the one at `open`, or the token count when none does.
size_t MatchingClose(const std::vector<Token>& tokens, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i)
    {
        depth += tokens[i].kind == Token::kOpen ? 1 : tokens[i].kind == Token::kClose ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return tokens.size();
}

// A `Word "string" {` at index i: the brace's index, else 0.
size_t BlockOpen(const std::string& text, const std::vector<Token>& tokens, size_t i, const char* word)
{
    if (i + 2 >= tokens.size() || tokens[i].kind != Token::kWord || tokens[i + 1].kind != Token::kString ||
        tokens[i + 2].kind != Token::kOpen)
        return 0;
    return text.compare(tokens[i].begin, tokens[i].end - tokens[i].begin, word) == 0 &&
                   std::strlen(word) == tokens[i].end - tokens[i].begin
               ? i + 2
               : 0;
}

std::string StringContent(const std::string& text, const Token& token)
{
    return text.substr(token.begin + 1, token.end - token.begin - 2);
}

struct SubProgram
{
    size_t first;    // the "SubProgram" token
    size_t platform; // its platform string
    size_t program;  // its "!!GLSL" string, or 0
    size_t close;    // its closing brace
};

struct Insertion
{
    size_t position;
    std::string text;
};

bool Translate(const std::string& glsl, std::string& gles, std::string& error);

// The "gles " copy of one "opengl " subprogram, written on a line of its own after it.
bool GLESCopy(const std::string& text, const std::vector<Token>& tokens, const SubProgram& sub,
              Insertion& insertion, std::string& error)
{
    const Token& program = tokens[sub.program];
    std::string gles;
    if (!Translate(StringContent(text, program), gles, error))
        return false;
    const size_t begin = tokens[sub.first].begin;
    const size_t end = tokens[sub.close].end;
    const size_t lineStart = text.rfind('\n', begin) + 1; // npos + 1 is 0: the first line
    const std::string indent = text.substr(lineStart, begin - lineStart);
    const Token& platform = tokens[sub.platform];
    insertion.position = end;
    insertion.text = "\n" + indent + text.substr(begin, platform.begin - begin) + "\"gles \"" +
                     text.substr(platform.end, program.begin - platform.end) + "\"" + gles + "\"" +
                     text.substr(program.end, end - program.end);
    return true;
}

// The subprograms of the program block whose brace is at `open`, up to its closing brace.
std::vector<SubProgram> SubProgramsOf(const std::string& text, const std::vector<Token>& tokens, size_t open,
                                      size_t close)
{
    std::vector<SubProgram> subs;
    for (size_t i = open + 1; i < close; ++i)
    {
        const size_t subOpen = BlockOpen(text, tokens, i, "SubProgram");
        if (subOpen == 0)
            continue;
        SubProgram sub{i, i + 1, 0, MatchingClose(tokens, subOpen)};
        for (size_t j = subOpen + 1; j < sub.close; ++j)
            if (tokens[j].kind == Token::kString && StringContent(text, tokens[j]).rfind(kGLSLPrefix, 0) == 0)
                sub.program = j;
        subs.push_back(sub);
        i = sub.close;
    }
    return subs;
}
bool Translate(const std::string& glsl, std::string& gles, std::string& error)
{
    if (glsl.rfind(kGLSLPrefix, 0) != 0)
    {
        error = "not a \"!!GLSL\" program";
        return false;
    }
    const std::string body = glsl.substr(std::strlen(kGLSLPrefix));
    const Section vertex = FindSection(body, "VERTEX");
    const Section fragment = FindSection(body, "FRAGMENT");
    std::set<const BuiltinName*> vertexUses, fragmentUses;
    std::string translated;
    size_t copied = 0;
    for (size_t i = 0; i < body.size();)
    {
        if (!IsIdentifierChar(body[i]))
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < body.size() && IsIdentifierChar(body[end]))
            ++end;
        const std::string name = body.substr(i, end - i);
        if (name.rfind("gl_", 0) == 0 && !IsSharedBuiltinName(name))
        {
            const BuiltinName* builtin = FindBuiltinName(name);
            const bool inVertex = vertex.Holds(i);
            if (builtin == nullptr)
                error = "'" + name + "' has no GLSL ES counterpart";
            else if (!inVertex && !fragment.Holds(i))
                error = "'" + name + "' is used outside the VERTEX and FRAGMENT sections";
            else if (builtin->vertexInput && !inVertex)
                error = "the vertex input '" + name + "' is used outside the VERTEX section";
            if (!error.empty())
                return false;
            (inVertex ? vertexUses : fragmentUses).insert(builtin);
            translated += body.substr(copied, i - copied) + builtin->es;
            copied = end;
        }
        else if (name == kDesktopTangentName)
        {
            translated += body.substr(copied, i - copied) + kESTangentName;
            copied = end;
        }
        i = end;
    }
    translated += body.substr(copied);
    // The declarations go in front of each section's own text; the sections' positions in the
    // translated text move with the names replaced before them, so the later section goes in first.
    const Section translatedVertex = FindSection(translated, "VERTEX");
    const Section translatedFragment = FindSection(translated, "FRAGMENT");
    std::vector<std::pair<size_t, std::string>> declarations;
    if (!vertexUses.empty())
        declarations.push_back({translatedVertex.begin, Declarations(vertexUses)});
    // The desktop text counts on full precision, and a uniform both stages declare must have one
    // precision in both: the vertex stage's is high.
    if (translatedFragment.begin != std::string::npos)
        declarations.push_back({translatedFragment.begin, kFragmentPrecision + Declarations(fragmentUses)});
    std::sort(declarations.begin(), declarations.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& declaration : declarations)
        translated.insert(declaration.first, declaration.second);
    gles = kGLESPrefix + translated;
    return true;
}

std::string AddCopies(const std::string& source, std::vector<std::string>& errors)
{
    const std::vector<Token> tokens = Tokenize(source);
    std::vector<Insertion> insertions;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const size_t open = BlockOpen(source, tokens, i, "Program");
        if (open == 0)
            continue;
        const size_t close = MatchingClose(tokens, open);
        const std::vector<SubProgram> subs = SubProgramsOf(source, tokens, open, close);
        const bool hasGLES = std::any_of(
            subs.begin(), subs.end(),
            [&](const SubProgram& sub)
            { return StringContent(source, tokens[sub.platform]).find("gles ") != std::string::npos; });
        for (const SubProgram& sub : subs)
        {
            if (hasGLES || sub.program == 0 ||
                StringContent(source, tokens[sub.platform]).find("opengl") == std::string::npos)
                continue;
            Insertion insertion;
            std::string error;
            if (GLESCopy(source, tokens, sub, insertion, error))
                insertions.push_back(insertion);
            else
                errors.push_back(error);
        }
        i = close;
    }
    std::string result = source;
    for (auto insertion = insertions.rbegin(); insertion != insertions.rend(); ++insertion)
        result.insert(insertion->position, insertion->text);
    return result;
}
} // namespace GLESSubProgramText

bool TranslateGLSLToGLES(const std::string& glsl, std::string& gles, std::string& error)
{
    return GLESSubProgramText::Translate(glsl, gles, error);
}

std::string AddGLESSubPrograms(const std::string& source, std::vector<std::string>& errors)
{
    return GLESSubProgramText::AddCopies(source, errors);
}
