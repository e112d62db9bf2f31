// Mesh.vertices from C#: 65,000 vertices set on a mesh and read back, against a memcpy of the same
// bytes each way, in one run. The ratio is what the binding costs over moving the bytes.
//
// The getter must return a new array, which the script runtime takes from freshly mapped pages for an
// array this large; so the run also times plain code getting an array's worth of fresh pages from the
// system (mapped, zeroed, filled with a copy, unmapped), the part of the ratio no binding can avoid. On a
// machine whose page faults are dear it, not the copying, sets the ratio's floor.

#include "Benchmarks/ScriptMethodTiming.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace
{
const int kMeshVertexCount = 65000;
const int kVertexPairCount = 200;

MonoObject* InvokeMeshBenchmark(const char* method, void** arguments, int count)
{
    MonoObject* result = nullptr;
    InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "MeshBenchmark", method, arguments, count, &result);
    return result;
}

double TimeScriptPairs(MonoObject* mesh, MonoObject* vertices, int pairs)
{
    void* arguments[] = {mesh, vertices, &pairs};
    return TimeScriptMethod("MeshBenchmark", "SetGetPairs", arguments, 3);
}

double TimeScriptAllocations(int pairs)
{
    int length = kMeshVertexCount;
    void* arguments[] = {&length, &pairs};
    return TimeScriptMethod("MeshBenchmark", "AllocateArrays", arguments, 2);
}

double TimeMemcpyPairs(int pairs)
{
    std::vector<Vector3f> managed(kMeshVertexCount, Vector3f(1, 2, 3)), native(kMeshVertexCount);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i)
    {
        std::memcpy(native.data(), managed.data(), kMeshVertexCount * sizeof(Vector3f));
        benchmark::ClobberMemory();
        std::memcpy(managed.data(), native.data(), kMeshVertexCount * sizeof(Vector3f));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeFreshPageArrays(int pairs)
{
    const size_t bytes = kMeshVertexCount * sizeof(Vector3f);
    std::vector<Vector3f> vertices(kMeshVertexCount, Vector3f(1, 2, 3));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i)
    {
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return 0.0;
        std::memset(pages, 0, bytes);
        std::memcpy(pages, vertices.data(), bytes);
        benchmark::ClobberMemory();
        munmap(pages, bytes);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MeshVerticesSetGetAgainstMemcpy(benchmark::State& state)
{
    if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    MonoObject* mesh = InvokeMeshBenchmark("NewMesh", nullptr, 0);
    int vertexCount = kMeshVertexCount;
    void* countArgument[] = {&vertexCount};
    MonoObject* vertices = InvokeMeshBenchmark("Vertices", countArgument, 1);
    if (mesh == nullptr || vertices == nullptr)
    {
        state.SkipWithError("the script did not make its mesh");
        return;
    }
    // Once untimed, so that the runtime has compiled the loop and the mesh has its size.
    TimeScriptPairs(mesh, vertices, 1);
    double bindingSeconds = 0.0;
    double memcpySeconds = 0.0;
    double allocationSeconds = 0.0;
    double freshPagesSeconds = 0.0;
    for (auto _ : state)
    {
        bindingSeconds += TimeScriptPairs(mesh, vertices, kVertexPairCount);
        memcpySeconds += TimeMemcpyPairs(kVertexPairCount);
        allocationSeconds += TimeScriptAllocations(kVertexPairCount);
        freshPagesSeconds += TimeFreshPageArrays(kVertexPairCount);
    }
    const double pairs = double(state.iterations()) * kVertexPairCount;
    state.counters["binding_us_per_pair"] = bindingSeconds * 1e6 / pairs;
    state.counters["memcpy_us_per_pair"] = memcpySeconds * 1e6 / pairs;
    // The getter returns a new managed array each call; its allocation alone, for reading the ratio.
    state.counters["new_array_us_per_pair"] = allocationSeconds * 1e6 / pairs;
    state.counters["fresh_pages_array_us_per_pair"] = freshPagesSeconds * 1e6 / pairs;
    state.counters["binding_over_memcpy"] = memcpySeconds > 0.0 ? bindingSeconds / memcpySeconds : 0.0;
    // The binding against plain code doing the same work: one block copied in, a fresh array filled out.
    state.counters["binding_over_fresh_pages"] =
        freshPagesSeconds > 0.0 ? bindingSeconds / (freshPagesSeconds + memcpySeconds / 2.0) : 0.0;
    DestroyObjectHighLevel(GetCachedPtrFromScriptingWrapper(mesh));
}
BENCHMARK(BM_MeshVerticesSetGetAgainstMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
