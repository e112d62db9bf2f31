// The cost of a binding: 1,000,000 Transform.position get/set pairs from C# against as many pairs of
// internal calls of the same native signature that do nothing, in one run. The difference is what the
// binding adds (wrapper resolution, the transform's work) over the runtime's own call.

#include "Benchmarks/ScriptMethodTiming.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

namespace
{
const int kBindingPairCount = 1000000;

void EmptyPositionGet(MonoObject*, Vector3f*)
{
}

void EmptyPositionSet(MonoObject*, const Vector3f*)
{
}

// Seconds that TestGame.BindingBenchmark.<method>(transform, count) takes.
double TimeScriptLoop(const char* method, MonoObject* transform, int count)
{
    void* arguments[] = {transform, &count};
    return TimeScriptMethod("BindingBenchmark", method, arguments, 2);
}

void BM_TransformPositionBindingAgainstEmptyCall(benchmark::State& state)
{
    if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    static const bool s_Registered = []
    {
        mono_add_internal_call("TestGame.BindingBenchmark::EmptyGet", reinterpret_cast<const void*>(&EmptyPositionGet));
        mono_add_internal_call("TestGame.BindingBenchmark::EmptySet", reinterpret_cast<const void*>(&EmptyPositionSet));
        return true;
    }();
    (void)s_Registered;
    GameObject& gameObject = CreateGameObjectWithHideFlags("Bench", true, 0, {"Transform"});
    MonoObject* transform = ObjectToScriptingObject(gameObject.QueryComponent<Transform>());
    // Both loops once untimed, so that the runtime has compiled them.
    TimeScriptLoop("PositionPairs", transform, 1000);
    TimeScriptLoop("EmptyPairs", transform, 1000);
    double bindingSeconds = 0.0;
    double emptySeconds = 0.0;
    for (auto _ : state)
    {
        bindingSeconds += TimeScriptLoop("PositionPairs", transform, kBindingPairCount);
        emptySeconds += TimeScriptLoop("EmptyPairs", transform, kBindingPairCount);
    }
    const double pairs = double(state.iterations()) * kBindingPairCount;
    state.counters["binding_ns_per_pair"] = bindingSeconds * 1e9 / pairs;
    state.counters["empty_call_ns_per_pair"] = emptySeconds * 1e9 / pairs;
    state.counters["binding_over_empty"] = emptySeconds > 0.0 ? bindingSeconds / emptySeconds : 0.0;
    DestroyObjectHighLevel(&gameObject);
}
BENCHMARK(BM_TransformPositionBindingAgainstEmptyCall)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
