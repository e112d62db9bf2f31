// The sample game's level 0 drawn by one device through the player's own start-up, loop and
// screenshot, and a frame's checks: the lit quad against the CPU's lighting, the background exactly, and
// the mean difference from another device's frame.
#include "Player/Tests/Scene/SampleGameScene.h"

#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerShutdown.h"
#include "Player/PlayerStartup.h"
#include "Player/PlayerWindow.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/Screenshots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Runtime/Utilities/Argv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
// Both devices draw the same moment of the game: time advances by the same step every frame.
const int kSceneFrameRate = 30;
const int kSceneFrames = 2;

bool Fail(const char* step)
{
    std::fprintf(stderr, "SampleGameScene: %s\n", step);
    std::fflush(stderr);
    return false;
}
} // namespace

void SceneFrame::Get(int x, int y, int rgb[3]) const
{
    const unsigned char* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
    rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
}

bool RenderSampleGameLevel0(const SceneRun& run)
{
    std::vector<const char*> argv = {"SampleGame"};
    for (const std::string& argument : run.arguments)
        argv.push_back(argument.c_str());
    SetupArgv(int(argv.size()), argv.data());
    ParseGfxDeviceOptions();

    // The game's scripts run as in the player: its runtime is loaded before the engine starts.
    EngineStringArray searchPaths;
    searchPaths.push_back(run.dataFolder + "/Managed");
    searchPaths.push_back(run.dataFolder + "/Mono");
    if (!LoadManagedRuntime(searchPaths, run.dataFolder + "/Mono/etc", run.dataFolder + "/Mono/libmono-2.0.so",
                            nullptr, 0))
        return Fail("the managed runtime did not load");
    if (!PlayerInitEngineNoGraphics(run.dataFolder, run.dataFolder))
        return Fail("the engine did not start");
    if (!RegisterPlayerWindowClass())
        return Fail("the main window's class was not registered");
    CreateMainWindow();
    if (!PlayerInitEngineGraphics(false))
        return Fail("the graphics did not start");
    GetPlayerScreenManager()->SetResolutionImmediate(kSceneWidth, kSceneHeight, false, 0);
    GetTimeManager().SetCaptureFramerate(kSceneFrameRate);
    PlayerLoadFirstLevel();

    std::remove(run.framePath.c_str());
    for (int frame = 0; frame < kSceneFrames; ++frame)
    {
        if (frame == kSceneFrames - 1)
            CaptureScreenshot(run.framePath.c_str(), 1);
        PlayerLoop(false);
    }
    WaitForScreenshotWriter();
    return true;
}

void StopSampleGameScene()
{
    TryQuitPlayer(false);
    FinalPlayerShutdown();
}

bool ReadSceneFrame(const std::string& path, SceneFrame& frame)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<UInt8> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PNGPixels pixels;
    if (data.empty() || !DecodePNGPixels(data.data(), data.size(), pixels))
        return false;
    frame.width = pixels.width;
    frame.height = pixels.height;
    frame.rgba.assign(pixels.rgba.begin(), pixels.rgba.end());
    return true;
}

namespace
{
// The movie quad (columns 35-76, rows 91-131 from the top) shows black until the movie's decoding thread
// has its first picture, which a busy machine may not have by the frame taken: the frames' mean
// differences leave it out.
const int kMovieQuadX = 35, kMovieQuadY = 91, kMovieQuadWidth = 42, kMovieQuadHeight = 41;

bool InMovieQuad(int x, int y)
{
    return x >= kMovieQuadX && x < kMovieQuadX + kMovieQuadWidth && y >= kMovieQuadY &&
           y < kMovieQuadY + kMovieQuadHeight;
}

// The mean difference of two frames over the rectangle of the given corner and size.
double MeanDifferenceOver(const SceneFrame& frame, const SceneFrame& other, int x0, int y0, int width,
                          int height)
{
    double sum = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
        {
            int a[3], b[3];
            frame.Get(x, y, a);
            other.Get(x, y, b);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a[c] - b[c]);
        }
    return sum / (double(width) * height * 3.0);
}
} // namespace

bool CompareSceneFrame(const SceneFrame& frame, const SceneFrame* other, const std::string& clayPNG,
                       SceneComparison& result)
{
    SceneFrame clay;
    if (frame.width != kSceneWidth || frame.height != kSceneHeight || !ReadSceneFrame(clayPNG, clay))
        return false;
    if (other != nullptr)
    {
        if (other->width != frame.width || other->height != frame.height)
            return false;
        // Without the movie quad.
        const double movieArea = double(kMovieQuadWidth) * kMovieQuadHeight;
        const double frameSum = MeanDifferenceOver(frame, *other, 0, 0, frame.width, frame.height) *
                                (double(frame.width) * frame.height);
        const double movieSum =
            MeanDifferenceOver(frame, *other, kMovieQuadX, kMovieQuadY, kMovieQuadWidth, kMovieQuadHeight) *
            movieArea;
        result.meanDifference = (frameSum - movieSum) / (double(frame.width) * frame.height - movieArea);
        // The grass tufts in front of the near tree's foot, over the white ground behind the grass (columns
        // 296-308, rows 137-141 from the top): drawn, they are dark green; missing, the ground shows there.
        result.grassTuftsDifference = MeanDifferenceOver(frame, *other, 296, 137, 13, 5);
        // The lower rim of the probe ball (columns 206-226, rows 182-187), which the red light probes tint
        // through "Diffuse"'s spherical harmonics; its sunlit top saturates to white either way.
        result.probeBallDifference = MeanDifferenceOver(frame, *other, 206, 182, 21, 6);
    }

    // Level 0: the camera at (0, 1, -10) looks down +z with a 60 degree field of view; the lit quad's
    // centre is at (-2.5, 2.5, -5) facing the camera; the light is turned 30 degrees about x (colour
    // (1, 0.9, 0.8), intensity 0.5); the ambient light is (0.3, 0.3, 0.4); the material's colour white.
    const double pi = 3.14159265358979323846;
    const double half = std::tan(30.0 * pi / 180.0), aspect = double(frame.width) / frame.height;
    const int x = int((1.0 - 2.5 / (5.0 * half * aspect)) * frame.width / 2.0);
    const int y = int((1.0 - 1.5 / (5.0 * half)) * frame.height / 2.0);
    const double nDotL = std::cos(30.0 * pi / 180.0);
    const double ambient[3] = {0.3, 0.3, 0.4}, light[3] = {0.5, 0.45, 0.4};
    int texel[3];
    clay.Get(0, 0, texel);
    frame.Get(x, y, result.quadCentre);
    for (int c = 0; c < 3; ++c)
    {
        // "Diffuse": albedo x (the device's ambient, half the scene's, x 2 + the light x N.L x 2).
        const double lit = texel[c] / 255.0 * (ambient[c] / 2.0 * 2.0 + light[c] * nDotL * 2.0);
        result.quadExpected[c] = (lit < 1.0 ? lit : 1.0) * 255.0;
    }

    // The camera's background (0.1, 0.2, 0.3) in 8 bits, from single-precision values, halves to even.
    const float background[3] = {0.1f, 0.2f, 0.3f};
    for (int c = 0; c < 3; ++c)
        result.backgroundExpected[c] = int(std::nearbyint(background[c] * 255.0f));
    frame.Get(frame.width - 8, 4, result.background); // above the level's quads at this size

    // The right terrain's grass behind the sand, at (4.5, 0.04, -2): 8 m in front of the camera, half a
    // metre in from the terrain's left edge, where its slope stands 4 cm high.
    const double grassX = 4.5, grassY = 0.04, grassDepth = 8.0;
    frame.Get(int((1.0 + grassX / (grassDepth * half * aspect)) * frame.width / 2.0),
              int((1.0 - (grassY - 1.0) / (grassDepth * half)) * frame.height / 2.0), result.rightTerrainGrass);
    // The terrain's second tree, at (6.6, 0.06, -0.9) and 1.2 times the 1.6 m of the tree mesh, stands
    // beyond the mesh trees' distance: its billboard, 28 cm below its top, is above the sky line of the
    // near mesh tree in front of it.
    const double treeX = 6.6, treeY = 0.06 + 1.6 * 1.2 - 0.28, treeDepth = 9.1;
    frame.Get(int((1.0 + treeX / (treeDepth * half * aspect)) * frame.width / 2.0),
              int((1.0 - (treeY - 1.0) / (treeDepth * half)) * frame.height / 2.0), result.tallTreeTop);
    // The probe ball (radius 0.3 at (0.8, 0.3, -7), on the ground) shadows the ground behind it along the
    // sun's (0, -0.5, 0.87): (0.55, 0, -6.6), 4 cm inside that shadow's edge and 6 cm left of the ball's
    // outline as the camera sees it; (0.3, 0, -6.6) is in the sun.
    const double groundDepth = 3.4, groundY = (1.0 + 1.0 / (groundDepth * half)) * frame.height / 2.0;
    frame.Get(int((1.0 + 0.55 / (groundDepth * half * aspect)) * frame.width / 2.0), int(groundY),
              result.ballShadow);
    frame.Get(int((1.0 + 0.3 / (groundDepth * half * aspect)) * frame.width / 2.0), int(groundY),
              result.groundBesideBallShadow);
    return true;
}

bool MeanDifferenceFromPixelCentres(const SceneFrame& frame, const SceneFrame& openGL, double& mean)
{
    if (openGL.width != frame.width || openGL.height != frame.height || frame.width == 0 || frame.height == 0)
        return false;
    // Pixel (x, y) samples where the OpenGL pixels x - 1 and x, rows y - 1 and y (from the top), meet.
    // Without the movie quad, as CompareSceneFrame's mean.
    double sum = 0, compared = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            if (InMovieQuad(x, y))
                continue;
            ++compared;
            int pixel[3];
            frame.Get(x, y, pixel);
            int closest = 3 * 255;
            for (int oy = std::max(0, y - 1); oy <= y; ++oy)
                for (int ox = std::max(0, x - 1); ox <= x; ++ox)
                {
                    int other[3];
                    openGL.Get(ox, oy, other);
                    const int difference = std::abs(pixel[0] - other[0]) + std::abs(pixel[1] - other[1]) +
                                           std::abs(pixel[2] - other[2]);
                    closest = std::min(closest, difference);
                }
            sum += closest;
        }
    mean = sum / (compared * 3);
    return true;
}
