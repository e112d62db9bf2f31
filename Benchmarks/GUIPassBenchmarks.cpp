// An OnGUI pass of 100 labels and 100 buttons from C# (the GUI manager's repaint: the layout call and
// the repaint call, through the real runtime and the built-in resources the sample game's build writes)
// against the same 200 rects drawn as quads with DrawGUITexture, on llvmpipe, in one run; and that pass
// against the same controls placed by GUILayout. The counters give each side's milliseconds per pass
// and its draw calls.

#include "Benchmarks/BenchmarkGLDevice.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
const int kGUIControls = 200;

// Control i's rect, as TestGame.GUIBenchmark lays its grid out.
Rectf GUIBenchmarkCell(int i)
{
    return Rectf(4.0f + 62.0f * float(i % 10), 4.0f + 23.0f * float(i / 10), 60, 22);
}

// What the player's start-up gives the GUI: the built-in resources of the sample game's data folder, the
// texture resolver and built-in textures, a screen, the shader mapper and the GUI manager; made once.
// The OpenGL device is made current first: the textures loaded here are uploaded to the current device, and
// an earlier benchmark of the run may have left another one current (its buttons then drew untextured).
bool StartGUI()
{
    static const bool started = []
    {
        GfxDevice* device = GetBenchmarkGLDevice();
        if (device == nullptr || !StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
            return false;
        SetGfxDevice(device);
        static TestPersistentManager persistent;
        persistent.SetPathRemap(kResourcePath, SAMPLE_GAME_DATA_FOLDER "/Resources/zelta default resources");
        GetBuiltinResourceManager().RegisterBuiltinResources();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, Object::Produce<ScriptMapper>());
        SetTextureRefResolver(ResolveTextureInstanceID);
        CreateBuiltinTextures();
        CreateScreenManager(new ScreenManager());
        GetScreenManager().SetCurrentSize(kBenchmarkWindowWidth, kBenchmarkWindowHeight);
        InitializeGUI();
        return GetGUITextureClipMaterial() != nullptr;
    }();
    return started;
}

// Milliseconds of `passes` calls of draw, each followed by the device finishing its work; the draw calls
// of one.
template <typename Draw> double TimePasses(int passes, int& drawCalls, Draw draw)
{
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.active = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
    {
        const int before = stats.drawCalls;
        draw();
        GetGfxDevice().FinishRendering();
        drawCalls = stats.drawCalls - before;
    }
    stats.active = false;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A game object whose behaviour runs the test game's script of that class in every GUI pass.
GameObject& AddGUIBehaviour(const char* className)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames(className, "TestGame", kTestGameAssembly);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScriptManager::RegisterRuntimeScript(*script);
    GameObject& gameObject = CreateGameObjectWithHideFlags(className, true, 0, {"Transform"});
    AddComponent(gameObject, ClassID(MonoBehaviour), script);
    return gameObject;
}

void BM_GUIPassAgainstDrawGUITextureQuads(benchmark::State& state)
{
    if (!StartGUI())
    {
        state.SkipWithError("the script runtime, the OpenGL device or the built-in resources are missing");
        return;
    }
    // Other benchmarks of the run make devices of their own current, or none.
    SetGfxDevice(GetBenchmarkGLDevice());
    GameObject& gameObject = AddGUIBehaviour("GUIBenchmark");
    Texture2D* button = GetBuiltinResourceManager().GetResource<Texture2D>("GameSkin/button.png");
    Material* material = GetGUITextureClipMaterial();

    // Both a few times untimed: the runtime compiles the script, the font renders its glyphs, the driver
    // its programs.
    const int passes = 50;
    int guiDrawCalls = 0, quadDrawCalls = 0;
    auto guiPass = [] { GetGUIManager().Repaint(); };
    auto quadPass = [&]
    {
        for (int i = 0; i < kGUIControls; ++i)
            DrawGUITextureFullRect(GUIBenchmarkCell(i), button, ColorRGBA32(255, 255, 255, 255), material);
    };
    TimePasses(5, guiDrawCalls, guiPass);
    TimePasses(5, quadDrawCalls, quadPass);
    double guiMilliseconds = 0.0, quadMilliseconds = 0.0;
    for (auto _ : state)
    {
        guiMilliseconds += TimePasses(passes, guiDrawCalls, guiPass);
        quadMilliseconds += TimePasses(passes, quadDrawCalls, quadPass);
    }
    const double measured = double(state.iterations()) * passes;
    state.counters["gui_pass_ms"] = guiMilliseconds / measured;
    state.counters["quads_ms"] = quadMilliseconds / measured;
    state.counters["gui_over_quads"] = quadMilliseconds > 0.0 ? guiMilliseconds / quadMilliseconds : 0.0;
    state.counters["gui_draw_calls"] = guiDrawCalls;
    state.counters["quad_draw_calls"] = quadDrawCalls;
    DestroyObjectHighLevel(&gameObject);
}
BENCHMARK(BM_GUIPassAgainstDrawGUITextureQuads)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same 200 controls placed by GUILayout (TestGame.GUILayoutBenchmark: the layout pass measures and
// places them in the Layout event, the repaint takes their rectangles) against the fixed-rect pass above,
// each a GUI manager repaint with only its behaviour enabled.
void BM_GUILayoutPassAgainstFixedRectPass(benchmark::State& state)
{
    if (!StartGUI())
    {
        state.SkipWithError("the script runtime, the OpenGL device or the built-in resources are missing");
        return;
    }
    SetGfxDevice(GetBenchmarkGLDevice());
    GameObject& fixed = AddGUIBehaviour("GUIBenchmark");
    GameObject& laidOut = AddGUIBehaviour("GUILayoutBenchmark");
    MonoBehaviour& fixedBehaviour = *fixed.QueryComponent<MonoBehaviour>();
    MonoBehaviour& laidOutBehaviour = *laidOut.QueryComponent<MonoBehaviour>();
    // The GUI manager runs every enabled GUI behaviour: one side's alone at a time.
    auto only = [](MonoBehaviour& on, MonoBehaviour& off)
    {
        off.SetEnabled(false);
        on.SetEnabled(true);
    };
    auto repaint = [] { GetGUIManager().Repaint(); };
    const int passes = 50;
    int fixedDrawCalls = 0, layoutDrawCalls = 0;
    only(fixedBehaviour, laidOutBehaviour);
    TimePasses(5, fixedDrawCalls, repaint);
    only(laidOutBehaviour, fixedBehaviour);
    TimePasses(5, layoutDrawCalls, repaint);
    double fixedMilliseconds = 0.0, layoutMilliseconds = 0.0;
    for (auto _ : state)
    {
        only(fixedBehaviour, laidOutBehaviour);
        fixedMilliseconds += TimePasses(passes, fixedDrawCalls, repaint);
        only(laidOutBehaviour, fixedBehaviour);
        layoutMilliseconds += TimePasses(passes, layoutDrawCalls, repaint);
    }
    const double measured = double(state.iterations()) * passes;
    state.counters["fixed_rect_pass_ms"] = fixedMilliseconds / measured;
    state.counters["layout_pass_ms"] = layoutMilliseconds / measured;
    state.counters["layout_over_fixed"] =
        fixedMilliseconds > 0.0 ? layoutMilliseconds / fixedMilliseconds : 0.0;
    state.counters["fixed_draw_calls"] = fixedDrawCalls;
    state.counters["layout_draw_calls"] = layoutDrawCalls;
    DestroyObjectHighLevel(&laidOut);
    DestroyObjectHighLevel(&fixed);
}
BENCHMARK(BM_GUILayoutPassAgainstFixedRectPass)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
