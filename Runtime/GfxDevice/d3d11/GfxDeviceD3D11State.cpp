// GfxDeviceD3D11: the state-setting operations, which only record, and the draw preparation, which turns
// what they recorded into state objects, shaders and constant-buffer contents right before each draw.
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/SharedSetShaders.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kCombinerStageLimit = 16;

void SetVector4(float* out, float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Copies the sixteen floats in their stored order, without transposing, so element 12 is still the
// x translation.
Matrix4x4f ToMatrix4x4(const float m[16])
{
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, m, sizeof(matrix.m_Data));
    return matrix;
}

// The view's rotation applied to a direction.
void RotateByView(const float view[16], const float v[3], float out[3])
{
    // Elements 0-2, 4-6 and 8-10 are the rotation columns. The translation in 12-14 is left out,
    // since moving the camera must not change a direction.
    for (int row = 0; row < 3; ++row)
        out[row] = view[row] * v[0] + view[4 + row] * v[1] + view[8 + row] * v[2];
}

// Sets the shader of a stage (1-5) without class instances; shader is of that stage's kind or null.
void SetStageShader(ID3D11DeviceContext* context, int stage, ID3D11DeviceChild* shader)
{
    // Direct3D 11 has a separate call per stage, and the static casts trust the stage number to
    // match the kind of shader. A null shader switches the stage off.
    switch (stage)
    {
    case kShaderVertex: context->VSSetShader(static_cast<ID3D11VertexShader*>(shader), nullptr, 0); break;
    case kShaderFragment: context->PSSetShader(static_cast<ID3D11PixelShader*>(shader), nullptr, 0); break;
    case kShaderGeometry: context->GSSetShader(static_cast<ID3D11GeometryShader*>(shader), nullptr, 0); break;
    case kShaderHull: context->HSSetShader(static_cast<ID3D11HullShader*>(shader), nullptr, 0); break;
    case kShaderDomain: context->DSSetShader(static_cast<ID3D11DomainShader*>(shader), nullptr, 0); break;
    default: break;
    }
}

// Leaves the translation column (elements 12-14) and the last row as they are, so only the three
// axes change length.
void ScaleUpperLeft(Matrix4x4f& m, float scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.m_Data[column * 4 + row] *= scale;
}
} // namespace

// ===================================================================================================
// Clears, sRGB and state objects

void GfxDeviceD3D11::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    // Has to come before the views are fetched, because a change of the sRGB flag binds the
    // targets again and the clear must go to the view then in force.
    ApplyPendingSRGBWrite();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    // Direct3D 11 view clears ignore the viewport, so this route is right only when the viewport
    // starts at 0, 0 and has exactly the size of the target.
    if (m_Viewport[0] != 0 || m_Viewport[1] != 0 || m_Viewport[2] != m_CurrentTargetWidth ||
        m_Viewport[3] != m_CurrentTargetHeight)
    {
        // The views would be cleared whole: a partial viewport is cleared by drawing.
        ClearWithQuad(clearFlags, color);
        return;
    }
    // Bit 0 asks for colour. Without a bound colour view the request is simply dropped.
    if ((clearFlags & 1) != 0)
        if (ID3D11RenderTargetView* view = GetCurrentTargetViewD3D11())
            context->ClearRenderTargetView(view, color);
    // Bits 1 and 2 ask for depth and stencil. Shifting right by one turns them into Direct3D's own
    // flags: 2 becomes 1 (depth), 4 becomes 2 (stencil) and 6 becomes 3 (both).
    if ((clearFlags & 6) != 0)
        if (ID3D11DepthStencilView* view = GetCurrentDepthViewD3D11())
            context->ClearDepthStencilView(view, UINT(clearFlags >> 1) & 3, depth, UINT8(stencil));
}

void GfxDeviceD3D11::SetInvertProjectionMatrix(bool enable)
{
    // The flip below is a toggle, so repeating it for an unchanged flag would undo it.
    if (enable == m_RenderState.GetInvertProjection())
        return;
    m_RenderState.SetInvertProjection(enable);
    // Negates the vertical scale and offset in place, which avoids converting the matrix from
    // m_Projection again. The built-in copy is then refreshed, since shaders read that one.
    m_DeviceProjection[5] = -m_DeviceProjection[5];
    m_DeviceProjection[13] = -m_DeviceProjection[13];
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), m_DeviceProjection, sizeof(m_DeviceProjection));
}

const DeviceBlendState* GfxDeviceD3D11::CreateBlendState(const GfxBlendState& state)
{
    return m_RenderState.CreateBlendState(state);
}

const DeviceDepthState* GfxDeviceD3D11::CreateDepthState(const GfxDepthState& state)
{
    return m_RenderState.CreateDepthState(state);
}

const DeviceStencilState* GfxDeviceD3D11::CreateStencilState(const GfxStencilState& state)
{
    return m_RenderState.CreateStencilState(state);
}

const DeviceRasterState* GfxDeviceD3D11::CreateRasterState(const GfxRasterState& state)
{
    return m_RenderState.CreateRasterState(state);
}

void GfxDeviceD3D11::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_RenderState.SetBlendState(state, alphaRef);
}

// ===================================================================================================
// Matrices

void GfxDeviceD3D11::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World, matrix, sizeof(m_World));
    // The product is not computed here: several world matrices may be set before one is needed,
    // and UpdateWorldViewMatrix does the work once.
    m_WorldViewDirty = true;
}

void GfxDeviceD3D11::SetViewMatrix(const float matrix[16])
{
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), matrix, sizeof(float) * 16);
    Matrix4x4f viewProjection;
    // The view-projection product is built only here, from the device projection in force at this
    // moment. The projection, with its inversion, therefore has to be set before the view for the
    // product to include it.
    MultiplyMatrices4x4(ToMatrix4x4(m_DeviceProjection), ToMatrix4x4(matrix), viewProjection);
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj), viewProjection.m_Data, sizeof(float) * 16);
    // A new view starts with the object at the origin.
    std::memcpy(m_World, Matrix4x4f::identity.m_Data, sizeof(m_World));
    m_WorldViewDirty = true;
}

void GfxDeviceD3D11::SetProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_Projection, matrix, sizeof(m_Projection));
    std::memcpy(m_DeviceProjection, matrix, sizeof(m_DeviceProjection));
    // Starts from the caller's matrix each time and applies the current inversion flag, so the
    // flip survives a new projection.
    CalculateDeviceProjectionMatrix(m_DeviceProjection, false, m_RenderState.GetInvertProjection());
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), m_DeviceProjection, sizeof(m_DeviceProjection));
}

void GfxDeviceD3D11::UpdateWorldViewMatrix() const
{
    // Returns at once when neither the view nor the world matrix was set since the last product.
    if (!m_WorldViewDirty)
        return;
    Matrix4x4f worldView;
    // The view is the left factor: a point goes through the world matrix first and then through
    // the view.
    MultiplyMatrices4x4(ToMatrix4x4(m_BuiltinParamValues.GetMatrixParam(kShaderMatView)), ToMatrix4x4(m_World), worldView);
    std::memcpy(m_WorldView, worldView.m_Data, sizeof(m_WorldView));
    m_WorldViewDirty = false;
}

void GfxDeviceD3D11::GetWorldViewMatrix(float outMatrix[16]) const
{
    // Refreshes the cached product first, so the caller never gets a matrix from before the last
    // setter.
    UpdateWorldViewMatrix();
    std::memcpy(outMatrix, m_WorldView, sizeof(m_WorldView));
}

void GfxDeviceD3D11::SetNormalizationAndBackface(int /*normalization*/, bool flipBackface)
{
    // Only the flip matters to the raster state; the normalization mode is ignored.
    m_RenderState.SetNormalizationBackface(flipBackface);
}

// ===================================================================================================
// Fixed-function material, lights and fog

void GfxDeviceD3D11::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    m_FFState.lightingEnabled = on;
    // Separate specular means nothing without lighting, so it is forced off then. This also keeps
    // unlit states from differing in a flag that has no effect.
    m_FFState.specularEnabled = on && separateSpecular;
    m_FFState.colorMaterialMode = colorMaterialMode;
}

void GfxDeviceD3D11::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                 const float emissive[4], float shininess)
{
    // Limits the exponent stored below to the range 0 to 128.
    shininess = std::clamp(shininess, 0.0f, 1.0f);
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    SetVector4(values.GetVectorParam(kShaderVecFFMatAmbient), ambient[0], ambient[1], ambient[2], 1.0f);
    SetVector4(values.GetVectorParam(kShaderVecFFMatDiffuse), diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    // The exponent travels in the fourth component of the specular colour: a shininess of 0.5 is
    // stored as 64. The alpha of the specular colour passed in is dropped.
    SetVector4(values.GetVectorParam(kShaderVecFFMatSpecular), specular[0], specular[1], specular[2],
              shininess * 128.0f);
    // The alpha of emission, like that of ambient, is fixed at 1; only the diffuse colour keeps
    // the alpha it was given.
    SetVector4(values.GetVectorParam(kShaderVecFFMatEmission), emissive[0], emissive[1], emissive[2], 1.0f);
}

void GfxDeviceD3D11::SetColor(const float color[4])
{
    std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecFFColor), color, sizeof(float) * 4);
}

void GfxDeviceD3D11::SetAmbient(const float ambient[4])
{
    std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecLightModelAmbient), ambient, sizeof(float) * 4);
}

void GfxDeviceD3D11::DisableLights(int firstLight)
{
    // With firstLight 3 the count becomes 3 and lights 3 to 7 are blanked below. A value of 8 or
    // more blanks none, and a negative one blanks all.
    const int lightCount = std::clamp(firstLight, 0, int(kMaxLights));
    m_FFState.lightCount = lightCount;
    for (int i = lightCount; i < kMaxLights; ++i)
    {
        // A black light adds nothing even if a shader still reads the slot, and the direction (0,
        // 0, 1) with w = 0 keeps its vector at unit length.
        SetVector4(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + i), 0, 0, 0, 0);
        SetVector4(m_BuiltinParamValues.GetVectorParam(kShaderVecLightPosition0 + i), 0, 0, 1, 0);
    }
}

void GfxDeviceD3D11::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= kMaxLights)
        return;
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // Light vectors are converted to eye space with the view matrix of this moment, so the view
    // has to be set before the lights, and the lights set again after it changes.
    const float* view = values.GetMatrixParam(kShaderMatView);
    std::memcpy(values.GetVectorParam(kShaderVecLightColor0 + index), light.color, sizeof(float) * 4);

    float* position = values.GetVectorParam(kShaderVecLightPosition0 + index);
    if (light.type == kLightDirectional)
    {
        float rotated[3];
        RotateByView(view, light.position, rotated);
        // For a directional light, position holds the direction it shines in. The negation makes
        // it point towards the light, and w = 0 marks it as a direction.
        SetVector4(position, -rotated[0], -rotated[1], -rotated[2], 0.0f);
    }
    else
    {
        const Vector3f eye = ToMatrix4x4(view).MultiplyPoint3(
            Vector3f(light.position[0], light.position[1], light.position[2]));
        // With w = 1 the value is a point in eye space, so the view's translation takes part here,
        // unlike in the directional case.
        SetVector4(position, eye.x, eye.y, eye.z, 1.0f);
    }

    float* spotDirection = values.GetVectorParam(kShaderVecLightSpotDirection0 + index);
    float* attenuation = values.GetVectorParam(kShaderVecLightAtten0 + index);
    if (light.spotAngle > 0.0f)
    {
        float rotated[3];
        RotateByView(view, light.spotDirection, rotated);
        SetVector4(spotDirection, -rotated[0], -rotated[1], -rotated[2], 0.0f);
        // The full cone angle is turned into radians; the lines below halve it for the outer edge
        // and quarter it for the inner one.
        const float angle = light.spotAngle * float(M_PI) / 180.0f;
        const float outer = std::cos(angle * 0.5f);
        // For a spot angle of 60 degrees, outer is cos 30 = 0.866 and the inner cosine is cos 15 =
        // 0.966. The difference of about 0.1 is stored as its reciprocal, about 10.
        const float difference = std::cos(angle * 0.25f) - outer;
        // For a tiny angle both cosines can round to 1, and the test avoids dividing by zero. The
        // last component is the squared range, so a range of 10 is stored as 100.
        SetVector4(attenuation, outer, difference != 0.0f ? 1.0f / difference : 1.0f, light.quadAtten,
                  light.range * light.range);
    }
    else
    {
        SetVector4(spotDirection, 0.0f, 0.0f, 1.0f, 0.0f);
        // An outer cosine of -1 corresponds to 180 degrees, so no direction lies outside the cone
        // and a light without a spot angle shines all round.
        SetVector4(attenuation, -1.0f, 1.0f, light.quadAtten, light.range * light.range);
    }
}

void GfxDeviceD3D11::DisableFog()
{
    // The colour, start and end stay as they were; with the mode disabled BeforeDrawCall does not
    // read them.
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

// ===================================================================================================
// Viewport and scissor

void GfxDeviceD3D11::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    // Without a context the rectangle is still recorded, so GetViewport and the comparison in
    // Clear keep working.
    if (ID3D11DeviceContext* context = GetD3D11Context())
    {
        // The depth range is fixed to 0 to 1, the full range of Direct3D.
        const D3D11_VIEWPORT viewport = {float(x), float(y), float(width), float(height), 0.0f, 1.0f};
        context->RSSetViewports(1, &viewport);
    }
}

void GfxDeviceD3D11::GetViewport(int outRect[4]) const
{
    std::copy(m_Viewport, m_Viewport + 4, outRect);
}

void GfxDeviceD3D11::SetScissorRect(int x, int y, int width, int height)
{
    // In Direct3D 11 the scissor test is switched on by the rasterizer state, so the flag takes
    // effect when ApplyRasterState runs before the draw, while the rectangle is set below at once.
    m_RenderState.SetScissorEnabled(true);
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    if (ID3D11DeviceContext* context = GetD3D11Context())
    {
        // Direct3D takes edges, not a size: x 10, y 20, width 100, height 50 becomes left 10, top
        // 20, right 110, bottom 70.
        const D3D11_RECT rect = {x, y, x + width, y + height};
        context->RSSetScissorRects(1, &rect);
    }
}

void GfxDeviceD3D11::GetScissorRect(int outRect[4]) const
{
    std::copy(m_ScissorRect, m_ScissorRect + 4, outRect);
}

// ===================================================================================================
// Texture stages and textures

TextureCombinersHandle GfxDeviceD3D11::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                              const ShaderPropertySheet* /*properties*/,
                                                              bool /*hasVertexColor*/, bool /*addSpecular*/)
{
    // The generated shaders have eight stages; a longer set falls back to another pass.
    if (!AcceptsFixedFunctionStageCountD3D11(count) || (count > 0 && texEnvs == nullptr))
        return nullptr;
    // From here the set belongs to the handle, and DeleteTextureCombiners has to release it with
    // the same memory label.
    TextureCombinersD3D11* combiners = ENGINE_NEW(TextureCombinersD3D11, kMemGfxDevice)();
    combiners->count = count;
    std::copy(texEnvs, texEnvs + count, combiners->bindings);
    return combiners;
}

void GfxDeviceD3D11::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersD3D11* combiners = static_cast<TextureCombinersD3D11*>(textureCombiners);
    // The reference is nulled whether or not there was a set, so a second delete through the same
    // handle does nothing.
    if (combiners != nullptr)
        ENGINE_DELETE(combiners, kMemGfxDevice);
    textureCombiners = nullptr;
}

void GfxDeviceD3D11::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                         const ShaderPropertySheet* properties)
{
    const TextureCombinersD3D11* combiners = static_cast<const TextureCombinersD3D11*>(textureCombiners);
    // A null handle is what creation returns for an unsupported set; the previous combiner state
    // then stays in force.
    if (combiners == nullptr)
        return;
    const int count = std::min(combiners->count, kCombinerStageLimit);
    TexEnvUnitData data[kFixedFunctionMaxStagesD3D11];
    float colors[kFixedFunctionMaxStagesD3D11][4] = {};
    for (int stage = 0; stage < count; ++stage)
    {
        const TextureBinding& binding = combiners->bindings[stage];
        // Finds the texture environment for the binding and lets it fill the stage's texture,
        // transform and texgen data. Everything that depends on the property sheet is settled in
        // this loop.
        FindTexEnvForBinding(binding, properties)->PrepareData(stage, properties, data[stage]);
        binding.constantColor.Evaluate(properties, colors[stage]);
    }
    SetTextureCombinersThreadable(textureCombiners, data, colors);
}

void GfxDeviceD3D11::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                   const TexEnvUnitData* texUnitData, const float vectors[][4])
{
    const TextureCombinersD3D11* combiners = static_cast<const TextureCombinersD3D11*>(textureCombiners);
    if (combiners == nullptr)
        return;
    const int count = std::min(combiners->count, kCombinerStageLimit);
    // Assigned, not raised, so a shorter set than the last one lowers the count. SetTexture only
    // ever raises it, and the units bound below stay within the count.
    m_FFState.stageCount = count;
    for (int stage = 0; stage < count; ++stage)
    {
        ApplyPixelTexture(stage, stage, texUnitData[stage]);
        // Each stage has its own constant colour slot in the built-in values, which the generated
        // shaders' parameter bindings copy from at draw time.
        std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecFFTextureEnvColor0 + stage), vectors[stage],
                    sizeof(float) * 4);
        m_FFState.colorCombiners[stage] = combiners->bindings[stage].colorCombiner;
        m_FFState.alphaCombiners[stage] = combiners->bindings[stage].alphaCombiner;
    }
    // One bit for each stage in use: three stages give 7, none gives 0. The separate case is there
    // because shifting a 32-bit value by 32 is undefined.
    const UInt32 used = count >= 32 ? ~0u : (1u << count) - 1;
    // Drops the bits of stages beyond the set. An earlier, longer set could have left them, and
    // they would still be part of the state that selects the generated shaders.
    m_FFState.cubeStageMask &= used;
    m_FFState.volumeStageMask &= used;
    m_FFState.projectedStageMask &= used;
}

void GfxDeviceD3D11::ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data)
{
    SetTexture(kShaderFragment, unit, samplerUnit, data.textureID, data.GetDimension(), data.mipBias);
    // Units beyond the fixed-function stages can hold a texture for a program but have no texture
    // matrix or texgen entry to record.
    if (unit < kFixedFunctionMaxStagesD3D11)
        SetTextureTransform(unit, data.GetDimension(), data.GetTexGen(), data.IsIdentity(), data.matrix);
}

void GfxDeviceD3D11::SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                                float mipBias)
{
    // Type 0 is no real stage. The test keeps the cache indexing below in bounds; a negative
    // samplerUnit passes and is handled separately.
    if (shaderType <= 0 || shaderType >= kShaderTypeCount || unit < 0 || unit >= kStageSlots ||
        samplerUnit >= kStageSlots)
        return;
    // Skips the call when both the view and the sampler slot already hold this texture. Code that
    // unbinds a texture by other means has to reset these entries, or the next request is wrongly
    // taken as done.
    if (samplerUnit >= 0 && m_StageTextures[shaderType][unit] == texture &&
        m_StageSamplers[shaderType][samplerUnit] == texture)
        return;
    // The cache changes only when the table reports success, so a texture that could not be bound
    // is tried again on the next call.
    if (m_Textures.SetTextureStage(shaderType, unit, samplerUnit, texture, mipBias))
    {
        m_StageTextures[shaderType][unit] = texture;
        if (samplerUnit >= 0)
            m_StageSamplers[shaderType][samplerUnit] = texture;
    }
    if (shaderType == kShaderFragment && unit < kFixedFunctionMaxStagesD3D11)
    {
        // Unit 2 means at least three stages. Only fragment textures count, because the combiners
        // work in the pixel shader.
        m_FFState.stageCount = std::max(m_FFState.stageCount, SInt32(unit + 1));
        const UInt32 bit = 1u << unit;
        // Cube and volume textures need different sampling code, so each has its own bit. Binding
        // another dimension to the unit clears the bit again.
        m_FFState.cubeStageMask = dimension == kTexDimCube ? m_FFState.cubeStageMask | bit : m_FFState.cubeStageMask & ~bit;
        m_FFState.volumeStageMask =
            dimension == kTexDim3D ? m_FFState.volumeStageMask | bit : m_FFState.volumeStageMask & ~bit;
    }
}

void GfxDeviceD3D11::UnbindStageTexture(int stage, int unit)
{
    // The device slot and the cache entry are emptied together; with only the first, SetTexture
    // would skip binding the same texture again.
    SetStageShaderResourceD3D11(ShaderType(stage), unit, nullptr);
    m_StageTextures[stage][unit] = TextureID(-1);
}

void GfxDeviceD3D11::UnbindTextureEverywhere(TextureID texture)
{
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        for (int unit = 0; unit < kStageSlots; ++unit)
        {
            if (m_StageTextures[stage][unit] == texture)
                UnbindStageTexture(stage, unit);
            // The sampler stays on the device and only its entry is forgotten. That is enough to
            // have it set afresh when the texture is bound next.
            if (m_StageSamplers[stage][unit] == texture)
                m_StageSamplers[stage][unit] = TextureID(-1);
        }
}

void GfxDeviceD3D11::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                         const float matrix[16])
{
    if (unit < 0 || unit >= kFixedFunctionMaxStagesD3D11)
        return;
    // Mode 0 stays 0, and other modes are stored shifted by 7, so mode 1 becomes 8.
    m_FFState.SetTexGen(unit, texGenMode != 0 ? texGenMode + 7 : 0);
    // A missing matrix counts as identity, so the stage never keeps the transform of an earlier
    // texture.
    if (identity || matrix == nullptr)
        std::memcpy(m_TextureMatrices[unit], Matrix4x4f::identity.m_Data, sizeof(float) * 16);
    else
        std::memcpy(m_TextureMatrices[unit], matrix, sizeof(float) * 16);
    const float* m = m_TextureMatrices[unit];
    // The last row (elements 3, 7, 11, 15 in column order) other than (0, 0, 0, 1) makes a projection.
    const bool projected = !identity && dimension == kTexDim2D &&
                           (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    const UInt32 bit = 1u << unit;
    // The bit is cleared as well as set, so a stage that had a projective matrix goes back to
    // plain lookup with its next ordinary transform.
    m_FFState.projectedStageMask = projected ? m_FFState.projectedStageMask | bit : m_FFState.projectedStageMask & ~bit;
}

// ===================================================================================================
// Programs

GpuProgram* GfxDeviceD3D11::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                             ShaderErrorList& outErrors)
{
    // A null result means the source was not recognised here, which leads to the base class
    // implementation and not directly to an error.
    GpuProgram* program = CreateD3D11GpuProgram(source);
    if (program == nullptr)
    {
        // Not a text of this device: the common body reports what needs reporting.
        return GfxDevice::CreateGpuProgram(owner, source, outErrors);
    }
    // Binding a program later needs its parameters, which only its owner has.
    if (owner != nullptr)
        m_ProgramOwners[program] = owner;
    else
        m_ProgramOwners.erase(program);
    // The entry for an ownerless program is erased because the allocator may have reused the
    // address of an earlier program.
    return program;
}

void GfxDeviceD3D11::SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet* properties)
{
    SetShadersWithPreparedValues(*this, programs, properties, 0);
}

void GfxDeviceD3D11::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const UInt8* const paramsBuffer[kShaderTypeCount])
{
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        GpuProgram* program = programs != nullptr ? programs[type] : nullptr;
        // An unsupported program is stored as null, so BeforeDrawCall treats its stage as empty
        // and may take the fixed-function path.
        m_StagePrograms[type] = program != nullptr && program->IsSupported() ? program : nullptr;
        // The parameter set the values were prepared with (one set serves every fog mode here).
        const auto owner = m_ProgramOwners.find(m_StagePrograms[type]);
        // A null program is never a key of the owner map, so an empty stage ends up with null
        // parameters as well.
        m_StageParams[type] = owner != m_ProgramOwners.end() ? &owner->second->GetParams(0) : nullptr;
    }
    // Both programs are needed to draw with programs; otherwise nothing is applied here and
    // BeforeDrawCall uses a generated pair.
    if (m_StagePrograms[kShaderVertex] == nullptr || m_StagePrograms[kShaderFragment] == nullptr)
        return;
    // The programs bind their constant buffers, textures and buffers for the current fog mode.
    m_AppliedFFProgram = nullptr;
    for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
    {
        if (m_StagePrograms[type] == nullptr)
            continue;
        static const GpuProgramParameters s_NoParameters;
        // A program without an owner is applied with an empty parameter set, because
        // ApplyGpuProgram takes a reference and needs some object.
        const GpuProgramParameters* params = m_StageParams[type] != nullptr ? m_StageParams[type] : &s_NoParameters;
        m_StagePrograms[type]->ApplyGpuProgram(*params, paramsBuffer != nullptr ? paramsBuffer[type] : nullptr);
    }
}

bool GfxDeviceD3D11::IsShaderActive(int shaderType) const
{
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_StagePrograms[shaderType] != nullptr;
}

void GfxDeviceD3D11::DestroySubProgram(GpuProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    ID3D11DeviceContext* context = GetD3D11Context();
    // Done before the program is deleted, so that a later program at the same address does not
    // inherit its owner.
    m_ProgramOwners.erase(subprogram);
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        // The same program may be stored for more than one type, so the search does not stop at
        // the first match.
        if (m_StagePrograms[type] != subprogram)
            continue;
        m_StagePrograms[type] = nullptr;
        m_StageParams[type] = nullptr;
    }
    // The program's shaders must not stay set on a stage once released.
    if (context != nullptr)
    {
        // The base class can also supply programs, and those are no D3D11CommonShader. The cast
        // then gives null and the loop is skipped.
        D3D11CommonShader* shader = dynamic_cast<D3D11CommonShader*>(subprogram);
        for (int type = kShaderVertex; shader != nullptr && type < kShaderTypeCount; ++type)
        {
            bool set = false;
            // One program can have a shader object per fog mode, and whichever was chosen by the
            // last draw may be the one still set, so all variants are compared.
            for (int mode = 0; mode < kD3D11FogVariantCount; ++mode)
                set = set || (m_StageShaders[type] != nullptr && shader->GetFogVariantEntry(mode) == m_StageShaders[type]);
            if (!set)
                continue;
            // The record is cleared together with the device stage; otherwise a new shader at the
            // same address would look as if it were already set.
            m_StageShaders[type] = nullptr;
            SetStageShader(context, type, nullptr);
        }
    }
    delete subprogram;
}

// ===================================================================================================
// Draw preparation

const GfxDeviceD3D11::FixedFunctionShadersD3D11&
GfxDeviceD3D11::GetFixedFunctionShaders(const FixedFunctionProgramD3D11& program)
{
    // emplace does not replace an existing entry, and inserted.second tells a first request from a
    // repeated one. References into a std::map stay valid as it grows, so returning one is fine.
    auto inserted = m_FFShaders.emplace(&program, FixedFunctionShadersD3D11());
    FixedFunctionShadersD3D11& shaders = inserted.first->second;
    ID3D11Device* device = GetD3D11Device();
    if (!inserted.second || device == nullptr || !program.IsValid())
        return shaders;
    if (FAILED(device->CreateVertexShader(program.vertexCode.data(), program.vertexCode.size(), nullptr,
                                          &shaders.vertex)))
        shaders.vertex = nullptr;
    if (FAILED(device->CreatePixelShader(program.pixelCode.data(), program.pixelCode.size(), nullptr, &shaders.pixel)))
        shaders.pixel = nullptr;
    // Registered from the vertex bytecode alone, because the input layout only has to match what
    // the vertex shader reads.
    shaders.inputSignature = m_InputLayouts.GetInputSignatureID(program.vertexCode.data(), program.vertexCode.size());
    // The buffers have to exist before ApplyFixedFunctionProgram looks them up by name, which is
    // why this method runs first in BeforeDrawCall.
    m_ConstantBuffers.Create(program.vertexParams.constantBufferName, program.vertexParams.constantBufferSize);
    m_ConstantBuffers.Create(program.pixelParams.constantBufferName, program.pixelParams.constantBufferSize);
    return shaders;
}

void GfxDeviceD3D11::ApplyFixedFunctionProgram(const FixedFunctionProgramD3D11& program,
                                               const FixedFunctionShadersD3D11& shaders)
{
    const FixedFunctionParamsD3D11& vertex = program.vertexParams;
    const FixedFunctionParamsD3D11& pixel = program.pixelParams;
    // Bindings are redone only for a different program, but the values below are written on every
    // draw, since lights, materials or colours may have changed in between.
    if (m_AppliedFFProgram != &program)
    {
        // Buffers left by a previous program would otherwise stay bound in slots that the
        // generated shaders do not use.
        m_ConstantBuffers.UnbindAll(kShaderVertex);
        m_ConstantBuffers.UnbindAll(kShaderFragment);
        m_ConstantBuffers.FindAndBind(vertex.constantBufferName, kShaderVertex, 0, vertex.constantBufferSize);
        m_ConstantBuffers.FindAndBind(pixel.constantBufferName, kShaderFragment, 0, pixel.constantBufferSize);
        m_AppliedFFProgram = &program;
    }
    // Each binding copies one built-in value to its offset in the buffer. Only the buffer contents
    // change here; UpdateAndBind sends them at the end of the preparation.
    for (const BuiltinParamBinding& binding : vertex.bindings)
        m_ConstantBuffers.SetBytesById(vertex.constantBufferName, binding.offset,
                                       m_BuiltinParamValues.GetVectorParam(binding.builtinIndex), binding.size);
    for (const BuiltinParamBinding& binding : pixel.bindings)
        m_ConstantBuffers.SetBytesById(pixel.constantBufferName, binding.offset,
                                       m_BuiltinParamValues.GetVectorParam(binding.builtinIndex), binding.size);
    // The draw code asks for an input layout afterwards and gets the one that fits this signature.
    m_InputLayouts.SetCurrentInputSignature(shaders.inputSignature);
}

// Runs in a fixed order: targets and state objects, derived matrices and fog, shader choice, then
// constants. The shader choice decides which built-in values are needed and where they go, so they
// cannot be written earlier, and the upload comes last to include every write.
void GfxDeviceD3D11::BeforeDrawCall(bool /*immediateMode*/)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    ApplyPendingSRGBWrite();
    m_RenderState.ApplyDepthStencilState();
    m_RenderState.ApplyRasterState();
    // WriteBuiltinMatrices reads m_WorldView directly, so the product has to be current before it
    // runs.
    UpdateWorldViewMatrix();

    // 2. Fog constants of the fixed-function path (and of the fog patch).
    int fogMode = int(m_FogParams.mode);
    // The pointer is used again further down to fill the fog patch buffer. With fog off, the slot
    // keeps its old contents and is not refreshed.
    float* fogParams = m_BuiltinParamValues.GetVectorParam(kShaderVecGLESFogParams);
    if (fogMode != 0)
    {
        const float density = m_FogParams.density;
        if (fogMode == kFogLinear)
        {
            const float d = m_FogParams.end - m_FogParams.start;
            // With start 10 and end 110, d is 100 and s is 0.01, which gives -0.01 and 1.1; at
            // distance 60 the sum -0.01 * 60 + 1.1 is 0.5. A start and end that nearly coincide
            // give 0 for both instead of a division by almost nothing.
            const float s = std::fabs(d) <= 0.0001f ? 0.0f : 1.0f / d;
            SetVector4(fogParams, density * 1.2011224f, density * 1.442695f, -s, m_FogParams.end * s);
        }
        else
            SetVector4(fogParams, density * 1.2011224f, density * 1.442695f, 0.0f, 0.0f);
        std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecGLESFogColor), m_FogParams.color, sizeof(float) * 4);
    }

    // 3. No stage reads built-ins until a program says so.
    for (int type = 0; type < kShaderTypeCount; ++type)
        SetBuiltinParamIndices(type, nullptr);

    // 4. Shaders.
    ID3D11DeviceChild* chosen[kShaderTypeCount] = {};
    if (m_StagePrograms[kShaderVertex] == nullptr || m_StagePrograms[kShaderFragment] == nullptr)
    {
        // A negative mode is treated as no fog. The mode is part of the state, so each fog mode
        // gets a generated pair of its own.
        m_FFState.fogMode = std::max(fogMode, 0);
        FixedFunctionProgramD3D11& program = GetFixedFunctionProgram(m_FFState);
        const FixedFunctionShadersD3D11& shaders = GetFixedFunctionShaders(program);
        chosen[kShaderVertex] = shaders.vertex;
        chosen[kShaderFragment] = shaders.pixel;
        // Needs the shaders fetched above, since it takes the input signature from them and
        // expects their constant buffers to exist.
        ApplyFixedFunctionProgram(program, shaders);
        // Tells WriteBuiltinMatrices which matrices this vertex shader reads. The pixel stage
        // keeps the empty indices set in step 3.
        SetBuiltinParamIndices(kShaderVertex, &program.matrixBindings);
    }
    else
    {
        // Passed to every stage's fog variant choice, because which stage comes last before the
        // pixel shader depends on whether a domain shader is present.
        const bool domainBound = m_StagePrograms[kShaderDomain] != nullptr;
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            if (m_StagePrograms[type] == nullptr)
                continue;
            // Without parameters the stage keeps its empty indices and gets no built-in matrices.
            if (m_StageParams[type] != nullptr)
                SetBuiltinParamIndices(type, &m_StageParams[type]->GetBuiltinParams());
            D3D11CommonShader* shader = static_cast<D3D11CommonShader*>(m_StagePrograms[type]);
            bool failed = false;
            chosen[type] = shader->GetFogVariant(std::max(fogMode, 0), domainBound, failed);
            // Stored in the member and not just locally, so fog stays off for later draws too,
            // until it is set again.
            if (failed)
                m_FogParams.mode = kFogDisabled;
        }
        // Read again because a failed variant may have switched fog off in the loop, and the patch
        // buffer is then not needed.
        fogMode = int(m_FogParams.mode);
        if (fogMode > 0)
        {
            m_ConstantBuffers.FindAndBind(GetFogPatchBufferNameD3D11(), kShaderFragment, kFogPatchConstantBufferSlot,
                                          kFogPatchBufferSizeD3D11);
            // Colour fills bytes 0 to 15 and the parameters bytes 16 to 31, which together make up
            // the 32-byte buffer.
            m_ConstantBuffers.SetBytesById(GetFogPatchBufferNameD3D11(), 0, m_FogParams.color, 16);
            m_ConstantBuffers.SetBytesById(GetFogPatchBufferNameD3D11(), 16, fogParams, 16);
        }
    }

    // 5. Set the shaders that changed.
    if (context != nullptr)
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            // Stages without a shader are null in chosen, so a geometry, hull or domain shader
            // left by an earlier draw is switched off here.
            if (chosen[type] == m_StageShaders[type])
                continue;
            m_StageShaders[type] = chosen[type];
            SetStageShader(context, type, chosen[type]);
        }

    // 6-7. Built-in matrices and the renderer's own values, then 8. the buffers.
    WriteBuiltinMatrices();
    // Comes after the programs' own values, so the renderer's values win where both write the same
    // constant.
    ApplyMaterialProperties();
    m_ConstantBuffers.UpdateAndBind();
}

void GfxDeviceD3D11::WriteBuiltinMatrices()
{
    // Before any renderer set an inverse scale it is 0, which would make world-to-object singular.
    const float setScale = m_BuiltinParamValues.instanceScale[3];
    // A scale of 1 leaves the matrix unchanged, which is the neutral choice when none was given.
    const float invScale = setScale != 0.0f ? setScale : 1.0f;
    // Goes through the matrix slots one by one and computes a matrix only when some stage has a
    // place for it. The result is then shared by all stages that read it.
    for (int slot = 0; slot < kShaderInstanceMatNormalMatrix; ++slot)
    {
        const bool textureMatrix = slot >= kShaderInstanceMatTexture0;
        bool computed = false;
        Matrix4x4f value;
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            // Texture matrices are meant for the vertex shader only, so the other stages are not
            // searched.
            if (textureMatrix && type != kShaderVertex)
                break;
            const BuiltinShaderParamIndices::MatrixParamData& binding = GetBuiltinParamIndices(type).mat[slot];
            // A negative index means that the shader does not use this matrix.
            if (binding.gpuIndex < 0)
                continue;
            if (!computed)
            {
                computed = true;
                const Matrix4x4f world = ToMatrix4x4(m_World), worldView = ToMatrix4x4(m_WorldView);
                switch (slot)
                {
                case kShaderInstanceMatMVP:
                    // Uses the device projection and not the caller's, so clip space follows
                    // Direct3D's conventions and any vertical flip.
                    MultiplyMatrices4x4(ToMatrix4x4(m_DeviceProjection), worldView, value);
                    break;
                case kShaderInstanceMatMV:
                    value = worldView;
                    break;
                case kShaderInstanceMatM:
                    value = world;
                    break;
                case kShaderInstanceMatInvM:
                {
                    Matrix4x4f scaled = world;
                    // Takes the uniform scale out before inverting: an object scaled by 2 with an
                    // inverse scale of 0.5 has axes of length 1 here, so the inverse has unit axes
                    // too.
                    ScaleUpperLeft(scaled, invScale);
                    InvertAffineMatrix4x4(scaled, value);
                    break;
                }
                case kShaderInstanceMatTransMV:
                    TransposeMatrix4x4(&worldView, &value);
                    break;
                case kShaderInstanceMatInvTransMV:
                {
                    Matrix4x4f scaled = worldView, inverse;
                    const float* w = m_World;
                    ScaleUpperLeft(scaled, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
                    InvertMatrix4x4(scaled, inverse);
                    TransposeMatrix4x4(&inverse, &value);
                    break;
                }
                default:
                    // The remaining slots are the texture matrices, counted from
                    // kShaderInstanceMatTexture0, so the difference is the stage number.
                    value = ToMatrix4x4(m_TextureMatrices[slot - kShaderInstanceMatTexture0]);
                    break;
                }
            }
            // A matrix is sixteen floats, hence 64 bytes, and is written in its stored order.
            m_ConstantBuffers.SetBytesById(binding.constantBufferID, binding.gpuIndex, value.m_Data, 64);
        }
    }
    for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
    {
        // The scale vector is handled apart from the matrices. Its size follows the shader's
        // declaration, at most four floats: dimension 3 copies 12 bytes.
        const BuiltinShaderParamIndices::VectorParamData& scale = GetBuiltinParamIndices(type).vec[kShaderInstanceVecScale];
        if (scale.gpuIndex >= 0)
            m_ConstantBuffers.SetBytesById(scale.constantBufferID, scale.gpuIndex, m_BuiltinParamValues.instanceScale,
                                           int(std::min<UInt16>(scale.dimension, 4)) * 4);
    }
}

void GfxDeviceD3D11::ApplyMaterialProperties()
{
    const auto& entries = m_PendingProperties.GetProperties();
    if (entries.empty())
        return;
    // All values share one float buffer, and each entry names its first element in it.
    const float* values = m_PendingProperties.GetBuffer().data();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const MaterialPropertyBlockEntry& entry = entries[i];
        // Two shapes are accepted: a 4 by 4 matrix and a single row. Other entries are skipped
        // without affecting the rest.
        const bool isMatrix = entry.rows == 4 && entry.cols == 4;
        if (!isMatrix && entry.rows != 1)
            continue;
        const float* source = values + entry.firstFloat;
        // A row of four floats is copied whole; from any other row only the first float is used
        // and the rest is zero.
        float vector[4] = {source[0], 0.0f, 0.0f, 0.0f};
        if (!isMatrix && entry.cols == 4)
            std::memcpy(vector, source, sizeof(vector));
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            GpuProgramParameters* params = m_StageParams[type];
            if (m_StagePrograms[type] == nullptr || params == nullptr)
                continue;
            int bufferIndex = -1;
            // The lookup is by name in each stage's own parameters, so one value can reach several
            // stages at different offsets, and stages that lack the name are passed over.
            const GpuProgramParameters::ValueParameter* param = params->FindParam(entry.name, &bufferIndex);
            if (param == nullptr || bufferIndex < 0 || bufferIndex >= int(params->GetConstantBuffers().size()))
                continue;
            const GpuProgramParameters::ConstantBuffer& buffer = params->GetConstantBuffers()[size_t(bufferIndex)];
            // The index from the lookup counts within the program's list. This call turns the
            // buffer's name into the device's index, which SetBytes needs.
            const int index = m_ConstantBuffers.FindAndBind(buffer.m_Name.index, ShaderType(type), buffer.m_BindIndex,
                                                            buffer.m_Size);
            if (index < 0)
                continue;
            // The write never exceeds what the shader declares: a parameter of three columns takes
            // 12 bytes, so a neighbouring constant packed behind it is not overwritten.
            if (isMatrix)
                m_ConstantBuffers.SetBytes(index, param->m_Index, source, 64);
            else
                m_ConstantBuffers.SetBytes(index, param->m_Index, vector, int(std::min<UInt8>(param->m_ColCount, 4)) * 4);
        }
    }
    // Ends the life of the values with this draw; the next one starts with none pending unless
    // SetMaterialProperties is called again.
    m_PendingProperties.Clear();
}
