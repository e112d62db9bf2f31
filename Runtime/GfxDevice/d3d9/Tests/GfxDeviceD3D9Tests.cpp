// The Direct3D 9 device object on Wine: made through its creator, it clears and draws a mesh with GPU
// programs whose constants go through its caches, survives a lost device and a reset, and takes the
// Direct3D device and library with it when destroyed. The constant cache's batching is checked without
// a device.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cstring>
#include <vector>

namespace
{
const UInt32 kDeviceGreen = 0xFF00FF00u, kDeviceRed = 0xFFFF0000u, kDeviceBlue = 0xFF0000FFu;
const int kDeviceLeftX = kD3D9TestWidth / 4, kDeviceRightX = kD3D9TestWidth * 3 / 4,
          kDeviceMiddleY = kD3D9TestHeight / 2;

HRESULT s_DevicePresentResult = D3D_OK;
HRESULT s_DeviceCooperativeResult = D3D_OK;
HRESULT ReportDeviceLoss(const char* call, HRESULT result)
{
    if (std::strcmp(call, "Present") == 0 && s_DevicePresentResult != D3D_OK)
        return s_DevicePresentResult;
    if (std::strcmp(call, "TestCooperativeLevel") == 0 && s_DeviceCooperativeResult != D3D_OK)
        return s_DeviceCooperativeResult;
    return result;
}

// A quad over the left half of the screen in clip coordinates, positions only.
struct LeftHalfMesh
{
    float corners[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, 1, 0.5f}, {0, -1, 0.5f}};
    VertexBufferData data = {};
    LeftHalfMesh()
    {
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.buffer = reinterpret_cast<UInt8*>(corners);
        data.bufferSize = UInt32(sizeof(corners));
        data.vertexCount = 4;
    }
};

// The left half as one immediate quad, every normal towards the camera.
void DrawLeftHalfImmediate(GfxDeviceD3D9& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateColor(0, 0, 0, 1);
    device.ImmediateVertex(-1, -1, 0.5f);
    device.ImmediateVertex(-1, 1, 0.5f);
    device.ImmediateVertex(0, 1, 0.5f);
    device.ImmediateVertex(0, -1, 0.5f);
    device.ImmediateEnd();
}

// Clears to green, then draws the left half with the pixel program's colour constant set through the
// device; the pixels are read after the frame.
void ClearAndDraw(GfxDeviceD3D9& device, VBO& mesh, GpuProgram* programs[kShaderTypeCount],
                  const float color[4])
{
    device.BeginFrame();
    PrepareD3D9DeviceFrame(device);
    const float green[4] = {0, 1, 0, 1};
    device.Clear(kGfxClearAll, green, 1.0f, 0);
    device.SetShadersThreadable(programs, nullptr);
    device.SetPixelConstants(0, color, 1);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    mesh.DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
    device.EndFrame();
}
} // namespace

TEST(GfxDeviceD3D9, ConstantCacheBatchesRangesAndDropsRepeatedSingleValues)
{
    ShaderConstantCacheD3D9 cache;
    const float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cache.SetValues(0, a, 1);
    cache.SetValues(1, a + 4, 1); // continues the range of register 0
    cache.SetValues(5, a, 2);
    EXPECT_EQ(2u, cache.GetPendingRangeCount());
    cache.SetValues(5, a + 4, 1); // already queued: the value changes, no new range
    EXPECT_EQ(2u, cache.GetPendingRangeCount());
    EXPECT_EQ(5.0f, cache.GetValue(5)[0]);
    cache.CommitVertexConstants(nullptr);
    EXPECT_EQ(0u, cache.GetPendingRangeCount());
    cache.SetValues(0, a, 1); // the device already holds it
    EXPECT_EQ(0u, cache.GetPendingRangeCount());
    cache.SetValues(0, a, 2); // ranges are never compared
    EXPECT_EQ(1u, cache.GetPendingRangeCount());
    cache.CommitPixelConstants(nullptr);
    cache.Invalidate(); // unknown again: the same value is sent
    cache.SetValues(0, a, 1);
    EXPECT_EQ(1u, cache.GetPendingRangeCount());
    cache.SetValues(255, a, 2); // past the last register
    EXPECT_EQ(1u, cache.GetPendingRangeCount());
}

TEST(GfxDeviceD3D9, DrawsWithProgramsSurvivesLossAndResetAndTakesTheDeviceAlong)
{
    GfxDeviceD3D9* device = MakeD3D9DeviceInPlaceOfShared();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxRendererD3D9, device->GetRenderer());
    EXPECT_TRUE(device->UsesHalfTexelOffset());
    EXPECT_EQ(1, device->GetMaxBufferedFrames());
    EXPECT_EQ(GetD3DDevice(), device->GetNativeGfxDevice());

    GfxBlendState additive;
    additive.srcBlend = kBlendOne;
    additive.dstBlend = kBlendOne;
    EXPECT_EQ(device->CreateBlendState(additive), device->CreateBlendState(additive));
    EXPECT_NE(device->CreateBlendState(additive), device->CreateBlendState(GfxBlendState()));

    GpuProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = new D3D9VertexShader("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    programs[kShaderFragment] = new D3D9PixelShader("ps_2_0\nmov oC0, c0\n");
    ASSERT_TRUE(programs[kShaderVertex]->IsSupported());
    ASSERT_TRUE(programs[kShaderFragment]->IsSupported());
    VBO* mesh = device->CreateVBO();
    LeftHalfMesh vertices;
    mesh->UpdateVertexData(vertices.data);
    UInt16 quad[4] = {0, 1, 2, 3};
    mesh->UpdateIndexData(IndexBufferData{quad, 4, 1u << kPrimitiveQuads});

    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    ClearAndDraw(*device, *mesh, programs, red);
    EXPECT_EQ(kDeviceRed, ReadD3D9BackBufferPixel(kDeviceLeftX, kDeviceMiddleY));
    EXPECT_EQ(kDeviceGreen, ReadD3D9BackBufferPixel(kDeviceRightX, kDeviceMiddleY));
    EXPECT_EQ(0u, device->GetPixelConstantCache().GetPendingRangeCount());
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));

    // A lost device: presenting stops until the device can be reset; the reset keeps it usable.
    SetD3D9ResultHookForTests(ReportDeviceLoss);
    s_DevicePresentResult = D3DERR_DEVICELOST;
    device->PresentFrame();
    s_DevicePresentResult = D3D_OK;
    EXPECT_FALSE(device->IsValidState());
    s_DeviceCooperativeResult = D3DERR_DEVICELOST;
    EXPECT_FALSE(device->HandleInvalidState());
    s_DeviceCooperativeResult = D3DERR_DEVICENOTRESET;
    std::string log = CaptureD3D9Log([&] { EXPECT_TRUE(device->HandleInvalidState()); });
    s_DeviceCooperativeResult = D3D_OK;
    SetD3D9ResultHookForTests(nullptr);
    EXPECT_NE(std::string::npos, log.find("  HandleD3DDeviceLost: needs reset, doing it\n")) << log;
    EXPECT_TRUE(device->IsValidState());

    ClearAndDraw(*device, *mesh, programs, blue);
    EXPECT_EQ(kDeviceBlue, ReadD3D9BackBufferPixel(kDeviceLeftX, kDeviceMiddleY));
    EXPECT_EQ(kDeviceGreen, ReadD3D9BackBufferPixel(kDeviceRightX, kDeviceMiddleY));
    device->PresentFrame();
    EXPECT_TRUE(device->IsValidState());

    device->DeleteVBO(mesh);
    device->DestroySubProgram(programs[kShaderVertex]);
    device->DestroySubProgram(programs[kShaderFragment]);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    ENGINE_DELETE(device, kMemGfxDevice);
    EXPECT_EQ(nullptr, GetD3DDevice());
    EXPECT_EQ(nullptr, GetD3DObject());
    RemakeD3D9TestDevice();
}

TEST(GfxDeviceD3D9, ImmediateLitQuadThroughFixedFunctionAndScreenshot)
{
    GfxDeviceD3D9* device = MakeD3D9DeviceInPlaceOfShared();
    ASSERT_NE(nullptr, device);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->BeginFrame();
    PrepareD3D9DeviceFrame(*device);
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearAll, green, 1.0f, 0);
    GpuProgram* none[kShaderTypeCount] = {};
    device->SetShadersThreadable(none, nullptr);
    // One combiner stage that passes the lit vertex colour through (scale 1, the primary colour replaced
    // in colour and alpha): on this device a generated pixel shader.
    TextureBinding stage;
    stage.colorCombiner = 0x01030003;
    stage.alphaCombiner = 0x01070007;
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &stage, nullptr, true, false);
    ASSERT_NE(nullptr, combiners);
    device->SetTextureCombiners(combiners, nullptr);
    IDirect3DPixelShader9* pixelShader = nullptr;
    GetD3DDevice()->GetPixelShader(&pixelShader);
    EXPECT_NE(nullptr, pixelShader);
    EXPECT_EQ(static_cast<TextureCombinersD3D9*>(combiners)->pixelShader, pixelShader);
    if (pixelShader != nullptr)
        pixelShader->Release();

    device->SetWorldMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    float worldView[16];
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(0, std::memcmp(worldView, identity, sizeof(identity)));
    // One directional light straight onto the quad at 0.8, a diffuse-only material, no ambient.
    GfxVertexLight light = {};
    light.type = kLightDirectional;
    light.color[0] = light.color[1] = light.color[2] = 0.8f;
    light.color[3] = 1.0f;
    light.position[2] = -1.0f;
    light.range = 10.0f;
    light.spotAngle = -1.0f;
    device->SetLight(0, light);
    device->DisableLights(1);
    const float zero[4] = {0, 0, 0, 0}, diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    device->SetMaterial(zero, diffuse, zero, zero, 0.0f);
    device->SetAmbient(zero);
    device->SetFFLighting(true, false, 0);

    DrawLeftHalfImmediate(*device);
    device->EndFrame();

    // What the CPU computes: diffuse x light colour x N.L (1).
    const UInt32 lit = ReadD3D9BackBufferPixel(kDeviceLeftX, kDeviceMiddleY);
    const int expected[3] = {int(0.5f * 0.8f * 255 + 0.5f), int(0.25f * 0.8f * 255 + 0.5f),
                             int(1.0f * 0.8f * 255 + 0.5f)};
    const int actual[3] = {int((lit >> 16) & 0xFF), int((lit >> 8) & 0xFF), int(lit & 0xFF)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 3) << "channel " << i;
    EXPECT_EQ(kDeviceGreen, ReadD3D9BackBufferPixel(kDeviceRightX, kDeviceMiddleY));

    // A 1x1 screenshot at (0, 0) is the bottom-left pixel, as R, G, B, A.
    UInt8 pixel[4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, pixel));
    const UInt32 bottomLeft = ReadD3D9BackBufferPixel(0, kD3D9TestHeight - 1);
    EXPECT_EQ((bottomLeft >> 16) & 0xFF, pixel[0]);
    EXPECT_EQ((bottomLeft >> 8) & 0xFF, pixel[1]);
    EXPECT_EQ(bottomLeft & 0xFF, pixel[2]);
    EXPECT_EQ(lit, bottomLeft);
    // Outside the back buffer: no screenshot.
    EXPECT_FALSE(device->CaptureScreenshot(kD3D9TestWidth, 0, 1, 1, pixel));

    // The same lit quad over the right half from a vertex buffer: on this device fixed-function draws
    // that are not immediate go through the generated vertex shader of the key.
    ASSERT_TRUE(GetGraphicsCaps().fixedFunctionViaShaders);
    device->BeginFrame();
    VBO* mesh = device->CreateVBO();
    D3D9RightHalfLitQuad vertices;
    mesh->UpdateVertexData(vertices.data);
    UInt16 quad[4] = {0, 1, 2, 3};
    mesh->UpdateIndexData(IndexBufferData{quad, 4, 1u << kPrimitiveQuads});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    mesh->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
    IDirect3DVertexShader9* bound = nullptr;
    ASSERT_EQ(D3D_OK, GetD3DDevice()->GetVertexShader(&bound));
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(device->GetFixedFunctionState().GetBoundGeneratedShader(), bound);
    bound->Release();
    const float* mvpRow0 = device->GetVertexConstantCache().GetValue(kFFRegisterMVP);
    EXPECT_EQ(1.0f, mvpRow0[0]);
    EXPECT_EQ(0.8f, device->GetVertexConstantCache().GetValue(kFFRegisterLights + 2)[0]); // light colour
    device->EndFrame();
    const UInt32 shaderLit = ReadD3D9BackBufferPixel(kDeviceRightX, kDeviceMiddleY);
    const int shaderActual[3] = {int((shaderLit >> 16) & 0xFF), int((shaderLit >> 8) & 0xFF),
                                 int(shaderLit & 0xFF)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], shaderActual[i], 3) << "shader path, channel " << i;
    // Immediate geometry stays on Direct3D's own vertex processing: no vertex shader after it.
    device->BeginFrame();
    DrawLeftHalfImmediate(*device);
    device->EndFrame();
    ASSERT_EQ(D3D_OK, GetD3DDevice()->GetVertexShader(&bound));
    EXPECT_EQ(nullptr, bound);
    if (bound != nullptr)
        bound->Release();
    device->DeleteVBO(mesh);

    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(nullptr, combiners);
    device->PresentFrame();
    ENGINE_DELETE(device, kMemGfxDevice);
    RemakeD3D9TestDevice();
}
