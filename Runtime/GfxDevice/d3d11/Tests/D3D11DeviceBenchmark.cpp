// The program's benchmark run (GfxDeviceD3D11Tests.exe.so --benchmark, under RunUnderWine.sh): 2,000
// small fixed-function draws with state changes, once through the device object and once as the same
// Direct3D 11 context calls made raw with the same generated shaders, one run of each after a warm-up;
// it prints both times and their ratio. Without --benchmark the case is skipped. From the build folder
// (the arguments of `ctest -R GfxDeviceD3D11Tests -N -V`, then):
//   cmake/Winelib/RunUnderWine.sh WINE64 WINESERVER XVFB PREFIX .../GfxDeviceD3D11Tests.exe.so --benchmark
//       --gtest_filter=D3D11DeviceBenchmark.*
#include "Runtime/GfxDevice/d3d11/Tests/D3D11BenchmarkDraws.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/Tests/ClientTestFrame.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11RawDraws.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const float D3D11BenchmarkDraws::kVertices[4][6] = {
    {0, 0, 0.5f, 0, 0, 1}, {0, 0.1f, 0.5f, 0, 0, 1}, {0.1f, 0.1f, 0.5f, 0, 0, 1}, {0.1f, 0, 0.5f, 0, 0, 1}};
const UInt16 D3D11BenchmarkDraws::kIndices[6] = {0, 1, 2, 0, 2, 3};

namespace
{
double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

D3D11BenchmarkDraws::D3D11BenchmarkDraws(GfxDeviceD3D11& device) : m_Device(device)
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, 24, 0};
    data.buffer = reinterpret_cast<const UInt8*>(kVertices);
    data.bufferSize = UInt32(sizeof(kVertices));
    data.vertexCount = 4;
    m_Mesh = device.CreateVBO();
    m_Mesh->UpdateVertexData(data);
    m_Mesh->UpdateIndexData(IndexBufferData{kIndices, 6, 1u << kPrimitiveTriangles});
    m_Opaque = device.CreateBlendState(GfxBlendState());
    m_Blended = CreateTestAlphaBlendState(device);
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
}

D3D11BenchmarkDraws::~D3D11BenchmarkDraws()
{
    m_Device.DeleteVBO(m_Mesh);
    m_Device.SetFFLighting(false, false, 0);
    m_Device.DisableLights(0);
}

void D3D11BenchmarkDraws::GetWorldMatrix(int i, float world[16])
{
    std::copy(kClientTestFrameIdentity, kClientTestFrameIdentity + 16, world);
    world[12] = float(i % 19) * 0.1f - 0.95f;
    world[13] = float((i / 19) % 19) * 0.1f - 0.95f;
}

void D3D11BenchmarkDraws::BeginFrame()
{
    m_Device.BeginFrame();
    PrepareTestFrameState(m_Device, kD3D11TestWidth, kD3D11TestHeight);
    SetTestDirectionalLight(m_Device, 0.0f, -1.0f);
    const float zero[4] = {0, 0, 0, 0}, diffuse[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    m_Device.SetMaterial(diffuse, diffuse, zero, zero, 0.0f);
    const float color[4] = {1.0f, 0.5f, 0.25f, 0.5f};
    m_Device.SetColor(color);
}

void D3D11BenchmarkDraws::SetDrawState(int i)
{
    float world[16];
    GetWorldMatrix(i, world);
    m_Device.SetBlendState(IsBlended(i) ? m_Blended : m_Opaque, 0.0f);
    m_Device.SetFFLighting(IsLit(i), false, 0);
    m_Device.SetWorldMatrix(world);
}

double D3D11BenchmarkDraws::Run(int draws)
{
    const auto start = std::chrono::steady_clock::now();
    BeginFrame();
    for (int i = 0; i < draws; ++i)
    {
        SetDrawState(i);
        m_Mesh->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    m_Device.EndFrame();
    WaitForD3D11GPU();
    return MillisecondsSince(start);
}

namespace
{
bool BenchmarkRequested()
{
    const std::vector<std::string> arguments = testing::internal::GetArgvs();
    return std::find(arguments.begin(), arguments.end(), "--benchmark") != arguments.end();
}

// The same calls made straight on the context: what the device object sends for these draws (the blend
// state, the vertex buffer, on a change of pair its shaders, constant buffers and input layout, the
// constant bytes where they changed, the indices and the draw), with the device's own generated shaders
// but without its caches and bookkeeping.
class RawDraws
{
public:
    RawDraws(GfxDeviceD3D11& device, D3D11BenchmarkDraws& draws) : m_Context(GetD3D11Context())
    {
        ID3D11Device* d3d = GetD3D11Device();
        const D3D11_BUFFER_DESC vertexDesc = {sizeof(D3D11BenchmarkDraws::kVertices), D3D11_USAGE_IMMUTABLE,
                                              D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA vertexData = {D3D11BenchmarkDraws::kVertices, 0, 0};
        d3d->CreateBuffer(&vertexDesc, &vertexData, &m_Vertices);
        const D3D11_BUFFER_DESC indexDesc = {sizeof(D3D11BenchmarkDraws::kIndices), D3D11_USAGE_IMMUTABLE,
                                             D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA indexData = {D3D11BenchmarkDraws::kIndices, 0, 0};
        d3d->CreateBuffer(&indexDesc, &indexData, &m_Indices);
        m_Opaque = CreateRawBlendStateD3D11(false);
        m_Blended = CreateRawBlendStateD3D11(true);

        // Each pair as the device prepared it: its shaders, and its constant bytes as a template.
        for (int lit = 0; lit < 2; ++lit)
        {
            draws.SetDrawState(lit);
            m_Pairs[lit].Capture(device, 12);
        }
        std::memcpy(m_Projection.m_Data, device.GetDeviceProjectionMatrix(), sizeof(m_Projection.m_Data));
    }
    ~RawDraws()
    {
        for (IUnknown* object : {static_cast<IUnknown*>(m_Vertices), static_cast<IUnknown*>(m_Indices),
                                 static_cast<IUnknown*>(m_Opaque), static_cast<IUnknown*>(m_Blended)})
            if (object != nullptr)
                object->Release();
        for (RawFixedFunctionPairD3D11& pair : m_Pairs)
            pair.Release();
    }
    bool IsReady() const
    {
        for (const RawFixedFunctionPairD3D11& pair : m_Pairs)
            if (!pair.IsReady())
                return false;
        return m_Vertices != nullptr && m_Indices != nullptr && m_Opaque != nullptr && m_Blended != nullptr;
    }
    double Run(int draws)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const RawFixedFunctionPairD3D11* current = nullptr;
        for (int i = 0; i < draws; ++i)
        {
            RawFixedFunctionPairD3D11& pair = m_Pairs[D3D11BenchmarkDraws::IsLit(i) ? 1 : 0];
            m_Context->OMSetBlendState(D3D11BenchmarkDraws::IsBlended(i) ? m_Blended : m_Opaque, nullptr,
                                       0xFFFFFFFF);
            const UINT stride = 24, offset = 0;
            m_Context->IASetVertexBuffers(0, 1, &m_Vertices, &stride, &offset);
            if (current != &pair)
            {
                pair.Bind(m_Context);
                current = &pair;
            }
            // The matrices the draw's world changes, then every buffer whose bytes changed.
            Matrix4x4f world, mvp;
            D3D11BenchmarkDraws::GetWorldMatrix(i, world.m_Data);
            MultiplyMatrices4x4(m_Projection, world, mvp);
            std::memcpy(pair.constants[0].data() + pair.mvpOffset, mvp.m_Data, 64);
            if (pair.mvOffset >= 0)
                std::memcpy(pair.constants[0].data() + pair.mvOffset, world.m_Data, 64);
            pair.Upload(m_Context);
            m_Context->IASetIndexBuffer(m_Indices, DXGI_FORMAT_R16_UINT, 0);
            m_Context->DrawIndexed(6, 0, 0);
        }
        WaitForD3D11GPU();
        return MillisecondsSince(start);
    }

private:
    ID3D11DeviceContext* m_Context;
    ID3D11Buffer* m_Vertices = nullptr;
    ID3D11Buffer* m_Indices = nullptr;
    ID3D11BlendState* m_Opaque = nullptr;
    ID3D11BlendState* m_Blended = nullptr;
    RawFixedFunctionPairD3D11 m_Pairs[2];
    Matrix4x4f m_Projection;
};
} // namespace

TEST(D3D11DeviceBenchmark, SmallFixedFunctionDrawsThroughTheDeviceAgainstRawCalls)
{
    if (!BenchmarkRequested())
        GTEST_SKIP() << "runs only with --benchmark";
    // A device of its own, on the test window, as the device tests make theirs.
    ShutdownD3D11();
    SetD3D11TestArguments({});
    GfxDeviceD3D11* device = CreateD3D11GfxDevice();
    ASSERT_NE(device, nullptr);
    D3D11ScreenModeResult result;
    ASSERT_TRUE(SetD3D11ScreenMode(*device, GetD3D11TestWindow(), kD3D11TestWidth, kD3D11TestHeight, 60, false, 0,
                                   0, result));
    device->SetBackBufferSize(kD3D11TestWidth, kD3D11TestHeight);
    double throughDevice = 0.0, raw = 0.0;
    {
        D3D11BenchmarkDraws deviceDraws(*device);
        // Warm-up: pairs generated and created, buffers resident, the device's caches filled.
        deviceDraws.Run(kD3D11BenchmarkWarmUpDraws);
        RawDraws rawDraws(*device, deviceDraws);
        ASSERT_TRUE(rawDraws.IsReady());
        rawDraws.Run(kD3D11BenchmarkWarmUpDraws);
        device->InvalidateState(); // the raw calls changed what the device object believes is bound
        throughDevice = deviceDraws.Run(kD3D11BenchmarkDraws);
        raw = rawDraws.Run(kD3D11BenchmarkDraws);
        device->InvalidateState();
    }
    std::printf("D3D11 benchmark: %d small fixed-function draws with state changes: device %.2f ms, raw "
                "ID3D11DeviceContext %.2f ms, ratio %.3f\n",
                kD3D11BenchmarkDraws, throughDevice, raw, raw > 0.0 ? throughDevice / raw : 0.0);
    ENGINE_DELETE(device, kMemGfxDevice);
}
