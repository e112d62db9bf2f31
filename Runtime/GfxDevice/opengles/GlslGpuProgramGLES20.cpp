/*
 * Builds GLSL ES programs, finds out which uniforms they have and sends them their values. A
 * program object has four slots, the base in 0 and the fog modes in 1 to 3, each with its own GL
 * names and parameter set. After a link, FillGlslParameters turns the active uniforms into
 * parameters; their order then fixes how the value buffer is read back at draw time. The upload
 * functions act on whatever program is in use, so the matching variant must be bound before
 * ApplyGpuProgram or ApplyFog is called.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES20.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/opengl/GLES20FogPatch.h"
#include "Runtime/GfxDevice/opengl/GLSLText.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// The error text in FillGlslParameters spells this number out as well, so the two change together.
const int kMaxGLES20ArraySize = 99;
const int kProgramLogBytes = 4096;

// GLSL ES programs declare the old built-in state themselves; these names reach the engine's built-in
// values under the engine's names.
struct GLES20UniformName
{
    const char* glsl;
    const char* engine;
};
// No GLSL name in this table ends in "[0]". FillGlslParameters cuts three characters off the
// mapped name when the GLSL name ends that way, which would eat into an engine name.
const GLES20UniformName kGLES20UniformNames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"gl_TextureMatrix0", "glstate_matrix_texture0"},
    {"gl_TextureMatrix1", "glstate_matrix_texture1"},
    {"gl_TextureMatrix2", "glstate_matrix_texture2"},
    {"gl_TextureMatrix3", "glstate_matrix_texture3"},
    {"gl_TextureMatrix4", "glstate_matrix_texture4"},
    {"gl_TextureMatrix5", "glstate_matrix_texture5"},
    {"gl_TextureMatrix6", "glstate_matrix_texture6"},
    {"gl_TextureMatrix7", "glstate_matrix_texture7"},
    {"_glesLightSource[0].diffuse", "zelta_LightColor0"},
    {"_glesLightSource[1].diffuse", "zelta_LightColor1"},
    {"_glesLightSource[2].diffuse", "zelta_LightColor2"},
    {"_glesLightSource[3].diffuse", "zelta_LightColor3"},
    {"_glesLightSource[0].position", "zelta_LightPosition0"},
    {"_glesLightSource[1].position", "zelta_LightPosition1"},
    {"_glesLightSource[2].position", "zelta_LightPosition2"},
    {"_glesLightSource[3].position", "zelta_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "glstate_light0_spotDirection"},
    {"_glesLightSource[1].spotDirection", "glstate_light1_spotDirection"},
    {"_glesLightSource[2].spotDirection", "glstate_light2_spotDirection"},
    {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection"},
    {"_glesLightSource[0].atten", "zelta_LightAtten0"},
    {"_glesLightSource[1].atten", "zelta_LightAtten1"},
    {"_glesLightSource[2].atten", "zelta_LightAtten2"},
    {"_glesLightSource[3].atten", "zelta_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Compares whole names, so "_glesLightSource[0].diffuse" becomes "zelta_LightColor0". A name
// without an entry comes back as the caller's own pointer and lives no longer than the caller's
// buffer.
const char* EngineUniformName(const char* glslName)
{
    for (const GLES20UniformName& pair : kGLES20UniformNames)
        if (std::strcmp(pair.glsl, glslName) == 0)
            return pair.engine;
    return glslName;
}

// Registers one uniform (or one array element) under name at location.
void AddGLES20Parameter(GLenum type, GLint location, const char* name, GpuProgramParameters& params,
                        bool registerSamplers)
{
    // A zero column count means the type is not a vector and falls through to the matrix and
    // sampler tests. A type that no branch takes is left out without a message.
    if (const int columns = GLSLVectorColumns(type))
        params.AddVectorParam(location, columns, name, -1);
    else if (type == GL_FLOAT_MAT4)
        params.AddMatrixParam(location, name, 4, 4, -1);
    else if (type == GL_FLOAT_MAT3)
        params.AddMatrixParam(location, name, 3, 3, -1);
    else if (registerSamplers &&
             (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW_EXT || type == GL_SAMPLER_CUBE))
    {
        // Samplers take the texture units in the order they are found (the program is in use).
        gGLES.glUniform1i(location, GLint(params.GetTextureParams().size()));
        // Added only after the unit was set, because the number of textures so far is the unit:
        // with two registered, the third sampler gets unit 2. ApplyGpuProgram counts its units in
        // this same order.
        params.AddTextureParam(location, -1, name, type == GL_SAMPLER_CUBE ? kTexDimCube : kTexDim2D);
    }
}

void PrintProgramLog(GLuint program)
{
    char log[kProgramLogBytes] = {};
    gGLES.glGetProgramInfoLog(program, kProgramLogBytes, nullptr, log);
    if (log[0] != '\0')
        ConsolePrintf("-------- GLSL error: %s\n\n", log);
}
} // namespace

// Asks GL for each active uniform, translates its name and registers it, splitting arrays into
// their elements. The program that was in use before is put back at the end, so a caller's binding
// survives.
void FillGlslParameters(unsigned program, GpuProgramParameters& params, bool registerSamplers)
{
    // The sampler units are set on the program, which is in use meanwhile.
    GLint previousProgram = 0;
    gGLES.glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    gGLES.glUseProgram(program);
    GLint count = 0;
    gGLES.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char glslName[1024] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGLES.glGetActiveUniform(program, GLuint(i), sizeof(glslName), &length, &size, &type, glslName);
        // The two fog uniforms stay out of the parameter set because ApplyFog sends them through
        // locations of their own. GL's built-in "gl_" uniforms have no location to upload to.
        if (std::strcmp(glslName, "_zelta_FogParams") == 0 || std::strcmp(glslName, "_zelta_FogColor") == 0 ||
            std::strncmp(glslName, "gl_", 3) == 0)
            continue;
        char name[1024];
        std::snprintf(name, sizeof(name), "%s", EngineUniformName(glslName));
        // The location is looked up under the GLSL name, since GL does not know the engine's name.
        const GLint location = gGLES.glGetUniformLocation(program, glslName);
        bool endsWithIndex0 = false;
        const bool isArray = IsGLSLArrayUniform(glslName, length, size, endsWithIndex0);
        // Elements past the limit get no parameter: an array of 120 is registered as elements 0 to
        // 98.
        if (isArray && size > kMaxGLES20ArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxGLES20ArraySize;
        }
        // Drops the "[0]" that GL appends to an array's name, so "_Weights[0]" goes on as
        // "_Weights". An array of one element is then registered under that bare name.
        if (endsWithIndex0)
            name[std::strlen(name) - 3] = '\0';
        if (!isArray || size <= 1)
        {
            AddGLES20Parameter(type, location, name, params, registerSamplers);
            continue;
        }
        // Two spellings are needed per element: GL finds "_Weights[2]", while the parameter is
        // registered as "_Weights2". Each element of a sampler array takes a texture unit of its
        // own.
        for (int element = 0; element < size; ++element)
        {
            char elementName[1040];
            std::snprintf(elementName, sizeof(elementName), "%s[%d]", name, element);
            const GLint elementLocation = gGLES.glGetUniformLocation(program, elementName);
            std::snprintf(elementName, sizeof(elementName), "%s%d", name, element);
            AddGLES20Parameter(type, elementLocation, elementName, params, registerSamplers);
        }
    }
    gGLES.glUseProgram(GLuint(previousProgram));
}

void SetGLES20VectorUniform(int location, int columns, const float* values)
{
    switch (columns)
    {
    case 1:
        gGLES.glUniform1fv(location, 1, values);
        break;
    case 2:
        gGLES.glUniform2fv(location, 1, values);
        break;
    case 3:
        gGLES.glUniform3fv(location, 1, values);
        break;
    default:
        gGLES.glUniform4fv(location, 1, values);
        break;
    }
}

// Walks the buffer in the order of the value parameters, with no tags to check against. The buffer
// must therefore have been prepared for this same parameter set, or every later offset is wrong.
const UInt8* UploadGLES20Values(const GpuProgramParameters& params, const UInt8* buffer)
{
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.m_RowCount == 1 && param.m_ArraySize <= 1)
        {
            // A vector's record has the same size whatever its column count; only the first
            // columns are sent.
            SetGLES20VectorUniform(param.m_Index, param.m_ColCount, reinterpret_cast<const float*>(buffer));
            buffer += GpuProgramParameters::kVectorValueSize;
            continue;
        }
        // A matrix: its float count, then that many floats (column-major 4x4).
        SInt32 count = 0;
        std::memcpy(&count, buffer, sizeof(count));
        float values[16] = {};
        // At most 16 floats are copied, but the buffer later moves on by the full count. A count
        // of 20 copies 64 bytes and skips 84, which keeps the next record in step.
        std::memcpy(values, buffer + sizeof(count), sizeof(float) * size_t(count < 16 ? count : 16));
        if (param.m_RowCount == 3)
        {
            // Takes the first three rows of the first three columns, so indices 3 and 7 and
            // everything from 11 on are passed over. GL expects the nine floats tightly packed.
            const float upperLeft[9] = {values[0], values[1], values[2], values[4], values[5],
                                        values[6], values[8], values[9], values[10]};
            gGLES.glUniformMatrix3fv(param.m_Index, 1, GL_FALSE, upperLeft);
        }
        else
            gGLES.glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, values);
        buffer += sizeof(count) + size_t(count) * sizeof(float);
    }
    return buffer;
}

// Empty text leaves the base handle at 0 without marking the program unsupported; GetFogVariant
// then answers 0 for every mode.
GlslGpuProgramGLES20::GlslGpuProgramGLES20(const std::string& text, ChannelAssigns& channels)
{
    m_GpuProgramType = kGpuProgramGLSL;
    if (text.empty())
        return;
    // Kept beyond construction because GetFogVariant splits and patches it again for each fog
    // mode.
    m_Source = text;
    m_Handles[0] = gGLES.glCreateProgram();
    if (!CompileAndLinkGLES20Program(text, channels, m_Handles[0], m_VertexShaders[0], m_FragmentShaders[0]))
    {
        // The log belongs to the program object, so it has to be read before DeleteVariant removes
        // that object.
        PrintProgramLog(m_Handles[0]);
        std::string vertexText, fragmentText;
        SplitGLES20Source(text, vertexText, fragmentText);
        ConsolePrintf("Vertex Shader:\n%s\n", vertexText.c_str());
        ConsolePrintf("Fragment Shader:\n%s\n", fragmentText.c_str());
        DeleteVariant(0);
        m_NotSupported = true;
        return;
    }
    FillGlslParameters(m_Handles[0], m_Params[0]);
    // The program stays built in this case and is only flagged, so its handles are still released
    // by the destructor.
    if (int(m_Params[0].GetTextureParams().size()) > GetGraphicsCaps().maxTextureUnits)
        m_NotSupported = true;
}

GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    for (int variant = 0; variant < 4; ++variant)
        DeleteVariant(variant);
}

// Zeroing the names lets this run again on the same slot, as happens when the destructor follows a
// failed build. A zero handle also tells the other methods that the variant does not exist.
void GlslGpuProgramGLES20::DeleteVariant(int variant)
{
    if (m_VertexShaders[variant] != 0)
        gGLES.glDeleteShader(m_VertexShaders[variant]);
    if (m_FragmentShaders[variant] != 0)
        gGLES.glDeleteShader(m_FragmentShaders[variant]);
    if (m_Handles[variant] != 0)
        gGLES.glDeleteProgram(m_Handles[variant]);
    m_VertexShaders[variant] = m_FragmentShaders[variant] = m_Handles[variant] = 0;
}

// Returns a built variant at once, otherwise patches, compiles and links it. A failure at either
// step is remembered and gives 0, so drawing goes on with the base program.
int GlslGpuProgramGLES20::GetFogVariant(int fogMode)
{
    // The range tests come first because fogMode indexes the arrays of four.
    if (fogMode <= 0 || fogMode > 3 || m_Failed[fogMode] || m_Handles[0] == 0)
        return 0;
    if (m_Handles[fogMode] != 0)
        return fogMode;
    std::string vertexText, fragmentText;
    SplitGLES20Source(m_Source, vertexText, fragmentText);
    // No GL object has been made for this mode yet, so a failed patch has nothing to delete.
    if (!PatchGLES20Fog(vertexText, fragmentText, fogMode, true))
    {
        m_Failed[fogMode] = true;
        return 0;
    }
    m_Handles[fogMode] = gGLES.glCreateProgram();
    // Attribute bindings take effect only at link time, so they are copied before it. With the
    // base's locations, the same vertex setup serves every variant.
    CopyAttributeBindings(m_Handles[fogMode], m_Handles[0]);
    if (!CompileAndLinkGLES20Stages(vertexText, fragmentText, m_Handles[fogMode], m_VertexShaders[fogMode],
                                    m_FragmentShaders[fogMode]))
    {
        DeleteVariant(fogMode);
        m_Failed[fogMode] = true;
        return 0;
    }
    // Uniform locations belong to one linked program, so the base's parameter set cannot be reused
    // here.
    FillGlslParameters(m_Handles[fogMode], m_Params[fogMode]);
    m_FogParamsLocation[fogMode] = gGLES.glGetUniformLocation(m_Handles[fogMode], "_zelta_FogParams");
    m_FogColorLocation[fogMode] = gGLES.glGetUniformLocation(m_Handles[fogMode], "_zelta_FogColor");
    return fogMode;
}

// The index is not checked; it must be 0 to 3, the range GetFogVariant returns.
GpuProgramParameters& GlslGpuProgramGLES20::GetReadyParams(int variant)
{
    m_Params[variant].MakeReady();
    return m_Params[variant];
}

void GlslGpuProgramGLES20::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    if (buffer == nullptr)
        return;
    buffer = UploadGLES20Values(params, buffer);
    int unit = 0;
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvUnitData data;
        std::memcpy(&data, buffer, sizeof(data));
        // Steps by the record size of the buffer layout, not by the size of the struct copied out
        // of it.
        buffer += GpuProgramParameters::kTextureValueSize;
        ApplyTexEnvToTextureUnit(unit, texture.m_SamplerIndex, data);
        ++unit;
    }
}

// The variant number doubles as the fog mode when the parameters are computed. A location of -1
// means the linked program has no such uniform, and that value is skipped.
void GlslGpuProgramGLES20::ApplyFog(int variant, const GfxFogParams& fog) const
{
    if (variant <= 0 || variant > 3 || m_Handles[variant] == 0)
        return;
    float params[4];
    ComputeGLSLFogParams(variant, fog, params);
    if (m_FogColorLocation[variant] != -1)
        gGLES.glUniform4fv(m_FogColorLocation[variant], 1, fog.color);
    if (m_FogParamsLocation[variant] != -1)
        gGLES.glUniform4fv(m_FogParamsLocation[variant], 1, params);
}
