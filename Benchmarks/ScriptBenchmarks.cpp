// The script runtime's per-frame paths against the runtime's own call: the Update of 10,000 script
// behaviours through the behaviour list, 10,000 coroutines each yielding null once a frame, and 10,000
// bare mono_runtime_invoke calls of the same Update method. The runtime and the test game's scripts come
// from the MonoTests' data folder; it starts once in this process.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kScriptCount = 10000;
int s_BenchmarkFrame = 0;

MonoScript& BenchmarkScript(const char* className)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames(className, "TestGame", kTestGameAssembly);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *script;
}

bool StartBenchmarkRuntime(benchmark::State& state)
{
    if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
    {
        state.SkipWithError("the script runtime did not start");
        return false;
    }
    if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, Object::Produce<DelayedCallManager>());
    SetDelayedCallClock({[] { return double(s_BenchmarkFrame); }, [] { return s_BenchmarkFrame; }});
    return true;
}

// One game object with a script behaviour of the class per script; the game objects are returned.
std::vector<GameObject*> MakeScriptedObjects(const char* className, int count)
{
    MonoScript& script = BenchmarkScript(className);
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i)
    {
        GameObject& gameObject = CreateGameObjectWithHideFlags("Bench", true, 0, {});
        AddComponent(gameObject, ClassID(MonoBehaviour), &script);
        objects.push_back(&gameObject);
    }
    return objects;
}

void DestroyObjects(std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyObjectHighLevel(gameObject);
    GetDelayedCallManager().ClearAll();
}

void BM_ScriptBehaviourUpdate(benchmark::State& state)
{
    if (!StartBenchmarkRuntime(state))
        return;
    std::vector<GameObject*> objects = MakeScriptedObjects("BenchUpdate", kScriptCount);
    GetBehaviourManager().Update(); // the first run calls Start and joins the pending behaviours
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kScriptCount);
    DestroyObjects(objects);
}
BENCHMARK(BM_ScriptBehaviourUpdate)->Unit(benchmark::kMillisecond);

void BM_CoroutinesYieldingNull(benchmark::State& state)
{
    if (!StartBenchmarkRuntime(state))
        return;
    std::vector<GameObject*> objects = MakeScriptedObjects("BenchCoroutines", 1);
    MonoBehaviour* behaviour = objects[0]->QueryComponent<MonoBehaviour>();
    for (int i = 0; i < kScriptCount; ++i)
        StartCoroutineByName(*behaviour, "Loop", nullptr);
    for (auto _ : state)
    {
        ++s_BenchmarkFrame;
        GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    state.SetItemsProcessed(state.iterations() * kScriptCount);
    StopAllCoroutines(*behaviour);
    DestroyObjects(objects);
}
BENCHMARK(BM_CoroutinesYieldingNull)->Unit(benchmark::kMillisecond);

void BM_BareRuntimeInvoke(benchmark::State& state)
{
    if (!StartBenchmarkRuntime(state))
        return;
    std::vector<GameObject*> objects = MakeScriptedObjects("BenchUpdate", kScriptCount);
    std::vector<MonoObject*> instances;
    for (GameObject* gameObject : objects)
        instances.push_back(gameObject->QueryComponent<MonoBehaviour>()->GetInstance());
    MonoMethod* update = instances[0] != nullptr
                             ? GetMonoManager()
                                   .GetMethodRegistry()
                                   .GetMethod(mono_object_get_class(instances[0]), "Update")
                                   ->monoMethod
                             : nullptr;
    for (auto _ : state)
    {
        for (MonoObject* instance : instances)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(update, instance, nullptr, &exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptCount);
    DestroyObjects(objects);
}
BENCHMARK(BM_BareRuntimeInvoke)->Unit(benchmark::kMillisecond);
} // namespace
