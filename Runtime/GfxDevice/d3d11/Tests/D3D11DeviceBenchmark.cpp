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

void WaitForD3D11GPU()
{
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    if (FAILED(GetD3D11Device()->CreateQuery(&desc, &query)))
        return;
    GetD3D11Context()->End(query);
    BOOL done = FALSE;
    while (GetD3D11Context()->GetData(query, &done, sizeof(done), 0) == S_FALSE)
    {
    }
    query->Release();
}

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
        m_Opaque = MakeBlendState(false);
        m_Blended = MakeBlendState(true);

        // Each pair as the device prepared it: its shaders, and its constant bytes as a template.
        for (int lit = 0; lit < 2; ++lit)
        {
            Pair& pair = m_Pairs[lit];
            draws.SetDrawState(lit);
            device.BeforeDrawCall(false);
            const FixedFunctionProgramD3D11& program = device.GetFixedFunctionProgram(device.GetFFState());
            pair.vertex = static_cast<ID3D11VertexShader*>(device.GetStageShader(kShaderVertex));
            pair.pixel = static_cast<ID3D11PixelShader*>(device.GetStageShader(kShaderFragment));
            pair.mvpOffset = program.matrixBindings.mat[kShaderInstanceMatMVP].gpuIndex;
            pair.mvOffset = program.matrixBindings.mat[kShaderInstanceMatMV].gpuIndex;
            const FixedFunctionParamsD3D11* params[2] = {&program.vertexParams, &program.pixelParams};
            for (int stage = 0; stage < 2; ++stage)
            {
                const int index = device.GetConstantBuffers().FindAndBind(
                    params[stage]->constantBufferName, kShaderNone, -1, params[stage]->constantBufferSize);
                if (index >= 0)
                    pair.constants[stage] = device.GetConstantBuffers().GetBuffer(index).data;
                const D3D11_BUFFER_DESC desc = {UINT(pair.constants[stage].size()), D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
                if (desc.ByteWidth != 0)
                    d3d->CreateBuffer(&desc, nullptr, &pair.buffers[stage]);
                pair.uploaded[stage].assign(pair.constants[stage].size(), 0xFF);
            }
            const D3D11_INPUT_ELEMENT_DESC elements[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
            d3d->CreateInputLayout(elements, 6, program.vertexCode.data(), program.vertexCode.size(), &pair.layout);
        }
        std::memcpy(m_Projection.m_Data, device.GetDeviceProjectionMatrix(), sizeof(m_Projection.m_Data));
    }
    ~RawDraws()
    {
        std::vector<IUnknown*> objects = {m_Vertices, m_Indices, m_Opaque, m_Blended};
        for (Pair& pair : m_Pairs)
            objects.insert(objects.end(), {pair.buffers[0], pair.buffers[1], pair.layout});
        for (IUnknown* object : objects)
            if (object != nullptr)
                object->Release();
    }
    bool IsReady() const
    {
        for (const Pair& pair : m_Pairs)
            if (pair.vertex == nullptr || pair.pixel == nullptr || pair.layout == nullptr ||
                pair.buffers[0] == nullptr || pair.mvpOffset < 0)
                return false;
        return m_Vertices != nullptr && m_Indices != nullptr && m_Opaque != nullptr && m_Blended != nullptr;
    }
    double Run(int draws)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const Pair* current = nullptr;
        for (int i = 0; i < draws; ++i)
        {
            Pair& pair = m_Pairs[D3D11BenchmarkDraws::IsLit(i) ? 1 : 0];
            m_Context->OMSetBlendState(D3D11BenchmarkDraws::IsBlended(i) ? m_Blended : m_Opaque, nullptr,
                                       0xFFFFFFFF);
            const UINT stride = 24, offset = 0;
            m_Context->IASetVertexBuffers(0, 1, &m_Vertices, &stride, &offset);
            if (current != &pair)
            {
                m_Context->VSSetShader(pair.vertex, nullptr, 0);
                m_Context->PSSetShader(pair.pixel, nullptr, 0);
                m_Context->IASetInputLayout(pair.layout);
                m_Context->VSSetConstantBuffers(0, 1, &pair.buffers[0]);
                if (pair.buffers[1] != nullptr)
                    m_Context->PSSetConstantBuffers(0, 1, &pair.buffers[1]);
                current = &pair;
            }
            // The matrices the draw's world changes, then every buffer whose bytes changed.
            Matrix4x4f world, mvp;
            D3D11BenchmarkDraws::GetWorldMatrix(i, world.m_Data);
            MultiplyMatrices4x4(m_Projection, world, mvp);
            std::memcpy(pair.constants[0].data() + pair.mvpOffset, mvp.m_Data, 64);
            if (pair.mvOffset >= 0)
                std::memcpy(pair.constants[0].data() + pair.mvOffset, world.m_Data, 64);
            for (int stage = 0; stage < 2; ++stage)
            {
                if (pair.buffers[stage] == nullptr || pair.constants[stage] == pair.uploaded[stage])
                    continue;
                m_Context->UpdateSubresource(pair.buffers[stage], 0, nullptr, pair.constants[stage].data(),
                                             UINT(pair.constants[stage].size()), 1);
                pair.uploaded[stage] = pair.constants[stage];
            }
            m_Context->IASetIndexBuffer(m_Indices, DXGI_FORMAT_R16_UINT, 0);
            m_Context->DrawIndexed(6, 0, 0);
        }
        WaitForD3D11GPU();
        return MillisecondsSince(start);
    }

private:
    struct Pair
    {
        ID3D11VertexShader* vertex = nullptr; // the device's own
        ID3D11PixelShader* pixel = nullptr;   // the device's own
        ID3D11InputLayout* layout = nullptr;
        ID3D11Buffer* buffers[2] = {};         // vertex, pixel
        std::vector<UInt8> constants[2];      // the bytes to send
        std::vector<UInt8> uploaded[2];       // the bytes last sent
        int mvpOffset = -1;
        int mvOffset = -1;
    };

    static ID3D11BlendState* MakeBlendState(bool blended)
    {
        D3D11_BLEND_DESC desc = {};
        D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
        target.BlendEnable = blended;
        target.SrcBlend = blended ? D3D11_BLEND_SRC_ALPHA : D3D11_BLEND_ONE;
        target.DestBlend = blended ? D3D11_BLEND_INV_SRC_ALPHA : D3D11_BLEND_ZERO;
        target.BlendOp = target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D11_BLEND_ONE;
        target.DestBlendAlpha = D3D11_BLEND_ZERO;
        target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
        ID3D11BlendState* state = nullptr;
        GetD3D11Device()->CreateBlendState(&desc, &state);
        return state;
    }

    ID3D11DeviceContext* m_Context;
    ID3D11Buffer* m_Vertices = nullptr;
    ID3D11Buffer* m_Indices = nullptr;
    ID3D11BlendState* m_Opaque = nullptr;
    ID3D11BlendState* m_Blended = nullptr;
    Pair m_Pairs[2];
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
