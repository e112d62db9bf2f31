// The Direct3D 9 device object on Wine: made through its creator, it clears and draws a mesh with GPU
// programs whose constants go through its caches, survives a lost device and a reset, and takes the
// Direct3D device and library with it when destroyed. The constant cache's batching is checked without
// a device.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cstring>
#include <vector>

namespace
{
const UInt32 kDeviceGreen = 0xFF00FF00u, kDeviceRed = 0xFFFF0000u, kDeviceBlue = 0xFF0000FFu;
const int kDeviceLeftX = kD3D9TestWidth / 4, kDeviceRightX = kD3D9TestWidth * 3 / 4, kDeviceMiddleY = kD3D9TestHeight / 2;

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

// Clears to green, then draws the left half with the pixel program's colour constant set through the
// device; the pixels are read after the frame.
void ClearAndDraw(GfxDeviceD3D9& device, VBO& mesh, GpuProgram* programs[kShaderTypeCount], const float color[4])
{
    device.BeginFrame();
    device.SetViewport(0, 0, kD3D9TestWidth, kD3D9TestHeight);
    device.DisableScissor();
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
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
    // The device object owns the context: the shared test device goes first, with what the other tests
    // made on it, and comes back after.
    ReleaseSharedIndexBuffer();
    ReleaseDefaultColorBuffer();
    ReleaseVertexDeclarations();
    ResetD3D9RenderTargetState();
    DestroyD3DDevice();
    CleanupDirect3D9();
    GfxDeviceD3D9* device = CreateD3D9GfxDevice(false, GetD3D9TestWindow(), kD3D9TestWidth, kD3D9TestHeight);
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
