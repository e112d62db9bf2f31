// The sample game's level 0 drawn by the Direct3D 9 device under Wine, chosen as the player chooses it
// ("-force-d3d9"), against the OpenGL player's frame of the same moment (written by the Linux test
// SampleGameSceneOpenGLTests). The Linux player registers no Direct3D 9 creator; this program registers
// the device's own. The level is loaded and drawn once, by the first case that needs it.
#include "Player/Tests/Scene/Winelib/SampleGameSceneDraw.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/Math/FloatConversion.h"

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

const DrawnScene& DrawLevel0()
{
    return DrawSampleGameScene(
        {"-force-d3d9"},
        []
        {
            s_Window = CreateWinelibTestWindow("ZeltaSceneD3D9", "Sample game on Direct3D 9", kSceneWidth,
                                               kSceneHeight);
            RegisterRealGfxDeviceCreator(kGfxRendererD3D9, CreateSceneD3D9Device);
        },
        SAMPLE_GAME_SCENE_FOLDER "/level0-d3d9.png");
}

// The engine is not shut down: its quit path unloads the managed domain, whose finalizer thread (a
// thread of the managed runtime, not one Wine started) would release device objects through Direct3D.
// The program leaves directly once its cases are done (cmake/Winelib/RunUnderWine.sh).
} // namespace

// The forced device is made (no fall-back to OpenGL) and draws the level's frame; the camera's
// background is the clear colour as the device converts it.
TEST(SampleGameSceneD3D9, Level0IsDrawnByTheForcedDevice)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.rendered);
    EXPECT_NE(std::string::npos, scene.log.find("Forcing GfxDevice: 1\n")) << scene.log;
    EXPECT_EQ(std::string::npos, scene.log.find("D3D9 initialization failed, trying OpenGL")) << scene.log;
    EXPECT_EQ(kGfxRendererD3D9, GetRealGfxDevice().GetRenderer());
    ASSERT_TRUE(scene.frameRead);
    EXPECT_EQ(kSceneWidth, scene.frame.width);
    EXPECT_EQ(kSceneHeight, scene.frame.height);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    // The device clears with the colour's bytes rounded half up; OpenGL rounds the halves to even.
    const float background[3] = {0.1f, 0.2f, 0.3f};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(NormalizedToByte(background[c]), comparison.background[c]) << c;
}

// The lit quad's fixed-function pass ("Diffuse": texture times the lit primary colour, doubled) as the
// CPU lights it.
TEST(SampleGameSceneD3D9, Level0LitQuadIsLitAsTheCpuLightsIt)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.frameRead);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(comparison.quadExpected[c], comparison.quadCentre[c], 3.0) << c;
}

// Close to the OpenGL frame on average. Not met yet, so it runs only with
// --gtest_also_run_disabled_tests (a mean difference of 9): the terrain's shaders carry OpenGL programs
// only. The splat shader falls back to "Diffuse", so the ground is its base map lit per vertex, without
// the splats' detail and the received shadows; the detail and tree shaders have no fallback
// ("Unsupported: Hidden/TerrainEngine/..."), so the grass is missing and the tree draws with the error
// shader. Meeting it needs Direct3D 9 programs in the terrain shaders.
TEST(SampleGameSceneD3D9, DISABLED_Level0MatchesTheOpenGLFrame)
{
    SceneComparison comparison;
    ASSERT_NO_FATAL_FAILURE(CompareWithOpenGLFrame(DrawLevel0(), comparison));
    EXPECT_LE(comparison.meanDifference, 2.0);
}
