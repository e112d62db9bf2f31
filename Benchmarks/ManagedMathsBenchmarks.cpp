// The engine assembly's value types against plain arithmetic: 1,000,000 vector and quaternion
// operations from C# (250,000 steps of a vector sum, a vector scaled, a rotation composed and a vector
// rotated) against the same sums written out on float locals, in one run. The ratio is what the
// value types' calls and copies cost over the arithmetic itself.

#include "Benchmarks/ScriptMethodTiming.h"

#include <benchmark/benchmark.h>

namespace
{
const int kOperationsPerStep = 4;
const int kStepCount = 1000000 / kOperationsPerStep;

// Seconds that TestGame.MathsBenchmark.<method>(steps) takes.
double TimeMathsLoop(const char* method, int steps)
{
    void* arguments[] = {&steps};
    return TimeScriptMethod("MathsBenchmark", method, arguments, 1);
}

void BM_ValueTypeOperationsAgainstFloatLocals(benchmark::State& state)
{
    if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    // Both loops once untimed, so that the runtime has compiled them.
    TimeMathsLoop("ValueTypeOperations", 1000);
    TimeMathsLoop("FloatLocalOperations", 1000);
    double valueTypeSeconds = 0.0;
    double floatSeconds = 0.0;
    for (auto _ : state)
    {
        valueTypeSeconds += TimeMathsLoop("ValueTypeOperations", kStepCount);
        floatSeconds += TimeMathsLoop("FloatLocalOperations", kStepCount);
    }
    const double operations = double(state.iterations()) * kStepCount * kOperationsPerStep;
    state.counters["value_types_ns_per_operation"] = valueTypeSeconds * 1e9 / operations;
    state.counters["float_locals_ns_per_operation"] = floatSeconds * 1e9 / operations;
    state.counters["value_types_over_float_locals"] =
        floatSeconds > 0.0 ? valueTypeSeconds / floatSeconds : 0.0;
}
BENCHMARK(BM_ValueTypeOperationsAgainstFloatLocals)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
