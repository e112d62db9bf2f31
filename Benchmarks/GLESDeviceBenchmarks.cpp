// 2,000 small draws with state changes between them through each OpenGL ES device (state objects, world
// matrix, colour, buffer draw; the ES 2.0 device through its generated fixed-function program) against the
// same calls made raw through the ES entry-point table, on llvmpipe through EGL's surfaceless platform into
// a 64x64 pbuffer, each iteration ending with glFinish. One run each: every benchmark makes its device and
// context and leaves the OpenGL benchmarks' device current again afterwards.
#include "Benchmarks/BenchmarkDrawScene.h"
#include "Benchmarks/BenchmarkGLDevice.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace
{
const int kESDrawsPerFrame = 2000;
const float kESIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// An ES device of one version with one small triangle buffer and two blend and depth states. The global
// capabilities and the current context are given back to the OpenGL benchmarks when it goes.
class ESBenchmarkScene
{
public:
    explicit ESBenchmarkScene(bool es2)
    {
        m_SavedCaps = GetGraphicsCaps();
        // The loader's and the device's lines would interleave with the benchmark table.
        std::fflush(stdout);
        const int savedOut = dup(1);
        std::freopen("/dev/null", "w", stdout);
        ResetGLESEntryPoints();
        if (es2)
            LoadGLES20Emulation();
        else
            LoadGLES11Emulation();
        device = es2 ? CreateGLES20GfxDevice(nullptr, 64, 64) : CreateGLES11GfxDevice(nullptr, 64, 64);
        std::fflush(stdout);
        dup2(savedOut, 1);
        close(savedOut);
        if (device == nullptr)
            return;
        device->SetViewport(0, 0, 64, 64);
        vbo = CreateBenchmarkTriangle(*device);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        CreateBenchmarkDrawStates(*device, blend, depth);
    }

    ~ESBenchmarkScene()
    {
        if (device != nullptr)
        {
            device->DeleteVBO(vbo);
            ENGINE_DELETE(device, kMemGfxDevice);
        }
        ResetGLESEntryPoints();
        GetGraphicsCaps() = m_SavedCaps;
        if (GfxDeviceGL* gl = GetBenchmarkGLDevice())
            gl->OnDeviceCreated(false);
    }

    GfxDevice* device = nullptr;
    VBO* vbo = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};

private:
    GraphicsCaps m_SavedCaps;
};

// One raw frame: for each draw the blend and depth calls, then the version's own calls for the world
// matrix and the colour, then the draw; glFinish ends the frame.
template <class SetWorldAndColor> void DrawRawESFrame(SetWorldAndColor setWorldAndColor)
{
    float world[16];
    std::copy(kESIdentity, kESIdentity + 16, world);
    for (int i = 0; i < kESDrawsPerFrame; ++i)
    {
        const int odd = i & 1;
        if (odd)
        {
            gGLES.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gGLES.glEnable(GL_BLEND);
            gGLES.glDepthFunc(GL_ALWAYS);
            gGLES.glDepthMask(GL_FALSE);
        }
        else
        {
            gGLES.glDisable(GL_BLEND);
            gGLES.glDepthFunc(GL_LEQUAL);
            gGLES.glDepthMask(GL_TRUE);
        }
        world[12] = float(i % 10) * 0.1f - 0.5f;
        const float rgba[4] = {odd ? 1.0f : 0.0f, 0.5f, 0.25f, 1.0f};
        setWorldAndColor(world, rgba);
        gGLES.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    }
    gGLES.glFinish();
}

// False, with the benchmark skipped, when the scene has no device; else its state is forgotten so that
// raw calls may follow.
bool IsESSceneReady(ESBenchmarkScene& scene, benchmark::State& state)
{
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return false;
    }
    scene.device->InvalidateState();
    return true;
}

// Binds a buffer of the triangle and one of its indices; the caller deletes both.
void BindRawESTriangle(GLuint buffers[2])
{
    gGLES.glGenBuffers(2, buffers);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gGLES.glBufferData(GL_ARRAY_BUFFER, sizeof(kBenchmarkTriangle), kBenchmarkTriangle, GL_STATIC_DRAW);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gGLES.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kBenchmarkTriangleIndices), kBenchmarkTriangleIndices,
                       GL_STATIC_DRAW);
}

void RunThroughDevice(benchmark::State& state, bool es2)
{
    ESBenchmarkScene scene(es2);
    if (!IsESSceneReady(scene, state))
        return;
    RunBenchmarkFrames(state, kESDrawsPerFrame,
                       [&]
                       {
                           DrawBenchmarkFrame(*scene.device, *scene.vbo, scene.channels, scene.blend,
                                              scene.depth, kESDrawsPerFrame);
                       });
}

void BM_GLES11DeviceDraws(benchmark::State& state)
{
    RunThroughDevice(state, false);
}
BENCHMARK(BM_GLES11DeviceDraws)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GLES11RawDraws(benchmark::State& state)
{
    ESBenchmarkScene scene(false);
    if (!IsESSceneReady(scene, state))
        return;
    GLuint buffers[2] = {};
    BindRawESTriangle(buffers);
    gGLES.glEnableClientState(GL_VERTEX_ARRAY);
    gGLES.glVertexPointer(3, GL_FLOAT, 12, nullptr);
    RunBenchmarkFrames(state, kESDrawsPerFrame,
                       []
                       {
                           DrawRawESFrame(
                               [](const float* world, const float* rgba)
                               {
                                   gGLES.glLoadMatrixf(kESIdentity);
                                   gGLES.glMultMatrixf(world);
                                   gGLES.glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
                               });
                       });
    gGLES.glDisableClientState(GL_VERTEX_ARRAY);
    gGLES.glDeleteBuffers(2, buffers);
}
BENCHMARK(BM_GLES11RawDraws)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GLES20DeviceDraws(benchmark::State& state)
{
    RunThroughDevice(state, true);
}
BENCHMARK(BM_GLES20DeviceDraws)->Unit(benchmark::kMillisecond)->Iterations(20);

// The raw frame draws with a program of the same work as the generated one: a matrix and a colour.
void BM_GLES20RawDraws(benchmark::State& state)
{
    ESBenchmarkScene scene(true);
    if (!IsESSceneReady(scene, state))
        return;
    const GLuint program = gGLES.glCreateProgram();
    GLuint vertexShader = 0, fragmentShader = 0;
    const std::string vertexText = "attribute vec4 _glesVertex;\n"
                                   "uniform highp mat4 u_mvp;\n"
                                   "void main() { gl_Position = u_mvp * _glesVertex; }\n";
    const std::string fragmentText = "uniform lowp vec4 u_color;\n"
                                     "void main() { gl_FragColor = u_color; }\n";
    gGLES.glBindAttribLocation(program, 0, "_glesVertex");
    if (!CompileAndLinkGLES20Stages(vertexText, fragmentText, program, vertexShader, fragmentShader))
    {
        state.SkipWithError("the raw program does not build");
        return;
    }
    gGLES.glUseProgram(program);
    const GLint mvp = gGLES.glGetUniformLocation(program, "u_mvp");
    const GLint color = gGLES.glGetUniformLocation(program, "u_color");
    GLuint buffers[2] = {};
    BindRawESTriangle(buffers);
    gGLES.glEnableVertexAttribArray(0);
    gGLES.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    RunBenchmarkFrames(state, kESDrawsPerFrame,
                       [&]
                       {
                           DrawRawESFrame(
                               [&](const float* world, const float* rgba)
                               {
                                   gGLES.glUniformMatrix4fv(mvp, 1, GL_FALSE, world);
                                   gGLES.glUniform4fv(color, 1, rgba);
                               });
                       });
    gGLES.glDisableVertexAttribArray(0);
    gGLES.glDeleteBuffers(2, buffers);
    gGLES.glUseProgram(0);
    gGLES.glDeleteShader(vertexShader);
    gGLES.glDeleteShader(fragmentShader);
    gGLES.glDeleteProgram(program);
}
BENCHMARK(BM_GLES20RawDraws)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
