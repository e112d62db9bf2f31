// Object::IDToPointer with 100,000 live objects against a std::unordered_map<int, Object*> holding the
// same objects, both looked up with the same IDs in the same shuffled order. Also the locked lookup
// (Object::IDToPointerThreadSafe) that other threads use.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int kLiveObjects = 100000;

struct LiveObjects
{
    std::vector<int> lookupOrder; // every live ID once, shuffled
    std::unordered_map<int, Object*> unorderedMap;

    LiveObjects()
    {
        // Once per process: the other object-model benchmarks may have started the registry already.
        InitializeObjectModelForTests();
        for (int i = 0; i < kLiveObjects; ++i)
        {
            Object* object = Object::Produce(ClassID(TextAsset));
            lookupOrder.push_back(object->GetInstanceID());
            unorderedMap.insert(std::make_pair(object->GetInstanceID(), object));
        }
        std::shuffle(lookupOrder.begin(), lookupOrder.end(), std::mt19937(12345));
    }
    // Only those still alive: the level-loading benchmarks, last in a full run, unload every object
    // nothing references, these among them.
    ~LiveObjects()
    {
        for (const std::pair<const int, Object*>& entry : unorderedMap)
            if (Object::IDToPointer(entry.first) == entry.second)
                DeleteObjectInternal(entry.second);
    }
};

LiveObjects& GetLiveObjects()
{
    static LiveObjects s_LiveObjects;
    return s_LiveObjects;
}

template <Object* (*Lookup)(int)> void LookUpEveryLiveObject(benchmark::State& state)
{
    const std::vector<int>& ids = GetLiveObjects().lookupOrder;
    for (auto _ : state)
    {
        size_t found = 0;
        for (int id : ids)
            found += Lookup(id) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

void BM_IDToPointer(benchmark::State& state)
{
    LookUpEveryLiveObject<&Object::IDToPointer>(state);
}

void BM_IDToPointerThreadSafe(benchmark::State& state)
{
    LookUpEveryLiveObject<&Object::IDToPointerThreadSafe>(state);
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const LiveObjects& live = GetLiveObjects();
    for (auto _ : state)
    {
        size_t found = 0;
        for (int id : live.lookupOrder)
        {
            std::unordered_map<int, Object*>::const_iterator it = live.unorderedMap.find(id);
            found += it != live.unorderedMap.end() && it->second != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(live.lookupOrder.size()));
}
} // namespace

BENCHMARK(BM_IDToPointer);
BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_IDToPointerThreadSafe);
