#pragma once
// Test support: the engine started as the player starts it, on the sample game's data folder (null
// graphics device, no window), once per test process, and shut down through the player's quit path.

#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerStartup.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

class SampleGameEngine : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetForcedGfxRenderer(kGfxRendererNull);
        ASSERT_TRUE(PlayerInitEngineNoGraphics(SAMPLE_GAME_DATA_FOLDER, SAMPLE_GAME_DATA_FOLDER));
        ASSERT_TRUE(PlayerInitEngineGraphics(false));
        PlayerLoadFirstLevel();
    }
    static void TearDownTestSuite()
    {
        TryQuitPlayer(false);
        FinalPlayerShutdown();
    }
};
