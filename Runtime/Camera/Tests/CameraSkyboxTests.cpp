// The skybox a camera draws: its own enabled Skybox before the scene's, only when it clears with the
// skybox, and the skybox clear scripts ask for. Each skybox material's one pass sets its own colour.

#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/RenderLoops/CameraRenderLoopHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Skies are told apart by colour: each material's pass sets its own, and the recording device's
// log shows which one was drawn and how often.
class CameraSkyboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        InstallCameraRenderLoops();
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DeleteObjectInternal(m_Settings);
        // The made objects go after the render settings that may point at them, and while the
        // device is still set.
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        SetGfxDevice(nullptr);
    }

    // The colour is pasted into the shader source, so "(1, 0, 0, 1)" gives a pass that the device
    // logs as SetColor((1 0 0 1)).
    Material* MakeSkyMaterial(const char* color)
    {
        Material* material = Material::CreateMaterialFromSource(
            std::string("Shader \"Sky\" { SubShader { Pass { Color ") + color + " } } }", 0);
        m_Made.push_back(material);
        // The shader is an object of its own, so it is listed as well for TearDown to destroy.
        m_Made.push_back(material->GetShader());
        return material;
    }
    Skybox& AddSkybox(Camera& camera, Material* material)
    {
        Skybox& skybox = *static_cast<Skybox*>(AddComponent(camera.GetGameObject(), ClassID(Skybox)));
        skybox.SetMaterial(material);
        return skybox;
    }

    RecordingGfxDevice m_Device;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    RenderSettings* m_Settings = nullptr;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(CameraSkyboxTest, OwnEnabledSkyboxComesBeforeTheScenesAndDrawsOnlyForSkyboxClears)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    // With neither an own skybox nor one in the scene there is no material, and the answer is
    // null.
    EXPECT_EQ(nullptr, camera.GetSkyboxMaterial());
    Material* scene = MakeSkyMaterial("(0, 0, 1, 1)");
    m_Settings->SetSkyboxMaterial(scene);
    EXPECT_EQ(scene, camera.GetSkyboxMaterial());
    Material* own = MakeSkyMaterial("(1, 0, 0, 1)");
    Skybox& skybox = AddSkybox(camera, own);
    EXPECT_EQ(own, camera.GetSkyboxMaterial());
    // A disabled component counts as absent, so the scene's material is back in use.
    skybox.SetEnabled(false);
    EXPECT_EQ(scene, camera.GetSkyboxMaterial());
    skybox.SetEnabled(true);

    // A skybox material is available here, so a count of 0 can only come from the clear flags.
    camera.SetClearFlags(Camera::kSolidColor);
    m_Device.ClearLog();
    camera.RenderSkybox();
    EXPECT_EQ(0, m_Device.CountCalls("SetColor("));
    camera.SetClearFlags(Camera::kSkybox);
    camera.RenderSkybox();
    EXPECT_EQ(1, m_Device.CountCalls("SetColor((1 0 0 1))")) << m_Device.GetLogText();
    // The own skybox replaces the scene's instead of being drawn over it.
    EXPECT_EQ(0, m_Device.CountCalls("SetColor((0 0 1 1))"));
}

TEST_F(CameraSkyboxTest, ClearWithSkyboxClearsDepthWhenAskedThenDrawsTheSky)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetClearFlags(Camera::kSolidColor); // a script's skybox clear draws whatever the flags
    m_Device.ClearLog();
    // Tried with a camera and with none; clearDepth is true in both calls, yet without a material
    // even the depth clear is left out.
    ClearWithSkybox(true, &camera);
    ClearWithSkybox(true, nullptr);
    EXPECT_EQ(0, m_Device.CountCalls("Clear(")); // no skybox material: nothing at all

    m_Settings->SetSkyboxMaterial(MakeSkyMaterial("(0, 1, 0, 1)"));
    for (bool clearDepth : {true, false})
    {
        m_Device.ClearLog();
        ClearWithSkybox(clearDepth, &camera);
        // The flag governs the clear alone: with false this clear is missing, but the sky is still
        // drawn once.
        EXPECT_EQ(clearDepth ? 1 : 0, m_Device.CountCalls("Clear(6, (0 0 0 0), 1, 0)")) << clearDepth;
        EXPECT_EQ(1, m_Device.CountCalls("SetColor((0 1 0 1))")) << m_Device.GetLogText();
    }
}
