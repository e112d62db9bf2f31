// The OpenGL player's frame of the sample game's level 0 on Xvfb: the lit quad as the CPU lights it, the
// background exact, the right terrain's grass and the distant trees' billboards green, the ground in the
// probe ball's shadow dark. The frame file it leaves is the one the Direct3D devices' Winelib programs
// compare their frames with.
#include "Player/Tests/Scene/SampleGameScene.h"
#include "Platform/Window/Tests/XvfbServer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(SampleGameScene, OpenGLDrawsLevel0AndLeavesItsFrame)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");

    SceneRun run;
    run.dataFolder = SAMPLE_GAME_DATA_FOLDER;
    run.arguments = {"-force-opengl"};
    run.framePath = SAMPLE_GAME_SCENE_FOLDER "/level0-opengl.png";
    ASSERT_TRUE(RenderSampleGameLevel0(run));
    EXPECT_EQ(kGfxRendererOpenGL, GetRealGfxDevice().GetRenderer());

    SceneFrame frame;
    ASSERT_TRUE(ReadSceneFrame(run.framePath, frame));
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(comparison.quadExpected[c], comparison.quadCentre[c], 3.0) << c;
        EXPECT_EQ(comparison.backgroundExpected[c], comparison.background[c]) << c;
    }
    // The splat pass reads the alphamap the level was built with: green grass there, not the white of
    // the unset fourth splat that an empty control texture (read as (0, 0, 0, 1)) would weigh in.
    const int* grass = comparison.rightTerrainGrass;
    EXPECT_GT(grass[1], grass[0] + 30) << grass[0] << " " << grass[1] << " " << grass[2];
    EXPECT_GT(grass[1], grass[2] + 30) << grass[0] << " " << grass[1] << " " << grass[2];
    // The distant trees' billboards are drawn (their imposter's texels, not the sky behind them).
    const int* tree = comparison.tallTreeTop;
    EXPECT_GT(tree[1], tree[0] + 30) << tree[0] << " " << tree[1] << " " << tree[2];
    EXPECT_GT(tree[1], tree[2] + 30) << tree[0] << " " << tree[1] << " " << tree[2];
    // The sun's shadow of the probe ball darkens the ground behind it to the ambient light.
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(comparison.ballShadow[c] + 60, comparison.groundBesideBallShadow[c]) << c;
    StopSampleGameScene();
    unsetenv("DISPLAY");
}
