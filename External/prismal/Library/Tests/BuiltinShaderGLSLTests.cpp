// Every GLSL sub-program of the built-in shaders compiles (its VERTEX and FRAGMENT halves) and links
// on Mesa, through a surfaceless EGL context.

#include "External/prismal/Library/PrismalParser.h"
#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Testing/SurfacelessGLContext.h"

// Parses the listed built-in shaders for the OpenGL renderer and gives the text of each GLSL
// sub-program to the driver twice, once per stage, before linking the two halves. The helpers
// return the driver's log as a string, with an empty one standing for success, so the test can
// compare against "" and print the log when it differs. The GL calls need the context that the
// test makes current first. The define has to come before the GL headers, which declare the shader
// functions only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
// The shader name goes out through the parameter even when compiling fails, so the caller can
// delete it on either path.
std::string CompileGLSLShader(GLenum stage, const std::string& source, GLuint& shader)
{
    shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return std::string();
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    return log;
}

// Empty when both halves compile and link; else the driver's log.
std::string CompileAndLink(const std::string& programText)
{
    // substr throws on a text shorter than six characters; the test has matched the prefix before
    // it calls this.
    const std::string body = programText.substr(6); // after "!!GLSL"
    // The fragment name stays 0 when the vertex half fails, since that half is then not compiled.
    // glDeleteShader ignores 0, so one cleanup path serves both outcomes.
    GLuint vertex = 0, fragment = 0;
    std::string log = CompileGLSLShader(GL_VERTEX_SHADER, "#define VERTEX\n" + body, vertex);
    if (log.empty())
        log = CompileGLSLShader(GL_FRAGMENT_SHADER, "#define FRAGMENT\n" + body, fragment);
    if (log.empty())
    {
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            char text[2048] = {};
            glGetProgramInfoLog(program, sizeof(text), nullptr, text);
            log = std::string("link: ") + text;
        }
        glDeleteProgram(program);
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return log;
}
} // namespace

TEST(BuiltinShaderGLSL, EveryOpenGLSubProgramCompilesAndLinksOnMesa)
{
    SurfacelessGLContext context;
    // Stops the test here, because GL calls without a current context are undefined.
    ASSERT_TRUE(context.IsCurrent()) << "no surfaceless EGL context with desktop OpenGL (Mesa)";
    int compiled = 0;
    PrismalPlatform platform;
    platform.renderer = kGfxRendererOpenGL;
    for (const std::string& file : BuiltinShaderFiles())
    {
        std::string text = ReadBuiltinShader(file);
        ShaderErrorList errors;
        PrismalParser parser(text.data(), text.size(), platform, errors);
        // A text that is not accepted gives no shader, and the loops below dereference it.
        ASSERT_EQ(kPrismalParseAccepted, parser.Parse()) << file;
        std::unique_ptr<ParserShader> shader = parser.TakeShader();
        // The innermost loop tests the slot pointer in its own condition, so a pass without a
        // program in that slot is skipped and not dereferenced.
        for (const auto& subShader : shader->subShaders)
            for (const auto& pass : subShader->passes)
                for (size_t slot = 0; slot < std::size(pass->programs); ++slot)
                    for (size_t i = 0; pass->programs[slot] && i < pass->programs[slot]->subPrograms.size(); ++i)
                    {
                        const std::string& programText = pass->programs[slot]->subPrograms[i]->text;
                        if (programText.compare(0, 6, "!!GLSL") != 0)
                            continue;
                        // An empty fragment program stands in the "fp" block that other devices' programs
                        // need: the vertex program's text holds both stages.
                        if (programText == "!!GLSL")
                        {
                            EXPECT_EQ(1u, slot) << file;
                            continue;
                        }
                        EXPECT_EQ("", CompileAndLink(programText)) << file;
                        ++compiled;
                    }
    }
    // The counter rises whether or not a program compiled, so this checks coverage: a sub-program
    // that the parser drops or a changed file list shows up here even when the rest compile.
    // Adding a shader with GLSL programs means raising the number.
    EXPECT_EQ(78, compiled); // every light-pass variant of the built-in shaders included
}
