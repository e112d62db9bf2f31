// The sample game's level 0 drawn by the Direct3D 11 device under Wine, chosen as the player chooses it
// ("-force-d3d11"), against the OpenGL player's frame of the same moment (written by the Linux test
// SampleGameSceneOpenGLTests): at the best level (11_0 on Wine) and at the level forced with
// "-force-feature-level-10-0"; on the Winelib player's main window and device start-up. The player
// starts its engine once per process: each suite runs in a process of its own (CMake's RUNS), and its
// level is loaded and drawn once, by the first case that needs it.
#include "Player/Tests/Scene/Winelib/SampleGameSceneDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"

#include <string>
#include <vector>

namespace
{
int s_FeatureLevelIndex = -1;

// Level 0 drawn with "-force-d3d11" and the given options; once per process.
const DrawnScene& DrawLevel0(const std::vector<std::string>& options, const char* framePath)
{
    std::vector<std::string> deviceOptions = {"-force-d3d11"};
    deviceOptions.insert(deviceOptions.end(), options.begin(), options.end());
    const DrawnScene& scene = DrawSampleGameScene(deviceOptions, framePath);
    if (scene.rendered && s_FeatureLevelIndex < 0)
        s_FeatureLevelIndex = GetGraphicsCaps().featureLevelIndex;
    return scene;
}

const DrawnScene& DrawAtBestLevel()
{
    return DrawLevel0({}, SAMPLE_GAME_SCENE_FOLDER "/level0-d3d11.png");
}

const DrawnScene& DrawAtLevel10()
{
    return DrawLevel0({"-force-feature-level-10-0"}, SAMPLE_GAME_SCENE_FOLDER "/level0-d3d11-level10.png");
}

// The forced device is made at the expected level (no fall-back to another device) and draws the
// level's frame; every shader the level uses was created, and the built-in clear shader loaded; the
// camera's background is the clear colour and the lit quad is lit as the CPU lights it.
void ExpectDrawnByTheForcedDevice(const DrawnScene& scene, int featureLevelIndex)
{
    ASSERT_TRUE(scene.rendered);
    EXPECT_NE(std::string::npos, scene.log.find("Forcing GfxDevice: 2\n")) << scene.log;
    EXPECT_EQ(std::string::npos, scene.log.find("initialization failed")) << scene.log;
    EXPECT_EQ(std::string::npos, scene.log.find("D3D shader create error")) << scene.log;
    EXPECT_EQ(std::string::npos, scene.log.find("Failed to create fixed function shader pair")) << scene.log;
    // The terrain's distant trees draw with the billboard shader's own programs (it has no fallback).
    EXPECT_EQ(std::string::npos, scene.log.find("Unsupported: Hidden/TerrainEngine/BillboardTree\n"));
    EXPECT_EQ(kGfxRendererD3D11, GetRealGfxDevice().GetRenderer());
    // The device clears a partial viewport by drawing with the built-in clear shader, which this device
    // alone loads at start: one pass for each combination of the colour and depth bits.
    EXPECT_EQ(std::string::npos, scene.log.find("could not be loaded from the resource file")) << scene.log;
    Shader* clearShader = GetClearShader();
    ASSERT_NE(nullptr, clearShader);
    EXPECT_EQ(4, clearShader->GetParsedForm()->GetActiveSubShader().GetPassCount());
    EXPECT_EQ(featureLevelIndex, s_FeatureLevelIndex);
    ASSERT_TRUE(scene.frameRead);
    EXPECT_EQ(kSceneWidth, scene.frame.width);
    EXPECT_EQ(kSceneHeight, scene.frame.height);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    // The clear takes the colour as floats, which the target's format rounds as OpenGL's does.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(comparison.backgroundExpected[c], comparison.background[c]) << c;
    // The lit quad's fixed-function pass: its texture lit by the level's ambient and directional light.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(comparison.quadExpected[c], comparison.quadCentre[c], 3.0) << c;
    // The splat pass samples the control texture where each vertex's coordinates point: the right
    // terrain's grass is green, not the white third splat its control texture holds elsewhere. Its vertex
    // and pixel programs share one "$Globals" buffer; laid out over each other, the pixel program's light
    // colour stood in for "_Control_ST" and put every coordinate past the texture's edge.
    const int* grass = comparison.rightTerrainGrass;
    EXPECT_GT(grass[1], grass[0] + 30) << grass[0] << " " << grass[1] << " " << grass[2];
    EXPECT_GT(grass[1], grass[2] + 30) << grass[0] << " " << grass[1] << " " << grass[2];
}

// Close to the OpenGL frame on average.
void ExpectTheOpenGLFrame(const DrawnScene& scene)
{
    SceneComparison comparison;
    ASSERT_NO_FATAL_FAILURE(CompareWithOpenGLFrame(scene, comparison));
    EXPECT_LE(comparison.meanDifference, 2.0);
    // The terrain's waving grass is drawn with its own programs on this device (159 without them, where
    // the unsupported pass left the patch to the error shader's magenta; 0 with them).
    EXPECT_LE(comparison.grassTuftsDifference, 20.0);
    // "Diffuse" draws with its own programs on this device: the red light probes tint the probe ball's rim
    // through the spherical harmonics (28.1 under the vertex-lit fallback, which leaves it white there;
    // 0 with them).
    EXPECT_LE(comparison.probeBallDifference, 5.0) << comparison.probeBallDifference;
}

// The engine is not shut down: its quit path unloads the managed domain, whose finalizer thread (a
// thread of the managed runtime, not one Wine started) would release device objects through Direct3D.
// The program leaves directly once its cases are done (cmake/Winelib/RunUnderWine.sh).
} // namespace

TEST(SampleGameSceneD3D11, Level0IsDrawnByTheForcedDevice)
{
    ExpectDrawnByTheForcedDevice(DrawAtBestLevel(), kD3D11LevelIndex11_0);
}

// After the level's frame, a clear of the left half of the view draws the clear shader's quad there
// and leaves the right half as the full clear before it left it.
TEST(SampleGameSceneD3D11, PartialViewportClearDrawsOnlyInsideTheViewport)
{
    ASSERT_TRUE(DrawAtBestLevel().rendered);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle backBuffer = nullptr;
    device.SetRenderTargets(1, &backBuffer, nullptr, 0);
    device.DisableScissor();
    device.SetViewport(0, 0, kSceneWidth, kSceneHeight);
    const float black[4] = {0, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    device.SetViewport(0, 0, kSceneWidth / 2, kSceneHeight);
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    device.SetViewport(0, 0, kSceneWidth, kSceneHeight);
    UInt8 inside[4] = {}, outside[4] = {};
    ASSERT_TRUE(device.CaptureScreenshot(kSceneWidth / 4, kSceneHeight / 2, 1, 1, inside));
    ASSERT_TRUE(device.CaptureScreenshot(kSceneWidth * 3 / 4, kSceneHeight / 2, 1, 1, outside));
    EXPECT_EQ(0, inside[0]);
    EXPECT_EQ(255, inside[1]);
    EXPECT_EQ(0, outside[0]);
    EXPECT_EQ(0, outside[1]);
}

// The whole frame against OpenGL's at both levels (a mean difference of 0.01 at each; 0.09 while the
// terrain's billboard trees were unsupported): the terrain, grass, tree, billboard tree, "Diffuse" and
// shadow passes draw with their own programs on this device.
TEST(SampleGameSceneD3D11, Level0MatchesTheOpenGLFrame)
{
    ExpectTheOpenGLFrame(DrawAtBestLevel());
}

TEST(SampleGameSceneD3D11Level10, Level0IsDrawnByTheForcedDevice)
{
    ExpectDrawnByTheForcedDevice(DrawAtLevel10(), kD3D11LevelIndex10_0);
}

// The sample's "Compute" quad: at 11.0 its kernel doubles the 64 values on the GPU, and the director
// finds them equal to the CPU's; 10.0 runs no kernels, and the quad shows the CPU's values.
TEST(SampleGameSceneD3D11, ComputeQuadsValuesAreDoubledOnTheGPU)
{
    const DrawnScene& scene = DrawAtBestLevel();
    ASSERT_TRUE(scene.rendered);
    EXPECT_NE(std::string::npos, scene.log.find("Compute: 64 values from the GPU equal the CPU's"))
        << scene.log;
}

TEST(SampleGameSceneD3D11Level10, ComputeQuadShowsTheCPUsValues)
{
    const DrawnScene& scene = DrawAtLevel10();
    ASSERT_TRUE(scene.rendered);
    EXPECT_NE(std::string::npos,
              scene.log.find("Compute: the device runs no compute kernels; showing the CPU's 64 values"))
        << scene.log;
}

TEST(SampleGameSceneD3D11Level10, Level0MatchesTheOpenGLFrame)
{
    ExpectTheOpenGLFrame(DrawAtLevel10());
}
