/*
 * Keeps the fixed-function vertex and texture-stage state and turns it into Direct3D 9 calls.
 * Setters record matrices, lights, material and texture transforms and pack the choices into
 * m_Key; little reaches the device until a draw. Then either Apply sends render states, mostly as
 * differences from m_AppliedKey, or ApplyWithShader fetches a generated shader for the key and
 * uploads its constants. Order matters: the view matrix resets the world matrix and is baked into
 * lights as they are set. TextureBindingsD3D9 separately remembers what each sampler holds, and
 * ApplyCombinerStagesD3D9 writes the pixel side of a pass without a pixel shader.
 */
#include "Runtime/GfxDevice/d3d9/D3D9FixedFunction.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/GfxDevice/d3d9/D3D9GpuProgram.h"
#include "Runtime/GfxDevice/d3d9/D3D9Textures.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The product is built in a local matrix and copied out last, which is what lets out be the same
// array as a or b.
void MultiplyFF(const float a[16], const float b[16], float out[16])
{
    Matrix4x4f ma, mb, result;
    std::memcpy(ma.GetPtr(), a, sizeof(float) * 16);
    std::memcpy(mb.GetPtr(), b, sizeof(float) * 16);
    MultiplyMatrices4x4(&ma, &mb, &result);
    std::memcpy(out, result.GetPtr(), sizeof(float) * 16);
}

namespace
{
const float kFFIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Direct3D's view transform for fixed-function draws: the world transform already holds the engine's
// view, and this z flip cancels the one in the projection sent to Direct3D.
const float kFFFlipZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

// Element (row, column) lies at m[4 * column + row]. Leaving out the fourth column and setting w
// to 0 keeps a direction free of the matrix's translation. The result is not normalised, so a
// scaling matrix changes its length.
void TransformDirection(const float m[16], const float v[3], float out[4])
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2];
    out[3] = 0.0f;
}

void TransformPoint(const float m[16], const float v[3], float out[4])
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row];
    out[3] = 1.0f;
}

const D3DMATRIX& AsD3DMatrix(const float m[16])
{
    // The engine's column-major matrices have the memory layout of Direct3D's row-vector matrices.
    return *reinterpret_cast<const D3DMATRIX*>(m);
}

D3DCOLORVALUE FFColorValue(const float c[4])
{
    return D3DCOLORVALUE{c[0], c[1], c[2], c[3]};
}

float ClampToUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Codes come from the key: 0 and 1 name a vertex coordinate set, and 2 and above are generated
// modes, stored as texGenMode + 1. Codes 3 and 4 both ask for camera-space positions; Apply makes
// the difference by multiplying the inverse world-view matrix into the texture matrix for code 3
// only. With useUnitIndices the set follows the unit, so unit 3 with code 0 reads set 3 rather
// than set 0.
DWORD TexCoordIndexForCode(int code, int unit, bool useUnitIndices)
{
    switch (code)
    {
    case 0:
        return useUnitIndices ? DWORD(unit) : 0;
    case 1:
        return useUnitIndices ? DWORD(unit) : 1;
    case 2:
        return D3DTSS_TCI_SPHEREMAP;
    case 3:
    case 4:
        return D3DTSS_TCI_CAMERASPACEPOSITION;
    case 5:
        return D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    default:
        return D3DTSS_TCI_CAMERASPACENORMAL;
    }
}
} // namespace

FixedFunctionCapsD3D9 GetFixedFunctionCapsD3D9()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    FixedFunctionCapsD3D9 out;
    out.texGenExact = caps.fixedFunctionViaShaders;
    out.generatedCoordinatesNeeded = caps.hasProjectedTextures || caps.hasCubeMaps;
    // When this is false, SetTextureTransform gives projective matrices three components instead
    // of four.
    out.fourComponentProjection = caps.hasProjectedTextures && !caps.oldRadeonTransformFlags;
    out.projectiveNeedsSoftware = caps.oldGeForceTransformFlags;
    out.sphereMap = (GetD3D9Caps().VertexProcessingCaps & D3DVTXPCAPS_TEXGEN_SPHEREMAP) != 0;
    out.mixedVertexProcessing = GetD3D9MixedVertexProcessing();
    return out;
}

// Starts from identity matrices, so a draw before any setter still has defined transforms.
// m_WorldViewDirty starts true, so the product is computed on first use anyway.
FixedFunctionStateD3D9::FixedFunctionStateD3D9()
{
    std::memcpy(m_World, kFFIdentity, sizeof(kFFIdentity));
    std::memcpy(m_View, kFFIdentity, sizeof(kFFIdentity));
    std::memcpy(m_Projection, kFFIdentity, sizeof(kFFIdentity));
    std::memcpy(m_DeviceProjection, kFFIdentity, sizeof(kFFIdentity));
    std::memcpy(m_WorldView, kFFIdentity, sizeof(kFFIdentity));
    for (auto& matrix : m_TextureMatrices)
        std::memcpy(matrix, kFFIdentity, sizeof(kFFIdentity));
    for (GfxVertexLight& light : m_Lights)
    {
        light = GfxVertexLight{};
        light.position[3] = 1.0f;
        light.spotDirection[2] = 1.0f;
        light.spotDirection[3] = 1.0f;
        light.color[3] = 1.0f;
        light.type = kLightDirectional;
    }
}

void FixedFunctionStateD3D9::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World, matrix, sizeof(m_World));
    m_WorldViewDirty = true;
}

// Because the world matrix is reset here, a caller must set the view first and the world matrix
// after it; the other order loses the object's transform.
void FixedFunctionStateD3D9::SetViewMatrix(const float matrix[16])
{
    std::memcpy(m_View, matrix, sizeof(m_View));
    // A new view starts with the object at the origin: screen-space drawing that sets only the view
    // would otherwise be moved by the last object's world matrix.
    std::memcpy(m_World, kFFIdentity, sizeof(kFFIdentity));
    m_WorldViewDirty = true;
}

// The stored m_DeviceProjection stays without the z negation, since ApplyWithShader multiplies it
// directly with the engine's model-view matrix. Only the copy sent to Direct3D is negated, to pair
// with kFFFlipZ as the view transform. With a null device the matrix is still recorded.
void FixedFunctionStateD3D9::SetProjectionMatrix(IDirect3DDevice9* device, const float matrix[16],
                                                 bool invertY)
{
    std::memcpy(m_Projection, matrix, sizeof(m_Projection));
    std::memcpy(m_DeviceProjection, matrix, sizeof(m_DeviceProjection));
    CalculateDeviceProjectionMatrix(m_DeviceProjection, false, invertY);
    float sent[16];
    std::memcpy(sent, m_DeviceProjection, sizeof(sent));
    // Elements 8 to 11 are the third column, so this is projection x flip. Direct3D then computes
    // projection x flip x flip x world-view, and the two flips cancel.
    for (int i = 8; i < 12; ++i)
        sent[i] = -sent[i];
    if (device != nullptr)
        device->SetTransform(D3DTS_PROJECTION, &AsD3DMatrix(sent));
}

// Computed lazily, so several matrix changes between draws cost one multiplication. The pointer
// refers to the member, whose contents change on the first call after a matrix was set.
const float* FixedFunctionStateD3D9::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        MultiplyFF(m_View, m_World, m_WorldView);
        m_WorldViewDirty = false;
    }
    return m_WorldView;
}

// Only mode 2 sets the key bit. Mode 1 leaves the key alone and is read from m_Normalization by
// ApplyWithShader when it builds the normal matrix. The initial -1 differs from these modes, so
// the first real setting is not skipped.
void FixedFunctionStateD3D9::SetNormalization(int normalization)
{
    if (normalization == m_Normalization)
        return;
    m_Normalization = normalization;
    if (normalization == 2)
        m_Key.hi |= kFFKeyHiNormalize;
    else
        m_Key.hi &= ~kFFKeyHiNormalize;
}

// The three fields are cleared before they are written, so bits of the former mode cannot mix with
// the new one. The colour-material mode is masked to three bits to keep it out of neighbouring
// fields.
void FixedFunctionStateD3D9::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    m_Key.hi &= ~(kFFKeyHiLighting | kFFKeyHiSpecular | (7u << kFFKeyHiColorMaterialShift));
    m_Key.hi |= (on ? kFFKeyHiLighting : 0) | (separateSpecular ? kFFKeyHiSpecular : 0) |
                ((UInt32(colorMaterialMode) & 7) << kFFKeyHiColorMaterialShift);
}

// The key holds a count, not a mask: unit 2 raises a count of 1 to 3, and a later call for unit 0
// leaves it at 3. Only LimitTextureUnits lowers it.
void FixedFunctionStateD3D9::NoteTextureUnitUsed(int unit)
{
    if (unit < 0 || unit >= kMaxTextureUnits || unit + 1 <= m_Key.TextureOutputCount())
        return;
    m_Key.hi =
        (m_Key.hi & ~(15u << kFFKeyHiOutputCountShift)) | (UInt32(unit + 1) << kFFKeyHiOutputCountShift);
}

void FixedFunctionStateD3D9::LimitTextureUnits(int count)
{
    if (count < 0 || count >= m_Key.TextureOutputCount())
        return;
    m_Key.hi = (m_Key.hi & ~(15u << kFFKeyHiOutputCountShift)) | (UInt32(count) << kFFKeyHiOutputCountShift);
}

// Each unit has three bits from bit 16 of the 64-bit key on. Unit 5 occupies bits 31 to 33 and so
// straddles lo and hi, which is why the change is made on the joined value and split again
// afterwards.
void FixedFunctionStateD3D9::SetKeyTextureSource(int unit, int code)
{
    UInt64 bits = m_Key.Bits();
    const int shift = 16 + 3 * unit;
    bits = (bits & ~(UInt64(7) << shift)) | (UInt64(code & 7) << shift);
    m_Key.lo = UInt32(bits);
    m_Key.hi = UInt32(bits >> 32);
}

// Stores the unit's matrix, possibly adjusted, and derives from it the key's matrix mode and
// source code, the projected bit and the software flag. The adjustments depend on m_Caps, so
// SetCaps has to come first. Units outside 0 to 7 are ignored.
void FixedFunctionStateD3D9::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                                 const float matrix[16], bool vertexShaderActive)
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    m_SoftwareFlags &= ~UInt32(kSoftwareForTexGen);
    float* stored = m_TextureMatrices[unit];
    std::memcpy(stored, matrix, sizeof(m_TextureMatrices[unit]));
    if (!m_Caps.texGenExact && texGenMode >= 3 && texGenMode <= 5)
    {
        // Direct3D's camera space looks down +z where the engine's looks down -z.
        for (int i : {2, 6, 10, 14})
            stored[i] = -stored[i];
        // The changed matrix has to be applied even if the caller passed an identity; otherwise
        // mode 0 would be chosen below and the sign change would be lost.
        identity = false;
    }

    // The modes index kCounts in Apply: 0 disables the transform, 1 gives two coordinates, 2 gives
    // three and 3 gives four.
    int matrixMode = 0;
    bool projected = false;
    if (identity)
        matrixMode = 0;
    else if (dimension == kTexDim3D || dimension == kTexDimCube)
        matrixMode = 2;
    else
    {
        // These four elements are the matrix's bottom row. Anything but (0, 0, 0, 1) makes the
        // resulting w vary or differ from 1, so the coordinates need a divide.
        const bool projective =
            stored[3] != 0.0f || stored[7] != 0.0f || stored[11] != 0.0f || stored[15] != 1.0f;
        const bool generationNeeded = texGenMode >= 2 && texGenMode <= 5 && m_Caps.generatedCoordinatesNeeded;
        if (projective)
        {
            if (m_Caps.mixedVertexProcessing && m_Caps.projectiveNeedsSoftware && generationNeeded)
                m_SoftwareFlags |= kSoftwareForTexGen;
            matrixMode = m_Caps.fourComponentProjection ? 3 : 2;
            projected = true;
        }
        else if (generationNeeded)
            matrixMode = 2;
        else
        {
            // Two coordinates reach the matrix as (u, v, 1, 0): the translation moves to the third row.
            for (int i = 0; i < 4; ++i)
                stored[8 + i] = stored[12 + i];
            matrixMode = 1;
        }
    }
    // Two bits per unit in the low half of the key: mode 2 on unit 3 puts the value 2 at bits 6
    // and 7.
    m_Key.lo = (m_Key.lo & ~(3u << (2 * unit))) | (UInt32(matrixMode) << (2 * unit));
    m_ProjectedMask = projected ? (m_ProjectedMask | (1u << unit)) : (m_ProjectedMask & ~(1u << unit));
    // Without generation the source goes back to code 0, even if the unit read the second
    // coordinate set before. UpdateKeyForChannels picks between 0 and 1, so it has to run after
    // this for the choice to hold.
    SetKeyTextureSource(unit, texGenMode > 0 ? texGenMode + 1 : 0);
    if (texGenMode == 1 && !vertexShaderActive && !m_Caps.sphereMap && m_Caps.mixedVertexProcessing)
        m_SoftwareFlags |= kSoftwareForTexGen;
}

// Fits the key to the vertex data of the coming draw. With a vertex program the key is left as it
// is.
void FixedFunctionStateD3D9::UpdateKeyForChannels(const ChannelAssigns& channels, bool vertexProgramActive)
{
    if (vertexProgramActive)
        return;
    for (int unit = 0; unit < kMaxTextureUnits; ++unit)
    {
        const int code = m_Key.TextureSource(unit);
        // Codes above 1 generate their coordinates, so the mesh's channels must not overwrite
        // them.
        if (code > 1)
            continue;
        const ShaderChannel source =
            channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + unit));
        // A unit fed from any other channel keeps the code it had.
        if (source == kShaderChannelTexCoord0)
            SetKeyTextureSource(unit, 0);
        else if (source == kShaderChannelTexCoord1)
            SetKeyTextureSource(unit, 1);
    }
    if (channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor)
        m_Key.hi |= kFFKeyHiVertexColor;
    else
        m_Key.hi &= ~kFFKeyHiVertexColor;
}

void FixedFunctionStateD3D9::SetVertexShaderNeedsSoftware(bool needs)
{
    if (needs && m_Caps.mixedVertexProcessing)
        m_SoftwareFlags |= kSoftwareForVertexShader;
    else
        m_SoftwareFlags &= ~UInt32(kSoftwareForVertexShader);
}

// Lights are converted to view space with the view matrix current at this moment. A later
// SetViewMatrix does not update them, so they have to be set again after the view changes. This
// call does not enable the light; the enabled count comes from DisableLights.
void FixedFunctionStateD3D9::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= kMaxLights)
        return;
    GfxVertexLight& stored = m_Lights[index];
    stored = light;
    float builtinPosition[4];
    if (light.type == kLightDirectional)
    {
        // A directional light carries its direction in the position field. It is moved to
        // spotDirection, where Apply reads the direction for all light types. The built-in value
        // points the opposite way: with an identity view, (0, 0, -1) is stored as it is and the
        // built-in position becomes (0, 0, 1, 0).
        TransformDirection(m_View, light.position, stored.spotDirection);
        std::memset(stored.position, 0, sizeof(stored.position));
        for (int i = 0; i < 3; ++i)
            builtinPosition[i] = -stored.spotDirection[i];
        builtinPosition[3] = 0.0f;
    }
    else
    {
        TransformPoint(m_View, light.position, stored.position);
        TransformDirection(m_View, light.spotDirection, stored.spotDirection);
        std::memcpy(builtinPosition, stored.position, sizeof(builtinPosition));
    }
    // Built-in values exist for the first four lights only; lights 4 to 7 are kept in m_Lights
    // alone.
    if (index < 4)
    {
        std::memcpy(m_BuiltinLights[index][0], light.color, sizeof(float) * 4);
        std::memcpy(m_BuiltinLights[index][1], builtinPosition, sizeof(builtinPosition));
        const float attenuation[4] = {-1.0f, 1.0f, light.quadAtten, light.range * light.range};
        std::memcpy(m_BuiltinLights[index][2], attenuation, sizeof(attenuation));
    }
}

// Also sets how many lights are on: every index below firstLight counts as enabled, so
// DisableLights(2) leaves lights 0 and 1 on and blacks out the built-in colours of 2 and 3.
// Built-in positions and attenuations keep their old values.
void FixedFunctionStateD3D9::DisableLights(int firstLight)
{
    m_EnabledLights = std::clamp(firstLight, 0, int(kMaxLights));
    for (int i = m_EnabledLights; i < 4; ++i)
        std::memset(m_BuiltinLights[i][0], 0, sizeof(float) * 4);
}

void FixedFunctionStateD3D9::SetMaterial(const float ambient[4], const float diffuse[4],
                                         const float specular[4], const float emissive[4], float shininess)
{
    m_Material.Diffuse = FFColorValue(diffuse);
    m_Material.Ambient = FFColorValue(ambient);
    m_Material.Specular = FFColorValue(specular);
    m_Material.Emissive = FFColorValue(emissive);
    // Shininess runs from 0 to 1 and becomes an exponent from 0 to 128, so 0.5 gives 64 and values
    // above 1 stay at 128.
    m_Material.Power = ClampToUnit(shininess) * 128.0f;
}

// The unclamped colour is kept for the comparison and for GetRawAmbient, while drawing uses the
// clamped copy. Comparing against the clamped one would never match for a colour brighter than 1.
void FixedFunctionStateD3D9::SetAmbient(const float ambient[4])
{
    if (std::memcmp(ambient, m_RawAmbient, sizeof(m_RawAmbient)) == 0)
        return;
    std::memcpy(m_RawAmbient, ambient, sizeof(m_RawAmbient));
    for (int i = 0; i < 4; ++i)
        m_Ambient[i] = ClampToUnit(ambient[i]);
}

// Sends a baseline from which Apply works out its differences. It reads m_WorldView directly, so
// Apply calls GetWorldViewMatrix first to bring it up to date.
void FixedFunctionStateD3D9::ApplyDefaults(IDirect3DDevice9* device)
{
    device->SetTransform(D3DTS_WORLD, &AsD3DMatrix(m_WorldView));
    device->SetTransform(D3DTS_VIEW, &AsD3DMatrix(kFFFlipZ));
    float sent[16];
    std::memcpy(sent, m_DeviceProjection, sizeof(sent));
    for (int i = 8; i < 12; ++i)
        sent[i] = -sent[i];
    device->SetTransform(D3DTS_PROJECTION, &AsD3DMatrix(sent));
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    for (int i = 0; i < kMaxLights; ++i)
        device->LightEnable(i, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    for (int unit = 0; unit < kMaxTextureUnits; ++unit)
    {
        device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
        device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    // What Direct3D now has: lighting and specular off, no colour material, no lights, no coordinates.
    m_AppliedKey = FixedFunctionStateKey();
    // With zero applied lights, the light loop in Apply enables every wanted light again after the
    // loop above has switched them all off.
    m_AppliedLights = 0;
    m_AppliedAmbient = 0;
    m_ApplyDefaultsFirst = false;
}

// Transforms, the material and the parameters of enabled lights are sent on each call that uses
// them, whereas render states go out only when they differ from what was applied last. Anything
// else that changes those states on the device must be followed by Reset, or the comparisons will
// skip needed calls.
void FixedFunctionStateD3D9::Apply(IDirect3DDevice9* device, bool vertexShaderActive, bool useUnitIndices)
{
    if (device == nullptr)
        return;
    const float* worldView = GetWorldViewMatrix();
    if (m_ApplyDefaultsFirst)
        ApplyDefaults(device);
    if (!vertexShaderActive)
        device->SetTransform(D3DTS_WORLD, &AsD3DMatrix(worldView));

    const FixedFunctionStateKey key = m_Key;
    const int colorMaterial = key.ColorMaterialMode();
    if (colorMaterial != m_AppliedKey.ColorMaterialMode())
    {
        if (colorMaterial == 0)
            device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
        else
        {
            // Mode 1 takes the emissive colour from the vertex; the other non-zero modes take
            // ambient and diffuse from it. Specular always comes from the material.
            const bool emission = colorMaterial == 1;
            device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, emission ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
            device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, emission ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
            device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
            device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, emission ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
            device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        }
    }
    if (!vertexShaderActive && key.Lighting())
        device->SetMaterial(&m_Material);

    // Parameters are sent again for each enabled light, but switching happens only at the
    // difference in counts. Going from three lights to one sends light 0, disables 1 and 2, and
    // leaves 3 to 7 alone.
    for (int i = 0; i < kMaxLights; ++i)
    {
        if (i < m_EnabledLights)
        {
            const GfxVertexLight& light = m_Lights[i];
            D3DLIGHT9 d3dLight = {};
            d3dLight.Type = light.type == 0
                                ? D3DLIGHT_SPOT
                                : (light.type == kLightDirectional ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT);
            d3dLight.Diffuse = FFColorValue(light.color);
            d3dLight.Specular = FFColorValue(light.color);
            // Direct3D takes lights in world space. Since the world transform here holds the whole
            // world-view matrix, that space is the engine's view space, in which SetLight stored
            // these values.
            d3dLight.Position = D3DVECTOR{light.position[0], light.position[1], light.position[2]};
            d3dLight.Direction =
                D3DVECTOR{light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]};
            d3dLight.Range = light.range;
            d3dLight.Falloff = 1.0f;
            d3dLight.Attenuation0 = 1.0f;
            d3dLight.Attenuation1 = 0.0f;
            d3dLight.Attenuation2 = light.quadAtten;
            // Phi is the full outer cone in radians and Theta the inner one at half of it: a 60
            // degree spot gives about 1.047 and 0.524.
            d3dLight.Phi = light.spotAngle * (3.14159265358979323846f / 180.0f);
            d3dLight.Theta = d3dLight.Phi * 0.5f;
            device->SetLight(i, &d3dLight);
            if (i >= m_AppliedLights)
                device->LightEnable(i, TRUE);
        }
        else if (i < m_AppliedLights)
            device->LightEnable(i, FALSE);
    }
    m_AppliedLights = m_EnabledLights;

    // Compared as a packed colour, so a change too small to alter any 8-bit channel sends nothing.
    const D3DCOLOR ambient = D3DCOLOR_COLORVALUE(m_Ambient[0], m_Ambient[1], m_Ambient[2], m_Ambient[3]);
    if (ambient != m_AppliedAmbient)
    {
        device->SetRenderState(D3DRS_AMBIENT, ambient);
        m_AppliedAmbient = ambient;
    }
    if (key.Lighting() != m_AppliedKey.Lighting())
        device->SetRenderState(D3DRS_LIGHTING, key.Lighting() ? TRUE : FALSE);
    if (key.Specular() != m_AppliedKey.Specular())
        device->SetRenderState(D3DRS_SPECULARENABLE, key.Specular() ? TRUE : FALSE);
    if (key.Normalize() != m_AppliedKey.Normalize())
        device->SetRenderState(D3DRS_NORMALIZENORMALS, key.Normalize() ? TRUE : FALSE);

    const int count = key.TextureOutputCount();
    for (int unit = 0; unit < count && unit < kMaxTextureUnits; ++unit)
    {
        const int code = key.TextureSource(unit);
        // A vertex shader writes its own coordinates, so each stage just takes the set of its own
        // number, untransformed.
        if (vertexShaderActive)
        {
            device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
            device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
            continue;
        }
        static const DWORD kCounts[4] = {D3DTTFF_DISABLE, D3DTTFF_COUNT2, D3DTTFF_COUNT3, D3DTTFF_COUNT4};
        DWORD flags = kCounts[key.TextureMatrixMode(unit)];
        if (m_ProjectedMask & (1u << unit))
            flags |= D3DTTFF_PROJECTED;
        device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX,
                                     TexCoordIndexForCode(code, unit, useUnitIndices));
        device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
        const D3DTRANSFORMSTATETYPE slot = D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + unit);
        if (code == 3)
        {
            // Object-linear coordinates: Direct3D gives camera-space positions, so undo the world-view
            // transform (and its z flip) before the texture matrix.
            float inverse[16], objectToTexture[16];
            // A world-view matrix without an inverse, such as one with a zero scale, falls back to
            // identity, so the texture matrix then works on camera-space positions.
            if (!InvertMatrix4x4(worldView, inverse))
                std::memcpy(inverse, kFFIdentity, sizeof(inverse));
            // Negating the third column gives inverse x flip, which removes Direct3D's z flip
            // first and the world-view transform second.
            for (int i = 8; i < 12; ++i)
                inverse[i] = -inverse[i];
            MultiplyFF(m_TextureMatrices[unit], inverse, objectToTexture);
            device->SetTransform(slot, &AsD3DMatrix(objectToTexture));
        }
        else
            device->SetTransform(slot, &AsD3DMatrix(m_TextureMatrices[unit]));
    }
    // Needed only when the count falls: from 3 to 1, units 1 to 7 are reset so that no old
    // generation mode or projection stays behind. A rising count is covered by the loop above.
    if (count < m_AppliedKey.TextureOutputCount())
        for (int unit = count; unit < kMaxTextureUnits; ++unit)
        {
            device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
            device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        }
    if (!vertexShaderActive)
        device->SetVertexShader(nullptr);
    m_AppliedKey = key;
}

void FixedFunctionStateD3D9::ResetShaderPath()
{
    m_ShaderPathKey = FixedFunctionStateKey();
    m_ShaderPathShader = nullptr;
    // A separate flag is needed because null is a possible value for the shader itself, when its
    // creation failed. Without the flag, a null pointer could not tell that case from an unknown
    // binding.
    m_ShaderPathShaderKnown = false;
}

void FixedFunctionStateD3D9::ApplyWithShader(IDirect3DDevice9* device, bool vertexShaderActive,
                                             FixedFunctionShaderCacheD3D9& cache,
                                             SetVertexConstantsFunction setConstants, void* target)
{
    if (device == nullptr)
        return;
    if (vertexShaderActive)
    {
        // The program's shader replaces ours on the device: bind ours again on the next such draw.
        m_ShaderPathShaderKnown = false;
        return;
    }
    const float* modelView = GetWorldViewMatrix();
    device->SetTransform(D3DTS_WORLD, &AsD3DMatrix(modelView));

    // Completion works on m_Key itself and depends on the enabled lights, so it has to come before
    // the key is copied and looked up.
    CompleteFixedFunctionKey(m_Key, m_Lights, m_EnabledLights);
    const FixedFunctionStateKey key = m_Key;
    const FixedFunctionShaderCacheD3D9::Entry& entry =
        cache.Get(key,
                  [device](const std::string& text)
                  {
                      IDirect3DVertexShader9* shader = nullptr;
                      ID3DXBuffer* buffer = AssembleD3DShader(text);
                      if (buffer == nullptr)
                          return shader;
                      // The buffer is released whether or not creation succeeds. A failure yields
                      // a null shader, and binding null makes Direct3D use its own fixed-function
                      // vertex processing.
                      if (FAILED(device->CreateVertexShader(GetD3DXBufferTokens(buffer), &shader)))
                          shader = nullptr;
                      ReleaseD3DXBuffer(buffer);
                      return shader;
                  });
    if (!m_ShaderPathShaderKnown || entry.shader != m_ShaderPathShader)
    {
        device->SetVertexShader(entry.shader);
        m_ShaderPathShader = entry.shader;
        m_ShaderPathShaderKnown = true;
    }

    // c0-c3: device projection x modelview by rows; c4-c7: modelview by columns; c45 the constants.
    float mvp[16], rows[16];
    MultiplyFF(m_DeviceProjection, modelView, mvp);
    // Transposes the column-major product so that each register holds one row and a dot product
    // with the position gives one output component. The x translation in mvp[12], for instance,
    // lands in rows[3], the w of c0.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[4 * r + c] = mvp[r + 4 * c];
    setConstants(target, kFFRegisterMVP, rows, 4);
    setConstants(target, kFFRegisterModelView, modelView, 4);
    // Uploaded only if the shader reads it, as recorded in the cache entry.
    if (entry.constantGroups & kFFConstNormalMatrix)
    {
        float normalMatrix[16];
        ComputeFixedFunctionNormalMatrix(modelView, m_Normalization == 1, m_World, normalMatrix);
        setConstants(target, kFFRegisterNormalMatrix, normalMatrix, 4);
    }
    const float constants[4] = {0.0f, 4.0f, 1.0f, 0.5f};
    setConstants(target, kFFRegisterConstants, constants, 1);

    if (key.Lighting())
    {
        const float ambient[4] = {m_Material.Ambient.r, m_Material.Ambient.g, m_Material.Ambient.b,
                                  m_Material.Ambient.a};
        const float emission[4] = {m_Material.Emissive.r, m_Material.Emissive.g, m_Material.Emissive.b,
                                   m_Material.Emissive.a};
        float c44[4], c57[4];
        ComputeFixedFunctionAmbient(key.ColorMaterialMode(), ambient, emission, m_Ambient, c44, c57);
        setConstants(target, kFFRegisterAmbient, c44, 1);
        setConstants(target, kFFRegisterGlobalAmbient, c57, 1);
        const float diffuse[4] = {m_Material.Diffuse.r, m_Material.Diffuse.g, m_Material.Diffuse.b,
                                  m_Material.Diffuse.a};
        setConstants(target, kFFRegisterDiffuse, diffuse, 1);
        if (entry.constantGroups & kFFConstSpecular)
        {
            // The exponent travels in the fourth component, where specular alpha would be.
            const float specular[4] = {m_Material.Specular.r, m_Material.Specular.g, m_Material.Specular.b,
                                       m_Material.Power};
            setConstants(target, kFFRegisterSpecular, specular, 1);
        }
        FixedFunctionLightConstants lights;
        PackFixedFunctionLights(m_Lights, m_EnabledLights, lights);
        // Each light takes four registers, so three lights write twelve. Offsets and loop counts
        // are sent even with no lights, so the shader does not loop over those of an earlier draw.
        if (lights.lightCount > 0)
            setConstants(target, kFFRegisterLights, lights.lights[0], 4 * lights.lightCount);
        setConstants(target, kFFRegisterLightOffsets, lights.offsets, 1);
        // Integer registers go straight to the device because setConstants handles float registers
        // only.
        device->SetVertexShaderConstantI(0, lights.loopCounts[0], 4);
    }

    const int count = std::min(key.TextureOutputCount(), int(kMaxTextureUnits));
    for (int unit = 0; unit < count; ++unit)
    {
        // Mode 0 means an unused matrix, so its four registers are left as they are. Unit 2 starts
        // eight registers after the first.
        if (key.TextureMatrixMode(unit) != 0)
            setConstants(target, kFFRegisterTextureMatrix + 4 * unit, m_TextureMatrices[unit], 4);
        device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
        // The shader has already applied the matrix, so the stage is left with the projective
        // divide at most.
        device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS,
                                     (m_ProjectedMask & (1u << unit)) ? D3DTTFF_PROJECTED : 0);
    }
    // Any change of count resets the units past it, unlike Apply, which does so only on a fall.
    // Going from 2 to 3 resets units 3 to 7.
    if (count != m_ShaderPathKey.TextureOutputCount())
        for (int unit = count; unit < kMaxTextureUnits; ++unit)
        {
            device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
            device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
        }
    m_ShaderPathKey = key;
}

void TextureBindingsD3D9::SetTexture(IDirect3DDevice9* device, TexturesD3D9& textures, int shaderType,
                                     int unit, TextureID texture, float mipBias, bool hasMipLevelBias)
{
    // Vertex samplers follow the fragment ones in the table, so vertex unit 2 is slot 18. Other
    // program types and units out of range leave the slot at -1 and are ignored.
    int slot = -1;
    if (shaderType == kShaderFragment && unit >= 0 && unit < kFragmentSlots)
        slot = unit;
    else if (shaderType == kShaderVertex && unit >= 0 && unit < kVertexSlots)
        slot = kFragmentSlots + unit;
    if (slot < 0)
        return;
    Slot& bound = m_Slots[slot];
    // A failed bind leaves the old record in place, so the next call with this texture tries
    // again.
    if (bound.texture != texture && textures.ApplyTexture(shaderType, unit, texture))
        bound.texture = texture;
    if (hasMipLevelBias && shaderType == kShaderFragment && bound.mipBias != mipBias && device != nullptr)
    {
        DWORD bits;
        // The sampler state takes a DWORD but expects the float's bit pattern. A plain conversion
        // would turn a bias of 0.5 into 0.
        std::memcpy(&bits, &mipBias, sizeof(bits));
        device->SetSamplerState(DWORD(unit), D3DSAMP_MIPMAPLODBIAS, bits);
        bound.mipBias = mipBias;
    }
}

// Changes the record only; the device keeps the texture bound until something else replaces it.
// The extreme bias makes the next SetTexture with an ordinary bias send it again.
void TextureBindingsD3D9::Forget(TextureID texture)
{
    for (Slot& slot : m_Slots)
        if (slot.texture == texture)
        {
            slot.texture = kUnknown;
            slot.mipBias = 1000000.0f;
        }
}

void TextureBindingsD3D9::UnbindEverywhere(IDirect3DDevice9* device, TextureID texture)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].texture != texture)
            continue;
        // Direct3D numbers vertex samplers from D3DVERTEXTEXTURESAMPLER0, so slot 17 becomes that
        // constant plus 1.
        if (device != nullptr)
            device->SetTexture(i < kFragmentSlots ? DWORD(i)
                                                  : D3DVERTEXTEXTURESAMPLER0 + DWORD(i - kFragmentSlots),
                               nullptr);
        m_Slots[i].texture = kUnknown;
        m_Slots[i].mipBias = 1000000.0f;
    }
}

void TextureBindingsD3D9::UnbindFragmentStage(IDirect3DDevice9* device, int stage)
{
    if (stage < 0 || stage >= kFragmentSlots || m_Slots[stage].texture == 0)
        return;
    if (device != nullptr)
        device->SetTexture(DWORD(stage), nullptr);
    // Zero records that the stage is empty, so repeated calls return early. The mip bias is kept
    // because unbinding a texture does not alter the sampler state.
    m_Slots[stage].texture = 0;
}

void TextureBindingsD3D9::Invalidate()
{
    for (Slot& slot : m_Slots)
    {
        // Unknown rather than 0, because 0 would claim the stage is empty and UnbindFragmentStage
        // would then skip it.
        slot.texture = kUnknown;
        slot.mipBias = 1000000.0f;
    }
}

D3DCOLOR CombinerColorToD3D9(const float color[4])
{
    // Clamping comes first because converting a negative or oversized float to DWORD is undefined.
    // Adding 0.5 before truncation rounds: 0.5 becomes 127.5, then 128.
    const auto channel = [](float v) { return DWORD(ClampToUnit(v) * 255.0f + 0.5f); };
    return D3DCOLOR_ARGB(channel(color[3]), channel(color[0]), channel(color[1]), channel(color[2]));
}

void ApplyCombinerStagesD3D9(IDirect3DDevice9* device, const TextureCombinersD3D9& combiners,
                             const float (*colors)[4])
{
    if (device == nullptr)
        return;
    // Direct3D has one texture factor for all stages, so a pass can use the constant colour of one
    // stage only. colors must reach at least to that stage's index.
    if (combiners.constantColorStage >= 0 && colors != nullptr)
        device->SetRenderState(D3DRS_TEXTUREFACTOR,
                               CombinerColorToD3D9(colors[combiners.constantColorStage]));
    // The order has to match the order of values within each stage record, since both are indexed
    // by v.
    static const D3DTEXTURESTAGESTATETYPE kStates[kStageValueCount] = {
        D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLORARG0,
        D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0};
    const int used = std::clamp(combiners.stagesUsed, 0, int(kCombinerMaxStagesD3D9));
    for (int s = 0; s < used; ++s)
        for (int v = 0; v < kStageValueCount; ++v)
            device->SetTextureStageState(DWORD(s), kStates[v], combiners.stages[s][v]);
    // Direct3D stops at the first stage whose colour operation is disabled, so later stages may
    // keep old values. With every stage in use there is none left to disable.
    if (used < kCombinerMaxStagesD3D9)
    {
        device->SetTextureStageState(DWORD(used), D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(DWORD(used), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    // A bound pixel shader would take precedence over the stage operations just set.
    device->SetPixelShader(nullptr);
}
