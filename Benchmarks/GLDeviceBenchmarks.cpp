// 2,000 small draws with state changes between them through the OpenGL device (state objects, world
// matrix, colour, buffer draw) against the same OpenGL calls made raw through the entry-point table,
// both on llvmpipe into a 64x64 viewport of a headless window, each iteration ending with glFinish. The
// device's figure covers its caches and bookkeeping; the goal is at most 1.5 times the raw figure.
#include "Benchmarks/BenchmarkDrawScene.h"
#include "Benchmarks/BenchmarkGLDevice.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <benchmark/benchmark.h>

namespace
{
const int kGLDrawsPerFrame = 2000;

// The device, its window and one small triangle buffer, made once for both benchmarks.
struct GLBenchmarkScene
{
    GfxDeviceGL* device = nullptr;
    VBO* vbo = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};

    bool Create()
    {
        device = GetBenchmarkGLDevice();
        if (device == nullptr)
            return false;
        vbo = CreateBenchmarkTriangle(*device);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        CreateBenchmarkDrawStates(*device, blend, depth);
        return true;
    }
};

GLBenchmarkScene* GetGLBenchmarkScene()
{
    static GLBenchmarkScene* scene = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        scene = new GLBenchmarkScene();
        if (!scene->Create())
            scene = nullptr;
    }
    return scene;
}

void BM_GLDeviceDraws(benchmark::State& state)
{
    GLBenchmarkScene* scene = GetGLBenchmarkScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RunBenchmarkFrames(state, kGLDrawsPerFrame, [&] {
        DrawBenchmarkFrame(*scene->device, *scene->vbo, scene->channels, scene->blend, scene->depth,
                           kGLDrawsPerFrame);
    });
}
BENCHMARK(BM_GLDeviceDraws)->Unit(benchmark::kMillisecond);

// The calls the device makes for the same frame, made straight through the table.
void BM_GLRawDraws(benchmark::State& state)
{
    GLBenchmarkScene* scene = GetGLBenchmarkScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    scene->device->InvalidateState();
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLuint buffers[2] = {};
    gGL.GenBuffers(2, buffers);
    gGL.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gGL.BufferData(GL_ARRAY_BUFFER, sizeof(kBenchmarkTriangle), kBenchmarkTriangle, GL_STATIC_DRAW);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kBenchmarkTriangleIndices), kBenchmarkTriangleIndices,
                   GL_STATIC_DRAW);
    gGL.EnableClientState(GL_VERTEX_ARRAY);
    gGL.VertexPointer(3, GL_FLOAT, 12, nullptr);
    RunBenchmarkFrames(state, kGLDrawsPerFrame, [&] {
        for (int i = 0; i < kGLDrawsPerFrame; ++i)
        {
            const int odd = i & 1;
            if (odd)
            {
                gGL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gGL.Enable(GL_BLEND);
                gGL.DepthFunc(GL_ALWAYS);
                gGL.DepthMask(GL_FALSE);
            }
            else
            {
                gGL.Disable(GL_BLEND);
                gGL.DepthFunc(GL_LEQUAL);
                gGL.DepthMask(GL_TRUE);
            }
            world[12] = float(i % 10) * 0.1f - 0.5f;
            gGL.LoadMatrixf(view);
            gGL.MultMatrixf(world);
            const float color[4] = {odd ? 1.0f : 0.0f, 0.5f, 0.25f, 1.0f};
            gGL.Color4fv(color);
            gGL.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        gGL.Finish();
    });
    gGL.DeleteBuffers(2, buffers);
    scene->device->InvalidateState();
}
BENCHMARK(BM_GLRawDraws)->Unit(benchmark::kMillisecond);
} // namespace
