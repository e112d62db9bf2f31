#pragma once
// What the device draw benchmarks share: one small triangle, two blend states (opaque, alpha) and two
// depth states (less-equal with writes, always without), and the frame loop.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <benchmark/benchmark.h>

inline const float kBenchmarkTriangle[9] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, 0, 0.1f, 0};
inline const UInt16 kBenchmarkTriangleIndices[3] = {0, 1, 2};

// A buffer of the device holding the triangle and its indices.
inline VBO* CreateBenchmarkTriangle(GfxDevice& device)
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<const UInt8*>(kBenchmarkTriangle);
    data.bufferSize = sizeof(kBenchmarkTriangle);
    data.vertexCount = 3;
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(IndexBufferData{kBenchmarkTriangleIndices, 3, 1u << kPrimitiveTriangles});
    return vbo;
}

inline void CreateBenchmarkDrawStates(GfxDevice& device, const DeviceBlendState* outBlend[2],
                                      const DeviceDepthState* outDepth[2])
{
    GfxBlendState opaque, alpha;
    opaque.srcBlend = opaque.srcBlendAlpha = kBlendOne;
    opaque.dstBlend = opaque.dstBlendAlpha = kBlendZero;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    opaque.renderTargetWriteMask = alpha.renderTargetWriteMask = kColorWriteAll;
    outBlend[0] = device.CreateBlendState(opaque);
    outBlend[1] = device.CreateBlendState(alpha);
    GfxDepthState less, always;
    less.depthWrite = true;
    less.depthFunc = kFuncLEqual;
    always.depthFunc = kFuncAlways;
    outDepth[0] = device.CreateDepthState(less);
    outDepth[1] = device.CreateDepthState(always);
}

// One frame through the device: for each draw the blend and depth states alternate, the world matrix moves
// along x, the colour alternates and the triangle is drawn from its buffer; glFinish ends the frame.
inline void DrawBenchmarkFrame(GfxDevice& device, VBO& vbo, const ChannelAssigns& channels,
                               const DeviceBlendState* const blend[2], const DeviceDepthState* const depth[2],
                               int draws)
{
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < draws; ++i)
    {
        const int odd = i & 1;
        device.SetBlendState(blend[odd], 0.0f);
        device.SetDepthState(depth[odd]);
        world[12] = float(i % 10) * 0.1f - 0.5f;
        device.SetWorldMatrix(world);
        const float color[4] = {odd ? 1.0f : 0.0f, 0.5f, 0.25f, 1.0f};
        device.SetColor(color);
        vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    }
    device.FinishRendering();
}

// The first frame also builds the driver's programs for each state and is not measured; then one frame
// an iteration.
template <class Frame> void RunBenchmarkFrames(benchmark::State& state, int drawsPerFrame, Frame frame)
{
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * drawsPerFrame);
}
