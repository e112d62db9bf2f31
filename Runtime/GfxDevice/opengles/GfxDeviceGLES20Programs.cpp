// [Programs] of GfxDeviceGLES20: the shaders' GLSL ES programs, bound under the fog mode with the values
// SetShaders prepared, and the per-draw built-in matrices and renderer values of the program in use.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/SharedSetShaders.h"
#include "Runtime/GfxDevice/opengl/GLES20FogPatch.h"
#include "Runtime/GfxDevice/opengl/GLSLPropertyBlock.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES20.h"

#include <cstring>

namespace
{
// Binds a GLSL ES program built for the current fog mode and feeds its uniforms. SetShaders has
// the values prepared, SetShadersThreadable then picks the fog variant, makes it current and sends
// values and fog, and BeforeDrawCall adds the matrices and the renderer's properties at draw time.
// The choice travels from binding to draw in m_UserProgram and m_UserProgramVariant; a null
// m_UserProgram sends the draw through the fixed function program instead. The built-in parameter
// indices must belong to the program in use, so binding and destroying a program both reset them.
void SetGLES20Matrix4Uniform(int location, const float* values)
{
    // GL ES 2.0 accepts nothing but GL_FALSE for the transpose argument, so values must already be
    // in column-major order.
    gGLES.glUniformMatrix4fv(location, 1, GL_FALSE, values);
}
const GLSLUniformSetters kGLES20UniformSetters = {SetGLES20VectorUniform, SetGLES20Matrix4Uniform};

// The upper-left 3x3 scaled by the object's inverse uniform scale, so that normals keep their length.
void CorrectInverseScale(Matrix4x4f& matrix, float invScale)
{
    // Translation and the bottom row stay untouched: column 2, row 1 is element 9, while elements
    // 12 to 14 are not reached. An axis of length 2 with invScale 0.5 comes out with length 1.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix.m_Data[column * 4 + row] *= invScale;
}
} // namespace

// Source of another kind goes to the base class. The program made here comes from new and is
// released by DestroySubProgram.
GpuProgram* GfxDeviceGLES20::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                              ShaderErrorList& outErrors)
{
    size_t prefix = 0;
    if (GetGpuProgramSourceKind(source, &prefix) != kProgramSourceGLES)
        return GfxDevice::CreateGpuProgram(owner, source, outErrors);
    ChannelAssigns unowned;
    if (owner != nullptr)
        owner->SetFogVariants(true); // each fog variant has uniforms of its own
    return new GlslGpuProgramGLES20(source.substr(prefix), owner != nullptr ? owner->GetChannels() : unowned);
}

void GfxDeviceGLES20::SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                                 const ShaderPropertySheet* properties)
{
    // Null means unbind: two arrays of nulls run through the normal path, which clears
    // m_UserProgram and the indices.
    if (programs == nullptr)
    {
        GpuProgram* const none[kShaderTypeCount] = {};
        const UInt8* const buffers[kShaderTypeCount] = {};
        SetShadersThreadable(none, buffers);
        return;
    }
    // The values are prepared for this fog mode, and SetShadersThreadable picks its variant from
    // the same field, so the two have to agree.
    SetShadersWithPreparedValues(*this, programs, properties, m_FogParams.mode);
}

void GfxDeviceGLES20::CreateShaderParameters(ShaderProgram* program, int fogMode)
{
    // A reference into the program's own table, so the assignment below fills the entry for this
    // mode.
    GpuProgramParameters& params = program->GetParams(fogMode);
    GpuProgram* gpuProgram = program->GetGpuProgram();
    if (gpuProgram != nullptr && gpuProgram->GetGpuProgramType() == kGpuProgramGLSL)
    {
        // The variant is built first: its uniforms are the ones the mode's values go to.
        GlslGpuProgramGLES20* glsl = static_cast<GlslGpuProgramGLES20*>(gpuProgram);
        params = glsl->GetReadyParams(glsl->GetFogVariant(fogMode));
    }
    params.MakeReady();
}

// Leaves no user program bound when the vertex slot is empty, holds another program type or is
// unsupported.
void GfxDeviceGLES20::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                           const UInt8* const paramsBuffer[kShaderTypeCount])
{
    // A GLSL program is linked from both stages, so the vertex slot alone stands for the whole
    // program.
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    // Cleared before the early return, otherwise UploadBuiltinMatrices would write to locations of
    // the previous program.
    for (int type = 0; type < kShaderTypeCount; ++type)
        SetBuiltinParamIndices(type, nullptr);
    m_UserProgram = nullptr;
    if (vertex == nullptr || vertex->GetGpuProgramType() != kGpuProgramGLSL || !vertex->IsSupported())
        return;
    m_UserProgram = static_cast<GlslGpuProgramGLES20*>(vertex);
    m_UserProgramVariant = m_UserProgram->GetFogVariant(m_FogParams.mode);
    // glUniform calls act on the program in use, so this must come before ApplyGpuProgram and
    // ApplyFog.
    SetCurrentProgram(m_UserProgram->GetProgramName(m_UserProgramVariant));
    const GpuProgramParameters& params = m_UserProgram->GetReadyParams(m_UserProgramVariant);
    m_UserProgram->ApplyGpuProgram(params, paramsBuffer != nullptr ? paramsBuffer[kShaderVertex] : nullptr);
    m_UserProgram->ApplyFog(m_UserProgramVariant, m_FogParams);
    SetBuiltinParamIndices(kShaderVertex, &params.GetBuiltinParams());
}

bool GfxDeviceGLES20::IsShaderActive(int shaderType) const
{
    return (shaderType == kShaderVertex || shaderType == kShaderFragment) && m_UserProgram != nullptr;
}

void GfxDeviceGLES20::DestroySubProgram(GpuProgram* subprogram)
{
    if (subprogram == m_UserProgram)
    {
        m_UserProgram = nullptr;
        SetBuiltinParamIndices(kShaderVertex, nullptr);
    }
    // The deleted program stays in use until another is bound: the next bind must reach GL.
    if (m_CurrentProgram > 0 && subprogram != nullptr && subprogram->GetGpuProgramType() == kGpuProgramGLSL &&
        static_cast<GpuProgramWithSource*>(subprogram)->HasHandle(UInt32(m_CurrentProgram)))
        m_CurrentProgram = -1;
    delete subprogram;
}

void GfxDeviceGLES20::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    m_PendingProperties.CopyFrom(block);
}

void GfxDeviceGLES20::BeforeDrawCall(bool /*immediateMode*/)
{
    // Has to run before UploadBuiltinMatrices, which reads m_WorldViewMatrix for most of its
    // results.
    UpdateWorldViewMatrix();
    // Values the generated programs read.
    if (m_FogParams.mode > 0)
    {
        std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecGLESFogColor), m_FogParams.color,
                    sizeof(m_FogParams.color));
        ComputeGLSLFogParams(m_FogParams.mode, m_FogParams,
                             m_BuiltinParamValues.GetVectorParam(kShaderVecGLESFogParams));
    }
    // The reference fills all four components, so a shader may read it from whichever it likes.
    float* alphaReference = m_BuiltinParamValues.GetVectorParam(kShaderVecFFAlphaTestReference);
    alphaReference[0] = alphaReference[1] = alphaReference[2] = alphaReference[3] = m_AlphaRef;

    if (m_UserProgram == nullptr)
        ApplyFixedFunctionProgram();
    UploadBuiltinMatrices();
    // Without a user program there are no variant parameters to match the block against, and the
    // Clear below drops it unapplied.
    if (m_UserProgram != nullptr)
        ApplyPropertyBlockToGLSL(m_PendingProperties, m_UserProgram->GetReadyParams(m_UserProgramVariant),
                                 kGLES20UniformSetters);
    // A renderer's own values belong to its draw alone.
    m_PendingProperties.Clear();
}

// A negative gpuIndex marks a matrix the program does not use, which saves both its computation
// and its upload.
void GfxDeviceGLES20::UploadBuiltinMatrices()
{
    const BuiltinShaderParamIndices& indices = GetBuiltinParamIndices(kShaderVertex);
    const auto location = [&indices](int slot) { return indices.mat[slot].gpuIndex; };
    const float* invScale = GetBuiltinParamValues().instanceScale;
    const bool correctScale = m_Normalization == 1;

    if (location(kShaderInstanceMatMVP) >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(m_ProjectionMatrix, m_WorldViewMatrix, mvp);
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatMVP), 1, GL_FALSE, mvp.m_Data);
    }
    if (location(kShaderInstanceMatMV) >= 0)
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatMV), 1, GL_FALSE, m_WorldViewMatrix.m_Data);
    if (location(kShaderInstanceMatTransMV) >= 0)
    {
        Matrix4x4f transposed;
        TransposeMatrix4x4(&m_WorldViewMatrix, &transposed);
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatTransMV), 1, GL_FALSE, transposed.m_Data);
    }
    if (location(kShaderInstanceMatInvTransMV) >= 0)
    {
        // Works on a copy, since m_WorldViewMatrix is shared with the other uploads. For an object
        // scaled by 2, invScale[3] is 0.5: the corrected axes have length 1 and so has the inverse
        // transpose, where it would otherwise shrink normals to one half.
        Matrix4x4f corrected = m_WorldViewMatrix, inverse, inverseTransposed;
        if (correctScale)
            CorrectInverseScale(corrected, invScale[3]);
        InvertAffineMatrix4x4(corrected, inverse);
        TransposeMatrix4x4(&inverse, &inverseTransposed);
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatInvTransMV), 1, GL_FALSE,
                                 inverseTransposed.m_Data);
    }
    if (location(kShaderInstanceMatM) >= 0)
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatM), 1, GL_FALSE, m_WorldMatrix.m_Data);
    if (location(kShaderInstanceMatInvM) >= 0)
    {
        Matrix4x4f corrected = m_WorldMatrix, inverse;
        if (correctScale)
            CorrectInverseScale(corrected, invScale[3]);
        InvertAffineMatrix4x4(corrected, inverse);
        gGLES.glUniformMatrix4fv(location(kShaderInstanceMatInvM), 1, GL_FALSE, inverse.m_Data);
    }
    if (location(kShaderInstanceMatNormalMatrix) >= 0)
    {
        // No inversion is needed here: for a rotation with uniform scale the inverse transpose
        // differs from the matrix by a factor alone, which the correction removes.
        Matrix4x4f corrected = m_WorldViewMatrix;
        if (correctScale)
            CorrectInverseScale(corrected, invScale[3]);
        const float* m = corrected.m_Data;
        // Elements 3 and 7 are skipped because they belong to the bottom row of the 4x4 matrix.
        const float upperLeft[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        gGLES.glUniformMatrix3fv(location(kShaderInstanceMatNormalMatrix), 1, GL_FALSE, upperLeft);
    }
    for (int unit = 0; unit < kMaxTextureUnits; ++unit)
        if (location(kShaderInstanceMatTexture0 + unit) >= 0)
            gGLES.glUniformMatrix4fv(location(kShaderInstanceMatTexture0 + unit), 1, GL_FALSE,
                                     TextureGenerationMatrix(unit).m_Data);
    const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[kShaderInstanceVecScale];
    if (scale.gpuIndex >= 0)
        SetGLES20VectorUniform(scale.gpuIndex, scale.dimension, invScale);
}
