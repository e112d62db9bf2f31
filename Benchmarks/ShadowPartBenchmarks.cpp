// The two parts of the shadow scene's sun frame with hard shadows (forward path), each against plain
// OpenGL doing the least the part has to do, on llvmpipe; the goal for each is at most 1.5 times its
// baseline.
//
// The shadow-map pass: the engine's pass for the sun (casters culled and drawn with their shadow caster
// passes into a temporary depth map), against the same ground and cubes drawn depth-only, one draw each,
// by a trivial program into a depth texture of the same size from the same light view.
//
// The screen-space shadow collection: the forward loop collects inside the frame with nothing to call it
// alone, so its time is the frame's with the collection less the frame's without it (the device said to
// have no collector pass, so receivers read the sun's map themselves); against one full-screen quad drawn
// by a trivial program into a colour and depth target the size of the camera's view, cleared first as the
// collection's target is; and against the collection's own work in plain OpenGL: the same receivers drawn
// one by one with a program that looks the map up per pixel into that target. The full-screen pass is
// what a collection from a depth texture would cost once the depth is there; the forward path has none.
//
// Each reports its time per pass on the clock and in processor time; each baseline reports the engine
// part's times over its own ("engineOverBaseline", "processEngineOverBaseline") when the part ran before
// it in the same run.

#include "BenchmarkPassTimer.h"
#include "PlainGLPasses.h"
#include "ShadowBenchmarkScene.h"

#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// What one run of the engine's pass made: the map's size and the sun's world-to-shadow matrix.
struct SunShadowMap
{
    int width = 0;
    int height = 0;
    Matrix4x4f worldToShadow;
};

// Runs the pass once to warm, then once an iteration; its time per pass.
template <class Pass> PassTime TimePasses(benchmark::State& state, Pass pass)
{
    pass();
    PassTimer timer;
    timer.Start();
    for (auto _ : state)
        pass();
    timer.Stop();
    return timer.PerPass(state.iterations());
}

// The pass's time as counters, with its ratios to the engine part's time when that was measured before
// in the run (engine non-null and non-zero).
void ReportPassTime(benchmark::State& state, const PassTime& time, const PassTime* engine = nullptr)
{
    state.counters["msPerPass"] = time.milliseconds;
    state.counters["processMsPerPass"] = time.processMilliseconds;
    if (engine == nullptr || engine->milliseconds <= 0.0)
        return;
    state.counters["engineOverBaseline"] = engine->milliseconds / time.milliseconds;
    state.counters["processEngineOverBaseline"] = engine->processMilliseconds / time.processMilliseconds;
}

// The engine's figures of the run, for the ratios the baselines report; zero until measured.
PassTime s_ShadowMapPass;
PassTime s_Collection;

// The scene lit by the sun with hard shadows on the forward path, one frame drawn; null (reported) when
// the scene could not be made.
ShadowScene* PrepareSunShadowScene(benchmark::State& state)
{
    ShadowScene& scene = GetShadowScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the OpenGL device or the built-in shaders are missing");
        return nullptr;
    }
    scene.Use();
    scene.SetLighting(ShadowScene::kLitBySun, 1, Camera::kRenderPathForward);
    scene.RenderFrame();
    return &scene;
}

// The engine's shadow-map pass for the sun, as the forward loop runs it; the map goes back to the pool.
bool RenderSunShadowMap(ShadowScene& scene, const MinMaxAABB& receivers, SunShadowMap& out)
{
    ShadowCullData data;
    SetupShadowCullData(*scene.camera, scene.camera->GetGameObject().GetComponent<Transform>().GetPosition(),
                        data);
    SetShadowKeywords(kLightDirectional, 1, false, false);
    Matrix4x4f cascades[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMap(data, receivers, false, *scene.sun, cascades);
    SetShadowsOffKeywords();
    if (map == nullptr)
        return false;
    out.width = map->GetDataWidth();
    out.height = map->GetDataHeight();
    out.worldToShadow = cascades[0];
    GetRenderTexturePool().ReleaseTemporary(map);
    GetGfxDevice().FinishRendering();
    return true;
}

// The scene prepared as PrepareSunShadowScene does, and the sun's map as the engine renders it; null
// (reported) when either could not be made.
ShadowScene* PrepareSunShadowMap(benchmark::State& state, SunShadowMap& map)
{
    ShadowScene* scene = PrepareSunShadowScene(state);
    if (scene == nullptr || RenderSunShadowMap(*scene, scene->SceneBounds(), map))
        return scene;
    state.SkipWithError("the engine rendered no shadow map");
    return nullptr;
}

void BM_ShadowMapPass(benchmark::State& state)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    SunShadowMap map;
    ShadowScene* scene = PrepareSunShadowMap(state, map);
    if (scene == nullptr)
        return;
    const MinMaxAABB receivers = scene->SceneBounds();
    s_ShadowMapPass = TimePasses(state, [&] { RenderSunShadowMap(*scene, receivers, map); });
    ReportPassTime(state, s_ShadowMapPass);
    state.counters["mapSize"] = map.width;
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
}
BENCHMARK(BM_ShadowMapPass)->Unit(benchmark::kMillisecond)->Iterations(20);

const char* const kDepthOnlyVertexShader = "uniform mat4 mvp;\n"
                                           "attribute vec3 position;\n"
                                           "void main() { gl_Position = mvp * vec4(position, 1.0); }\n";
const char* const kDepthOnlyFragmentShader = "void main() {}\n";

// The scene's ground and cubes drawn depth-only into a depth texture of the map's size from the sun's
// view, one draw each, by plain OpenGL; Draw is one pass.
class PlainDepthOnlyScene
{
public:
    // False when the program or the target could not be made.
    bool Create(ShadowScene& scene, const SunShadowMap& map)
    {
        m_Map = map;
        // The light's clip space: the map's texture space (0..1) taken back to -1..1.
        Matrix4x4f toClip;
        toClip.SetIdentity();
        for (int i = 0; i < 3; ++i)
        {
            toClip.Get(i, i) = 2.0f;
            toClip.Get(i, 3) = -1.0f;
        }
        MultiplyMatrices4x4(toClip, map.worldToShadow, m_LightClip);
        for (MeshRenderer* renderer : scene.renderers)
            m_Worlds.push_back(renderer->GetGameObject().GetComponent<Transform>().GetLocalToWorldMatrix());
        m_Program = CreatePlainGLProgram(kDepthOnlyVertexShader, kDepthOnlyFragmentShader);
        if (m_Program == 0 || !CreatePlainGLTarget(map.width, map.height, false, m_Target))
            return false;
        m_Meshes[0] = CreatePlainGLMesh(*scene.ground);
        m_Meshes[1] = CreatePlainGLMesh(*scene.cube);
        m_MvpLocation = gGL.GetUniformLocation(m_Program, "mvp");
        m_Position = GLuint(gGL.GetAttribLocation(m_Program, "position"));
        return true;
    }

    // The program, its one vertex array and the draw state; Draw may then run any number of times.
    void Bind()
    {
        DisablePlainGLVertexArrays();
        gGL.UseProgram(m_Program);
        gGL.EnableVertexAttribArray(m_Position);
        SetPlainGLDrawState(true);
    }

    void Draw()
    {
        gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
        gGL.Viewport(0, 0, m_Map.width, m_Map.height);
        gGL.ClearDepth(1.0);
        gGL.Clear(GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < m_Worlds.size(); ++i)
        {
            if (i < 2)
                BindPlainGLMesh(m_Meshes[i], m_Position);
            Matrix4x4f objectClip;
            MultiplyMatrices4x4(m_LightClip, m_Worlds[i], objectClip);
            gGL.UniformMatrix4fv(m_MvpLocation, 1, GL_FALSE, objectClip.GetPtr());
            gGL.DrawElements(GL_TRIANGLES, GetMesh(i).indexCount, GL_UNSIGNED_INT, nullptr);
        }
        gGL.Finish();
    }

    GLuint GetDepthTexture() const { return m_Target.depth; }
    // The scene's renderers in order: their world matrices and meshes.
    const std::vector<Matrix4x4f>& GetWorlds() const { return m_Worlds; }
    const PlainGLMesh& GetMesh(size_t renderer) const { return m_Meshes[renderer == 0 ? 0 : 1]; }

    ~PlainDepthOnlyScene()
    {
        gGL.DisableVertexAttribArray(m_Position);
        gGL.UseProgram(0);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        for (PlainGLMesh& mesh : m_Meshes)
            DeletePlainGLMesh(mesh);
        DeletePlainGLTarget(m_Target);
        if (m_Program != 0)
            gGL.DeleteProgram(m_Program);
    }

private:
    SunShadowMap m_Map;
    Matrix4x4f m_LightClip;
    std::vector<Matrix4x4f> m_Worlds; // the ground first, then the cubes
    GLuint m_Program = 0;
    PlainGLTarget m_Target;
    PlainGLMesh m_Meshes[2];
    GLint m_MvpLocation = -1;
    GLuint m_Position = 0;
};

void BM_ShadowMapDepthOnlyBaseline(benchmark::State& state)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    SunShadowMap map;
    ShadowScene* scene = PrepareSunShadowMap(state, map);
    if (scene == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    PassTime time;
    {
        PlainDepthOnlyScene depthOnly;
        if (!depthOnly.Create(*scene, map))
        {
            state.SkipWithError("the plain depth-only program or target could not be made");
            return;
        }
        depthOnly.Bind();
        time = TimePasses(state, [&] { depthOnly.Draw(); });
    }
    device.InvalidateState();

    ReportPassTime(state, time, &s_ShadowMapPass);
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
}
BENCHMARK(BM_ShadowMapDepthOnlyBaseline)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first half of the iterations draw frames with the collection, the second half without, each half
// after a frame that is not timed (it makes the receivers' variants); the part's time is the difference
// of the halves' means. Alternating frame by frame would time each frame after the other kind's.
void BM_ShadowCollectionInFrame(benchmark::State& state)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    ShadowScene* scene = PrepareSunShadowScene(state);
    if (scene == nullptr)
        return;
    GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasShadowCollectorPass)
    {
        state.SkipWithError("the device has no shadow collector pass");
        return;
    }
    const int64_t half = state.max_iterations / 2;
    PassTimer frames[2]; // without, with the collection
    int draws[2] = {};
    int64_t iteration = 0;
    for (auto _ : state)
    {
        const bool collect = iteration++ < half;
        if (caps.hasShadowCollectorPass != collect || iteration == 1)
        {
            caps.hasShadowCollectorPass = collect;
            draws[collect] = scene->RenderFrameCountingDraws();
        }
        frames[collect].Start();
        scene->RenderFrame();
        frames[collect].Stop();
    }
    caps.hasShadowCollectorPass = true;
    const PassTime with = frames[1].PerPass(half);
    const PassTime without = frames[0].PerPass(state.iterations() - half);
    s_Collection = PassTime{with.milliseconds - without.milliseconds,
                            with.processMilliseconds - without.processMilliseconds};
    state.counters["msFrameWithCollection"] = with.milliseconds;
    state.counters["msFrameWithoutCollection"] = without.milliseconds;
    state.counters["msCollection"] = s_Collection.milliseconds;
    state.counters["processMsCollection"] = s_Collection.processMilliseconds;
    state.counters["collectionDrawCalls"] = draws[1] - draws[0];
}
BENCHMARK(BM_ShadowCollectionInFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

const char* const kFullScreenVertexShader = "attribute vec2 corner;\n"
                                            "void main() { gl_Position = vec4(corner, 0.0, 1.0); }\n";
const char* const kFullScreenFragmentShader = "void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 0.0); }\n";

void BM_FullScreenPassBaseline(benchmark::State& state)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    ShadowScene* scene = PrepareSunShadowScene(state);
    if (scene == nullptr)
        return;
    const Rectf view = scene->camera->GetPixelRect(true);
    const int width = int(view.width), height = int(view.height);

    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    PlainGLTarget target;
    const GLuint program = CreatePlainGLProgram(kFullScreenVertexShader, kFullScreenFragmentShader);
    if (program == 0 || !CreatePlainGLTarget(width, height, true, target))
    {
        state.SkipWithError("the plain full-screen program or target could not be made");
        return;
    }
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint buffer = 0;
    gGL.GenBuffers(1, &buffer);
    gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gGL.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    const GLuint corner = GLuint(gGL.GetAttribLocation(program, "corner"));
    DisablePlainGLVertexArrays();
    gGL.UseProgram(program);
    gGL.EnableVertexAttribArray(corner);
    gGL.VertexAttribPointer(corner, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    SetPlainGLDrawState(false);
    auto pass = [&]
    {
        gGL.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        gGL.Viewport(0, 0, width, height);
        gGL.ClearColor(1, 1, 1, 0);
        gGL.ClearDepth(1.0);
        gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gGL.Finish();
    };
    const PassTime time = TimePasses(state, pass);

    gGL.DisableVertexAttribArray(corner);
    gGL.UseProgram(0);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.DeleteBuffers(1, &buffer);
    DeletePlainGLTarget(target);
    gGL.DeleteProgram(program);
    device.InvalidateState();

    ReportPassTime(state, time, &s_Collection);
    state.counters["pixels"] = width * height;
}
BENCHMARK(BM_FullScreenPassBaseline)->Unit(benchmark::kMillisecond)->Iterations(50);
const char* const kPlainCollectorVertexShader = "uniform mat4 mvp;\n"
                                                "uniform mat4 modelView;\n"
                                                "uniform mat4 world;\n"
                                                "attribute vec3 position;\n"
                                                "varying vec4 worldPosition;\n"
                                                "varying float viewDepth;\n"
                                                "void main()\n"
                                                "{\n"
                                                "    vec4 p = vec4(position, 1.0);\n"
                                                "    gl_Position = mvp * p;\n"
                                                "    worldPosition = world * p;\n"
                                                "    viewDepth = -(modelView * p).z;\n"
                                                "}\n";
// One cascade's look-up, the distance fade and the depth bits, as the built-in collector writes them.
const char* const kPlainCollectorFragmentShader =
    "uniform sampler2D shadowMap;\n"
    "uniform mat4 worldToShadow;\n"
    "uniform vec4 shadowData;\n"
    "uniform float inverseFar;\n"
    "varying vec4 worldPosition;\n"
    "varying float viewDepth;\n"
    "void main()\n"
    "{\n"
    "    vec4 coord = worldToShadow * worldPosition;\n"
    "    float shadow = texture2D(shadowMap, coord.xy).r < coord.z ? shadowData.x : 1.0;\n"
    "    shadow = clamp(shadow + clamp(viewDepth * shadowData.z + shadowData.w, 0.0, 1.0), 0.0, 1.0);\n"
    "    vec2 depthBits = fract(vec2(1.0, 255.0) * (viewDepth * inverseFar));\n"
    "    depthBits.x -= depthBits.y / 255.0;\n"
    "    gl_FragColor = vec4(shadow, depthBits, 0.0);\n"
    "}\n";

// The collection's own work in plain OpenGL: the same receivers (the ground and every cube), nearest
// first, one draw each, by a program that looks the sun's map up at each pixel as the built-in collector
// pass does for one cascade, into a colour and depth target the size of the camera's view, cleared
// first. The map is drawn once beforehand by the plain depth-only pass.
void BM_ShadowCollectionPlainReceiversBaseline(benchmark::State& state)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    SunShadowMap map;
    ShadowScene* scene = PrepareSunShadowMap(state, map);
    if (scene == nullptr)
        return;
    const Camera& camera = *scene->camera;
    const Rectf view = camera.GetPixelRect(true);
    const int width = int(view.width), height = int(view.height);
    const Vector3f eye = camera.GetGameObject().GetComponent<Transform>().GetPosition();
    std::vector<size_t> order(scene->renderers.size());
    std::vector<float> distances;
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
        distances.push_back(Magnitude(scene->renderers[i]->GetWorldAABB().GetCenter() - eye));
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distances[a] < distances[b]; });

    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    PassTime time;
    {
        PlainDepthOnlyScene depthOnly;
        PlainGLTarget target;
        const GLuint program =
            CreatePlainGLProgram(kPlainCollectorVertexShader, kPlainCollectorFragmentShader);
        if (depthOnly.Create(*scene, map) && program != 0 && CreatePlainGLTarget(width, height, true, target))
        {
            depthOnly.Bind();
            depthOnly.Draw();
            const GLint mvp = gGL.GetUniformLocation(program, "mvp");
            const GLint modelView = gGL.GetUniformLocation(program, "modelView");
            const GLint world = gGL.GetUniformLocation(program, "world");
            const GLuint position = GLuint(gGL.GetAttribLocation(program, "position"));
            gGL.UseProgram(program);
            gGL.EnableVertexAttribArray(position);
            gGL.ActiveTexture(GL_TEXTURE0);
            gGL.BindTexture(GL_TEXTURE_2D, depthOnly.GetDepthTexture());
            gGL.Uniform1i(gGL.GetUniformLocation(program, "shadowMap"), 0);
            gGL.UniformMatrix4fv(gGL.GetUniformLocation(program, "worldToShadow"), 1, GL_FALSE,
                                 map.worldToShadow.GetPtr());
            const float shadowData[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // full strength, no fade
            gGL.Uniform4fv(gGL.GetUniformLocation(program, "shadowData"), 1, shadowData);
            const float inverseFar = 1.0f / camera.GetFar();
            gGL.Uniform1fv(gGL.GetUniformLocation(program, "inverseFar"), 1, &inverseFar);
            const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
            const Matrix4x4f& projection = camera.GetProjectionMatrix();
            auto pass = [&]
            {
                gGL.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
                gGL.Viewport(0, 0, width, height);
                gGL.ClearColor(1, 1, 1, 0);
                gGL.ClearDepth(1.0);
                gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                const PlainGLMesh* bound = nullptr;
                for (size_t i : order)
                {
                    const PlainGLMesh& mesh = depthOnly.GetMesh(i);
                    if (&mesh != bound)
                        BindPlainGLMesh(mesh, position);
                    bound = &mesh;
                    const Matrix4x4f& objectToWorld = depthOnly.GetWorlds()[i];
                    Matrix4x4f objectToView, objectToClip;
                    MultiplyMatrices4x4(worldToCamera, objectToWorld, objectToView);
                    MultiplyMatrices4x4(projection, objectToView, objectToClip);
                    gGL.UniformMatrix4fv(mvp, 1, GL_FALSE, objectToClip.GetPtr());
                    gGL.UniformMatrix4fv(modelView, 1, GL_FALSE, objectToView.GetPtr());
                    gGL.UniformMatrix4fv(world, 1, GL_FALSE, objectToWorld.GetPtr());
                    gGL.DrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
                }
                gGL.Finish();
            };
            time = TimePasses(state, pass);
            gGL.DisableVertexAttribArray(position);
            gGL.BindTexture(GL_TEXTURE_2D, 0);
        }
        else
            state.SkipWithError("the plain collection's programs or targets could not be made");
        gGL.UseProgram(0);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        DeletePlainGLTarget(target);
        if (program != 0)
            gGL.DeleteProgram(program);
    }
    device.InvalidateState();

    ReportPassTime(state, time, &s_Collection);
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
}
BENCHMARK(BM_ShadowCollectionPlainReceiversBaseline)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
