// Loading a level of 10,000 game objects (each with a Transform, half of them children of the other
// half: 20,000 objects) through the preload manager, as the player loads levels:
//  - synchronously (the load must complete next frame, so the main thread waits for the whole read,
//    the replacement of the previous copy of the level and its integration);
//  - in the background: the main thread runs frames (one UpdatePreloading each, with 1 ms of other
//    work between them) while the loading thread reads; the longest single frame step is reported as
//    the counter "longest_stall_ms", together with the frame count. The last frame, which puts the
//    level in place (destroying the previous copy and waking 20,000 objects), is the longest by design
//    and is reported separately as "switch_ms"; "longest_other_stall_ms" is the longest of the others.
//  - a level of 1,500 spheres (6,000 objects) and an empty one alternately, 1,000 loads, as a game
//    that goes back and forth: the
//    engine's allocated total and the resident size after the tenth load and after the last are
//    reported ("allocated_after_10", "allocated_after_last", "rss_after_10", "rss_after_last", in
//    bytes), every load's operation kept to the end as an unfinalized script handle keeps it; level
//    loads give back what they took, so the two of each stay within a megabyte.
// The level file is written once to a temporary folder; each iteration replaces the level loaded by
// the previous one.

#include "Benchmarks/QuietStandardOutput.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kGameObjectCount = 10000;
const int kSphereCount = 1500;

struct LevelBenchmarkSetup
{
    ScratchFolder folder;
    // Current while levels load: a non-additive load destroys what earlier benchmarks of the run left
    // in the scene, and unloading their meshes deletes device buffers. Kept to the end of the process,
    // as buffers made on it may outlive the setup.
    NullGfxDevice& device = *new NullGfxDevice();
    std::unique_ptr<TestPersistentManager> manager;
    std::string levelPath;
    std::string spheresPath; // 1,500 game objects with a transform, a mesh filter and a renderer each
    std::string emptyLevelPath;

    LevelBenchmarkSetup()
    {
        // Other benchmarks start the object model the same way; the context's slot classes come after.
        InitializeObjectModelForTests();
        InitializeManagerContext();
        levelPath = folder.File("level1");
        {
            FixtureObjects objects;
            FixtureFile level;
            SInt32 pathID = 1;
            for (int i = 0; i < kGameObjectCount / 2; ++i)
            {
                GameObject& root = objects.MakeGameObject("Root");
                GameObject& child = objects.MakeGameObject("Child", root.QueryComponent<Transform>());
                for (GameObject* gameObject : {&root, &child})
                {
                    level.Add(pathID++, *gameObject);
                    level.Add(pathID++, *gameObject->QueryComponent<Transform>());
                }
            }
            level.Write(levelPath);
        }
        spheresPath = folder.File("level2");
        WriteRendererLevel(spheresPath, kSphereCount);
        emptyLevelPath = folder.File("level3");
        {
            FixtureObjects objects;
            FixtureFile level;
            level.Add(1, objects.MakeGameObject("Only"));
            level.Write(emptyLevelPath);
        }
        manager = std::make_unique<TestPersistentManager>();
        MakeMissingGlobalManagers();
    }

    // The global managers made before the first load: otherwise the first level switch would produce
    // them, opening the audio device among others, and the switch time would include start-up work.
    // Run alone, every slot is empty and this is the player's start-up without a "mainData". In a full
    // run, earlier benchmarks already put managers of their own in the context (the script benchmarks
    // a MonoManager with the test game's assemblies): those are kept. A second manager of the same
    // class would make the context's slot ambiguous, the level switch would keep either one and unload
    // the other, and a second MonoManager reloads the assemblies on waking, with none of the test
    // game's (its classes stay empty, and a later script benchmark's binding crashed on them).
    static void MakeMissingGlobalManagers()
    {
        ManagerContext& context = GetManagerContext();
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            const int classID = context.m_ManagerClassIDs[slot];
            if (classID == -1 || GetManagerPtrFromContext(slot) != nullptr)
                continue;
            Object* made = Object::Produce(classID);
            made->Reset();
            made->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot, made);
        }
        GetPersistentManager().DoneLoadingManagers();
    }
};

LevelBenchmarkSetup& Setup()
{
    static LevelBenchmarkSetup s_Setup;
    return s_Setup;
}

void BM_LoadLevelSynchronously(benchmark::State& state)
{
    LevelBenchmarkSetup& setup = Setup();
    QuietStandardOutput quiet;
    SetGfxDevice(&setup.device);
    for (auto _ : state)
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(setup.levelPath, "", 1, PreloadLevelOperation::kLoadLevel, true);
        GetPreloadManager().UpdatePreloading();
        operation->Release();
    }
    SetGfxDevice(nullptr);
    state.counters["objects"] = 2 * kGameObjectCount;
}

void BM_LoadLevelInBackgroundLongestStall(benchmark::State& state)
{
    typedef std::chrono::steady_clock Clock;
    LevelBenchmarkSetup& setup = Setup();
    double longestOther = 0.0, switchMs = 0.0, longest = 0.0;
    int frames = 0;
    QuietStandardOutput quiet;
    SetGfxDevice(&setup.device);
    for (auto _ : state)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            setup.levelPath, "", 1, PreloadLevelOperation::kLoadLevel, false);
        double previous = 0.0;
        while (!operation->IsDone())
        {
            const Clock::time_point start = Clock::now();
            GetPreloadManager().UpdatePreloading();
            const double milliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longest = std::max(longest, milliseconds);
            longestOther = std::max(longestOther, previous);
            previous = milliseconds;
            ++frames;
            Thread::Sleep(0.001);
        }
        switchMs = std::max(switchMs, previous);
        GetPreloadManager().UpdatePreloading(); // releases the finished operation's queue reference
        operation->Release();
    }
    SetGfxDevice(nullptr);
    state.counters["longest_stall_ms"] = longest;
    state.counters["switch_ms"] = switchMs;
    state.counters["longest_other_stall_ms"] = longestOther;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
size_t ResidentBytes()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        long size = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

void BM_AlternateLevelLoadsMemory(benchmark::State& state)
{
    LevelBenchmarkSetup& setup = Setup();
    const int kLoads = 1000;
    QuietStandardOutput quiet;
    SetGfxDevice(&setup.device);
    size_t allocatedAfter10 = 0, residentAfter10 = 0;
    for (auto _ : state)
    {
        // Kept to the end, as script handles that the managed runtime never gets round to finalizing.
        std::vector<PreloadLevelOperation*> handles;
        for (int load = 1; load <= kLoads; ++load)
        {
            const std::string& path = load % 2 == 1 ? setup.spheresPath : setup.emptyLevelPath;
            handles.push_back(
                PreloadLevelOperation::LoadLevel(path, "", 1, PreloadLevelOperation::kLoadLevel, true));
            GetPreloadManager().UpdatePreloading();
            if (load == 10)
            {
                allocatedAfter10 = GetMemoryManager().GetTotalAllocatedSize();
                residentAfter10 = ResidentBytes();
            }
        }
        state.counters["allocated_after_10"] = double(allocatedAfter10);
        state.counters["allocated_after_last"] = double(GetMemoryManager().GetTotalAllocatedSize());
        state.counters["rss_after_10"] = double(residentAfter10);
        state.counters["rss_after_last"] = double(ResidentBytes());
        for (PreloadLevelOperation* handle : handles)
            handle->Release();
    }
    SetGfxDevice(nullptr);
}
} // namespace

// A level switch takes over the whole process, as it does in the player: the non-additive load destroys
// the scene other benchmarks left, the unloading that follows deletes every object nothing references
// (other benchmarks' managers and assets among them) and the context's managers are chosen again from
// those in memory. So these run after every other benchmark (registered from main, after the ones the
// BENCHMARK macro registers while the program starts).
void RegisterLevelLoadingBenchmarks()
{
    benchmark::RegisterBenchmark("BM_LoadLevelSynchronously", BM_LoadLevelSynchronously)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_LoadLevelInBackgroundLongestStall", BM_LoadLevelInBackgroundLongestStall)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_AlternateLevelLoadsMemory", BM_AlternateLevelLoadsMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}
