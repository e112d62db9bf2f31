// DenseHashMap against std::unordered_map on the instance-ID table's workload: 100,000 objects keyed
// by even instance IDs, looked up in an order unrelated to their insertion, for IDs present (hits)
// and absent (misses). std::unordered_map runs twice: with the instance-ID table's hash (the same
// hash for both containers) and with its own default hash (the identity for int).
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int kObjectCount = 100000;

struct HashWorkload
{
    std::vector<int> stored; // every stored ID, in the order of insertion
    std::vector<int> hits;   // the same IDs in another order
    std::vector<int> misses; // as many even IDs that no object has

    HashWorkload()
    {
        std::mt19937 random(12345);
        for (int i = 0; i < kObjectCount; ++i)
        {
            stored.push_back(-12 - 2 * i);                // run-time objects
            misses.push_back(2 + 2 * (i + kObjectCount)); // IDs of objects never loaded
        }
        std::shuffle(stored.begin(), stored.end(), random);
        hits = stored;
        std::shuffle(hits.begin(), hits.end(), random);
        std::shuffle(misses.begin(), misses.end(), random);
    }
};

const HashWorkload& GetWorkload()
{
    static HashWorkload s_Workload;
    return s_Workload;
}

void* ObjectFor(int id)
{
    return reinterpret_cast<void*>(intptr_t(id) * 16);
}

struct DenseMap : DenseHashMap<int, void*, IntegerHashFunctor>
{
    DenseMap()
    {
        set_empty_key(-1);
        set_deleted_key(-2);
    }
};
typedef std::unordered_map<int, void*, IntegerHashFunctor> UnorderedMapSameHash;
typedef std::unordered_map<int, void*> UnorderedMapDefaultHash;

template <typename Map> void Lookup(benchmark::State& state, const std::vector<int>& keys)
{
    Map map;
    for (int id : GetWorkload().stored)
        map.insert(std::make_pair(id, ObjectFor(id)));
    for (auto _ : state)
    {
        size_t found = 0;
        for (int key : keys)
            found += map.find(key) != map.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}

template <typename Map> void BM_FindHit(benchmark::State& state)
{
    Lookup<Map>(state, GetWorkload().hits);
}

template <typename Map> void BM_FindMiss(benchmark::State& state)
{
    Lookup<Map>(state, GetWorkload().misses);
}
} // namespace

BENCHMARK_TEMPLATE(BM_FindHit, DenseMap);
BENCHMARK_TEMPLATE(BM_FindHit, UnorderedMapSameHash);
BENCHMARK_TEMPLATE(BM_FindHit, UnorderedMapDefaultHash);
BENCHMARK_TEMPLATE(BM_FindMiss, DenseMap);
BENCHMARK_TEMPLATE(BM_FindMiss, UnorderedMapSameHash);
BENCHMARK_TEMPLATE(BM_FindMiss, UnorderedMapDefaultHash);
