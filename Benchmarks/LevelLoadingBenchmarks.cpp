// Loading a level of 10,000 game objects (each with a Transform, half of them children of the other
// half: 20,000 objects) through the preload manager, as the player loads levels:
//  - synchronously (the load must complete next frame, so the main thread waits for the whole read,
//    the replacement of the previous copy of the level and its integration);
//  - in the background: the main thread runs frames (one UpdatePreloading each, with 1 ms of other
//    work between them) while the loading thread reads; the longest single frame step is reported as
//    the counter "longest_stall_ms", together with the frame count. The last frame, which puts the
//    level in place (destroying the previous copy and waking 20,000 objects), is the longest by design
//    and is reported separately as "switch_ms"; "longest_other_stall_ms" is the longest of the others.
// The level file is written once to a temporary folder; each iteration replaces the level loaded by
// the previous one.

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
const int kGameObjectCount = 10000;

struct LevelBenchmarkSetup
{
    ScratchFolder folder;
    // Current while levels load: a non-additive load destroys what earlier benchmarks of the run left
    // in the scene, and unloading their meshes deletes device buffers. Kept to the end of the process,
    // as buffers made on it may outlive the setup.
    NullGfxDevice& device = *new NullGfxDevice();
    std::unique_ptr<TestPersistentManager> manager;
    std::string levelPath;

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
        manager = std::make_unique<TestPersistentManager>();
        // The global managers, made as the player's start-up makes them (with default settings, as
        // there is no "mainData" here): otherwise the first level switch would produce them, opening
        // the audio device among others, and the switch time would include start-up work.
        const std::string error = PlayerLoadGlobalManagers(folder.File("mainData").c_str());
        if (!error.empty())
            std::fprintf(stderr, "%s", error.c_str());
    }
};

// Standard output goes to /dev/null while it lives: the unloading report printed after every level
// load would otherwise interleave with the benchmark's own report.
class QuietStandardOutput
{
public:
    QuietStandardOutput()
    {
        std::fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStandardOutput()
    {
        std::fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
    }

private:
    int m_Saved;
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
BENCHMARK(BM_LoadLevelSynchronously)->Unit(benchmark::kMillisecond)->Iterations(5);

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
BENCHMARK(BM_LoadLevelInBackgroundLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
