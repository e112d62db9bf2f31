// A point light's cube shadow on Wine's Direct3D 11, through the programs the built-in shader files carry:
// VertexLit's cube caster writes a caster's distance from the light, and "Diffuse"'s point-light pass,
// reading that cube, leaves a receiver behind the caster at the light's shadow strength and one in front of
// it lit, as the OpenGL programs do. Each draw is a screen-covering quad at depth 0.5 with identity
// matrices, so a vertex's position is its world position; the light sits straight in front of the centre
// pixel that is read.
#include "Runtime/GfxDevice/d3d11/D3D11GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The centre pixel (4, 4) of the 8x8 target lies at this world position of the quad.
const float kLitCentreX = 0.125f, kLitCentreY = -0.125f, kLitQuadDepth = 0.5f;
const float kRange = 10.0f, kShadowStrength = 0.25f, kLightColour = 4.0f;
// The attenuation the lookup gives: 8 bits in red, alpha 1, as the device holds the lookup (a single
// channel, whose alpha reads 1).
const float kLookup = 24.0f / 255.0f;

struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
const LitVertex kLitQuad[4] = {{-1, -1, kLitQuadDepth, 0, 0, -1, 0, 0},
                               {-1, 1, kLitQuadDepth, 0, 0, -1, 0, 1},
                               {1, -1, kLitQuadDepth, 0, 0, -1, 1, 0},
                               {1, 1, kLitQuadDepth, 0, 0, -1, 1, 1}};
const InputLayoutChannel kPositionNormalUV[kInputLayoutChannelCount] = {
    {0, 0, kInputLayoutFloat, 3}, {0, 12, kInputLayoutFloat, 3}, {}, {0, 24, kInputLayoutFloat, 2}};

// The nth "d3d11 " program text of the type ("vp" or "fp") in a shader file, counted as its tests count.
std::string ShaderFileProgramText(const char* file, const char* program, int nth)
{
    return d3d11programs::FindProgramText(
        d3d11programs::ReadSource((std::string("Resources/") + file).c_str()), program, "d3d11 ", nth);
}

// "ZeltaPerDraw" with glstate_matrix_mvp, _Object2World and _World2Object the identity.
struct IdentityPerDraw
{
    float values[84] = {};
    IdentityPerDraw()
    {
        for (int matrix : {0, 12, 16})
            for (int i = 0; i < 4; ++i)
                values[(matrix + i) * 4 + i] = 1.0f;
    }
};

// The light straight in front of (towards -z) the centre pixel's point, at the given distance.
void LightInFront(float distance, float* xyzw)
{
    xyzw[0] = kLitCentreX;
    xyzw[1] = kLitCentreY;
    xyzw[2] = kLitQuadDepth - distance;
    xyzw[3] = 1.0f;
}

class PointLightCubeShadow : public testing::Test
{
protected:
    void SetUp() override { EnsureD3D11TestContext(); }

    // Draws kLitQuad with the two program texts, the "$Globals" floats and the pixel textures and samplers
    // bound from unit 0; the centre pixel.
    UInt32 Draw(const std::string& vertexText, const std::string& pixelText,
                const std::vector<float>& globals, std::vector<ID3D11ShaderResourceView*> textures)
    {
        ScopedShaderTarget scope(m_Target);
        std::unique_ptr<GpuProgram> vs(CreateD3D11GpuProgram(vertexText));
        std::unique_ptr<GpuProgram> ps(CreateD3D11GpuProgram(pixelText));
        if (!vs || !ps || !vs->IsSupported() || !ps->IsSupported())
        {
            ADD_FAILURE() << "programs not made";
            return 0;
        }
        const IdentityPerDraw perDraw;
        ID3D11Buffer* buffers[2] = {CreateTestConstantBuffer(globals.data(), UINT(globals.size() * 4)),
                                    CreateTestConstantBuffer(perDraw.values, sizeof(perDraw.values))};
        D3D11_SAMPLER_DESC samplerDesc = {};
        samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
        ID3D11SamplerState* sampler = nullptr;
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&samplerDesc, &sampler)));
        std::vector<ID3D11SamplerState*> samplers(textures.size(), sampler);
        bool failed = false;
        const UInt32 pixel = DrawTestQuad(
            static_cast<ID3D11VertexShader*>(
                static_cast<D3D11CommonShader*>(vs.get())->GetFogVariant(0, false, failed)),
            static_cast<ID3D11PixelShader*>(
                static_cast<D3D11CommonShader*>(ps.get())->GetFogVariant(0, false, failed)),
            m_Target.cache.GetInputLayout(kPositionNormalUV,
                                          static_cast<D3D11VertexShader*>(vs.get())->GetInputSignature()),
            kLitQuad, sizeof(LitVertex),
            [&](ID3D11DeviceContext* context)
            {
                context->VSSetConstantBuffers(0, 2, buffers);
                context->PSSetConstantBuffers(0, 2, buffers);
                if (!textures.empty())
                {
                    context->PSSetShaderResources(0, UINT(textures.size()), textures.data());
                    context->PSSetSamplers(0, UINT(samplers.size()), samplers.data());
                }
            });
        for (IUnknown* object : std::initializer_list<IUnknown*>{buffers[0], buffers[1], sampler})
            if (object != nullptr)
                object->Release();
        return pixel;
    }

    // A 1x1 RGBA8 texture (six faces of the same texel for a cube).
    ID3D11ShaderResourceView* MakeTexture(UInt32 texel, bool cube)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = desc.Height = 1;
        desc.MipLevels = 1;
        desc.ArraySize = cube ? 6 : 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        desc.MiscFlags = cube ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0;
        D3D11_SUBRESOURCE_DATA faces[6];
        for (D3D11_SUBRESOURCE_DATA& face : faces)
            face = {&texel, 4, 4};
        ID3D11Texture2D* texture = nullptr;
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&desc, faces, &texture)));
        if (texture != nullptr)
        {
            EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateShaderResourceView(texture, nullptr, &view)));
            texture->Release();
        }
        m_Views.push_back(view);
        return view;
    }

    void TearDown() override
    {
        for (ID3D11ShaderResourceView* view : m_Views)
            if (view != nullptr)
                view->Release();
    }

    // "Diffuse"'s point-light pass, the light at the given distance in front of the centre pixel; with the
    // cube shadow when a cube is given. Globals: _MainTex_ST, _WorldSpaceLightPos0, _Color, _LightColor0,
    // _LightPositionRange, _LightShadowData, _LightMatrix0 (zero: the light coordinate is the lookup's
    // start). Textures: white, the attenuation lookup (one texel of red kLookup), the cube.
    int DrawDiffusePointLight(float distance, ID3D11ShaderResourceView* cube)
    {
        std::vector<float> globals(40, 0.0f);
        const float scaleOffset[4] = {1, 1, 0, 0};
        std::copy(scaleOffset, scaleOffset + 4, &globals[0]);
        std::fill(&globals[8], &globals[12], 1.0f);
        std::fill(&globals[12], &globals[15], kLightColour);
        globals[15] = 1;
        LightInFront(distance, &globals[4]);
        LightInFront(distance, &globals[16]);
        globals[19] = 1.0f / kRange;
        globals[20] = kShadowStrength;
        const UInt32 lookup = 0xFF000000u | UInt32(std::lround(kLookup * 255.0f));
        std::vector<ID3D11ShaderResourceView*> textures = {MakeTexture(0xFFFFFFFF, false), MakeTexture(lookup, false)};
        if (cube != nullptr)
            textures.push_back(cube);
        // The add pass's pixel programs follow its eight vertex programs.
        const int nth = cube != nullptr ? 5 : 4;
        return Green(Draw(ShaderFileProgramText("Normal-Diffuse.shader", "vp", nth),
                          ShaderFileProgramText("Normal-Diffuse.shader", "fp", nth + 6), globals, textures));
    }

    RecordingShaderTarget m_Target;
    std::vector<ID3D11ShaderResourceView*> m_Views;
};

// Lit: the light colour times 2 times the lookup's attenuation (the surface faces the light), in 8 bits.
int LitGreen(float shadow)
{
    return int(std::lround(std::fmin(1.0f, kLightColour * 2.0f * kLookup * shadow) * 255.0f));
}
} // namespace

TEST_F(PointLightCubeShadow, TheCastersDistanceDarkensOnlyWhatLiesBehindIt)
{
    // The caster 3 from the light: 0.3 of the range, spread over the four channels.
    std::vector<float> casterGlobals(4);
    LightInFront(3.0f, casterGlobals.data());
    casterGlobals[3] = 1.0f / kRange;
    const UInt32 caster = Draw(ShaderFileProgramText("Normal-VertexLit.shader", "vp", 1),
                               ShaderFileProgramText("Normal-VertexLit.shader", "fp", 1), casterGlobals, {});
    const float decoded = Red(caster) / 255.0f + Green(caster) / 65025.0f + Blue(caster) / 16581375.0f +
                          int(caster >> 24) / 4228250625.0f;
    EXPECT_NEAR(0.3f, decoded, 1.0f / 255.0f) << std::hex << caster;

    ID3D11ShaderResourceView* cube = MakeTexture(caster, true);
    // Without the shadow the point is lit; 4 from the light, behind the caster, it keeps the shadow's
    // strength of that; 2.9 from it, in front, it is lit in full.
    EXPECT_NEAR(LitGreen(1.0f), DrawDiffusePointLight(4.0f, nullptr), 2);
    EXPECT_NEAR(LitGreen(kShadowStrength), DrawDiffusePointLight(4.0f, cube), 2);
    EXPECT_NEAR(LitGreen(1.0f), DrawDiffusePointLight(2.9f, cube), 2);
}
