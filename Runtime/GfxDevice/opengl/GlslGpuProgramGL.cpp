/*
 * Compiles one GLSL text into a linked program, reads back the uniforms and attributes the driver
 * reports, and uploads values to them. Objects, parameters and fog locations sit in arrays indexed
 * by fog mode: the constructor fills entry 0, and GetProgramName fills 1 to 3 on demand from the
 * kept source. GetProgramName has to run before GetReadyParams for the same mode, or the latter
 * falls back to the unfogged set. The uploads in ApplyGpuProgram and ApplyFog go to whichever
 * program is in use, so the matching one must be bound first.
 */
#include "Runtime/GfxDevice/opengl/GlslGpuProgramGL.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/opengl/GLES20FogPatch.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GLSLText.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
const int kMaxGLSLArraySize = 99;
const int kGLSLLogSize = 4096;

// Compiles one stage; 0 (after reporting the log) when it fails.
GLuint CompileGLSLStage(GLenum stage, const char* define, const std::string& text, int kind, ShaderErrorList& errors)
{
    const std::string source = std::string(define) + text;
    const GLchar* sources[1] = {source.c_str()};
    const GLuint shader = gGL.CreateShader(stage);
    gGL.ShaderSource(shader, 1, sources, nullptr);
    gGL.CompileShader(shader);
    GLint compiled = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    // Zeroed so that it is still a valid empty string if the driver writes nothing; longer logs
    // are cut to fit.
    char log[kGLSLLogSize] = {};
    gGL.GetShaderInfoLog(shader, kGLSLLogSize, nullptr, log);
    ReportGLSLError(log, kind, errors);
    gGL.DeleteShader(shader);
    return 0;
}

// The result is an engine texture dimension. For a type that is not listed it is 0, which makes
// DiscoverUniforms add no texture parameter.
int TextureDimensionOfSampler(GLenum type)
{
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_RECT:
        return 2;
    case GL_SAMPLER_3D:
        return 3;
    case GL_SAMPLER_CUBE:
        return 4;
    default:
        return 0;
    }
}

// The fixed-function attributes by their source slot (the row): a name beginning with the attribute
// text reads the named channel.
const struct
{
    const char* attribute;
    const char* channel;
} kGLSLBuiltinAttributes[] = {
    {"gl_Vertex", "Vertex"},           {"gl_Color", "Color"},
    {"gl_Normal", "Normal"},           {"gl__unused__", ""},
    {"gl_MultiTexCoord0", "TexCoord"}, {"gl_MultiTexCoord1", "TexCoord1"},
    {"gl_MultiTexCoord2", "TexCoord2"}, {"gl_MultiTexCoord3", "TexCoord3"},
    {"gl_MultiTexCoord4", "TexCoord4"}, {"gl_MultiTexCoord5", "TexCoord5"},
    {"gl_MultiTexCoord6", "TexCoord6"}, {"gl_MultiTexCoord7", "TexCoord7"},
};
// The table's twelve rows take slots 1 to 12 (row + 1), so generic location 0 follows
// gl_MultiTexCoord7 at slot 13. The placeholder row holds slot 4, which keeps gl_MultiTexCoord0 at
// 5; removing it would shift every texture coordinate down by one.
const int kGLSLGenericAttributeSlot = 13;

// One active uniform or attribute of a linked program, as the driver describes it.
struct GLSLActiveVariable
{
    char name[1024];
    // Excludes the terminating null, so name[length] is the terminator.
    GLsizei length;
    GLint size; // array size
    GLenum type;
};

// Calls visit with each active attribute (attributes) or uniform of the program.
template <typename Visit> void ForEachActiveGLSLVariable(GLuint program, bool attributes, Visit visit)
{
    GLint count = 0;
    gGL.GetProgramiv(program, attributes ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        // A fresh copy for each variable, handed over by reference, so visit may edit the name in
        // place as DiscoverUniforms does.
        GLSLActiveVariable variable = {};
        (attributes ? gGL.GetActiveAttrib : gGL.GetActiveUniform)(program, GLuint(i), sizeof(variable.name),
                                                                  &variable.length, &variable.size, &variable.type,
                                                                  variable.name);
        visit(variable);
    }
}
} // namespace

GlslGpuProgramGL::GlslGpuProgramGL(const std::string& text, ShaderErrorList& errors, ChannelAssigns* channels)
{
    m_GpuProgramType = kGpuProgramGLSL;
    if (!GetGraphicsCaps().hasGLSL)
    {
        m_NotSupported = true;
        return;
    }
    // An empty text makes no objects and binds program 0.
    if (text.empty())
        return;
    // Too many textures also makes the program unsupported, although it linked; its objects then
    // stay until the destructor deletes them.
    if (!Build(text, 0, errors) ||
        int(m_Params[0].GetTextureParams().size()) > GetGraphicsCaps().maxTextureImageUnits)
    {
        m_NotSupported = true;
        return;
    }
    // Kept only on success. An empty m_Source is what stops GetProgramName from building fog
    // variants of a program that failed or had no text.
    m_Source = text;
    if (channels != nullptr)
        DiscoverAttributes(*channels);
}

GlslGpuProgramGL::~GlslGpuProgramGL()
{
    for (int mode = 0; mode < 4; ++mode)
        DeleteObjects(mode);
}

// Clears the names after deleting, so calling it again for the same mode does nothing. Both a
// failed Build and the destructor rely on that.
void GlslGpuProgramGL::DeleteObjects(int fogMode)
{
    if (m_Handles[fogMode] != 0)
        gGL.DeleteProgram(m_Handles[fogMode]);
    if (m_VertexShaders[fogMode] != 0)
        gGL.DeleteShader(m_VertexShaders[fogMode]);
    if (m_FragmentShaders[fogMode] != 0)
        gGL.DeleteShader(m_FragmentShaders[fogMode]);
    m_Handles[fogMode] = m_VertexShaders[fogMode] = m_FragmentShaders[fogMode] = 0;
}

bool GlslGpuProgramGL::Build(const std::string& text, int fogMode, ShaderErrorList& errors)
{
    m_VertexShaders[fogMode] = CompileGLSLStage(GL_VERTEX_SHADER, "#define VERTEX\n", text, 0, errors);
    m_FragmentShaders[fogMode] =
        m_VertexShaders[fogMode] != 0 ? CompileGLSLStage(GL_FRAGMENT_SHADER, "#define FRAGMENT\n", text, 1, errors) : 0;
    // The fragment stage is compiled only if the vertex stage succeeded, so this one test catches
    // a failure of either. DeleteObjects then frees the vertex shader that may already exist.
    if (m_FragmentShaders[fogMode] == 0)
    {
        DeleteObjects(fogMode);
        return false;
    }
    const GLuint program = gGL.CreateProgram();
    // Stored before linking so that DeleteObjects can free the program if the link fails.
    m_Handles[fogMode] = program;
    gGL.AttachShader(program, m_VertexShaders[fogMode]);
    gGL.AttachShader(program, m_FragmentShaders[fogMode]);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[kGLSLLogSize] = {};
        gGL.GetProgramInfoLog(program, kGLSLLogSize, nullptr, log);
        ReportGLSLError(log, 2, errors);
        DeleteObjects(fogMode);
        return false;
    }
    // Runs only after a successful link, because locations do not exist before it.
    DiscoverUniforms(fogMode);
    return true;
}

void GlslGpuProgramGL::DiscoverUniforms(int fogMode)
{
    const GLuint program = m_Handles[fogMode];
    GpuProgramParameters& params = m_Params[fogMode];
    ForEachActiveGLSLVariable(program, false, [&](GLSLActiveVariable& variable) {
        char* name = variable.name;
        const GLsizei length = variable.length;
        GLint size = variable.size;
        const GLenum type = variable.type;
        // Built-in uniforms are fed from GL state and have no location, and the two fog uniforms
        // are set by ApplyFog, so none of them becomes a parameter.
        if (std::strncmp(name, "gl_", 3) == 0 || std::strcmp(name, "_zelta_FogParams") == 0 ||
            std::strcmp(name, "_zelta_FogColor") == 0)
            return;
        const GLint location = gGL.GetUniformLocation(program, name);
        bool endsWithIndex0 = false;
        const bool isArray = IsGLSLArrayUniform(name, length, size, endsWithIndex0);
        if (isArray && size > kMaxGLSLArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxGLSLArraySize;
        }
        // Cuts the trailing "[0]" so that elements can be named by a plain number. For example,
        // "weights[0]" has length 10, is cut at index 7 to "weights", and with size 3 yields
        // weights0, weights1 and weights2.
        if (endsWithIndex0)
            name[length - 3] = '\0';
        for (int element = 0; element < (isArray ? size : 1); ++element)
        {
            // Sixteen bytes longer than the variable's name, which leaves room for the element
            // number.
            char elementName[1040];
            if (isArray)
                std::snprintf(elementName, sizeof(elementName), "%s%d", name, element);
            else
                std::snprintf(elementName, sizeof(elementName), "%s", name);
            const int elementLocation = location + element;
            // The first matching kind wins: vector, 4x4 matrix, then sampler. A uniform of another
            // type is left out of the parameters without an error.
            if (const int columns = GLSLVectorColumns(type))
                params.AddVectorParam(elementLocation, columns, elementName, -1);
            else if (type == GL_FLOAT_MAT4)
                params.AddMatrixParam(elementLocation, elementName, 4, 4, -1);
            else if (const int dimension = TextureDimensionOfSampler(type))
                params.AddTextureParam(elementLocation, -1, elementName, dimension);
        }
    });
}

void GlslGpuProgramGL::DiscoverAttributes(ChannelAssigns& channels) const
{
    const GLuint program = m_Handles[0];
    ForEachActiveGLSLVariable(program, true, [&](const GLSLActiveVariable& variable) {
        const char* name = variable.name;
        // An attribute declared by the shader is matched to a channel by its own name; for a
        // built-in one the table's channel name replaces this.
        std::string channelName = name;
        int slot = 0;
        if (std::strncmp(name, "gl_", 3) != 0)
            slot = gGL.GetAttribLocation(program, name) + kGLSLGenericAttributeSlot;
        else
        {
            for (size_t row = 0; row < sizeof(kGLSLBuiltinAttributes) / sizeof(kGLSLBuiltinAttributes[0]); ++row)
            {
                const char* attribute = kGLSLBuiltinAttributes[row].attribute;
                if (std::strncmp(name, attribute, std::strlen(attribute)) == 0)
                {
                    slot = int(row) + 1;
                    channelName = kGLSLBuiltinAttributes[row].channel;
                    break;
                }
            }
            // A built-in without a row, such as gl_SecondaryColor, keeps slot 0. It is reported
            // here and then left unbound by the slot > 0 test below.
            if (slot == 0)
                ErrorString(std::string("Unrecognized vertex attribute: ") + name);
        }
        const ShaderChannel channel = GetShaderChannelFromName(channelName);
        if (channel != kShaderChannelNone && slot > 0 && slot < kVertexCompCount)
            channels.Bind(channel, VertexComponent(slot));
    });
}

void SetGLSLVectorUniform(int location, int columns, const float values[4])
{
    switch (columns)
    {
    case 1:
        gGL.Uniform1fv(location, 1, values);
        break;
    case 2:
        gGL.Uniform2fv(location, 1, values);
        break;
    case 3:
        gGL.Uniform3fv(location, 1, values);
        break;
    default:
        gGL.Uniform4fv(location, 1, values);
        break;
    }
}

GpuProgramParameters& GlslGpuProgramGL::GetReadyParams(int fogMode)
{
    // A variant counts only once it is built: mode 2 gives set 2 if its handle exists, otherwise
    // set 0.
    const int mode = fogMode > 0 && fogMode < 4 && m_Handles[fogMode] != 0 ? fogMode : 0;
    m_Params[mode].MakeReady();
    return m_Params[mode];
}

// Walks the buffer with a moving pointer, in the order of the value parameters and then the
// textures. The buffer must have been filled from the same parameter set, since nothing in it
// identifies an entry.
void GlslGpuProgramGL::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    if (buffer == nullptr)
        return;
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.m_RowCount != 1 || param.m_ArraySize > 1)
        {
            // A matrix slot: its float count, then that many floats.
            SInt32 count = 0;
            std::memcpy(&count, buffer, sizeof(count));
            const float* values = reinterpret_cast<const float*>(buffer + sizeof(count));
            // Only a count of 16 is uploaded, but the pointer moves past the floats for other
            // counts too, so later entries stay aligned. A 4x4 matrix takes 4 + 16 * 4 = 68 bytes.
            if (count == 16)
                gGL.UniformMatrix4fv(param.m_Index, 1, GL_FALSE, values);
            buffer += sizeof(count) + size_t(count) * sizeof(float);
            continue;
        }
        SetGLSLVectorUniform(param.m_Index, param.m_ColCount, reinterpret_cast<const float*>(buffer));
        // A vector slot has the same size whatever its column count, so a float advances as far as
        // a vec4.
        buffer += GpuProgramParameters::kVectorValueSize;
    }
    int unit = 0;
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        std::memcpy(&data, buffer, sizeof(data));
        buffer += GpuProgramParameters::kTextureValueSize;
        // The sampler uniform receives the unit number, not the texture name, so it must agree
        // with the unit the next call sets up. Three textures use units 0, 1 and 2.
        gGL.Uniform1i(texture.m_Index, unit);
        ApplyTexEnvToTextureUnit(unit, texture.m_SamplerIndex, data);
        ++unit;
    }
}

unsigned GlslGpuProgramGL::GetProgramName(int fogMode)
{
    if (fogMode <= 0 || fogMode > 3 || m_Source.empty() || m_Failed[fogMode])
        return m_Handles[0];
    if (m_Handles[fogMode] != 0)
        return m_Handles[fogMode];
    // The patch edits its argument, so it works on a copy and m_Source stays unfogged for the
    // other modes.
    std::string text = m_Source;
    // Errors of a variant are not passed to the caller, because the unfogged program still works
    // in its place.
    ShaderErrorList dropped;
    if (!PatchGLSLFog(text, fogMode) || !Build(text, fogMode, dropped))
    {
        // Remembered so that later calls do not patch and compile the same text again.
        m_Failed[fogMode] = true;
        return m_Handles[0];
    }
    // A fog uniform the linked variant does not use gets location -1, which glUniform ignores
    // without an error.
    m_FogColorLocation[fogMode] = gGL.GetUniformLocation(m_Handles[fogMode], "_zelta_FogColor");
    m_FogParamsLocation[fogMode] = gGL.GetUniformLocation(m_Handles[fogMode], "_zelta_FogParams");
    return m_Handles[fogMode];
}

void GlslGpuProgramGL::ApplyFog(int fogMode, const GfxFogParams& fog) const
{
    if (fogMode <= 0 || fogMode > 3 || m_Handles[fogMode] == 0)
        return;
    float params[4];
    ComputeGLSLFogParams(fogMode, fog, params);
    gGL.Uniform4fv(m_FogColorLocation[fogMode], 1, fog.color);
    gGL.Uniform4fv(m_FogParamsLocation[fogMode], 1, params);
}
