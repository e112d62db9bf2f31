/*
 * Edits GLSL source as plain text, by searching for markers and statement ends rather than parsing
 * it. The fog patch builds on these helpers: it finds each stage's section by its #ifdef line,
 * moves past the statement that mentions the stage's output and inserts fog code there. The vertex
 * part writes a varying that the fragment part reads, so the patch counts as done only when both
 * succeed. Driver logs are searched in a similar way, for a line number.
 */
#include "Runtime/GfxDevice/opengl/GLSLText.h"

#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

int GLSLVectorColumns(unsigned type)
{
    switch (type)
    {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    default:
        return 0;
    }
}

bool IsGLSLArrayUniform(const char* name, int nameLength, int size, bool& endsWithIndex0)
{
    // The length test keeps the pointer inside the name and asks for at least one character before
    // the brackets: "a[0]" passes, "[0]" alone does not. strcmp also needs the name to end with a
    // null at nameLength.
    endsWithIndex0 = nameLength >= 4 && std::strcmp(name + nameLength - 3, "[0]") == 0;
    return size > 1 || endsWithIndex0;
}

bool SkipPastStatement(size_t& position, const std::string& text)
{
    position = text.find(';', position);
    if (position == std::string::npos)
        return false;
    ++position;
    while (position < text.size() && (text[position] == '\n' || text[position] == '\r'))
        ++position;
    // A ';' that ends the text also gives false, with position left at the text's size rather than
    // npos.
    return position < text.size();
}

void FindStatementStart(size_t& position, const std::string& text)
{
    // The search includes the character at position itself, so starting on a ';' yields the
    // statement after it. In "a; b" position 3 finds the ';' at 1 and ends on the 'b' at 3.
    const size_t boundary =
        text.empty() ? std::string::npos : text.find_last_of(";{", std::min(position, text.size() - 1));
    // A statement with nothing before it starts the text: its first character is not skipped.
    position = boundary == std::string::npos ? 0 : boundary + 1;
    // When only white space follows the boundary the search gives npos, which min turns into the
    // text's size.
    position = std::min(text.find_first_not_of("\t\n\v\f\r ", position), text.size());
}

void ReplaceAllInString(std::string& text, const std::string& from, const std::string& to, size_t start)
{
    // An empty string is found at every position, so the loop below would never end.
    if (from.empty())
        return;
    for (size_t found = text.find(from, start); found != std::string::npos;
         found = text.find(from, found + to.size()))
        text.replace(found, from.size(), to);
}

size_t FindLineAfter(const char* needle, const std::string& text)
{
    size_t position = text.find(needle);
    if (position == std::string::npos)
        return std::string::npos;
    position = text.find_first_of("\n\r", position);
    if (position == std::string::npos)
        return std::string::npos;
    position = text.find_first_not_of("\n\r", position);
    return position;
}

namespace
{
// The line of a compile log's first message. Most drivers write "0(LINE)" (source string, then line);
// Mesa writes "0:LINE(COLUMN)", where the number in parentheses is the column.
int GLSLLogLine(const std::string& log)
{
    const size_t open = log.find('('), close = log.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return 0;
    // Walks back over the digits before the parenthesis. "0:12(5)" stops after the colon and gives
    // 12; "0(12)" has no colon there, so the number inside the parentheses, again 12, is used.
    size_t lineStart = open;
    while (lineStart > 0 && std::isdigit(static_cast<unsigned char>(log[lineStart - 1])))
        --lineStart;
    if (lineStart < open && lineStart > 0 && log[lineStart - 1] == ':')
        return std::atoi(log.substr(lineStart, open - lineStart).c_str());
    return std::atoi(log.substr(open + 1, close - open - 1).c_str());
}
} // namespace

void ReportGLSLError(const std::string& log, int kind, ShaderErrorList& errors)
{
    static const char* const kHeads[3] = {"GLSL Error in Vertex Shader: ", "GLSL Error in Fragment Shader: ",
                                          "GLSL Error while linking: "};
    const std::string message = kHeads[kind < 0 || kind > 2 ? 2 : kind] + log;
    errors.Add(message, kind == 0 || kind == 1 ? GLSLLogLine(log) : 0, false);
}

namespace
{
bool PatchGLSLVertexFog(std::string& text)
{
    size_t position = FindLineAfter("#ifdef VERTEX", text);
    if (position == std::string::npos)
        return false;
    position = text.find("gl_Position", position);
    if (position == std::string::npos || !SkipPastStatement(position, text))
        return false;
    text.insert(position, "_zelta_FogVar = gl_Position.z;\n");
    return true;
}

bool PatchGLSLFragmentFog(std::string& text, int fogMode)
{
    // Indexed by fog mode: linear, exponential, exponential squared. The factor is the share of
    // the shader's own colour that is kept, so 1 means no fog and 0 only fog colour. In mode 1, z
    // = -0.1, w = 1 and a fog distance of 4 give 0.6.
    static const char* const kFogFactor[4] = {
        nullptr,
        "  float _patchFog = clamp (_zelta_FogParams.z * _zelta_FogVar + _zelta_FogParams.w, 0.0, 1.0);\n  ",
        "  float _patchFog = _zelta_FogParams.y * _zelta_FogVar;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ",
        "  float _patchFog = _zelta_FogParams.x * _zelta_FogVar;\n  _patchFog = _patchFog * _patchFog;\n  "
        "_patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  "};
    if (fogMode < 1 || fogMode > 3)
        return false;
    size_t position = FindLineAfter("#ifdef FRAGMENT", text);
    if (position == std::string::npos)
        return false;
    // The chosen name is also written into the inserted line, so the fog reads and writes the same
    // output that the shader uses.
    const char* output = "gl_FragData[0]";
    size_t found = text.find(output, position);
    if (found == std::string::npos)
    {
        output = "gl_FragColor";
        found = text.find(output, position);
    }
    if (found == std::string::npos || !SkipPastStatement(found, text))
        return false;
    text.insert(found, std::string(kFogFactor[fogMode]) + output + ".rgb = mix (_zelta_FogColor.rgb, " + output +
                           ".rgb, _patchFog);\n");
    return true;
}
} // namespace

bool PatchGLSLFog(std::string& text, int fogMode)
{
    // The declarations go in front of both stage sections, before any position is searched, since
    // inserting later would shift the positions found. A false result can leave the text partly
    // changed.
    text.insert(0, "uniform vec4 _zelta_FogColor; uniform vec4 _zelta_FogParams;\nvarying float _zelta_FogVar;\n");
    return PatchGLSLVertexFog(text) && PatchGLSLFragmentFog(text, fogMode);
}
