/*
 * Turns one combined GLSL ES text into a linked program. CompileAndLinkGLES20Program splits the
 * text, binds the attributes that the vertex text names, then hands both texts to
 * CompileAndLinkGLES20Stages, which compiles, attaches and links. A caller that already holds two
 * separate texts can enter at that last step once it has fixed the locations, for example with
 * CopyAttributeBindings. Binding has to come first because glBindAttribLocation only takes effect
 * at the next glLinkProgram. No shader is deleted here; the ids go back through the out
 * parameters.
 */
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A vertex attribute the programs read, its fixed location and the engine channel that feeds it.
struct GLESVertexAttribute
{
    const char* name;
    int location; // -1: none, the attribute cannot be used
    const char* channelName;
    VertexComponent component;
};
// The locations must agree with AttributeLocation and the 3 + unit arithmetic in
// GLES20VertexAttributes.cpp, which point the arrays without consulting this table. The row with
// location -1 makes BindAttributesFromSource refuse a text containing its name.
const GLESVertexAttribute kGLESVertexAttributes[] = {
    {"_glesVertex", 0, "Vertex", kVertexCompVertex},
    {"_glesColor", 1, "Color", kVertexCompColor},
    {"_glesNormal", 2, "Normal", kVertexCompNormal},
    {"_gles_unused__", -1, "", kVertexCompTexCoord},
    {"_glesMultiTexCoord0", 3, "TexCoord", VertexComponent(kVertexCompTexCoord0)},
    {"_glesMultiTexCoord1", 4, "TexCoord1", VertexComponent(kVertexCompTexCoord0 + 1)},
    {"_glesMultiTexCoord2", 5, "TexCoord2", VertexComponent(kVertexCompTexCoord0 + 2)},
    {"_glesMultiTexCoord3", 6, "TexCoord3", VertexComponent(kVertexCompTexCoord0 + 3)},
    {"_glesMultiTexCoord4", 7, "TexCoord4", VertexComponent(kVertexCompTexCoord0 + 4)},
    {"_glesMultiTexCoord5", 8, "TexCoord5", VertexComponent(kVertexCompTexCoord0 + 5)},
    {"_glesMultiTexCoord6", 9, "TexCoord6", VertexComponent(kVertexCompTexCoord0 + 6)},
    {"_glesMultiTexCoord7", 10, "TexCoord7", VertexComponent(kVertexCompTexCoord0 + 7)},
};
// GL cuts a longer log to this size, terminator included.
const int kInfoLogBytes = 4096;

// The tangent takes the first texture coordinate 2..6 that no channel feeds, and that coordinate's
// attribute location.
void BindTangentAttribute(ChannelAssigns& channels, unsigned program)
{
    // Needs the channel map filled beforehand, since a coordinate counts as free only while
    // nothing feeds it. With coordinates 2 and 3 fed the tangent goes to 4; with 2 to 6 all fed
    // nothing is bound and no error is raised.
    for (int component = kVertexCompTexCoord0 + 2; component <= kVertexCompTexCoord0 + 6; ++component)
    {
        if (channels.GetSourceForTarget(VertexComponent(component)) != kShaderChannelNone)
            continue;
        channels.Bind(kShaderChannelTangent, VertexComponent(component));
        gGLES.glBindAttribLocation(program, GLuint(component - 2), "_glesTANGENT");
        return;
    }
}

// The id is stored before compiling, so a shader that fails still reaches the caller for deletion.
// The failure text is a printf format whose single %s receives the whole source.
bool CompileStage(GLenum stage, const std::string& text, unsigned& outShader, const char* failure)
{
    outShader = gGLES.glCreateShader(stage);
    if (CompileShaderSource(outShader, text))
        return true;
    ConsolePrintf(failure, text.c_str());
    return false;
}
} // namespace

// For "#ifdef VERTEX A #if B #endif C #endif D" the depth runs 1, 2, 1, 0; the section is " A #if
// B #endif C " and the remainder "D". When the opening or the matching "#endif" is not found, the
// remainder is not written at all.
std::string ExtractShaderSection(const char* keyword, const std::string& text, std::string* remainder)
{
    const std::string opening = std::string("#ifdef ") + keyword;
    const size_t start = text.find(opening);
    if (start == std::string::npos)
        return std::string();
    const size_t sectionStart = start + opening.size();
    size_t position = sectionStart;
    size_t endif = std::string::npos;
    for (int depth = 1; depth > 0;)
    {
        endif = text.find("#endif", position);
        if (endif == std::string::npos)
            return std::string();
        const size_t nestedIf = text.find("#if", position);
        // Searching for "#if" also finds #ifdef and #ifndef. When no further block opens, nestedIf
        // is npos, the largest size_t, so the comparison is false and the "#endif" closes a level.
        if (nestedIf < endif)
        {
            ++depth;
            position = nestedIf + 3;
            continue;
        }
        --depth;
        position = endif + 6;
    }
    // Copied out before the remainder is assigned, because that assignment may overwrite text.
    std::string section = text.substr(sectionStart, endif - sectionStart);
    if (remainder != nullptr) // may be the text itself
    {
        const size_t after = endif + 7; // the "#endif" and the line break after it
        *remainder = text.substr(0, start) + (after < text.size() ? text.substr(after) : std::string());
    }
    return section;
}

bool CompileShaderSource(unsigned shader, const std::string& text)
{
    const char* source = text.c_str();
    gGLES.glShaderSource(shader, 1, &source, nullptr);
    gGLES.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gGLES.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_FALSE)
        return true;
    // Zero-filled, so that it reads as empty if the driver writes nothing; in that case nothing is
    // printed here.
    char log[kInfoLogBytes] = {};
    gGLES.glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
    if (log[0] != '\0')
    {
        ConsolePrintf("-------- GLSL source: \n");
        ConsolePrintf("%s\n", source);
        ConsolePrintf("-------- GLSL error: %s\n\n", log);
    }
    return false;
}

bool BindAttributesFromSource(const std::string& vertexText, ChannelAssigns& channels, unsigned program)
{
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    for (const GLESVertexAttribute& attribute : kGLESVertexAttributes)
    {
        // A plain substring search: a name inside a comment or an unused declaration counts as
        // well.
        if (vertexText.find(attribute.name) == std::string::npos)
            continue;
        // With 8 attributes the valid locations are 0 to 7, so a text naming "_glesMultiTexCoord5"
        // (location 8) fails. Bindings made by earlier rows stay in the program and the channel
        // map.
        if (attribute.location < 0 || attribute.location >= maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gGLES.glBindAttribLocation(program, GLuint(attribute.location), attribute.name);
        const ShaderChannel channel = GetShaderChannelFromName(attribute.channelName);
        if (channel != kShaderChannelNone)
            channels.Bind(channel, attribute.component);
    }
    // A single mention of the word, such as a bare declaration, binds nothing. This runs after the
    // loop because the texture coordinates named in the text must have claimed their components
    // before a free one is chosen.
    const size_t firstTangent = vertexText.find("TANGENT");
    if (firstTangent != std::string::npos &&
        vertexText.find("TANGENT", firstTangent + 1) != std::string::npos)
        BindTangentAttribute(channels, program);
    return true;
}

void SplitGLES20Source(const std::string& source, std::string& outVertexText, std::string& outFragmentText)
{
    std::string shared;
    const std::string vertexSection = ExtractShaderSection("VERTEX", source, &shared);
    // Works on what the first extraction left, with shared as both input and output, so afterwards
    // shared holds neither section.
    const std::string fragmentSection = ExtractShaderSection("FRAGMENT", shared, &shared);
    outVertexText = shared + vertexSection;
    outFragmentText = shared + fragmentSection;
}

void CopyAttributeBindings(unsigned program, unsigned baseProgram)
{
    // The base program must be linked already, as active attributes are a result of linking, and
    // the target program must be linked after this for the bindings to count.
    GLint count = 0;
    gGLES.glGetProgramiv(baseProgram, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        gGLES.glGetActiveAttrib(baseProgram, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        const GLint location = gGLES.glGetAttribLocation(baseProgram, name);
        // Built-in attributes are listed as active but have no location, and GL does not accept
        // binding them.
        if (location != -1)
            gGLES.glBindAttribLocation(program, GLuint(location), name);
    }
}

bool CompileAndLinkGLES20Stages(const std::string& vertexText, const std::string& fragmentText,
                                unsigned program, unsigned& outVertexShader, unsigned& outFragmentShader)
{
    // Cleared first so that after an early return the caller sees 0 for a shader never created,
    // which glDeleteShader ignores.
    outVertexShader = 0;
    outFragmentShader = 0;
    if (!CompileStage(GL_VERTEX_SHADER, vertexText, outVertexShader,
                      "GLES20: failed to compile vertex shader:\n%s\n"))
        return false;
    // GLSL ES gives floats no default precision in the fragment stage, so a text that declares
    // none would not compile without this line. The vertex stage has a default and gets no prefix.
    const char* precision =
        GetGraphicsCaps().gles.rendererIsTegra ? "precision highp float;\n" : "precision mediump float;\n";
    if (!CompileStage(GL_FRAGMENT_SHADER, precision + fragmentText, outFragmentShader,
                      "GLES20: failed to compile fragment shader:\n%s\n"))
        return false;
    gGLES.glAttachShader(program, outVertexShader);
    gGLES.glAttachShader(program, outFragmentShader);
    gGLES.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gGLES.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != GL_FALSE;
}

bool CompileAndLinkGLES20Program(const std::string& source, ChannelAssigns& channels, unsigned program,
                                 unsigned& outVertexShader, unsigned& outFragmentShader)
{
    outVertexShader = 0;
    outFragmentShader = 0;
    std::string vertexText, fragmentText;
    SplitGLES20Source(source, vertexText, fragmentText);
    // Comes before any shader is made, so a refused attribute leaves both ids at the 0 set above.
    if (!BindAttributesFromSource(vertexText, channels, program))
        return false;
    return CompileAndLinkGLES20Stages(vertexText, fragmentText, program, outVertexShader, outFragmentShader);
}
