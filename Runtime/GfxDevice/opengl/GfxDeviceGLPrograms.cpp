// [Programs] of GfxDeviceGL: making ARB programs from their texts and binding programs to the vertex
// and fragment stages under the current fog mode.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/ShaderPass.h"

namespace
{
GLenum StageTarget(int stage)
{
    return stage == kShaderVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

bool HasStagePrograms(int stage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return stage == kShaderVertex ? caps.hasVertexPrograms : caps.hasFragmentPrograms;
}

// Leaves whatever kind of program the stage had bound.
void LeaveProgramKind(int stage, int type)
{
    if (type == kGpuProgramGLSL)
        gGL.UseProgram(0);
    else if (type == kGpuProgramVertex || type == kGpuProgramFragment)
        gGL.Disable(StageTarget(type));
    else if (HasStagePrograms(stage))
        gGL.Disable(StageTarget(stage));
}
} // namespace

GpuProgram* GfxDeviceGL::CreateGpuProgram(ShaderProgram* owner, const std::string& source, ShaderErrorList& outErrors)
{
    const GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    if (kind == kProgramSourceARBVertex)
        return new ArbGpuProgramGL(source, kGpuProgramVertex);
    if (kind == kProgramSourceARBFragment)
        return new ArbGpuProgramGL(source, kGpuProgramFragment);
    if (kind == kProgramSourceGLSL)
    {
        size_t prefix = 0;
        GetGpuProgramSourceKind(source, &prefix);
        return new GlslGpuProgramGL(source.substr(prefix), outErrors);
    }
    return GfxDevice::CreateGpuProgram(owner, source, outErrors);
}

void GfxDeviceGL::SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet*)
{
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    for (int stage = 0; programs != nullptr && stage < kShaderTypeCount; ++stage)
        gpuPrograms[stage] = programs[stage] != nullptr ? programs[stage]->GetGpuProgram() : nullptr;
    const UInt8* const buffers[kShaderTypeCount] = {};
    SetShadersThreadable(gpuPrograms, buffers);
}

void GfxDeviceGL::BindProgramStage(int stage, GpuProgram* program)
{
    GLStateCache::ProgramStage& bound = m_Cache.programStages[stage];
    m_BoundPrograms[stage] = program;
    if (program == nullptr || !program->IsSupported())
    {
        if (bound.name == 0)
            return;
        if (bound.name == -1 && GetGraphicsCaps().hasGLSL)
            gGL.UseProgram(0);
        LeaveProgramKind(stage, bound.name == -1 ? -1 : bound.type);
        bound = GLStateCache::ProgramStage{-1, 0};
        return;
    }
    const int fogMode = m_Cache.fogMode > 0 ? m_Cache.fogMode : 0;
    const int type = program->GetGpuProgramType();
    GlslGpuProgramGL* glsl = type == kGpuProgramGLSL ? static_cast<GlslGpuProgramGL*>(program) : nullptr;
    ArbGpuProgramGL* arb = glsl == nullptr ? static_cast<ArbGpuProgramGL*>(program) : nullptr;
    const int name = int(glsl != nullptr ? glsl->GetProgramName(fogMode) : arb->GetProgramName(fogMode));
    if (type != bound.type || name != bound.name)
    {
        if (type != bound.type)
            LeaveProgramKind(stage, bound.type);
        if (glsl != nullptr)
            gGL.UseProgram(GLuint(name));
        else
        {
            if (type != bound.type)
                gGL.Enable(arb->GetTarget());
            gGL.BindProgramARB(arb->GetTarget(), GLuint(name));
        }
    }
    bound = GLStateCache::ProgramStage{type, name};
    if (glsl != nullptr)
        glsl->ApplyFog(fogMode, m_FogParams);
}

void GfxDeviceGL::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const UInt8* const[kShaderTypeCount])
{
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    // A GLSL program covers both stages from the vertex stage.
    const bool glsl = vertex != nullptr && vertex->GetGpuProgramType() == kGpuProgramGLSL;
    BindProgramStage(kShaderVertex, vertex);
    BindProgramStage(kShaderFragment, programs != nullptr && !glsl ? programs[kShaderFragment] : nullptr);
    for (int type = 0; type < kShaderTypeCount; ++type)
        SetBuiltinParamIndices(type, nullptr);
}

bool GfxDeviceGL::IsShaderActive(int shaderType) const
{
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_Cache.programStages[shaderType].type != -1;
}

void GfxDeviceGL::ForgetProgramBinding(int shaderType)
{
    if (shaderType >= 0 && shaderType < kShaderTypeCount)
        m_Cache.programStages[shaderType] = GLStateCache::ProgramStage{-1, -1};
}

void GfxDeviceGL::DestroySubProgram(GpuProgram* subprogram)
{
    const GpuProgramType type = subprogram != nullptr ? subprogram->GetGpuProgramType() : kGpuProgramNone;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        GLStateCache::ProgramStage& bound = m_Cache.programStages[stage];
        const unsigned name = unsigned(bound.name);
        // Every OpenGL program keeps its API handles in the common base.
        const bool owned = bound.name > 0 && bound.type == type &&
                           static_cast<GpuProgramWithSource*>(subprogram)->HasHandle(name);
        if (owned || m_BoundPrograms[stage] == subprogram)
        {
            if (owned)
                bound = GLStateCache::ProgramStage{-1, 0};
            m_BoundPrograms[stage] = nullptr;
        }
    }
    delete subprogram;
}
