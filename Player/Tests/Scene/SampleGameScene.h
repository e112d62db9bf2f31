#pragma once
// Test support: the sample game's level 0 drawn by a chosen graphics device, as the player draws it, and
// its frame compared with the same frame of another device. One process renders one scene: the player
// starts its engine once per process.
//
// The OpenGL frame is written by a Linux test on Xvfb; the Winelib programs of the Direct3D devices draw
// the same frame under Wine and compare theirs with it.

#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <vector>

// The sample game's level 0 at 320 x 240.
const int kSceneWidth = 320;
const int kSceneHeight = 240;

// A frame as 8-bit red, green, blue, alpha pixels, bottom row first.
struct SceneFrame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // The pixel (x, y), y counted from the top, as red, green, blue.
    void Get(int x, int y, int rgb[3]) const;
};

struct SceneRun
{
    EngineString dataFolder;
    // The player's command line after the program's name (the device options).
    std::vector<std::string> arguments;
    // The frame's file: the player's screenshot of the last frame drawn.
    std::string framePath;
};

// Starts the player's engine on the data folder with the scripts (the managed runtime of its "Mono"
// and "Managed" folders), chooses the device from the arguments, makes it on the player's main window
// with the player's own device start-up (the Winelib player's when the program installed it), switches
// to the scene's size in a window as the player switches resolution, loads level 0 and draws two frames
// at a fixed frame rate, the second written to framePath as the player writes a screenshot. False, with
// the reason on standard error, when a step failed.
bool RenderSampleGameLevel0(const SceneRun& run);
// Shuts the engine down through the player's quit path.
void StopSampleGameScene();

// The frame of a PNG file; false when it cannot be read.
bool ReadSceneFrame(const std::string& path, SceneFrame& frame);

// What one frame of level 0 holds against the CPU's values and against another device's frame.
struct SceneComparison
{
    // mean absolute difference over every channel of every pixel but the movie quad's, in levels
    double meanDifference = 0;
    int quadCentre[3] = {};     // the lit quad's centre pixel
    double quadExpected[3] = {};// its colour as the CPU computes it (the "Diffuse" lighting of the level)
    int background[3] = {};     // a pixel of the camera's background
    int backgroundExpected[3] = {};
    int rightTerrainGrass[3] = {};// a pixel of the right terrain's grass (its alphamap's red channel)
    int tallTreeTop[3] = {};      // a pixel just below the top of the tallest tree, a billboard here
    int ballShadow[3] = {};       // the ground in the sun's shadow of the probe ball, beside the ball
    int groundBesideBallShadow[3] = {};// the sunlit ground left of that
    double grassTuftsDifference = 0;   // the mean difference over a patch of the right terrain's grass tufts
    double probeBallDifference = 0;    // the mean difference over the lower rim of the probe ball ("Diffuse")
};
// The lit quad's texture is the one colour of clayPNG (the sample game's Clay.png). The mean differences
// are against `other` when given.
bool CompareSceneFrame(const SceneFrame& frame, const SceneFrame* other, const std::string& clayPNG,
                       SceneComparison& result);

// The mean difference (as SceneComparison's) of a frame rasterized with pixel centres on whole coordinates
// (Direct3D 9) from an OpenGL frame of the same moment, whose centres lie half a pixel further right and
// down: each pixel against the closest of the four OpenGL pixels around its sample point, so edges half a
// pixel apart count as equal. False when the frames' sizes differ.
bool MeanDifferenceFromPixelCentres(const SceneFrame& frame, const SceneFrame& openGL, double& mean);
