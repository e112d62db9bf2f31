#pragma once
// Test support: the engine started as the player starts it, on the sample game's data folder (null
// graphics device, no window, the program's test classes recorded with RECORD_TEST_CLASSES), and shut
// down through the player's quit path.
//
// The player starts the engine once per process and its quit path ends it for good, so every test on
// the sample game runs in a process of its own: a SAMPLE_GAME_TEST runs its body in a fresh run of this
// test program for that test alone (the way death tests run), whether the program runs whole or one
// test per process.

#include "Player/PlayerLevelLoading.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Player/PlayerShutdown.h"
#include "Player/PlayerStartup.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The first loaded game object of that name, or null.
inline GameObject* FindGameObject(const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(GameObject), &objects);
    for (Object* object : objects)
        if (std::strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// Loads the level of that index (not additively) and waits for it; false when the index names no level
// or the load did not finish.
inline bool LoadLevelAndWait(int levelIndex)
{
    std::string level, shared;
    int index = -1;
    if (!ResolveLevelPaths("", levelIndex, level, shared, index))
        return false;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(level, shared, index, PreloadLevelOperation::kLoadLevel, false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const bool done = operation->IsDone();
    operation->Release();
    return done;
}

inline void StartSampleGame(bool loadFirstLevel = true)
{
    // The test classes of the program join the engine's classes, as in the tests' own class registry.
    TestClassRecorder::RecordAll();
    SetForcedGfxRenderer(kGfxRendererNull);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(SAMPLE_GAME_DATA_FOLDER, SAMPLE_GAME_DATA_FOLDER));
    ASSERT_TRUE(PlayerInitEngineGraphics(false));
    if (loadFirstLevel)
        PlayerLoadFirstLevel();
}

inline void StopSampleGame()
{
    TryQuitPlayer(false);
    FinalPlayerShutdown();
}

// In the fresh process: the sample game started, the body, the quit. A run of a test on its own does
// not report failures, so they are written to standard error, which the test's result shows; the exit
// code tells whether there were any.
inline int RunOnSampleGame(void (*body)(), bool loadFirstLevel)
{
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        StartSampleGame(loadFirstLevel);
        if (failures.size() == 0)
            body();
        StopSampleGame();
    }
    for (int i = 0; i < failures.size(); ++i)
    {
        const testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: Failure\n%s\n",
                     failure.file_name() != nullptr ? failure.file_name() : "?", failure.line_number(),
                     failure.message());
    }
    std::fflush(nullptr);
    return failures.size() == 0 ? 0 : 1;
}

// loadFirstLevel false: the body starts before the first level, as the player does after its graphics.
inline void RunOnSampleGameInAFreshProcess(void (*body)(), bool loadFirstLevel = true)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunOnSampleGame(body, loadFirstLevel)), testing::ExitedWithCode(0), "");
}

// A test whose body runs on the sample game started afresh in a process of its own.
#define SAMPLE_GAME_TEST(suite, name)                                                                        \
    void suite##_##name##_OnSampleGame();                                                                    \
    TEST(suite, name)                                                                                        \
    {                                                                                                        \
        RunOnSampleGameInAFreshProcess(&suite##_##name##_OnSampleGame);                                      \
    }                                                                                                        \
    void suite##_##name##_OnSampleGame()
