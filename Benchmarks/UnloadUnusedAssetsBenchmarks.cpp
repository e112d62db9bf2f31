// UnloadUnusedAssets over 20,000 objects: 1,000 game objects, each with a transform, a mesh renderer of
// 16 materials and a script behaviour whose field holds the same 16 materials in an array. With script
// references the pass also walks every behaviour's managed instance and the statics; without, the
// behaviours are visited by their serialized fields. Both keep every object, so each iteration does the
// same work. The runtime and the test game's scripts come from the MonoTests' data folder.

#include "Benchmarks/QuietStandardOutput.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Renderer/Renderer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kHolderCount = 1000;
const int kMaterialsPerHolder = 16;

// The scene, made once for both benchmarks.
bool MakeHeldScene()
{
    static const bool made = []
    {
        if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
            return false;
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames("AssetHolder", "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoClass* engineObjectClass = ClassIDToScriptingClassFromManager(0);
        for (int holder = 0; holder < kHolderCount; ++holder)
        {
            GameObject& gameObject =
                CreateGameObjectWithHideFlags("Holder", true, 0, {"Transform", "MeshRenderer"});
            MonoBehaviour* behaviour =
                static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID(MonoBehaviour), script));
            Renderer& renderer = *gameObject.QueryComponent<Renderer>();
            renderer.SetMaterialCount(kMaterialsPerHolder);
            std::vector<Object*> materials;
            for (int i = 0; i < kMaterialsPerHolder; ++i)
            {
                materials.push_back(Object::Produce(ClassID(Material)));
                renderer.SetMaterial(PPtr<Material>::FromInstanceID(materials.back()->GetInstanceID()), i);
            }
            void* arguments[] = {behaviour->GetInstance(),
                                 ObjectListToScriptingArray(materials, engineObjectClass)};
            if (!InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "AssetHolder", "HoldAllInField",
                                           arguments, 2))
                return false;
        }
        return true;
    }();
    return made;
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    if (!MakeHeldScene())
    {
        state.SkipWithError("the script runtime or the scene did not start");
        return;
    }
    const bool includeScriptReferences = state.range(0) != 0;
    QuietStandardOutput quiet;
    for (auto _ : state)
        UnloadUnusedAssets(includeScriptReferences);
    state.SetLabel(includeScriptReferences ? "with script references" : "without script references");
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace
