// The sample game's camera and render settings through the real player loop on the recording device.
#include "Player/Tests/SampleGameEngine.h"

#include "Player/PlayerLoop.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderPass.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
SAMPLE_GAME_TEST(SampleGameCameras, MainCameraCullsEveryFrameOfThePlayerLoop)
{
    GameObject* cameraObject = FindGameObject("Main Camera");
    ASSERT_NE(nullptr, cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(Camera::kSolidColor, camera->GetClearFlags());
    RenderManager& manager = GetRenderManager();
    ASSERT_EQ(1u, manager.GetOnscreenCameras().size());
    EXPECT_EQ(camera, static_cast<Camera*>(manager.GetOnscreenCameras().front()));

    // Level 0's render settings are the scene's, with their fog on the device.
    RenderSettings& settings = GetRenderSettings();
    EXPECT_FLOAT_EQ(0.4f, settings.GetAmbientLight().b);
    EXPECT_EQ(1, GetGlobalFogMode());

    GameObject* playerObject = FindGameObject("Player");
    ASSERT_NE(nullptr, playerObject);
    MeshRenderer* playerRenderer = playerObject->QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, playerRenderer);
    EXPECT_EQ(playerObject->GetComponent<MeshFilter>().GetSharedMesh(), playerRenderer->GetCachedMesh());

    GameObject* quadObject = FindGameObject("Lit Quad");
    ASSERT_NE(nullptr, quadObject);
    const BaseRenderer* quadRenderer = quadObject->QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, quadRenderer);

    // The legacy effects: the line is always seen; the trail and the sparks come and go with their points
    // and particles.
    const BaseRenderer* lineRenderer = FindGameObject("Line")->QueryComponent<Renderer>();
    const std::set<const BaseRenderer*> passing = {FindGameObject("Windmill Trail")->QueryComponent<Renderer>(),
                                                   FindGameObject("Sparks")->QueryComponent<Renderer>()};

    GfxDevice& player = GetGfxDevice();
    RecordingGfxDevice recording;
    SetGfxDevice(&recording);
    settings.ApplyFog();
    EXPECT_EQ(80.0f, recording.GetBuiltinParamValues().GetVectorParam(kShaderVecFogEnd)[0]);
    manager.SetWindowRect(Rectf(0, 0, 320, 240));
    EXPECT_FLOAT_EQ(320.0f / 240.0f, camera->GetAspect());
    for (int frame = 0; frame < 3; ++frame)
    {
        manager.SetCurrentCamera(nullptr);
        EXPECT_TRUE(PlayerLoop(false));
        // The frame's on-screen pass reached the camera, which sees the player's renderer, the lit quad, the
        // box under the player's blob shadow (the terrains are drawn by their own renderers), the windmill,
        // the title, the fountain with its splash, the graphics showcase's screen and the line, the near
        // level of the level-of-detail group, the probe ball, the movie quad, the procedural quad and the
        // navigation walker with its block, the spot lamp's stage and cube, the point lamp's floor and the
        // shadow view's screen (the crate starts above the picture), besides the passing effects.
        EXPECT_EQ(camera, manager.GetCurrentCamera()) << frame;
        const VisibleNodes& visible = camera->GetVisibleNodes();
        std::set<const BaseRenderer*> seen;
        size_t steady = 0;
        for (const VisibleNode& node : visible)
        {
            seen.insert(node.renderer);
            steady += passing.count(node.renderer) == 0 ? 1 : 0;
        }
        EXPECT_EQ(19u, steady) << frame;
        EXPECT_EQ(1u, seen.count(playerRenderer)) << frame;
        EXPECT_EQ(1u, seen.count(quadRenderer)) << frame;
        EXPECT_EQ(1u, seen.count(lineRenderer)) << frame;
    }
    SetGfxDevice(&player);
}
} // namespace
