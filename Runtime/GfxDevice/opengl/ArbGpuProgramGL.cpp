/*
 * Turns ARB assembly text into driver programs and hands out one program name per fog mode. The
 * constructor strips the level prefix, loads the plain text into slot 0 and keeps that text only
 * once it has loaded. A later request for modes 1 to 3 patches a copy of the kept text, loads it
 * and caches the name, or marks the mode as failed so that the plain program is returned from then
 * on. Loading binds through raw GL, so the device is told to forget its binding for that stage.
 */
#include "Runtime/GfxDevice/opengl/ArbGpuProgramGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const char kShaderLevel30Prefix[] = "3.0-";
} // namespace

bool PatchARBFragmentProgramFog(std::string& text, int fogMode)
{
    static const char* const kFogOptions[4] = {"", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n",
                                               "OPTION ARB_fog_exp2;\n"};
    if (fogMode < 0 || fogMode > 3 || text.find("OPTION ARB_fog_") != std::string::npos)
        return false;
    const size_t header = text.find("!!ARBfp1.0");
    if (header == std::string::npos)
        return false;
    size_t at = text.find_first_of("\r\n", header);
    if (at == std::string::npos)
        return false;
    // Option lines go after the header and ahead of the first instruction, as ARB programs
    // require. Skipping the whole run of line breaks puts the option at the start of the next
    // non-empty line, with CRLF endings too.
    at = text.find_first_not_of("\r\n", at);
    if (at == std::string::npos)
        return false;
    text.insert(at, kFogOptions[fogMode]);
    return true;
}

// Copies the line with the position write and redirects the copy to the fog coordinate, so the
// position itself is still written. A text that already writes result.fogcoord is left alone and
// gives false.
bool PatchARBVertexProgramFog(std::string& text)
{
    if (text.find("result.fogcoord") != std::string::npos)
        return false;
    bool wholePosition = false;
    size_t found = text.find("result.position.z");
    if (found == std::string::npos)
    {
        found = text.find("result.position");
        wholePosition = true;
    }
    if (found == std::string::npos)
        return false;
    const size_t lineStart = text.rfind('\n', found) == std::string::npos ? 0 : text.rfind('\n', found) + 1;
    size_t lineEnd = text.find('\n', found);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    const size_t inLine = found - lineStart;
    if (wholePosition)
    {
        // A move of the whole position becomes a move of its z.
        line.replace(inLine, std::strlen("result.position"), "result.fogcoord");
        // The closing semicolon comes off so that the swizzle can go on the source: MOV
        // result.position, R0; gives MOV result.fogcoord, R0.z;
        if (!line.empty())
            line.pop_back();
        line += ".z;";
    }
    else
        line.replace(inLine, std::strlen("result.position.z"), "result.fogcoord");
    // A last line without a line break needs one first, or the copy would run on from it.
    if (lineEnd == text.size())
        text += "\n" + line + "\n";
    else
        text.insert(lineEnd + 1, line + "\n");
    return true;
}

ArbGpuProgramGL::ArbGpuProgramGL(const std::string& source, GpuProgramType type)
{
    // GetTarget reads the type, so it must be set before LoadProgram runs.
    m_GpuProgramType = type;
    const GraphicsCaps& caps = GetGraphicsCaps();
    std::string text = source;
    if (text.compare(0, sizeof(kShaderLevel30Prefix) - 1, kShaderLevel30Prefix) == 0)
    {
        if (caps.shaderLevel < 30)
        {
            m_NotSupported = true;
            return;
        }
        text.erase(0, sizeof(kShaderLevel30Prefix) - 1);
    }
    if ((type == kGpuProgramVertex && !caps.hasVertexPrograms) ||
        (type == kGpuProgramFragment && !caps.hasFragmentPrograms))
    {
        m_NotSupported = true;
        return;
    }
    m_Handles[0] = LoadProgram(text, true);
    if (m_Handles[0] == 0)
    {
        m_NotSupported = true;
        return;
    }
    m_Source = text;
}

ArbGpuProgramGL::~ArbGpuProgramGL()
{
    for (UInt32& handle : m_Handles)
    {
        if (handle != 0)
            gGL.DeleteProgramsARB(1, &handle);
        handle = 0;
    }
}

unsigned ArbGpuProgramGL::GetTarget() const
{
    return m_GpuProgramType == kGpuProgramVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

unsigned ArbGpuProgramGL::LoadProgram(const std::string& text, bool logErrors) const
{
    GLuint name = 0;
    gGL.GenProgramsARB(1, &name);
    const GLenum target = GetTarget();
    gGL.BindProgramARB(target, name);
    // The raw bind changed what the device has bound for this stage.
    if (GfxDeviceGL* device = GetLiveGLDevice())
        device->ForgetProgramBinding(m_GpuProgramType);
    gGL.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    GLint errorPosition = -1;
    gGL.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    if (errorPosition == -1)
        return name;
    if (logErrors)
    {
        const GLubyte* error = gGL.GetString(GL_PROGRAM_ERROR_STRING_ARB);
        ConsolePrintf("ARB shader compile error: %s for %s\n", error != nullptr ? reinterpret_cast<const char*>(error) : "",
                      text.c_str());
        // The failed load also raised a GL error, which is cleared here so that later checks do
        // not blame other calls; the limit of 10 ends the loop if errors keep coming.
        for (int i = 0; i < 10 && gGL.GetError() != GL_NO_ERROR; ++i)
        {
        }
    }
    gGL.DeleteProgramsARB(1, &name);
    return 0;
}

unsigned ArbGpuProgramGL::GetProgramName(int fogMode)
{
    if (fogMode <= 0 || fogMode > 3 || m_Source.empty() || m_Failed[fogMode])
        return m_Handles[0];
    if (m_Handles[fogMode] != 0)
        return m_Handles[fogMode];
    std::string text = m_Source;
    const bool patched = m_GpuProgramType == kGpuProgramFragment ? PatchARBFragmentProgramFog(text, fogMode)
                                                                : PatchARBVertexProgramFog(text);
    m_Handles[fogMode] = patched ? LoadProgram(text, false) : 0;
    // A mode that cannot be built is remembered, so the patch and the compile are not tried again
    // on every request.
    m_Failed[fogMode] = m_Handles[fogMode] == 0;
    return m_Failed[fogMode] ? m_Handles[0] : m_Handles[fogMode];
}
