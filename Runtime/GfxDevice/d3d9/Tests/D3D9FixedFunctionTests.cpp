// The Direct3D 9 fixed-function state on Wine: the key and the values it keeps, and lit, coloured and
// texture-coordinate-generating draws through Direct3D's own fixed-function processing against the
// lighting formulas computed here; generated coordinates also through the generated vertex shaders.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/D3D9FixedFunction.h"
#include "Runtime/GfxDevice/d3d9/D3D9RenderState.h"
#include "Runtime/GfxDevice/d3d9/D3D9Textures.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const float kLitIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kLitBlack[4] = {0, 0, 0, 1}, kLitWhite[4] = {1, 1, 1, 1}, kLitZero[4] = {0, 0, 0, 0};

struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
};
const DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

::testing::AssertionResult ColorNear(UInt32 pixel, float r, float g, float b, int tolerance = 3)
{
    return D3D9ColorNear(pixel, r, g, b, tolerance);
}

class D3D9FixedFunctionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetD3D9TestDevice();
        m_Device = GetD3DDevice();
        // Direct3D's own fixed-function processing with its camera space (z negated by the caps rule).
        FixedFunctionCapsD3D9 caps;
        caps.generatedCoordinatesNeeded = true;
        m_State.SetCaps(caps);
        m_State.SetWorldMatrix(kLitIdentity);
        m_State.SetViewMatrix(kLitIdentity);
        m_State.SetProjectionMatrix(m_Device, kLitIdentity, false);
        m_State.SetMaterial(kLitZero, kLitWhite, kLitZero, kLitZero, 0.0f);
        m_State.SetAmbient(kLitZero);
        IDirect3DDevice9* device = m_Device;
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetPixelShader(nullptr);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    void TearDown() override
    {
        m_Device->SetVertexShader(nullptr);
        m_Shaders.Release([](IDirect3DVertexShader9* shader) { shader->Release(); });
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        m_Device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
        for (int i = 0; i < 8; ++i)
            m_Device->LightEnable(i, FALSE);
        m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        D3DMATRIX identity;
        std::memcpy(&identity, kLitIdentity, sizeof(identity));
        m_Device->SetTransform(D3DTS_WORLD, &identity);
        m_Device->SetTransform(D3DTS_VIEW, &identity);
        m_Device->SetTransform(D3DTS_PROJECTION, &identity);
    }

    // A quad over the rectangle x0..x1 (clip x, y -1..1) at depth 0.5 facing the camera, applied state,
    // drawn; returns the pixel at clip (px, 0).
    UInt32 DrawQuad(D3DCOLOR color, float px = 0.0f, float x0 = -1.0f, float x1 = 1.0f)
    {
        const LitVertex quad[4] = {{x0, -1, 0.5f, 0, 0, 1, color},
                                   {x0, 1, 0.5f, 0, 0, 1, color},
                                   {x1, -1, 0.5f, 0, 0, 1, color},
                                   {x1, 1, 0.5f, 0, 0, 1, color}};
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        if (m_ThroughShader)
            m_State.ApplyWithShader(m_Device, false, m_Shaders, SendVertexConstants, m_Device);
        else
            m_State.Apply(m_Device, false, false);
        m_Device->SetFVF(kLitFVF);
        EXPECT_EQ(D3D_OK, m_Device->BeginScene());
        EXPECT_EQ(D3D_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)));
        EXPECT_EQ(D3D_OK, m_Device->EndScene());
        const int x = std::clamp(int((px * 0.5f + 0.5f) * kD3D9TestWidth), 0, kD3D9TestWidth - 1);
        return ReadD3D9BackBufferPixel(x, kD3D9TestHeight / 2);
    }

    // The state's generated shader is the one on the device.
    void ExpectGeneratedShaderBound()
    {
        IDirect3DVertexShader9* bound = nullptr;
        m_Device->GetVertexShader(&bound);
        EXPECT_NE(nullptr, bound);
        EXPECT_EQ(m_State.GetBoundGeneratedShader(), bound);
        if (bound != nullptr)
            bound->Release();
    }

    static void SendVertexConstants(void* target, int first, const float* values, int count)
    {
        static_cast<IDirect3DDevice9*>(target)->SetVertexShaderConstantF(UINT(first), values, UINT(count));
    }

    IDirect3DDevice9* m_Device = nullptr;
    // Draws go through the generated vertex shaders (made in m_Shaders) instead of Direct3D's own
    // processing.
    bool m_ThroughShader = false;
    FixedFunctionShaderCacheD3D9 m_Shaders;
    FixedFunctionStateD3D9 m_State;
};

GfxVertexLight MakeLight(int type, float intensity)
{
    GfxVertexLight light = {};
    light.type = type;
    light.color[0] = light.color[1] = light.color[2] = intensity;
    light.color[3] = 1.0f;
    light.range = 10.0f;
    light.spotAngle = -1.0f;
    if (type == kLightDirectional)
    {
        // The direction the light travels: from the upper right towards the quad.
        light.position[0] = 0.6f;
        light.position[2] = -0.8f;
    }
    else
    {
        // In front of the quad's centre (depth 0.5), 2 units from it, pointing at it.
        light.position[2] = 2.5f;
        light.position[3] = 1.0f;
        light.spotDirection[2] = -1.0f;
        light.spotAngle = 160.0f; // every corner is inside the inner cone
    }
    return light;
}

TEST_F(D3D9FixedFunctionTest, KeyAndKeptValues)
{
    FixedFunctionStateD3D9 state;
    // Shininess is clamped to 0..1 and scaled to Direct3D's power.
    const struct
    {
        float shininess, power;
    } kPowers[] = {{1.5f, 128.0f}, {-0.2f, 0.0f}, {0.25f, 32.0f}};
    for (const auto& entry : kPowers)
    {
        state.SetMaterial(kLitZero, kLitWhite, kLitZero, kLitZero, entry.shininess);
        EXPECT_FLOAT_EQ(entry.power, state.GetMaterialPower()) << entry.shininess;
    }

    // A directional light's built-in position points towards the light, in view space (this view turns
    // x into y).
    const float view[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    state.SetViewMatrix(view);
    GfxVertexLight light = MakeLight(kLightDirectional, 1.0f);
    light.position[0] = 1.0f;
    light.position[1] = 2.0f;
    light.position[2] = 3.0f;
    state.SetLight(2, light);
    const float* position = state.GetBuiltinLightPosition(2);
    EXPECT_FLOAT_EQ(2.0f, position[0]);
    EXPECT_FLOAT_EQ(-1.0f, position[1]);
    EXPECT_FLOAT_EQ(-3.0f, position[2]);
    EXPECT_FLOAT_EQ(0.0f, position[3]);
    EXPECT_FLOAT_EQ(100.0f, state.GetBuiltinLightAttenuation(2)[3]);
    state.DisableLights(1);
    EXPECT_EQ(1, state.GetEnabledLightCount());
    EXPECT_FLOAT_EQ(0.0f, state.GetBuiltinLightColor(2)[0]);

    // Coordinate count follows the highest unit used.
    state.NoteTextureUnitUsed(0);
    state.NoteTextureUnitUsed(1);
    state.NoteTextureUnitUsed(3);
    state.NoteTextureUnitUsed(2);
    EXPECT_EQ(4, state.GetKey().TextureOutputCount());

    // Matrix modes: identity none; a last row of (0, 0, 1, 0) is projective; a plain 2D matrix moves its
    // translation to the third row; a cube texture takes three coordinates; generation codes are mode + 1.
    FixedFunctionCapsD3D9 caps;
    caps.fourComponentProjection = true;
    state.SetCaps(caps);
    state.SetTextureTransform(0, kTexDim2D, 0, true, kLitIdentity, false);
    EXPECT_EQ(0, state.GetKey().TextureMatrixMode(0));
    float projective[16];
    std::memcpy(projective, kLitIdentity, sizeof(projective));
    projective[11] = 1.0f;
    projective[15] = 0.0f;
    state.SetTextureTransform(1, kTexDim2D, 3, false, projective, false);
    EXPECT_EQ(3, state.GetKey().TextureMatrixMode(1));
    EXPECT_EQ(2u, state.GetProjectedMask());
    EXPECT_EQ(4, state.GetKey().TextureSource(1));
    state.SetTextureTransform(2, kTexDimCube, 4, false, kLitIdentity, false);
    EXPECT_EQ(2, state.GetKey().TextureMatrixMode(2));
    EXPECT_EQ(5, state.GetKey().TextureSource(2));
    state.SetTextureTransform(1, kTexDim2D, 0, false, kLitIdentity, false);
    EXPECT_EQ(1, state.GetKey().TextureMatrixMode(1));
    EXPECT_EQ(0u, state.GetProjectedMask());

    // Lighting, specular, colour material and normalization bits.
    state.SetFFLighting(true, true, 2);
    state.SetNormalization(2);
    EXPECT_TRUE(state.GetKey().Lighting());
    EXPECT_TRUE(state.GetKey().Specular());
    EXPECT_EQ(2, state.GetKey().ColorMaterialMode());
    EXPECT_TRUE(state.GetKey().Normalize());
    state.SetFFLighting(false, false, 0);
    state.SetNormalization(1);
    EXPECT_EQ(0u, state.GetKey().hi & (kFFKeyHiLighting | kFFKeyHiSpecular | kFFKeyHiNormalize));

    // The mesh's channels choose coordinate set 0 or 1 for units without generation, and the colour bit;
    // generated units keep their source, and nothing changes while a vertex program is bound.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 0));
    channels.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 1));
    channels.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 2));
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    state.UpdateKeyForChannels(channels, true);
    EXPECT_FALSE(state.GetKey().HasVertexColor());
    state.UpdateKeyForChannels(channels, false);
    EXPECT_EQ(1, state.GetKey().TextureSource(0));
    EXPECT_EQ(1, state.GetKey().TextureSource(1));
    EXPECT_EQ(5, state.GetKey().TextureSource(2));
    EXPECT_TRUE(state.GetKey().HasVertexColor());
    ChannelAssigns plain;
    plain.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + 0));
    state.UpdateKeyForChannels(plain, false);
    EXPECT_EQ(0, state.GetKey().TextureSource(0));
    EXPECT_FALSE(state.GetKey().HasVertexColor());
}

TEST_F(D3D9FixedFunctionTest, OneToEightLightsOfEachKindMatchTheFormula)
{
    const float kPerLight = 0.1f;
    // N.L at every corner: the directional light comes in at 0.8; the spot and point lights sit 2 units
    // in front of the quad's centre, so each corner sees them at (1, 1, 2) from itself.
    const struct
    {
        int type;
        float nDotL;
        const char* name;
    } kKinds[] = {{kLightDirectional, 0.8f, "directional"},
                  {2, 2.0f / std::sqrt(6.0f), "point"},
                  {0, 2.0f / std::sqrt(6.0f), "spot"}};
    m_State.SetFFLighting(true, false, 0);
    // One light, then all eight with the kinds mixed (each light set costs Wine a program of its own
    // to compile, so few draws).
    for (int count : {1, 8})
    {
        float expected = 0.0f;
        std::string kinds;
        for (int i = 0; i < count; ++i)
        {
            const auto& kind = kKinds[(i + count) % 3];
            m_State.SetLight(i, MakeLight(kind.type, kPerLight));
            expected += kPerLight * kind.nDotL;
            kinds += std::string(kind.name) + " ";
        }
        m_State.DisableLights(count);
        EXPECT_TRUE(ColorNear(DrawQuad(0xFF000000u), expected, expected, expected)) << kinds;
    }
    // Back to no lights: every light is switched off again.
    m_State.DisableLights(0);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF000000u), 0, 0, 0));
    BOOL enabled = TRUE;
    m_Device->GetLightEnable(7, &enabled);
    EXPECT_FALSE(enabled);
}

TEST_F(D3D9FixedFunctionTest, SpecularAmbientAndColorMaterial)
{
    // Specular: a light straight on (N.L 1), power 2, the local viewer at the eye: N.H is 1/sqrt(3) at
    // every corner (the eye sees the corners at (1, 1, -0.5) from them).
    GfxVertexLight light = MakeLight(kLightDirectional, 1.0f);
    light.position[0] = 0.0f;
    light.position[2] = -1.0f;
    m_State.SetLight(0, light);
    m_State.DisableLights(1);
    const float diffuse[4] = {0.5f, 0, 0, 1}, specular[4] = {0, 0, 1, 1};
    m_State.SetMaterial(kLitZero, diffuse, specular, kLitZero, 2.0f / 128.0f);
    m_State.SetFFLighting(true, true, 0);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF000000u), 0.5f, 0.0f, 1.0f / 3.0f));
    m_State.SetFFLighting(true, false, 0);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF000000u), 0.5f, 0.0f, 0.0f));

    // Ambient and diffuse from the vertex colour (green), with a global ambient of 0.25 and the light at
    // half strength.
    light.color[0] = light.color[1] = light.color[2] = 0.5f;
    m_State.SetLight(0, light);
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f}, red[4] = {1, 0, 0, 1};
    m_State.SetAmbient(ambient);
    m_State.SetMaterial(red, red, kLitZero, kLitZero, 0.0f);
    m_State.SetFFLighting(true, false, 2);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF00FF00u), 0.0f, 0.75f, 0.0f));
    // Emission from the vertex colour (blue); diffuse and ambient from the red material.
    m_State.SetFFLighting(true, false, 1);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF0000FFu), 0.75f, 0.0f, 1.0f));
    // No colour material: the material alone.
    m_State.SetFFLighting(true, false, 0);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFF0000FFu), 0.75f, 0.0f, 0.0f));
    // A raw ambient above 1 is clamped for Direct3D and kept raw for the shaders.
    const float bright[4] = {2, 0, 0, 1};
    m_State.SetAmbient(bright);
    EXPECT_FLOAT_EQ(2.0f, m_State.GetRawAmbient()[0]);
    EXPECT_FLOAT_EQ(1.0f, m_State.GetAmbient()[0]);
}

class D3D9FixedFunctionTexGenTest : public D3D9FixedFunctionTest, public testing::WithParamInterface<bool>
{
};

TEST_P(D3D9FixedFunctionTexGenTest, GeneratedCoordinatesPickTexels)
{
    // Through the generated vertex shaders the eye space is the engine's own (exact generation).
    m_ThroughShader = GetParam();
    if (m_ThroughShader)
    {
        FixedFunctionCapsD3D9 caps;
        caps.generatedCoordinatesNeeded = true;
        caps.texGenExact = true;
        m_State.SetCaps(caps);
    }
    // Two texels: black on the left, white on the right; point sampling, clamped.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              m_Device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    const UInt32 texels[2] = {0xFF000000u, 0xFFFFFFFFu};
    std::memcpy(locked.pBits, texels, sizeof(texels));
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_State.SetFFLighting(false, false, 0);
    m_State.NoteTextureUnitUsed(0);

    // u = 0.5 x + 0.5 of the generated position.
    float matrix[16];
    std::memcpy(matrix, kLitIdentity, sizeof(matrix));
    matrix[0] = 0.5f;
    matrix[12] = 0.5f;
    // The quad covers clip x 0..1 through a world matrix (scale 0.5, moved right by 0.5): at clip x
    // 0.25 the eye position is 0.25 (white) and the object position -0.5 (black).
    float world[16];
    std::memcpy(world, kLitIdentity, sizeof(world));
    world[0] = 0.5f;
    world[12] = 0.5f;
    m_State.SetWorldMatrix(world);
    const struct
    {
        int mode;
        bool whiteAtQuarter;
    } kCases[] = {{3, true}, {2, false}};
    for (const auto& entry : kCases)
    {
        m_State.SetTextureTransform(0, kTexDim2D, entry.mode, false, matrix, false);
        const UInt32 pixel = DrawQuad(0xFFFFFFFFu, 0.25f);
        EXPECT_EQ(entry.whiteAtQuarter ? 0xFFFFFFFFu : 0xFF000000u, pixel | 0xFF000000u) << entry.mode;
    }
    if (m_ThroughShader)
    {
        // One shader for each key, bound on the device.
        EXPECT_EQ(2u, m_Shaders.Size());
        ExpectGeneratedShaderBound();
    }
    // Back to the vertex's own coordinates: the count shrinks and the stage is reset.
    m_State.SetTextureTransform(0, kTexDim2D, 0, true, kLitIdentity, false);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}
INSTANTIATE_TEST_SUITE_P(DirectAndThroughShader, D3D9FixedFunctionTexGenTest, testing::Bool());

class D3D9FixedFunctionFogTest : public D3D9FixedFunctionTest, public testing::WithParamInterface<bool>
{
};

TEST_P(D3D9FixedFunctionFogTest, FogModesOnALitDraw)
{
    // A lit white quad (the light straight on) through the fixed-function transforms, or through the
    // generated vertex shader of its key (no fog output of its own: Direct3D fogs by the pixels' depth):
    // its depth after the projection is 0.75, fogged towards blue.
    m_ThroughShader = GetParam();
    D3D9RenderState renderState(GetD3D9TestDevice());
    renderState.Invalidate();
    GfxVertexLight light = MakeLight(kLightDirectional, 1.0f);
    light.position[0] = 0.0f;
    light.position[2] = -1.0f;
    m_State.SetLight(0, light);
    m_State.DisableLights(1);
    m_State.SetFFLighting(true, false, 0);
    const float depth = 0.75f;
    const struct
    {
        FogMode mode;
        float factor; // of the quad's own colour: linear 0..1, density 1
    } kCases[] = {
        {kFogLinear, 1.0f - depth}, {kFogExp, std::exp(-depth)}, {kFogExp2, std::exp(-depth * depth)}};
    for (const auto& entry : kCases)
    {
        GfxFogParams fog = {entry.mode, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 1.0f};
        renderState.SetFog(fog);
        const float f = entry.factor;
        EXPECT_TRUE(ColorNear(DrawQuad(0xFF000000u), f, f, 1.0f)) << entry.mode;
    }
    if (m_ThroughShader)
        ExpectGeneratedShaderBound();
    renderState.DisableFog();
}
INSTANTIATE_TEST_SUITE_P(DirectAndThroughShader, D3D9FixedFunctionFogTest, testing::Bool());

// A 1 x 1 texture of one colour, registered under id.
IDirect3DTexture9* MakeSolidTexture(TexturesD3D9& textures, TextureID id, D3DCOLOR color)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK,
              GetD3DDevice()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    D3DLOCKED_RECT locked;
    if (texture != nullptr && SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        std::memcpy(locked.pBits, &color, sizeof(color));
        texture->UnlockRect(0);
    }
    textures.AddTexture(id, texture);
    return texture;
}

TEST_F(D3D9FixedFunctionTest, TwoStageCombinersAndTheBindingCache)
{
    TexturesD3D9 textures;
    TextureBindingsD3D9 bindings;
    bindings.Invalidate();
    IDirect3DTexture9* orange = MakeSolidTexture(textures, 7, D3DCOLOR_ARGB(255, 128, 255, 64));
    bindings.SetTexture(m_Device, textures, kShaderFragment, 0, 7, 0.0f, true);
    EXPECT_EQ(7u, bindings.GetBound(0));
    m_State.SetFFLighting(false, false, 0);
    m_State.NoteTextureUnitUsed(0);
    m_State.SetTextureTransform(0, kTexDim2D, 0, true, kLitIdentity, false);

    // Stage 0: texture x primary colour; stage 1: previous + constant colour. Words: scale, first
    // source, operation, last source (sources 0 previous, 1 texture, 2 constant, 3 primary).
    const auto word = [](UInt32 scale, UInt32 first, UInt32 op, UInt32 last)
    { return (scale << 24) | (first << 16) | (op << 8) | last; };
    TextureBinding stages[2] = {};
    stages[0].colorCombiner = word(1, 1, 1, 3);
    stages[0].alphaCombiner = word(1, 5, 0, 5);
    stages[1].colorCombiner = word(1, 0, 2, 2);
    stages[1].alphaCombiner = word(1, 4, 0, 4);
    CombinerDeviceD3D9 combinerDevice;
    combinerDevice.maxTextureBlendStages = 8;
    combinerDevice.textureOpCaps = 0x03FFFFFF;
    TextureCombinersD3D9* combiners =
        CreateD3D9TextureCombiners(2, stages, nullptr, true, false, combinerDevice);
    ASSERT_NE(nullptr, combiners);
    const float colors[2][4] = {{0, 0, 0, 0}, {0.25f, 0.0f, 0.5f, 1.0f}};
    ApplyCombinerStagesD3D9(m_Device, *combiners, colors);
    const D3DCOLOR vertex = D3DCOLOR_ARGB(255, 255, 128, 255);
    const float texel[3] = {128 / 255.0f, 1.0f, 64 / 255.0f}, primary[3] = {1.0f, 128 / 255.0f, 1.0f};
    EXPECT_TRUE(ColorNear(DrawQuad(vertex), texel[0] * primary[0] + 0.25f, texel[1] * primary[1],
                          texel[2] * primary[2] + 0.5f));
    DWORD disabled = 0;
    m_Device->GetTextureStageState(2, D3DTSS_COLOROP, &disabled);
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), disabled);

    // The same texture again is not rebound; once forgotten (deleted, its ID used anew) it is.
    IDirect3DTexture9* blue = nullptr;
    m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blue, nullptr);
    m_Device->SetTexture(0, blue);
    bindings.SetTexture(m_Device, textures, kShaderFragment, 0, 7, 0.0f, true);
    IDirect3DBaseTexture9* current = nullptr;
    m_Device->GetTexture(0, &current);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(blue), current);
    if (current != nullptr)
        current->Release();
    bindings.Forget(7);
    bindings.SetTexture(m_Device, textures, kShaderFragment, 0, 7, 0.0f, true);
    m_Device->GetTexture(0, &current);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(orange), current);
    if (current != nullptr)
        current->Release();
    // A mip bias reaches the sampler only when it changes.
    bindings.SetTexture(m_Device, textures, kShaderFragment, 0, 7, -0.5f, true);
    DWORD bias = 0;
    m_Device->GetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, &bias);
    float biasValue;
    std::memcpy(&biasValue, &bias, sizeof(biasValue));
    EXPECT_FLOAT_EQ(-0.5f, biasValue);
    // Unbinding everywhere clears the sampler on the device.
    bindings.UnbindEverywhere(m_Device, 7);
    m_Device->GetTexture(0, &current);
    EXPECT_EQ(nullptr, current);
    EXPECT_EQ(TextureBindingsD3D9::kUnknown, bindings.GetBound(0));

    DeleteD3D9TextureCombiners(combiners);
    m_Device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    blue->Release();
    textures.DeleteTexture(7); // registered, not made by the registry: released here
    orange->Release();
}
} // namespace
