// The engine's labelled allocation against the C run time's malloc/free on the same work: a fixed
// pseudo-random sequence of small sizes (8 to 512 bytes), allocated as a batch and released in a
// fixed shuffled order.
#include "Runtime/Allocator/MemoryMacros.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Times two allocators on identical work. GetWorkload builds the sizes and release order for a
// batch once and caches them, and RunBatches replays them through the pair of callables each
// benchmark supplies. Both benchmarks therefore share one Workload per batch size, and building it
// falls outside the timed loop.
struct Workload
{
    std::vector<size_t> sizes;
    // A permutation of 0 to batch - 1 that indexes the blocks in allocation order, so each block
    // is released exactly once.
    std::vector<size_t> releaseOrder;
};

const Workload& GetWorkload(size_t batch)
{
    // One slot per batch size, so batch must not exceed 8192. The vector is never resized, which
    // keeps the returned references valid.
    static std::vector<Workload> s_Workloads(8192 + 1);
    Workload& workload = s_Workloads[batch];
    if (workload.sizes.empty())
    {
        std::mt19937 random(20261213);
        for (size_t i = 0; i < batch; ++i)
            workload.sizes.push_back(8 + random() % (512 - 8 + 1));
        for (size_t i = 0; i < batch; ++i)
            workload.releaseOrder.push_back(i);
        std::shuffle(workload.releaseOrder.begin(), workload.releaseOrder.end(), random);
    }
    return workload;
}

template <typename Allocate, typename Release>
void RunBatches(benchmark::State& state, Allocate allocate, Release release)
{
    const Workload& workload = GetWorkload(size_t(state.range(0)));
    // Sized before timing starts, so the loop itself only calls the two callables.
    std::vector<void*> blocks(workload.sizes.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < workload.sizes.size(); ++i)
            blocks[i] = allocate(workload.sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (size_t index : workload.releaseOrder)
            release(blocks[index]);
    }
    // One item is an allocation together with its release.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(workload.sizes.size()));
}

void BM_EngineMallocFree(benchmark::State& state)
{
    RunBatches(
        state,
        [](size_t size) { return malloc_internal(size, kDefaultMemoryAlignment, kMemDefault, 0, "", 0); },
        [](void* block) { free_alloc_internal(block, kMemDefault); });
}

void BM_GlibcMallocFree(benchmark::State& state)
{
    RunBatches(
        state, [](size_t size) { return malloc(size); }, [](void* block) { free(block); });
}
} // namespace

BENCHMARK(BM_EngineMallocFree)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_GlibcMallocFree)->Arg(16)->Arg(256)->Arg(4096);
