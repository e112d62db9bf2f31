// The program's benchmark run (GfxDeviceD3D9Tests.exe.so --benchmark, under RunUnderWine.sh): 2,000
// small draws with a blend-state change and new vertex and pixel constants each, once through the
// device object and once as the same IDirect3DDevice9 calls made raw, one run of each after a warm-up;
// it prints both times and their ratio. Without --benchmark the case is skipped. From the build folder
// (the arguments of `ctest -R GfxDeviceD3D9Tests -N -V`, then):
//   cmake/Winelib/RunUnderWine.sh WINE64 WINESERVER XVFB PREFIX .../GfxDeviceD3D9Tests.exe.so --benchmark
//       --gtest_filter=D3D9DeviceBenchmark.*
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kBenchmarkDraws = 2000;
const int kBenchmarkWarmUpDraws = 100;

bool BenchmarkRequested()
{
    const std::vector<std::string> arguments = testing::internal::GetArgvs();
    return std::find(arguments.begin(), arguments.end(), "--benchmark") != arguments.end();
}

// A small quad (a twentieth of the screen across) as two triangles, positions only.
const float kQuadCorners[4][3] = {{0, 0, 0.5f}, {0, 0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {0.1f, 0, 0.5f}};
const UInt16 kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};
const char* const kBenchmarkVertexText = "vs_2_0\ndcl_position v0\nadd oPos, v0, c0\n";
const char* const kBenchmarkPixelText = "ps_2_0\nmov oC0, c0\n";

// Draw i's offset (c0 of the vertex program, w 0) and colour (c0 of the pixel program).
void DrawValues(int i, float offset[4], float color[4])
{
    offset[0] = float(i % 19) * 0.1f - 0.95f;
    offset[1] = float((i / 19) % 19) * 0.1f - 0.95f;
    offset[2] = offset[3] = 0.0f;
    color[0] = float(i % 7) / 7.0f;
    color[1] = float(i % 5) / 5.0f;
    color[2] = float(i % 3) / 3.0f;
    color[3] = 0.5f;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Every draw waits to be rendered before the clock stops: one pixel read back.
void FinishFrame()
{
    ReadD3D9BackBufferPixel(0, 0);
}

class DeviceDraws
{
public:
    explicit DeviceDraws(GfxDeviceD3D9& device) : m_Device(device)
    {
        m_Programs[kShaderVertex] = new D3D9VertexShader(kBenchmarkVertexText);
        m_Programs[kShaderFragment] = new D3D9PixelShader(kBenchmarkPixelText);
        m_Mesh = device.CreateVBO();
        VertexBufferData data = {};
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.buffer = reinterpret_cast<const UInt8*>(kQuadCorners);
        data.bufferSize = UInt32(sizeof(kQuadCorners));
        data.vertexCount = 4;
        m_Mesh->UpdateVertexData(data);
        m_Mesh->UpdateIndexData(IndexBufferData{kQuadTriangles, 6, 1u << kPrimitiveTriangles});
        m_Opaque = device.CreateBlendState(GfxBlendState());
        GfxBlendState blended;
        blended.srcBlend = kBlendSrcAlpha;
        blended.dstBlend = kBlendOneMinusSrcAlpha;
        m_Blended = device.CreateBlendState(blended);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    ~DeviceDraws()
    {
        GpuProgram* none[kShaderTypeCount] = {};
        m_Device.SetShadersThreadable(none, nullptr);
        m_Device.DeleteVBO(m_Mesh);
        m_Device.DestroySubProgram(m_Programs[kShaderVertex]);
        m_Device.DestroySubProgram(m_Programs[kShaderFragment]);
    }
    double Run(int draws)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Device.BeginFrame();
        PrepareD3D9DeviceFrame(m_Device);
        m_Device.SetShadersThreadable(m_Programs, nullptr);
        for (int i = 0; i < draws; ++i)
        {
            float offset[4], color[4];
            DrawValues(i, offset, color);
            m_Device.SetBlendState((i & 1) != 0 ? m_Blended : m_Opaque, 0.0f);
            m_Device.SetVertexConstants(0, offset, 1);
            m_Device.SetPixelConstants(0, color, 1);
            m_Mesh->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        m_Device.EndFrame();
        FinishFrame();
        return MillisecondsSince(start);
    }

private:
    GfxDeviceD3D9& m_Device;
    GpuProgram* m_Programs[kShaderTypeCount] = {};
    VBO* m_Mesh = nullptr;
    const DeviceBlendState* m_Opaque = nullptr;
    const DeviceBlendState* m_Blended = nullptr;
    ChannelAssigns m_Channels;
};

// The same calls made straight on the Direct3D device: what the device object sends for these draws,
// without its caches and bookkeeping.
class RawDraws
{
public:
    RawDraws() : m_Device(GetD3DDevice())
    {
        m_VertexShader = new D3D9VertexShader(kBenchmarkVertexText);
        m_PixelShader = new D3D9PixelShader(kBenchmarkPixelText);
        m_Device->CreateVertexBuffer(sizeof(kQuadCorners), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                     &m_Vertices, nullptr);
        m_Device->CreateIndexBuffer(sizeof(kQuadTriangles), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                    D3DPOOL_MANAGED, &m_Indices, nullptr);
        void* bytes = nullptr;
        if (m_Vertices != nullptr && SUCCEEDED(m_Vertices->Lock(0, 0, &bytes, 0)))
        {
            std::memcpy(bytes, kQuadCorners, sizeof(kQuadCorners));
            m_Vertices->Unlock();
        }
        if (m_Indices != nullptr && SUCCEEDED(m_Indices->Lock(0, 0, &bytes, 0)))
        {
            std::memcpy(bytes, kQuadTriangles, sizeof(kQuadTriangles));
            m_Indices->Unlock();
        }
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        m_Device->CreateVertexDeclaration(elements, &m_Declaration);
    }
    ~RawDraws()
    {
        m_Device->SetVertexShader(nullptr);
        m_Device->SetPixelShader(nullptr);
        m_Device->SetStreamSource(0, nullptr, 0, 0);
        m_Device->SetIndices(nullptr);
        for (IUnknown* object : {static_cast<IUnknown*>(m_Vertices), static_cast<IUnknown*>(m_Indices),
                                 static_cast<IUnknown*>(m_Declaration)})
            if (object != nullptr)
                object->Release();
        delete m_VertexShader;
        delete m_PixelShader;
    }
    bool IsReady() const
    {
        return m_Vertices != nullptr && m_Indices != nullptr && m_Declaration != nullptr &&
               m_VertexShader->IsSupported() && m_PixelShader->IsSupported();
    }
    double Run(int draws)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Device->BeginScene();
        bool fogFailed = false;
        m_Device->SetVertexShader(m_VertexShader->GetShader(0, fogFailed));
        m_Device->SetPixelShader(m_PixelShader->GetShader(0, GpuProgramParameters()));
        m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (int i = 0; i < draws; ++i)
        {
            float offset[4], color[4];
            DrawValues(i, offset, color);
            // As the device object sends them: the blend switch (the factors stay cached), the streams
            // and declaration of the buffer, the two changed constants, the indices and the draw.
            m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, (i & 1) != 0 ? TRUE : FALSE);
            m_Device->SetStreamSource(0, m_Vertices, 0, 12);
            m_Device->SetVertexDeclaration(m_Declaration);
            m_Device->SetVertexShaderConstantF(0, offset, 1);
            m_Device->SetPixelShaderConstantF(0, color, 1);
            m_Device->SetIndices(m_Indices);
            m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        m_Device->EndScene();
        FinishFrame();
        return MillisecondsSince(start);
    }

private:
    IDirect3DDevice9* m_Device;
    D3D9VertexShader* m_VertexShader = nullptr;
    D3D9PixelShader* m_PixelShader = nullptr;
    IDirect3DVertexBuffer9* m_Vertices = nullptr;
    IDirect3DIndexBuffer9* m_Indices = nullptr;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
};
} // namespace

TEST(D3D9DeviceBenchmark, SmallDrawsThroughTheDeviceAgainstRawCalls)
{
    if (!BenchmarkRequested())
        GTEST_SKIP() << "runs only with --benchmark";
    GfxDeviceD3D9* device = MakeD3D9DeviceInPlaceOfShared();
    ASSERT_NE(nullptr, device);
    double throughDevice = 0.0, raw = 0.0;
    {
        DeviceDraws deviceDraws(*device);
        RawDraws rawDraws;
        ASSERT_TRUE(rawDraws.IsReady());
        // Warm-up: shaders compiled, buffers resident, the device's caches filled.
        deviceDraws.Run(kBenchmarkWarmUpDraws);
        rawDraws.Run(kBenchmarkWarmUpDraws);
        device->InvalidateState(); // the raw calls changed what the device object believes is bound
        throughDevice = deviceDraws.Run(kBenchmarkDraws);
        raw = rawDraws.Run(kBenchmarkDraws);
        device->InvalidateState();
    }
    std::printf(
        "D3D9 benchmark: %d small draws with state changes: device %.2f ms, raw IDirect3DDevice9 %.2f ms, "
        "ratio %.3f\n",
        kBenchmarkDraws, throughDevice, raw, raw > 0.0 ? throughDevice / raw : 0.0);
    ENGINE_DELETE(device, kMemGfxDevice);
    RemakeD3D9TestDevice();
}
