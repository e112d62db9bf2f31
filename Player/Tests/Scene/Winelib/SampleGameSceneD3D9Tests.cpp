// The sample game's level 0 drawn by the Direct3D 9 device under Wine, chosen as the player chooses it
// ("-force-d3d9"), against the OpenGL player's frame of the same moment (written by the Linux test
// SampleGameSceneOpenGLTests): close on average, the lit quad as the CPU lights it, the background exact.
// The Linux player registers no Direct3D 9 creator; this program registers the device's own.
#include "Player/Tests/Scene/SampleGameScene.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

// After windows.h, which the device's header brings.
#include "Runtime/GfxDevice/Tests/WinelibTestWindow.h"

#include <string>

namespace
{
HWND s_Window = nullptr;

GfxDevice* CreateSceneD3D9Device(UInt32 realFlags)
{
    return CreateD3D9GfxDevice((realFlags & 1) != 0, s_Window, kSceneWidth, kSceneHeight);
}
} // namespace

TEST(SampleGameSceneD3D9, Level0MatchesTheOpenGLFrame)
{
    SceneRun run;
    run.dataFolder = SAMPLE_GAME_DATA_FOLDER;
    run.arguments = {"-force-d3d9", "-force-gfx-direct"};
    run.prepareWindow = []
    {
        s_Window = CreateWinelibTestWindow("ZeltaSceneD3D9", "Sample game on Direct3D 9", kSceneWidth, kSceneHeight);
        RegisterRealGfxDeviceCreator(kGfxRendererD3D9, CreateSceneD3D9Device);
    };
    run.sizeScreen = SetSceneScreenSize;
    run.framePath = SAMPLE_GAME_SCENE_FOLDER "/level0-d3d9.png";
    StdoutCapture capture;
    const bool rendered = RenderSampleGameLevel0(run);
    const std::string log = capture.Stop();
    std::fputs(log.c_str(), stdout);
    ASSERT_TRUE(rendered);
    EXPECT_NE(std::string::npos, log.find("Forcing GfxDevice: 1\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("D3D9 initialization failed, trying OpenGL")) << log;
    EXPECT_EQ(kGfxRendererD3D9, GetRealGfxDevice().GetRenderer());

    SceneFrame frame, openGL;
    ASSERT_TRUE(ReadSceneFrame(run.framePath, frame));
    ASSERT_TRUE(ReadSceneFrame(SAMPLE_GAME_SCENE_FOLDER "/level0-opengl.png", openGL))
        << "no OpenGL frame: SampleGameSceneOpenGLTests writes it";
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(frame, &openGL, SAMPLE_GAME_CLAY_PNG, comparison));
    EXPECT_LE(comparison.meanDifference, 2.0);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(comparison.quadExpected[c], comparison.quadCentre[c], 3.0) << c;
        EXPECT_EQ(comparison.backgroundExpected[c], comparison.background[c]) << c;
    }
    StopSampleGameScene();
    if (s_Window != nullptr)
        DestroyWindow(s_Window);
}

