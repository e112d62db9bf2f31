// The Direct3D 9 device object drawing as a pass drives it: texture combiners through their generated
// pixel shaders (and unsupported where the stages exceed the hardware), shader-model 3.0 programs with
// the device's fog patched in, and one frame drawn directly and behind the threaded client.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/Tests/ClientTestFrame.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const float kDrawIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int kDrawCentreX = kD3D9TestWidth / 2, kDrawCentreY = kD3D9TestHeight / 2;

// Combiner word: scale, first source, operation, last source (sources 0 previous, 1 texture, 2 constant,
// 3 primary colour; +4 the alpha form).
UInt32 CombinerWord(UInt32 scale, UInt32 first, UInt32 op, UInt32 last)
{
    return (scale << 24) | (first << 16) | (op << 8) | last;
}

// A full-screen immediate quad of one vertex colour at clip depth z.
void DrawScreenQuad(GfxDevice& device, const float color[4], float z)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
    device.ImmediateVertex(-1, -1, z);
    device.ImmediateVertex(-1, 1, z);
    device.ImmediateVertex(1, 1, z);
    device.ImmediateVertex(1, -1, z);
    device.ImmediateEnd();
}

// The frame set-up every case shares: cleared (to black by default), identity matrices, unlit, no fog.
void BeginUnlitFrame(GfxDevice& device, const float* clearColor = nullptr)
{
    device.BeginFrame();
    PrepareD3D9DeviceFrame(device);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, clearColor != nullptr ? clearColor : black, 1.0f, 0);
    device.SetWorldMatrix(kDrawIdentity);
    device.SetViewMatrix(kDrawIdentity);
    device.SetProjectionMatrix(kDrawIdentity);
    device.SetFFLighting(false, false, 0);
    device.DisableFog();
}

// A full-screen quad whose pixel program samples the texture at its middle into r0 and ends with
// output (writing oC0 from r0); the frame is ended and the back buffer's centre pixel returned.
UInt32 DrawSampledAndEndFrame(GfxDeviceD3D9& device, TextureID texture, const std::string& output)
{
    D3D9VertexShader vertex("vs_2_0\ndcl_position v0\ndcl_texcoord0 v1\nmov oPos, v0\nmov oT0, v1\n");
    D3D9PixelShader pixel(("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\n" + output).c_str());
    EXPECT_TRUE(vertex.IsSupported() && pixel.IsSupported());
    GpuProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = &vertex;
    programs[kShaderFragment] = &pixel;
    device.SetShadersThreadable(programs, nullptr);
    TexEnvUnitData sampled = {};
    sampled.textureID = texture;
    sampled.flags = UInt32(kTexDim2D);
    device.ApplyPixelTexture(0, 0, sampled);
    const float white[4] = {1, 1, 1, 1};
    DrawScreenQuad(device, white, 0.5f);
    device.EndFrame();
    GpuProgram* none[kShaderTypeCount] = {};
    device.SetShadersThreadable(none, nullptr);
    return ReadD3D9BackBufferPixel(kDrawCentreX, kDrawCentreY);
}

// Wine's adapter as other hardware is described to the caps: its own caps and identifier, 256 MB.
void ReadWineAdapterRecords(D3D9AdapterRecords& records)
{
    std::memset(&records, 0, sizeof(records));
    records.deviceType = D3DDEVTYPE_HAL;
    ASSERT_EQ(D3D_OK, GetD3DObject()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &records.caps));
    ASSERT_EQ(D3D_OK, GetD3DObject()->GetAdapterIdentifier(0, 0, &records.identifier));
    records.videoMemoryMB = 256.0f;
}

// One device object for the cases of this file, made in place of the shared test device.
class D3D9DeviceDrawingTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_Device = MakeD3D9DeviceInPlaceOfShared(); }
    static void TearDownTestSuite()
    {
        if (s_Device != nullptr)
            ENGINE_DELETE(s_Device, kMemGfxDevice);
        RemakeD3D9TestDevice();
    }
    void SetUp() override { ASSERT_NE(nullptr, s_Device); }

    static GfxDeviceD3D9* s_Device;
};
GfxDeviceD3D9* D3D9DeviceDrawingTest::s_Device = nullptr;

TEST_F(D3D9DeviceDrawingTest, TwoStageCombinersDrawThroughTheirPixelShader)
{
    GfxDeviceD3D9& device = *s_Device;
    const TextureID kTexture = 9001;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              GetD3DDevice()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    const UInt32 texel = D3DCOLOR_ARGB(255, 128, 255, 64);
    std::memcpy(locked.pBits, &texel, sizeof(texel));
    texture->UnlockRect(0);
    device.RegisterTexture(kTexture, texture);

    // Stage 0: texture x primary colour; stage 1: previous + the stage's constant colour.
    TextureBinding stages[2] = {};
    stages[0].colorCombiner = CombinerWord(1, 1, 1, 3);
    stages[0].alphaCombiner = CombinerWord(1, 5, 0, 5);
    stages[1].colorCombiner = CombinerWord(1, 0, 2, 2);
    stages[1].alphaCombiner = CombinerWord(1, 4, 0, 4);
    TexEnvUnitData data[2] = {};
    for (TexEnvUnitData& unit : data)
    {
        unit.textureID = kTexture;
        unit.flags = UInt32(kTexDim2D) | UInt32(TexEnvUnitData::kIdentityMatrix);
        std::memcpy(unit.matrix, kDrawIdentity, sizeof(kDrawIdentity));
    }
    const float colors[2][4] = {{0, 0, 0, 0}, {0.25f, 0.0f, 0.5f, 1.0f}};
    const float primary[4] = {1.0f, 128 / 255.0f, 1.0f, 1.0f};
    const float texelColor[3] = {128 / 255.0f, 1.0f, 64 / 255.0f};

    // The primary colour from the vertices (v0), then, for a mesh without colours, the device's colour
    // (c4) while the vertices say black.
    for (bool hasVertexColor : {true, false})
    {
        SCOPED_TRACE(hasVertexColor ? "vertex colours" : "device colour");
        TextureCombinersHandle combiners =
            device.CreateTextureCombiners(2, stages, nullptr, hasVertexColor, false);
        ASSERT_NE(nullptr, combiners);
        IDirect3DPixelShader9* shader = static_cast<TextureCombinersD3D9*>(combiners)->pixelShader;
        ASSERT_NE(nullptr, shader);
        BeginUnlitFrame(device);
        GpuProgram* none[kShaderTypeCount] = {};
        device.SetShadersThreadable(none, nullptr);
        device.SetColor(primary);
        device.SetTextureCombinersThreadable(combiners, data, colors);
        const float black[4] = {0, 0, 0, 1};
        DrawScreenQuad(device, hasVertexColor ? primary : black, 0.5f);
        device.EndFrame();
        EXPECT_TRUE(D3D9ColorNear(
            ReadD3D9BackBufferPixel(kDrawCentreX, kDrawCentreY), texelColor[0] * primary[0] + colors[1][0],
            texelColor[1] * primary[1] + colors[1][1], texelColor[2] * primary[2] + colors[1][2]));
        IDirect3DPixelShader9* bound = nullptr;
        GetD3DDevice()->GetPixelShader(&bound);
        EXPECT_EQ(shader, bound);
        if (bound != nullptr)
            bound->Release();
        device.DeleteTextureCombiners(combiners);
    }
    device.DeleteTexture(kTexture);
    texture->Release();
}

TEST_F(D3D9DeviceDrawingTest, FiveStagesOverAMaximumOfFourAreUnsupported)
{
    GfxDeviceD3D9& device = *s_Device;
    // A card of four blend stages: five stages are too many for its stages and for a ps_1_1 shader.
    D3D9AdapterRecords records;
    ASSERT_NO_FATAL_FAILURE(ReadWineAdapterRecords(records));
    records.caps.MaxTextureBlendStages = 4;
    SetD3D9AdapterRecordsForTests(&records);
    CaptureD3D9Log([] { EXPECT_TRUE(FillD3D9Caps()); });

    std::vector<TextureBinding> stages(5);
    for (TextureBinding& stage : stages)
    {
        stage.colorCombiner = CombinerWord(1, 1, 1, 0);
        stage.alphaCombiner = CombinerWord(1, 5, 1, 4);
    }
    EXPECT_EQ(nullptr, device.CreateTextureCombiners(5, stages.data(), nullptr, true, false));
    TextureCombinersHandle four = device.CreateTextureCombiners(4, stages.data(), nullptr, true, false);
    ASSERT_NE(nullptr, four);
    EXPECT_NE(nullptr, static_cast<TextureCombinersD3D9*>(four)->pixelShader);
    device.DeleteTextureCombiners(four);

    // Wine's eight stages take the five as stage states.
    SetD3D9AdapterRecordsForTests(nullptr);
    CaptureD3D9Log([] { EXPECT_TRUE(FillD3D9Caps()); });
    TextureCombinersHandle fiveStages = device.CreateTextureCombiners(5, stages.data(), nullptr, true, false);
    ASSERT_NE(nullptr, fiveStages);
    EXPECT_EQ(nullptr, static_cast<TextureCombinersD3D9*>(fiveStages)->pixelShader);
    EXPECT_EQ(5, static_cast<TextureCombinersD3D9*>(fiveStages)->stagesUsed);
    device.DeleteTextureCombiners(fiveStages);
}

TEST_F(D3D9DeviceDrawingTest, FogModesThroughPatchedShaderModel3Programs)
{
    GfxDeviceD3D9& device = *s_Device;
    // A pass-through position and a constant colour; the patched programs fog it by clip-space depth.
    GpuProgram* programs[kShaderTypeCount] = {};
    D3D9VertexShader vertex("vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n");
    D3D9PixelShader pixel("ps_3_0\ndef c0, 1, 0.5, 0.25, 1\nmov oC0, c0\n");
    ASSERT_TRUE(vertex.IsSupported() && pixel.IsSupported());
    programs[kShaderVertex] = &vertex;
    programs[kShaderFragment] = &pixel;
    const float depth = 0.6f, own[3] = {1.0f, 0.5f, 0.25f}, white[4] = {1, 1, 1, 1};
    struct FogCase
    {
        FogMode mode;
        float start, end, density;
        float factor; // of the program's own colour; the rest is the fog's blue
    };
    const FogCase kCases[] = {{kFogLinear, 0.2f, 1.2f, 1.0f, (1.2f - depth) / 1.0f},
                              {kFogExp, 0.0f, 1.0f, 1.0f, std::exp(-depth)},
                              {kFogExp2, 0.0f, 1.0f, 2.0f, std::exp(-(2.0f * depth) * (2.0f * depth))}};
    for (const FogCase& entry : kCases)
    {
        BeginUnlitFrame(device);
        // The pass sets fog first, then its programs: their variants follow the fog.
        device.SetFog(
            GfxFogParams{entry.mode, {0.0f, 0.0f, 1.0f, 1.0f}, entry.start, entry.end, entry.density});
        device.SetShadersThreadable(programs, nullptr);
        DrawScreenQuad(device, white, depth);
        device.EndFrame();
        const float f = entry.factor;
        EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kDrawCentreX, kDrawCentreY), own[0] * f, own[1] * f,
                                  own[2] * f + (1.0f - f), 2))
            << "fog mode " << entry.mode;
        EXPECT_EQ(1, pixel.GetFogRegister(entry.mode)); // after the program's own c0
    }

    // A vertex program whose fog line does not assemble draws without fog, its pixel program unpatched.
    D3D9VertexShader swizzled("vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0.xyzw\n");
    ASSERT_TRUE(swizzled.IsSupported());
    programs[kShaderVertex] = &swizzled;
    LogListenerCapture listener;
    BeginUnlitFrame(device);
    device.SetFog(GfxFogParams{kFogLinear, {0.0f, 0.0f, 1.0f, 1.0f}, 0.2f, 1.2f, 1.0f});
    device.SetShadersThreadable(programs, nullptr);
    EXPECT_EQ(0, device.GetFogMode());
    DrawScreenQuad(device, white, depth);
    device.EndFrame();
    EXPECT_TRUE(listener.Contains("D3D shader assembly failed with: "));
    EXPECT_TRUE(
        D3D9ColorNear(ReadD3D9BackBufferPixel(kDrawCentreX, kDrawCentreY), own[0], own[1], own[2], 2));

    GpuProgram* none[kShaderTypeCount] = {};
    device.SetShadersThreadable(none, nullptr);
    device.DisableFog();
}

TEST_F(D3D9DeviceDrawingTest, BuiltinMatricesAndPerDrawPropertiesReachThePrograms)
{
    GfxDeviceD3D9& device = *s_Device;
    // The vertex program places the quad by the model-view-projection matrix and passes the per-draw
    // "_Tint" on; the pixel program adds the per-draw "_Color". Unused registers hold further built-ins.
    ShaderErrorList errors;
    ShaderProgram vertexOwner("", errors), pixelOwner("", errors);
    GpuProgramParameters& vertexParams = vertexOwner.GetParams();
    vertexParams.AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, -1);
    vertexParams.AddVectorParam(4, 1, "_Tint", -1);
    vertexParams.AddMatrixParam(8, "_World2Object", 4, 4, -1);
    vertexParams.AddMatrixParam(12, "glstate_matrix_invtrans_modelview0", 4, 4, -1);
    GpuProgramParameters& pixelParams = pixelOwner.GetParams();
    pixelParams.AddVectorParam(0, 4, "_Color", -1);
    pixelParams.AddMatrixParam(4, "_Object2World", 4, 4, -1);
    D3D9VertexShader vertex("vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord0 o1\n"
                            "dp4 o0.x, v0, c0\ndp4 o0.y, v0, c1\ndp4 o0.z, v0, c2\ndp4 o0.w, v0, c3\n"
                            "mov o1, c4\n",
                            &vertexOwner);
    D3D9PixelShader pixel("ps_3_0\ndcl_texcoord0 v0\nadd oC0, v0, c0\n", &pixelOwner);
    ASSERT_TRUE(vertex.IsSupported() && pixel.IsSupported());
    GpuProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = &vertex;
    programs[kShaderFragment] = &pixel;

    BeginUnlitFrame(device);
    // Half size, moved right by half the screen: the full-screen quad covers x 0..1, y -0.5..0.5.
    const float world[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    device.SetWorldMatrix(world);
    device.SetShadersThreadable(programs, nullptr);
    MaterialPropertyBlock block;
    FastPropertyName tint, color;
    tint.SetName("_Tint");
    color.SetName("_Color");
    block.AddFloat(tint, 0.5f);
    const float colorValue[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    block.AddVector(color, colorValue);
    device.SetMaterialProperties(block);
    const float white[4] = {1, 1, 1, 1};
    DrawScreenQuad(device, white, 0.5f);
    device.EndFrame();

    EXPECT_TRUE(
        D3D9ColorNear(ReadD3D9BackBufferPixel(kD3D9TestWidth * 3 / 4, kDrawCentreY), 0.5f, 0.25f, 0.75f));
    EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kD3D9TestWidth / 4, kDrawCentreY), 0, 0, 0));
    EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kD3D9TestWidth * 3 / 4, kD3D9TestHeight / 8), 0, 0, 0));

    // The matrices as the CPU computes them: the object's inverse by rows, the inverse model-view by
    // columns, the world matrix by rows to the pixel program; a 1x1 property as (value, 0, 0, 0).
    auto registerOf = [](ShaderConstantCacheD3D9& cache, int reg)
    { return std::vector<float>(cache.GetValue(reg), cache.GetValue(reg) + 4); };
    ShaderConstantCacheD3D9& vertexCache = device.GetVertexConstantCache();
    ShaderConstantCacheD3D9& pixelCache = device.GetPixelConstantCache();
    EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0}), registerOf(vertexCache, 4));
    EXPECT_EQ((std::vector<float>{2, 0, 0, -1}), registerOf(vertexCache, 8));
    EXPECT_EQ((std::vector<float>{0, 2, 0, 0}), registerOf(vertexCache, 9));
    EXPECT_EQ((std::vector<float>{2, 0, 0, 0}), registerOf(vertexCache, 12));
    EXPECT_EQ((std::vector<float>{-1, 0, 0, 1}), registerOf(vertexCache, 15));
    EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0.5f}), registerOf(pixelCache, 4));
    EXPECT_EQ((std::vector<float>{0, 0.25f, 0.75f, 1}), registerOf(pixelCache, 0));
    EXPECT_EQ(0u, vertexCache.GetPendingRangeCount());

    // The block served one draw: the next draw's property of the same name comes from the next block.
    const float other[4] = {0.25f, 0.5f, 0.0f, 1.0f};
    MaterialPropertyBlock next;
    next.AddVector(color, other);
    device.BeginFrame();
    device.SetMaterialProperties(next);
    DrawScreenQuad(device, white, 0.5f);
    device.EndFrame();
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0, 1}), registerOf(pixelCache, 0));
    DrawScreenQuad(device, white, 0.5f);
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0, 1}), registerOf(pixelCache, 0));

    // A vertex program after fixed-function draws that transformed coordinates: the stages read their
    // own coordinates untransformed again.
    GpuProgram* none[kShaderTypeCount] = {};
    device.SetShadersThreadable(none, nullptr);
    device.SetWorldMatrix(kDrawIdentity);
    const float scaleUV[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetTextureTransform(0, kTexDim2D, 0, false, scaleUV);
    device.BeginFrame();
    DrawScreenQuad(device, white, 0.5f);
    device.EndFrame();
    DWORD flags = 0;
    GetD3DDevice()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    ASSERT_NE(DWORD(D3DTTFF_DISABLE), flags);
    device.SetShadersThreadable(programs, nullptr);
    GetD3DDevice()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(DWORD(D3DTTFF_DISABLE), flags);
    device.SetShadersThreadable(none, nullptr);
    device.SetTextureTransform(0, kTexDim2D, 0, true, kDrawIdentity);
}

// Setting the view starts the object at the origin, as screen-space drawing (GUI elements, lens flares)
// expects when it sets only the view: the last object's world matrix no longer moves the quad. The
// programs' built-in view and view-projection follow the new view.
TEST_F(D3D9DeviceDrawingTest, ANewViewResetsTheWorldMatrix)
{
    GfxDeviceD3D9& device = *s_Device;
    BeginUnlitFrame(device);
    // The last object sat a screen's width to the right: drawn with it, the quad would leave the screen.
    const float farRight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    device.SetWorldMatrix(farRight);
    // Half width: the full-screen quad covers x -0.5..0.5.
    const float halfWidth[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetViewMatrix(halfWidth);
    const float white[4] = {1, 1, 1, 1};
    DrawScreenQuad(device, white, 0.5f);
    device.EndFrame();

    EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kDrawCentreX, kDrawCentreY), 1, 1, 1));
    EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kD3D9TestWidth / 8, kDrawCentreY), 0, 0, 0));
    EXPECT_TRUE(D3D9ColorNear(ReadD3D9BackBufferPixel(kD3D9TestWidth * 7 / 8, kDrawCentreY), 0, 0, 0));
    EXPECT_EQ(0, std::memcmp(kDrawIdentity, device.GetWorldMatrix(), sizeof(kDrawIdentity)));
    const BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    EXPECT_EQ(0, std::memcmp(halfWidth, builtins.GetMatrixParam(kShaderMatView), sizeof(halfWidth)));
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(Matrix4x4f(device.GetDeviceProjectionMatrix()), Matrix4x4f(halfWidth), viewProjection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(viewProjection.m_Data[i], builtins.GetMatrixParam(kShaderMatViewProj)[i]) << i;
    device.SetViewMatrix(kDrawIdentity);
}

// Each fragment unit gets its own sampler; its mip bias goes with it, and new sampler parameters of the
// bound texture reach the sampler on its next binding.
TEST_F(D3D9DeviceDrawingTest, TexturesBindToTheirOwnSamplersWithBiasAndParameters)
{
    GfxDeviceD3D9& device = *s_Device;
    IDirect3DDevice9* d3d = GetD3DDevice();
    const TextureID kFirst = 9201, kSecond = 9202;
    IDirect3DTexture9* textures[2] = {};
    for (IDirect3DTexture9*& texture : textures)
        ASSERT_EQ(D3D_OK,
                  d3d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    device.RegisterTexture(kFirst, textures[0]);
    device.RegisterTexture(kSecond, textures[1]);
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadBias = caps.hasMipLevelBias;
    caps.hasMipLevelBias = true;

    device.SetTexture(kShaderFragment, 0, 0, kFirst, kTexDim2D, 0.0f);
    device.SetTexture(kShaderFragment, 1, 1, kSecond, kTexDim2D, 0.5f);
    IDirect3DBaseTexture9* bound[2] = {};
    d3d->GetTexture(0, &bound[0]);
    d3d->GetTexture(1, &bound[1]);
    EXPECT_EQ(textures[0], bound[0]);
    EXPECT_EQ(textures[1], bound[1]);
    for (IDirect3DBaseTexture9* texture : bound)
        if (texture != nullptr)
            texture->Release();
    DWORD bias = 0;
    d3d->GetSamplerState(1, D3DSAMP_MIPMAPLODBIAS, &bias);
    float biasValue = 0;
    std::memcpy(&biasValue, &bias, sizeof(biasValue));
    EXPECT_EQ(0.5f, biasValue);

    // Wrap mode 1 clamps; the texture bound on unit 0 takes it when set again.
    device.SetTextureParams(kFirst, kTexDim2D, 1, 1, 1, false, 0);
    device.SetTexture(kShaderFragment, 0, 0, kFirst, kTexDim2D, 0.0f);
    DWORD address = 0;
    d3d->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), address);

    caps.hasMipLevelBias = hadBias;
    device.DeleteTexture(kFirst);
    device.DeleteTexture(kSecond);
    for (IDirect3DTexture9* texture : textures)
        texture->Release();
}

// The back buffer's depth resolved into an INTZ depth texture through the driver's resolve code, read
// back by a program sampling it; and a new back-buffer size is the size of the back buffer as a target.
TEST_F(D3D9DeviceDrawingTest, DepthResolveAndBackBufferSize)
{
    GfxDeviceD3D9& device = *s_Device;
    ASSERT_TRUE(GetGraphicsCaps().hasINTZ);
    const TextureID kDepthTexture = 9101;
    RenderSurfaceHandle depth =
        device.CreateRenderDepthSurface(kDepthTexture, kD3D9TestWidth, kD3D9TestHeight, kTexDim2D, 2, 0);
    ASSERT_NE(nullptr, depth);
    BeginUnlitFrame(device);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearDepth, black, 0.4f, 0);
    device.ResolveColorSurface(nullptr, depth);
    EXPECT_TRUE(D3D9ColorNear(DrawSampledAndEndFrame(device, kDepthTexture, "mov oC0, r0\n"), 0.4f, 0.4f, 0.4f));
    device.DestroyRenderSurface(depth);

    device.SetBackBufferSize(200, 100);
    EXPECT_EQ(200, device.GetCurrentTargetWidth());
    RenderSurfaceHandle backBuffer = nullptr;
    device.SetCurrentTargetSize(16, 16);
    device.SetRenderTargets(1, &backBuffer, nullptr, 0);
    EXPECT_EQ(200, device.GetCurrentTargetWidth());
    EXPECT_EQ(100, device.GetCurrentTargetHeight());
    device.SetBackBufferSize(kD3D9TestWidth, kD3D9TestHeight);
}

// An adapter without L16: the light attenuation lookup (the 16-bit format where the device takes it,
// else Alpha8) still holds its value in red, where the programs of point and spot lights read it.
TEST_F(D3D9DeviceDrawingTest, AttenuationLookupReadsInRedWithoutL16)
{
    GfxDeviceD3D9& device = *s_Device;
    D3D9AdapterRecords records;
    ASSERT_NO_FATAL_FAILURE(ReadWineAdapterRecords(records));
    records.refusedTextureFormat = D3DFMT_L16;
    SetD3D9AdapterRecordsForTests(&records);
    CaptureD3D9Log([] { EXPECT_TRUE(FillD3D9Caps()); });
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_FALSE(caps.hasL16);

    const bool sixteenBit = caps.supportsTextureFormat[kTexFormatLum16];
    const float value = 0.6f;
    std::vector<UInt8> lookup(sixteenBit ? 2048 : 1024);
    for (int x = 0; x < 1024; ++x)
    {
        if (sixteenBit)
        {
            const UInt16 texel = UInt16(value * 65535.0f + 0.5f);
            std::memcpy(&lookup[size_t(x) * 2], &texel, 2);
        }
        else
            lookup[size_t(x)] = UInt8(value * 255.0f + 0.5f);
    }
    const TextureID kLookup = 9301;
    device.UploadTexture2D(kLookup, kTexDim2D, lookup.data(), int(lookup.size()), 1024, 1,
                           sixteenBit ? kTexFormatLum16 : kTexFormatAlpha8, 1, 0, 0, 0, 0);
    // As the point and spot lights' programs read it: its red.
    BeginUnlitFrame(device);
    EXPECT_TRUE(D3D9ColorNear(DrawSampledAndEndFrame(device, kLookup, "mov oC0, r0.x\n"), value, value, value));
    device.DeleteTexture(kLookup);
    SetD3D9AdapterRecordsForTests(nullptr);
    CaptureD3D9Log([] { EXPECT_TRUE(FillD3D9Caps()); });
}

} // namespace

// Last of the suite: it replaces the suite's device with one behind the client, which the client takes
// down with it.
TEST_F(D3D9DeviceDrawingTest, AFrameDrawnDirectlyAndBehindTheThreadedClientReadsBackTheSamePixels)
{
    Image direct, threaded;
    DrawClientTestFrame(*s_Device, kD3D9TestWidth, kD3D9TestHeight, direct);
    ENGINE_DELETE(s_Device, kMemGfxDevice);

    // The client's worker thread owns the device, replays the frame and destroys the device with it.
    GfxDeviceD3D9* device = MakeD3D9DeviceInPlaceOfShared();
    ASSERT_NE(nullptr, device);
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererD3D9, true);
    ASSERT_NE(nullptr, client);
    DrawClientTestFrame(*client, kD3D9TestWidth, kD3D9TestHeight, threaded);
    ENGINE_DELETE(client, kMemGfxDevice);
    EXPECT_EQ(nullptr, GetD3DDevice());

    ExpectSameClientTestFrames(direct, threaded, kD3D9TestWidth, kD3D9TestHeight);
}
