// Lens flares: the texture layouts, the manager's records and fades, and the quads a flare draws.
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/Camera/Drawing/Tests/GlowTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
// Any shader with one pass will do, since these tests look at the captured vertices and the call
// log, not at pixels.
const char kFlareShaderForTests[] = R"(Shader "Test/Flare" { SubShader { Pass { Color (1, 1, 1, 1) } } })";

TEST(FlareLayoutTest, ImagesOfEachLayoutInsetByHalfATexel)
{
    struct Case
    {
        int layout, index;
        Vector2f min, max;
    };
    // Half a texel differs between the axes, so swapping x and y would show.
    const Vector2f h(0.01f, 0.02f);
    // Image 4 of layout 0 fills u 0.5..1 and v 0.75..1, which shrinks by h to 0.51..0.99 and
    // 0.77..0.98. In layout 1, images 0 and 2 keep their lower corner and lose h at the upper one
    // only, while image 10 loses it at both.
    const Case cases[] = {
        {0, 0, Vector2f(0.01f, 0.02f), Vector2f(0.99f, 0.48f)},
        {0, 4, Vector2f(0.51f, 0.77f), Vector2f(0.99f, 0.98f)},
        {1, 0, Vector2f(0.0f, 0.0f), Vector2f(0.99f, 0.48f)},
        {1, 2, Vector2f(0.0f, 0.75f), Vector2f(0.49f, 0.98f)},
        {1, 10, Vector2f(0.76f, 0.895f), Vector2f(0.99f, 0.98f)},
        {3, 3, Vector2f(0.51f, 0.52f), Vector2f(0.99f, 0.98f)},
        {3, 4, Vector2f(0.01f, 1.02f), Vector2f(0.49f, 1.48f)}, // past the layout: outside 0..1
    };
    for (const Case& c : cases)
    {
        Vector2f min, max;
        GetFlareLayoutUV(c.index, h, min, max, c.layout);
        EXPECT_NEAR(min.x, c.min.x, 1e-6f) << c.layout << " " << c.index;
        EXPECT_NEAR(min.y, c.min.y, 1e-6f) << c.layout << " " << c.index;
        EXPECT_NEAR(max.x, c.max.x, 1e-6f) << c.layout << " " << c.index;
        EXPECT_NEAR(max.y, c.max.y, 1e-6f) << c.layout << " " << c.index;
    }
}

// Sets up one camera, one flare asset and a device that records what is drawn. The flare manager
// is reached through a global accessor and outlives each test, so whatever a test registers there
// has to be taken out again in TearDown.
class FlareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is installed first, so that the material, camera and textures are made while
        // it is current.
        SetGfxDevice(&m_Device);
        m_Material = Material::CreateMaterialFromSource(kFlareShaderForTests, 0);
        FlareManager::Get().SetMaterial(m_Material);
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_RenderManager->SetCurrentCamera(m_Camera);
        m_Flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        m_Flare->Reset();
        m_Texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        // Stands for a texture of 64 x 32 texels without any pixel data; half of these values are
        // the insets 0.5 / 64 and 0.5 / 32 expected of the drawn quads.
        m_Texture->SetTexelSize(1.0f / 64.0f, 1.0f / 32.0f);
        m_Flare->SetTexture(m_Texture);
    }
    void TearDown() override
    {
        // The components go first, while the flare asset, the manager's material and the device
        // they work with still exist.
        m_Objects.reset();
        DestroyObjectHighLevel(m_Flare);
        DestroyObjectHighLevel(m_Texture);
        if (m_Time != nullptr)
        {
            // The context lets go of the time manager before it is deleted, so nothing can look up
            // a freed object.
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObjectInternal(m_Time);
        }
        FlareManager::Get().SetMaterial(nullptr);
        // The shader is reached through the material, so it has to be fetched before the material
        // is destroyed.
        Shader* shader = m_Material->GetShader();
        DestroyObjectHighLevel(m_Material);
        DestroyObjectHighLevel(shader);
        SetGfxDevice(nullptr);
    }

    // A lens flare of the test's flare asset at the position (the camera looks along +z).
    LensFlare& MakeLensFlare(const Vector3f& position, int layer = 0)
    {
        Transform& transform = m_Objects->Make("Flare");
        transform.SetPosition(position);
        transform.GetGameObject().SetLayer(layer);
        LensFlare& flare = *static_cast<LensFlare*>(AddComponent(transform.GetGameObject(), ClassID(LensFlare)));
        flare.SetFlare(m_Flare);
        return flare;
    }
    FlareLayer& AddFlareLayer()
    {
        return *static_cast<FlareLayer*>(AddComponent(m_Camera->GetGameObject(), ClassID(FlareLayer)));
    }
    // The handle indexes the camera's fades, so the flare must be enabled: a disabled one has
    // handle -1. A result of -1 means that the camera has no fades at all, as distinct from the 0
    // of a hidden flare.
    float Fade(const LensFlare& flare) const
    {
        const std::vector<float>* fades = FlareManager::Get().GetFades(m_Camera);
        return fades != nullptr ? (*fades)[flare.GetFlareHandle()] : -1.0f;
    }
    // A time manager whose frames take 0.1 s (without one every update is a full step).
    void StartTimeAtTenFramesASecond()
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // A fixed capture rate takes real time out of the results; the Update below puts the step
        // in force before the flare manager first reads it.
        m_Time->SetCaptureFramerate(10);
        m_Time->Update();
    }

    // Declared first and so destroyed last, after the environment and render manager that follow.
    GlowCapturingDevice m_Device;
    ShaderTestEnvironment m_Environment;
    ScopedRenderManager m_RenderManager;
    // Held by pointer so that TearDown can destroy the objects ahead of the assets they use.
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    Material* m_Material = nullptr;
    TimeManager* m_Time = nullptr;
    Camera* m_Camera = nullptr;
    Flare* m_Flare = nullptr;
    Texture2D* m_Texture = nullptr;
};

TEST_F(FlareTest, AFreedRecordIsReusedWithItsFadesAtZero)
{
    AddFlareLayer();
    LensFlare& first = MakeLensFlare(Vector3f(0, 0, 10));
    const int index = first.GetFlareHandle();
    FlareManager::Get().Update();
    // The fade has to reach 1 here, or the 0 at the end would not prove that the reused record was
    // reset.
    EXPECT_EQ(Fade(first), 1.0f); // no time step: a full step
    first.SetEnabled(false);
    EXPECT_EQ(first.GetFlareHandle(), -1);
    LensFlare& second = MakeLensFlare(Vector3f(0, 0, 10));
    EXPECT_EQ(second.GetFlareHandle(), index);
    EXPECT_EQ(Fade(second), 0.0f);
}

// Fading in adds 3 * 0.1 = 0.3 an update and fading out takes 1.5 * 0.1 = 0.15.
TEST_F(FlareTest, FadesInByThreeAndOutByOneAndAHalfTimesTheFrameTime)
{
    LensFlare& flare = MakeLensFlare(Vector3f(0, 0, 10));
    AddFlareLayer();
    StartTimeAtTenFramesASecond();
    FlareManager& manager = FlareManager::Get();
    manager.Update();
    EXPECT_FLOAT_EQ(Fade(flare), 0.3f);
    // Three more steps would give 0.3 + 0.9 = 1.2; the fade stops at 1, which the next check
    // depends on: 1 - 0.15 = 0.85.
    for (int i = 0; i < 3; ++i)
        manager.Update();
    EXPECT_FLOAT_EQ(Fade(flare), 1.0f);
    flare.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 0, -10)); // behind
    manager.Update();
    EXPECT_FLOAT_EQ(Fade(flare), 0.85f);
}

TEST_F(FlareTest, TheViewportEdgeAndTheFlaresOwnIgnoredLayerHideIt)
{
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(5.0f);
    AddFlareLayer();
    LensFlare& onEdge = MakeLensFlare(Vector3f(-5, 0, 10));
    LensFlare& inside = MakeLensFlare(Vector3f(-4.9f, 0, 10));
    LensFlare& ignored = MakeLensFlare(Vector3f(0, 0, 10), 1); // layer 1 is among the default ignore layers
    // The edge case needs exactly 0, so a change in the view's aspect ratio stops the test here. A
    // viewport x of 0 counts as outside, while -4.9 gives 0.1 / 10 = 0.01 and counts as inside.
    ASSERT_EQ(m_Camera->WorldToViewportPoint(Vector3f(-5, 0, 10)).x, 0.0f);
    FlareManager::Get().Update();
    EXPECT_EQ(Fade(onEdge), 0.0f);
    EXPECT_EQ(Fade(inside), 1.0f);
    EXPECT_EQ(Fade(ignored), 0.0f);
}

TEST_F(FlareTest, ANewFlareLayerStartsEveryFlareAtZero)
{
    LensFlare& flare = MakeLensFlare(Vector3f(0, 0, 10));
    FlareLayer& layer = AddFlareLayer();
    FlareManager::Get().Update();
    EXPECT_EQ(Fade(flare), 1.0f);
    // Disabling the layer drops the camera's fades but leaves the flare's record alone, so the
    // same handle reads 0 once the layer is back.
    layer.SetEnabled(false);
    EXPECT_EQ(FlareManager::Get().GetFades(m_Camera), nullptr);
    layer.SetEnabled(true);
    EXPECT_EQ(Fade(flare), 0.0f);
}

TEST_F(FlareTest, ElementsScaleByIntensityAndTheLightColourOnlyAsAsked)
{
    std::vector<FlareElement>& elements = m_Flare->GetElements();
    elements.resize(3);
    for (FlareElement& e : elements)
    {
        e.m_Size = 1.0f;
        e.m_Color = ColorRGBAf(1, 1, 1, 1);
        e.m_Zoom = false;
    }
    elements[0].m_UseLightColor = true; // with m_Fade: colour x light x intensity
    elements[1].m_UseLightColor = true;
    elements[1].m_Fade = false; // colour x light
    elements[2].m_Fade = false; // without the light colour m_Fade does nothing: colour x intensity
    elements[2].m_Position = 1.0f;
    elements[2].m_ImageIndex = 3;
    m_Flare->SetTextureLayout(3);
    m_Flare->SetUseFog(false);

    ChannelAssigns channels;
    // The position is in camera space, where -z is ahead: 10 units in front and 2 to the side, at
    // intensity 0.5 with an orange light.
    m_Flare->Render(Vector3f(2, 0, -10), 0.5f, ColorRGBAf(1, 0.5f, 0, 1), channels);
    const std::vector<CameraSpaceVertex>& drawn = m_Device.GetDrawn();
    // Three elements of four vertices each, so their quads start at 0, 4 and 8.
    ASSERT_EQ(drawn.size(), 12u);
    // Intensity scales alpha too: 1 * 0.5 gives 128, and green is 0.5 * 0.5 = 0.25, or 64. Element
    // 1 leaves out the intensity and keeps 255 and 128; element 2 leaves out the light and is an
    // even 128.
    EXPECT_EQ(drawn[0].color, ColorRGBA32(128, 64, 0, 128));
    EXPECT_EQ(drawn[4].color, ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(drawn[8].color, ColorRGBA32(128, 128, 128, 128));
    // Element 0 sits at the flare, element 2 on the view axis; s = size x z x 0.01 (no zoom).
    EXPECT_FLOAT_EQ(drawn[0].position.x, 2.0f + 0.1f);
    // Here s = 1 * 10 * 0.01 = 0.1, so the first corner lies at 2.1 for element 0 and at 0.1 for
    // element 2, whose m_Position of 1 moves its centre to x = 0.
    EXPECT_FLOAT_EQ(drawn[8].position.x, 0.1f);
    EXPECT_FLOAT_EQ(drawn[8].position.z, -10.0f);
    // Image 3 of the 2 x 2 grid, v flipped: u 0.5..1, v 0.5..0 less half a texel.
    EXPECT_FLOAT_EQ(drawn[8].u, 0.5f + 0.5f / 64.0f);
    // Vertices 8 and 10 are opposite corners: v runs from 1 - 0.984375 = 0.015625 to 1 - 0.515625
    // = 0.484375.
    EXPECT_FLOAT_EQ(drawn[8].v, 1.0f - (1.0f - 0.5f / 32.0f));
    EXPECT_FLOAT_EQ(drawn[10].u, 1.0f - 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(drawn[10].v, 1.0f - (0.5f + 0.5f / 32.0f));
}

TEST_F(FlareTest, OnlyACameraWithAFlareLayerDrawsTheVisibleFlares)
{
    MakeLensFlare(Vector3f(0, 0, 10));
    MakeLensFlare(Vector3f(0, 0, -10)); // behind: never drawn
    m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_EQ(m_Device.CountCalls("dynvbo.GetChunk(mask 13, 4, 0, mode 2)"), 0);
    AddFlareLayer();
    // Clears the first render's calls, so that the count below belongs to the second render alone.
    m_Device.ClearLog();
    m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    // One chunk of four vertices is the single quad of the flare in front. The test never calls
    // Update itself, so the fade that lets it show comes from the render.
    EXPECT_EQ(m_Device.CountCalls("dynvbo.GetChunk(mask 13, 4, 0, mode 2)"), 1);
}
} // namespace

namespace
{
TEST_F(FlareTest, ALightsFlareFollowsTheLightAndTheScenesFlareStrength)
{
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    settings->SetFlareStrength(0.75f);
    // The settings are registered before the light gets its flare, so that its record starts with
    // their strength of 0.75.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Transform& transform = m_Objects->Make("Sun");
    // A half turn about y, which takes the forward axis +z to -z.
    transform.SetRotation(Quaternionf(0, 1, 0, 0)); // facing -z
    Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
    light.SetType(kLightDirectional);
    // A light without a flare asset holds no record; assigning one creates it.
    EXPECT_EQ(light.GetFlareHandle(), -1);
    light.SetFlare(m_Flare);
    ASSERT_NE(light.GetFlareHandle(), -1);
    const FlareManager::Record& record = FlareManager::Get().GetRecords()[light.GetFlareHandle()];
    EXPECT_TRUE(record.directional);
    // For a directional record the position holds a unit direction, here the light's forward (0,
    // 0, -1).
    EXPECT_NEAR(record.position.z, -1.0f, 1e-6f);
    EXPECT_EQ(record.brightness, 0.75f);
    // 6 is binary 110: layers 1 and 2 are ignored.
    EXPECT_EQ(record.ignoreLayers, 6u);
    // A new strength reaches the flares of the lights there are.
    settings->SetFlareStrength(0.25f);
    EXPECT_EQ(FlareManager::Get().GetRecords()[light.GetFlareHandle()].brightness, 0.25f);
    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    // The light goes before the settings are unregistered and deleted; the same reset in TearDown
    // then finds nothing left to destroy.
    m_Objects.reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DeleteObjectInternal(settings);
}
} // namespace
