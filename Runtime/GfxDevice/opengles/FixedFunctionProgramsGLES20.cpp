/*
 * Turns a fixed-function key into a linked GL program and keeps the results in three process-wide
 * maps. A lookup tries the program map first; on a miss it takes a vertex and a fragment shader
 * from their own maps, compiling what is not there yet, then links the pair and stores the
 * outcome, failed links included. The calls need a current ES 2.0 context, and the stored GL names
 * belong to that context, so the maps must be cleared when it is replaced.
 */
#include "Runtime/GfxDevice/opengles/FixedFunctionProgramsGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <map>
#include <memory>
#include <string>

namespace
{
struct ProgramKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
    {
        return FixedFunctionProgramKeyLess(a, b);
    }
};
// Keys that differ in fragment fields alone count as equal here, so the second one finds the
// shader compiled for the first.
struct VertexKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
    {
        return FixedFunctionVertexKeyLess(a, b);
    }
};
struct FragmentKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
    {
        return FixedFunctionFragmentKeyLess(a, b);
    }
};

// Entries are held by pointer, so a reference handed out stays valid while more programs are
// added, until the maps are cleared.
std::map<FixedFunctionStateGLES20, std::unique_ptr<FixedFunctionProgramGLES20>, ProgramKeyLess> s_Programs;
std::map<FixedFunctionStateGLES20, unsigned, VertexKeyLess> s_VertexShaders;
std::map<FixedFunctionStateGLES20, unsigned, FragmentKeyLess> s_FragmentShaders;

// The index is the attribute location: position is 0, colour 1, normal 2 and texture coordinate
// set n is 3 + n. Reordering the list moves the locations of every generated program.
const char* const kFixedAttributes[] = {"_glesVertex",         "_glesColor",          "_glesNormal",
                                        "_glesMultiTexCoord0", "_glesMultiTexCoord1", "_glesMultiTexCoord2",
                                        "_glesMultiTexCoord3", "_glesMultiTexCoord4", "_glesMultiTexCoord5",
                                        "_glesMultiTexCoord6", "_glesMultiTexCoord7"};

// A failed compile keeps its shader: the program then fails to link, once.
unsigned CompileGenerated(GLenum stage, const std::string& text)
{
    const unsigned shader = gGLES.glCreateShader(stage);
    CompileShaderSource(shader, text);
    return shader;
}

void LinkFixedFunctionProgram(FixedFunctionProgramGLES20& out)
{
    const GLuint program = gGLES.glCreateProgram();
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    // Locations take effect at link time, so they are bound first. With a limit of 8 attributes,
    // locations 0 to 7 are bound, which ends at _glesMultiTexCoord4.
    for (int location = 0; location < int(sizeof(kFixedAttributes) / sizeof(kFixedAttributes[0])); ++location)
        if (location < maxAttributes)
            gGLES.glBindAttribLocation(program, GLuint(location), kFixedAttributes[location]);
    gGLES.glAttachShader(program, out.vertexShader);
    gGLES.glAttachShader(program, out.fragmentShader);
    gGLES.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gGLES.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        char log[4096] = {};
        gGLES.glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        if (log[0] != '\0')
            ConsolePrintf("-------- GLSL error: %s\n\n", log);
        // The two shaders stay in their maps for other programs. out.program is still 0, and as
        // the entry is cached anyway, the same key is not linked again.
        gGLES.glDeleteProgram(program);
        return;
    }
    out.program = program;
    // Every stage samples its own unit.
    FillGlslParameters(program, out.params, false);
    // glUniform1i writes to the program in use, so this one is made current for the sampler setup
    // and the caller's program is put back afterwards.
    GLint previous = 0;
    gGLES.glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gGLES.glUseProgram(program);
    for (int unit = 0; unit < FixedFunctionStateGLES20::kMaxUnits; ++unit)
    {
        const GLint location =
            gGLES.glGetUniformLocation(program, ("u_sampler" + std::to_string(unit)).c_str());
        // The location is -1 for a sampler the linked program does not use.
        if (location != -1)
            gGLES.glUniform1i(location, unit);
    }
    gGLES.glUseProgram(GLuint(previous));
    out.params.MakeReady();
}
} // namespace

FixedFunctionProgramGLES20& GetFixedFunctionProgram(const FixedFunctionStateGLES20& key)
{
    auto found = s_Programs.find(key);
    if (found != s_Programs.end())
        return *found->second;
    // The full key is looked up under the vertex order, so a hit may come from a different key
    // with equal vertex fields.
    auto vertex = s_VertexShaders.find(key);
    if (vertex == s_VertexShaders.end())
        vertex = s_VertexShaders
                     .emplace(key, CompileGenerated(GL_VERTEX_SHADER, BuildFixedFunctionVertexShader(key)))
                     .first;
    auto fragment = s_FragmentShaders.find(key);
    if (fragment == s_FragmentShaders.end())
        fragment =
            s_FragmentShaders
                .emplace(key, CompileGenerated(GL_FRAGMENT_SHADER, BuildFixedFunctionFragmentShader(key)))
                .first;
    std::unique_ptr<FixedFunctionProgramGLES20> program(new FixedFunctionProgramGLES20());
    program->vertexShader = vertex->second;
    program->fragmentShader = fragment->second;
    LinkFixedFunctionProgram(*program);
    return *s_Programs.emplace(key, std::move(program)).first->second;
}

void ClearFixedFunctionPrograms()
{
    // Programs with a failed link hold 0 and own no GL object. Shaders are deleted through their
    // own maps, once each, since several programs may share one.
    for (auto& entry : s_Programs)
        if (entry.second->program != 0)
            gGLES.glDeleteProgram(entry.second->program);
    for (auto& entry : s_VertexShaders)
        gGLES.glDeleteShader(entry.second);
    for (auto& entry : s_FragmentShaders)
        gGLES.glDeleteShader(entry.second);
    s_Programs.clear();
    s_VertexShaders.clear();
    s_FragmentShaders.clear();
}

void GetFixedFunctionCacheSizes(int& outPrograms, int& outVertexShaders, int& outFragmentShaders)
{
    outPrograms = int(s_Programs.size());
    outVertexShaders = int(s_VertexShaders.size());
    outFragmentShaders = int(s_FragmentShaders.size());
}
