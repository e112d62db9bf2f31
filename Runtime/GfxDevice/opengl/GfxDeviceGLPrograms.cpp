// [Programs] of GfxDeviceGL: making ARB and GLSL programs from their texts, building their parameters,
// binding programs to the vertex and fragment stages under the current fog mode with the values
// SetShaders prepared, and the per-draw built-in values of a bound GLSL program.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/SharedSetShaders.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GLSLPropertyBlock.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgramGL.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

namespace
{
// GL_FALSE means no transposing: the sixteen floats must already be in column-major order.
void SetGLSLMatrix4Uniform(int location, const float* values)
{
    gGL.UniformMatrix4fv(location, 1, GL_FALSE, values);
}
// The callbacks BeforeDrawCall hands to ApplyPropertyBlockToGLSL to write vectors and matrices.
const GLSLUniformSetters kGLSLUniformSetters = {SetGLSLVectorUniform, SetGLSLMatrix4Uniform};

GLenum StageTarget(int stage)
{
    return stage == kShaderVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

// Guards the disabling of a program target, since OpenGL raises an error for a target the context
// does not know.
bool HasStagePrograms(int stage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return stage == kShaderVertex ? caps.hasVertexPrograms : caps.hasFragmentPrograms;
}

// Leaves whatever kind of program the stage had bound.
void LeaveProgramKind(int stage, int type)
{
    // A GLSL program is current for the whole pipeline rather than for one stage, so it is left by
    // making program 0 current.
    if (type == kGpuProgramGLSL)
        gGL.UseProgram(0);
    else if (type == kGpuProgramVertex || type == kGpuProgramFragment)
        gGL.Disable(StageTarget(type));
    else if (HasStagePrograms(stage))
        gGL.Disable(StageTarget(stage));
}
} // namespace

// Picks the program class from the kind found in the text, and leaves texts of other kinds to the
// base class. The caller owns the returned object; DestroySubProgram deletes it.
GpuProgram* GfxDeviceGL::CreateGpuProgram(ShaderProgram* owner, const std::string& source, ShaderErrorList& outErrors)
{
    const GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    if (kind == kProgramSourceARBVertex)
        return new ArbGpuProgramGL(source, kGpuProgramVertex);
    if (kind == kProgramSourceARBFragment)
        return new ArbGpuProgramGL(source, kGpuProgramFragment);
    if (kind == kProgramSourceGLSL)
    {
        // The second query is for the length of the prefix that marks the text as GLSL, which is
        // cut off before the source is passed on.
        size_t prefix = 0;
        GetGpuProgramSourceKind(source, &prefix);
        // Each fog variant is a program object of its own, with its own uniform locations.
        if (owner != nullptr)
            owner->SetFogVariants(true);
        return new GlslGpuProgramGL(source.substr(prefix), outErrors, owner != nullptr ? &owner->GetChannels() : nullptr);
    }
    return GfxDevice::CreateGpuProgram(owner, source, outErrors);
}

void GfxDeviceGL::SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet* properties)
{
    if (programs == nullptr)
    {
        // Null programs mean unbinding everything. Arrays of nulls take the ordinary path, so the
        // stage cache and the built-in indices are updated as for any other change.
        GpuProgram* const none[kShaderTypeCount] = {};
        const UInt8* const buffers[kShaderTypeCount] = {};
        SetShadersThreadable(none, buffers);
        return;
    }
    SetShadersWithPreparedValues(*this, programs, properties, m_Cache.fogMode);
}

void GfxDeviceGL::CreateShaderParameters(ShaderProgram* program, int fogMode)
{
    GpuProgramParameters& params = program->GetParams(fogMode);
    GpuProgram* gpuProgram = program->GetGpuProgram();
    if (gpuProgram != nullptr && gpuProgram->GetGpuProgramType() == kGpuProgramGLSL)
    {
        // The variant is built first: its uniforms are the ones the mode's values go to.
        GlslGpuProgramGL* glsl = static_cast<GlslGpuProgramGL*>(gpuProgram);
        // Asking for the name is what gets the variant built, so this call must stay ahead of
        // GetReadyParams although its result is unused.
        glsl->GetProgramName(fogMode);
        params = glsl->GetReadyParams(fogMode);
    }
    params.MakeReady();
}

// Brings one stage to the given program, or to none if it is null or unsupported. The cached pair
// of type and name tells three cases apart: a positive name is a bound program, 0 is known to be
// none, and -1 is unknown.
void GfxDeviceGL::BindProgramStage(int stage, GpuProgram* program)
{
    GLStateCache::ProgramStage& bound = m_Cache.programStages[stage];
    m_BoundPrograms[stage] = program;
    if (program == nullptr || !program->IsSupported())
    {
        // Only a known empty stage may return early; an unknown one still has to be switched off.
        if (bound.name == 0)
            return;
        if (bound.name == -1 && GetGraphicsCaps().hasGLSL)
            gGL.UseProgram(0);
        LeaveProgramKind(stage, bound.name == -1 ? -1 : bound.type);
        bound = GLStateCache::ProgramStage{-1, 0};
        return;
    }
    // The cached fog mode is -1 after an invalidate. It is taken as 0, so that a variant can still
    // be chosen.
    const int fogMode = m_Cache.fogMode > 0 ? m_Cache.fogMode : 0;
    const int type = program->GetGpuProgramType();
    GlslGpuProgramGL* glsl = type == kGpuProgramGLSL ? static_cast<GlslGpuProgramGL*>(program) : nullptr;
    ArbGpuProgramGL* arb = glsl == nullptr ? static_cast<ArbGpuProgramGL*>(program) : nullptr;
    const int name = int(glsl != nullptr ? glsl->GetProgramName(fogMode) : arb->GetProgramName(fogMode));
    if (type != bound.type || name != bound.name)
    {
        // The old kind is left before the new one is set up. Two programs of the same kind need
        // only a new binding, as their target is already enabled.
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
    // Fog values may change while the program stays the same, so ApplyFog runs on each bind of a
    // GLSL program, outside the check above and after the program is current.
    bound = GLStateCache::ProgramStage{type, name};
    if (glsl != nullptr)
        glsl->ApplyFog(fogMode, m_FogParams);
}

void GfxDeviceGL::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                       const UInt8* const paramsBuffer[kShaderTypeCount])
{
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    // A GLSL program covers both stages from the vertex stage.
    const bool glsl = vertex != nullptr && vertex->GetGpuProgramType() == kGpuProgramGLSL;
    // The vertex stage goes first. When it holds a GLSL program, the fragment stage is given null,
    // so no ARB fragment program stays bound beside it.
    BindProgramStage(kShaderVertex, vertex);
    BindProgramStage(kShaderFragment, programs != nullptr && !glsl ? programs[kShaderFragment] : nullptr);
    // Indices belong to one program's uniform locations. They are reset for all stages first, and
    // only a supported GLSL program sets them again.
    for (int type = 0; type < kShaderTypeCount; ++type)
        SetBuiltinParamIndices(type, nullptr);
    if (glsl && vertex->IsSupported())
    {
        GlslGpuProgramGL* program = static_cast<GlslGpuProgramGL*>(vertex);
        const GpuProgramParameters& params = program->GetReadyParams(m_Cache.fogMode);
        program->ApplyGpuProgram(params, paramsBuffer != nullptr ? paramsBuffer[kShaderVertex] : nullptr);
        SetBuiltinParamIndices(kShaderVertex, &params.GetBuiltinParams());
    }
}

void GfxDeviceGL::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // Held until the next BeforeDrawCall, which uses and clears it. The call therefore belongs
    // after the previous draw and before the one it is meant for.
    m_PendingProperties.CopyFrom(block);
}

void GfxDeviceGL::BeforeDrawCall(bool)
{
    GpuProgram* program = m_BoundPrograms[kShaderVertex];
    if (program != nullptr && program->GetGpuProgramType() == kGpuProgramGLSL)
    {
        // Built-in values go first, so a property that writes to the same uniform wins. Without a
        // GLSL program the pending properties are dropped unsent.
        ApplyBuiltinValuesGLSL();
        ApplyPropertyBlockToGLSL(m_PendingProperties,
                                 static_cast<GlslGpuProgramGL*>(program)->GetReadyParams(m_Cache.fogMode),
                                 kGLSLUniformSetters);
    }
    // A renderer's own values belong to its draw alone.
    m_PendingProperties.Clear();
}

void GfxDeviceGL::ApplyBuiltinValuesGLSL()
{
    // A negative index means the program has no such uniform, and its value is neither computed
    // nor sent.
    const BuiltinShaderParamIndices& indices = GetBuiltinParamIndices(kShaderVertex);
    const int world = indices.mat[kShaderInstanceMatM].gpuIndex;
    if (world >= 0)
        gGL.UniformMatrix4fv(world, 1, GL_FALSE, m_WorldMatrix);
    const int worldToObject = indices.mat[kShaderInstanceMatInvM].gpuIndex;
    if (worldToObject >= 0)
    {
        // Worked on as a copy, because m_WorldMatrix must keep its scale for later draws.
        float scaled[16];
        std::memcpy(scaled, m_WorldMatrix, sizeof(scaled));
        // Rescaled normals: the object's uniform scale is taken out before inverting.
        if (m_Cache.normalization == 1)
        {
            // Only the upper 3x3 part is scaled and the translation in column 3 stays. With a
            // scale of 2 and an inverse of 0.5, the axis (2, 0, 0) becomes (1, 0, 0).
            const float invScale = GetBuiltinParamValues().instanceScale[3];
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    scaled[column * 4 + row] *= invScale;
        }
        float inverse[16];
        InvertAffineMatrix4x4(scaled, inverse);
        gGL.UniformMatrix4fv(worldToObject, 1, GL_FALSE, inverse);
    }
    const int scale = indices.vec[kShaderInstanceVecScale].gpuIndex;
    if (scale >= 0)
        gGL.Uniform4fv(scale, 1, GetBuiltinParamValues().instanceScale);
}

bool GfxDeviceGL::IsShaderActive(int shaderType) const
{
    // A stage whose binding is unknown also counts as inactive, since its type is -1 as well.
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_Cache.programStages[shaderType].type != -1;
}

void GfxDeviceGL::ForgetProgramBinding(int shaderType)
{
    // OpenGL itself is not touched. The unknown name matches no real program, so the next
    // BindProgramStage sends its binding again.
    if (shaderType >= 0 && shaderType < kShaderTypeCount)
        m_Cache.programStages[shaderType] = GLStateCache::ProgramStage{-1, -1};
}

void GfxDeviceGL::DestroySubProgram(GpuProgram* subprogram)
{
    // Null is accepted: no bound program has the type kGpuProgramNone, so the cast pointer below
    // is not followed, and deleting null does nothing.
    const GpuProgramType type = subprogram != nullptr ? subprogram->GetGpuProgramType() : kGpuProgramNone;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        GLStateCache::ProgramStage& bound = m_Cache.programStages[stage];
        // The bound name may be that of any fog variant, so the program is asked whether the
        // handle is one of its own.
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
    // Deleted last, because the loop still reads its handles.
    delete subprogram;
}
