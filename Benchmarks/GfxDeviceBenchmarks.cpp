// Cost of one draw call (a world matrix and a buffer draw) through the threaded device client and its
// worker, against the same calls made directly on the same kind of device (the null device). Each
// iteration issues a batch of draws and then waits for the worker to finish them (FinishRendering), so
// the threaded figure covers recording, the hand-over and the replay; items per second are draws.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <benchmark/benchmark.h>

namespace
{
const int kDrawsPerBatch = 1000;

void DrawBatch(GfxDevice& device, VBO& vbo, const ChannelAssigns& channels)
{
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < kDrawsPerBatch; ++i)
    {
        world[12] = float(i);
        device.SetWorldMatrix(world);
        vbo.DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24);
    }
    device.FinishRendering();
}

void RunDraws(benchmark::State& state, GfxDevice& device)
{
    VBO* vbo = device.CreateVBO();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (auto _ : state)
        DrawBatch(device, *vbo, channels);
    device.DeleteVBO(vbo);
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}

void BM_DrawCallDirect(benchmark::State& state)
{
    NullGfxDevice device;
    RunDraws(state, device);
}
BENCHMARK(BM_DrawCallDirect)->UseRealTime();

void BM_DrawCallThreadedClient(benchmark::State& state)
{
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded);
    if (client == nullptr)
    {
        state.SkipWithError("no threaded client");
        return;
    }
    RunDraws(state, *client);
    // The client's worker destroys the null device behind it.
    DeleteWithLabel(client, kMemGfxDevice);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
BENCHMARK(BM_DrawCallThreadedClient)->UseRealTime();
} // namespace
