// [Programs] of GfxDeviceGL: making ARB programs from their texts and binding programs to the vertex
// and fragment stages under the current fog mode.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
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
    ArbGpuProgramGL* arb = program != nullptr && program->IsSupported() &&
                                   (program->GetGpuProgramType() == kGpuProgramVertex ||
                                    program->GetGpuProgramType() == kGpuProgramFragment)
                               ? static_cast<ArbGpuProgramGL*>(program)
                               : nullptr;
    if (arb == nullptr)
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
    const int type = arb->GetGpuProgramType();
    const int name = int(arb->GetProgramName(fogMode));
    if (type != bound.type)
    {
        LeaveProgramKind(stage, bound.type);
        gGL.Enable(arb->GetTarget());
        gGL.BindProgramARB(arb->GetTarget(), GLuint(name));
    }
    else if (name != bound.name)
        gGL.BindProgramARB(arb->GetTarget(), GLuint(name));
    bound = GLStateCache::ProgramStage{type, name};
}

void GfxDeviceGL::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const UInt8* const[kShaderTypeCount])
{
    BindProgramStage(kShaderVertex, programs != nullptr ? programs[kShaderVertex] : nullptr);
    BindProgramStage(kShaderFragment, programs != nullptr ? programs[kShaderFragment] : nullptr);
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
    if (type == kGpuProgramVertex || type == kGpuProgramFragment)
    {
        const ArbGpuProgramGL* arb = static_cast<const ArbGpuProgramGL*>(subprogram);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            GLStateCache::ProgramStage& bound = m_Cache.programStages[stage];
            if (bound.name > 0 && arb->OwnsProgramName(unsigned(bound.name)))
            {
                bound = GLStateCache::ProgramStage{-1, 0};
                m_BoundPrograms[stage] = nullptr;
            }
        }
    }
    delete subprogram;
}
