#pragma once
// What the Direct3D devices' scene programs share: level 0 drawn once with the player's log captured,
// and its frame compared with the OpenGL player's.
#include "Player/Tests/Scene/SampleGameScene.h"
#include "Player/Winelib/PlayerDirect3DDevices.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct DrawnScene
{
    bool rendered = false;
    std::string log;
    SceneFrame frame;
    bool frameRead = false;
};

// Level 0 drawn once per process (the player starts its engine once) with the device options, on the
// Winelib player's Direct3D devices: directly through the device's own calls, without the client in
// front of it, the player's standard output captured into the log (printed again after), and the frame
// it wrote read back. Later calls return the first drawing.
inline const DrawnScene& DrawSampleGameScene(const std::vector<std::string>& deviceOptions, const char* framePath)
{
    static DrawnScene s_Scene;
    static bool s_Drawn = false;
    if (s_Drawn)
        return s_Scene;
    s_Drawn = true;
    InstallPlayerDirect3DDevices();
    SceneRun run;
    run.dataFolder = SAMPLE_GAME_DATA_FOLDER;
    run.arguments = deviceOptions;
    run.arguments.push_back("-force-gfx-direct");
    run.framePath = framePath;
    {
        StdoutCapture capture;
        s_Scene.rendered = RenderSampleGameLevel0(run);
        s_Scene.log = capture.Stop();
    }
    std::fputs(s_Scene.log.c_str(), stdout);
    s_Scene.frameRead = s_Scene.rendered && ReadSceneFrame(run.framePath, s_Scene.frame);
    return s_Scene;
}

// The OpenGL player's frame of the same moment (SampleGameSceneOpenGLTests writes it); a failure of the
// calling test when it is missing.
inline void ReadOpenGLFrame(SceneFrame& openGL)
{
    ASSERT_TRUE(ReadSceneFrame(SAMPLE_GAME_SCENE_FOLDER "/level0-opengl.png", openGL))
        << "no OpenGL frame: SampleGameSceneOpenGLTests writes it";
}

// The scene's frame against the OpenGL player's frame, pixel by pixel; a failure of the calling test when
// either frame is missing.
inline void CompareWithOpenGLFrame(const DrawnScene& scene, SceneComparison& comparison)
{
    ASSERT_TRUE(scene.frameRead);
    SceneFrame openGL;
    ASSERT_NO_FATAL_FAILURE(ReadOpenGLFrame(openGL));
    ASSERT_TRUE(CompareSceneFrame(scene.frame, &openGL, SAMPLE_GAME_CLAY_PNG, comparison));
}
