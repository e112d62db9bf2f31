// 2,000 small draws with state changes between them (the frame of BenchmarkDrawScene.h: blend and depth
// states alternating, a new world matrix and colour each draw) through the engine's Direct3D 9 and 11
// devices on Wine, each called directly and through the threaded device client, against the same draws
// made as raw Direct3D calls. An iteration is one frame and ends when the GPU has finished it; the client's
// figure includes handing the commands to its worker thread. A Winelib program, run by hand (never by the
// test command), from the build folder:
//   cmake/Winelib/RunUnderWine.sh WINE64 WINESERVER XVFB PREFIX bin/Direct3DDrawBenchmarks.exe.so
// The raw Direct3D 11 draws use the device's own generated fixed-function shaders, so both sides run the
// same programs; the figures then differ by the device's caches, bookkeeping and constant uploads.
#include "Benchmarks/BenchmarkDrawScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11RawDraws.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
// After the Direct3D headers, which bring windows.h.
#include "Runtime/GfxDevice/Tests/WinelibTestWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
const int kDrawsPerFrame = 2000;
const int kWindowWidth = 320, kWindowHeight = 240;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Draw i's world matrix and colour, as DrawBenchmarkFrame sets them.
void GetDrawWorld(int i, float world[16])
{
    std::memcpy(world, kIdentity, sizeof(kIdentity));
    world[12] = float(i % 10) * 0.1f - 0.5f;
}
void GetDrawColor(int i, float color[4])
{
    const float values[4] = {(i & 1) ? 1.0f : 0.0f, 0.5f, 0.25f, 1.0f};
    std::memcpy(color, values, sizeof(values));
}

void WaitForD3D9GPU()
{
    IDirect3DQuery9* query = nullptr;
    if (FAILED(GetD3DDevice()->CreateQuery(D3DQUERYTYPE_EVENT, &query)))
        return;
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
    query->Release();
}

// As RunBenchmarkFrames, without its items count: the counter map it fills is allocated here with the
// engine's operator new and freed by the benchmark library with the C run time's, which this program does
// not share with it (its own symbols stay inside it).
template <class Frame> void RunFrames(benchmark::State& state, Frame frame)
{
    frame();
    for (auto _ : state)
        frame();
}

// One device kind: its real device (on a window of its own), the client put in front of it on first use,
// and what each of the two draws with.
struct DeviceDraws
{
    GfxDevice* device = nullptr;
    VBO* vbo = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};

    void Create(GfxDevice& on)
    {
        device = &on;
        vbo = CreateBenchmarkTriangle(on);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        CreateBenchmarkDrawStates(on, blend, depth);
        on.SetViewport(0, 0, kWindowWidth, kWindowHeight);
        on.DisableScissor();
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        on.SetRasterState(on.CreateRasterState(raster));
        on.SetViewMatrix(kIdentity);
        on.SetProjectionMatrix(kIdentity);
        on.DisableFog();
        on.SetFFLighting(false, false, 0);
        ShaderProgram* const none[kShaderTypeCount] = {};
        on.SetShaders(none, nullptr);
    }

    void Frame(void (*waitForGPU)())
    {
        device->BeginFrame();
        DrawBenchmarkFrame(*device, *vbo, channels, blend, depth, kDrawsPerFrame);
        device->EndFrame();
        device->FinishRendering();
        waitForGPU();
    }
};

struct DeviceKind
{
    explicit DeviceKind(GfxDeviceRenderer kind) : renderer(kind) {}

    GfxDeviceRenderer renderer;
    GfxThreadableDevice* real = nullptr;
    DeviceDraws direct;
    DeviceDraws threaded;
    GfxDeviceClient* client = nullptr;
};

GfxThreadableDevice* CreateD3D9Device()
{
    HWND window = CreateWinelibTestWindow("ZeltaD3D9Benchmark", "Direct3D 9 draws", kWindowWidth, kWindowHeight);
    return CreateD3D9GfxDevice(false, window, kWindowWidth, kWindowHeight);
}

GfxThreadableDevice* CreateD3D11Device()
{
    HWND window =
        CreateWinelibTestWindow("ZeltaD3D11Benchmark", "Direct3D 11 draws", kWindowWidth, kWindowHeight);
    GfxDeviceD3D11* device = CreateD3D11GfxDevice();
    D3D11ScreenModeResult result;
    if (device == nullptr ||
        !SetD3D11ScreenMode(*device, window, kWindowWidth, kWindowHeight, 60, false, 0, 0, result))
        return nullptr;
    device->SetBackBufferSize(kWindowWidth, kWindowHeight);
    return device;
}

// The kind's real device as the current one, called from this thread; made on first use (null when the
// graphics API is missing).
DeviceKind* UseDirect(DeviceKind& kind, GfxThreadableDevice* (*create)())
{
    if (kind.real == nullptr)
    {
        kind.real = create();
        if (kind.real == nullptr)
            return nullptr;
        SetRealGfxDevice(kind.real);
        SetGfxDevice(kind.real);
        kind.direct.Create(*kind.real);
    }
    SetRealGfxDevice(kind.real);
    SetGfxDevice(kind.real);
    kind.real->InvalidateState();
    return &kind;
}

DeviceKind s_D3D9(kGfxRendererD3D9);
DeviceKind s_D3D11(kGfxRendererD3D11);

void RunDirectDraws(benchmark::State& state, DeviceKind& kind, GfxThreadableDevice* (*create)(),
                    void (*waitForGPU)())
{
    if (UseDirect(kind, create) == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    RunFrames(state, [&] { kind.direct.Frame(waitForGPU); });
}

// The threaded client comes last for its device: from then on its worker thread owns the real device,
// which this thread no longer touches.
void RunThreadedDraws(benchmark::State& state, DeviceKind& kind, GfxThreadableDevice* (*create)(),
                      void (*waitForGPU)())
{
    if (kind.client == nullptr)
    {
        if (UseDirect(kind, create) == nullptr)
        {
            state.SkipWithError("no device");
            return;
        }
        kind.client = CreateClientGfxDeviceForRealDevice(kind.real, kind.renderer, true);
        SetGfxDevice(kind.client);
        kind.threaded.Create(*kind.client);
    }
    SetGfxDevice(kind.client);
    RunFrames(state, [&] { kind.threaded.Frame(waitForGPU); });
}

// ===================================================================================================
// Raw Direct3D 9: the fixed-function pipeline with the colour as the texture factor.

void DrawRawD3D9Frame(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices)
{
    IDirect3DDevice9* d3d = GetD3DDevice();
    d3d->BeginScene();
    d3d->SetVertexShader(nullptr);
    d3d->SetPixelShader(nullptr);
    d3d->SetFVF(D3DFVF_XYZ);
    d3d->SetStreamSource(0, vertices, 0, 12);
    d3d->SetIndices(indices);
    d3d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    d3d->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(kIdentity));
    d3d->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(kIdentity));
    for (int i = 0; i < kDrawsPerFrame; ++i)
    {
        const bool odd = (i & 1) != 0;
        d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, odd);
        d3d->SetRenderState(D3DRS_SRCBLEND, odd ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
        d3d->SetRenderState(D3DRS_DESTBLEND, odd ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
        d3d->SetRenderState(D3DRS_ZFUNC, odd ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
        d3d->SetRenderState(D3DRS_ZWRITEENABLE, !odd);
        float world[16], color[4];
        GetDrawWorld(i, world);
        GetDrawColor(i, color);
        d3d->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(world));
        d3d->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_COLORVALUE(color[0], color[1], color[2], color[3]));
        d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    }
    d3d->EndScene();
    WaitForD3D9GPU();
}

template <class Buffer> bool FillD3D9Buffer(Buffer* buffer, const void* data, UINT size)
{
    void* target = nullptr;
    if (buffer == nullptr || FAILED(buffer->Lock(0, size, &target, 0)))
        return false;
    std::memcpy(target, data, size);
    buffer->Unlock();
    return true;
}

void BM_D3D9RawDraws(benchmark::State& state)
{
    if (UseDirect(s_D3D9, CreateD3D9Device) == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* d3d = GetD3DDevice();
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    d3d->CreateVertexBuffer(sizeof(kBenchmarkTriangle), D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT,
                            &vertices, nullptr);
    d3d->CreateIndexBuffer(sizeof(kBenchmarkTriangleIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                           &indices, nullptr);
    if (FillD3D9Buffer(vertices, kBenchmarkTriangle, sizeof(kBenchmarkTriangle)) &&
        FillD3D9Buffer(indices, kBenchmarkTriangleIndices, sizeof(kBenchmarkTriangleIndices)))
        RunFrames(state, [&] { DrawRawD3D9Frame(vertices, indices); });
    else
        state.SkipWithError("no Direct3D 9 buffers");
    for (IUnknown* object : {static_cast<IUnknown*>(vertices), static_cast<IUnknown*>(indices)})
        if (object != nullptr)
            object->Release();
    s_D3D9.real->InvalidateState(); // the raw calls changed what the device believes is set
}

// ===================================================================================================
// Raw Direct3D 11: the device's generated fixed-function shaders, its constant bytes as a template per
// colour, blend and depth state objects of our own.

class RawD3D11Draws
{
public:
    explicit RawD3D11Draws(DeviceDraws& draws) : m_Context(GetD3D11Context())
    {
        GfxDeviceD3D11& device = static_cast<GfxDeviceD3D11&>(*draws.device);
        m_Vertices = MakeBuffer(kBenchmarkTriangle, sizeof(kBenchmarkTriangle), D3D11_BIND_VERTEX_BUFFER);
        m_Indices = MakeBuffer(kBenchmarkTriangleIndices, sizeof(kBenchmarkTriangleIndices), D3D11_BIND_INDEX_BUFFER);
        // The device's pair for each parity's colour: one program, whose constant bytes differ by the
        // colour. The draws go through the first parity's buffers, filled from each parity's bytes.
        RawFixedFunctionPairD3D11 parities[2];
        for (int odd = 0; odd < 2; ++odd)
        {
            m_Blend[odd] = CreateRawBlendStateD3D11(odd != 0);
            m_Depth[odd] = MakeDepthState(odd != 0);
            float world[16], color[4];
            GetDrawWorld(odd, world);
            GetDrawColor(odd, color);
            device.SetWorldMatrix(world);
            device.SetColor(color);
            parities[odd].Capture(device, 0);
            m_Constants[odd][0] = parities[odd].constants[0];
            m_Constants[odd][1] = parities[odd].constants[1];
        }
        m_OneProgram = parities[0].vertex == parities[1].vertex && parities[0].pixel == parities[1].pixel;
        parities[1].Release();
        m_Pair = parities[0];
        std::memcpy(m_Projection.m_Data, device.GetDeviceProjectionMatrix(), sizeof(m_Projection.m_Data));
        device.InvalidateState();
    }
    ~RawD3D11Draws()
    {
        for (IUnknown* object : {static_cast<IUnknown*>(m_Vertices), static_cast<IUnknown*>(m_Indices),
                                 static_cast<IUnknown*>(m_Blend[0]), static_cast<IUnknown*>(m_Blend[1]),
                                 static_cast<IUnknown*>(m_Depth[0]), static_cast<IUnknown*>(m_Depth[1])})
            if (object != nullptr)
                object->Release();
        m_Pair.Release();
    }
    bool IsReady() const
    {
        return m_OneProgram && m_Pair.IsReady() && m_Vertices != nullptr && m_Indices != nullptr &&
               m_Blend[0] != nullptr && m_Blend[1] != nullptr && m_Depth[0] != nullptr && m_Depth[1] != nullptr;
    }
    void Frame()
    {
        m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_Pair.Bind(m_Context);
        RawFixedFunctionPairD3D11& pair = m_Pair;
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const int odd = i & 1;
            m_Context->OMSetBlendState(m_Blend[odd], nullptr, 0xFFFFFFFF);
            m_Context->OMSetDepthStencilState(m_Depth[odd], 0);
            // The draw's colour (its parity's bytes), then its matrices.
            std::copy(m_Constants[odd][0].begin(), m_Constants[odd][0].end(), pair.constants[0].begin());
            std::copy(m_Constants[odd][1].begin(), m_Constants[odd][1].end(), pair.constants[1].begin());
            Matrix4x4f world, mvp;
            GetDrawWorld(i, world.m_Data);
            MultiplyMatrices4x4(m_Projection, world, mvp);
            std::memcpy(pair.constants[0].data() + pair.mvpOffset, mvp.m_Data, 64);
            if (pair.mvOffset >= 0)
                std::memcpy(pair.constants[0].data() + pair.mvOffset, world.m_Data, 64);
            pair.Upload(m_Context);
            const UINT stride = 12, offset = 0;
            m_Context->IASetVertexBuffers(0, 1, &m_Vertices, &stride, &offset);
            m_Context->IASetIndexBuffer(m_Indices, DXGI_FORMAT_R16_UINT, 0);
            m_Context->DrawIndexed(3, 0, 0);
        }
        WaitForD3D11GPU();
    }

private:
    static ID3D11Buffer* MakeBuffer(const void* data, UINT size, UINT bind)
    {
        const D3D11_BUFFER_DESC desc = {size, D3D11_USAGE_IMMUTABLE, bind, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
        ID3D11Buffer* buffer = nullptr;
        GetD3D11Device()->CreateBuffer(&desc, &initial, &buffer);
        return buffer;
    }
    static ID3D11DepthStencilState* MakeDepthState(bool always)
    {
        D3D11_DEPTH_STENCIL_DESC desc = {};
        desc.DepthEnable = TRUE;
        desc.DepthWriteMask = always ? D3D11_DEPTH_WRITE_MASK_ZERO : D3D11_DEPTH_WRITE_MASK_ALL;
        desc.DepthFunc = always ? D3D11_COMPARISON_ALWAYS : D3D11_COMPARISON_LESS_EQUAL;
        ID3D11DepthStencilState* state = nullptr;
        GetD3D11Device()->CreateDepthStencilState(&desc, &state);
        return state;
    }

    ID3D11DeviceContext* m_Context;
    ID3D11Buffer* m_Vertices = nullptr;
    ID3D11Buffer* m_Indices = nullptr;
    ID3D11BlendState* m_Blend[2] = {};
    ID3D11DepthStencilState* m_Depth[2] = {};
    RawFixedFunctionPairD3D11 m_Pair;
    std::vector<UInt8> m_Constants[2][2]; // per parity, per stage: the bytes the device prepared
    bool m_OneProgram = false;
    Matrix4x4f m_Projection;
};

void BM_D3D11RawDraws(benchmark::State& state)
{
    if (UseDirect(s_D3D11, CreateD3D11Device) == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    RawD3D11Draws raw(s_D3D11.direct);
    if (!raw.IsReady())
    {
        state.SkipWithError("the device's fixed-function shaders were not made");
        return;
    }
    RunFrames(state, [&] { raw.Frame(); });
    s_D3D11.real->InvalidateState();
}

void BM_D3D9DeviceDirectDraws(benchmark::State& state)
{
    RunDirectDraws(state, s_D3D9, CreateD3D9Device, WaitForD3D9GPU);
}
void BM_D3D9DeviceThreadedDraws(benchmark::State& state)
{
    RunThreadedDraws(state, s_D3D9, CreateD3D9Device, WaitForD3D9GPU);
}
void BM_D3D11DeviceDirectDraws(benchmark::State& state)
{
    RunDirectDraws(state, s_D3D11, CreateD3D11Device, WaitForD3D11GPU);
}
void BM_D3D11DeviceThreadedDraws(benchmark::State& state)
{
    RunThreadedDraws(state, s_D3D11, CreateD3D11Device, WaitForD3D11GPU);
}

// Per device: direct, raw, then the threaded client (see above).
BENCHMARK(BM_D3D9DeviceDirectDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3D9RawDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3D9DeviceThreadedDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3D11DeviceDirectDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3D11RawDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3D11DeviceThreadedDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Set up as the player sets itself up before measuring; the Direct3D 11 device reads its feature-level
    // options from the engine's command line.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    SetupArgv(argc, argv);
    // Mesa's software rasterizer draws on the thread that flushes, not on a pool of its own: otherwise a
    // frame's time swings with how much of the machine other work leaves its pool (from 11 ms to 60 ms
    // here). An LP_NUM_THREADS of the caller's stays.
    setenv("LP_NUM_THREADS", "0", 0);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The devices stay: the clients' worker threads own them. Under Wine the wineserver kills a process
    // whose Direct3D worker threads do not stop in time at its exit, so the program leaves directly.
    std::fflush(nullptr);
    _exit(0);
}
