// Image filters in a camera's render on the recording device: an after-opaque filter reads the opaque
// objects from its texture before the transparent phase, which draws into the filter's result with the
// scene's depth; a final filter reads the scene and writes the camera's target; a disabled camera runs
// its filters only when rendered on request.
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/Camera/Drawing/ImageFilters.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What was drawn (the colour a pass set, or "filter" for a filter call) and the target it went to.
struct TargetEvent
{
    std::string what;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
};
std::vector<TargetEvent>& TargetEvents()
{
    static std::vector<TargetEvent> s_Events;
    return s_Events;
}

class TargetLoggingDevice : public RecordingGfxDevice
{
public:
    void SetColor(const float color[4]) override
    {
        RecordingGfxDevice::SetColor(color);
        const char* names[] = {"red", "blue", "filter pass"};
        const int index = color[0] == 1.0f ? (color[2] == 1.0f ? 2 : 0) : 1;
        TargetEvents().push_back(
            {names[index], GetActiveRenderColorSurface(0), GetActiveRenderDepthSurface()});
    }
};

struct FilterRun
{
    RenderTexture* source;
    RenderTexture* destination;
    float sourceTexelHeight; // negative: a blit flips it
};
std::vector<FilterRun>& FilterRuns()
{
    static std::vector<FilterRun> s_Runs;
    return s_Runs;
}
Material* s_FilterMaterial = nullptr;

// Draws the filter material over the destination, as a script's Graphics.Blit does.
void BlitFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    FilterRuns().push_back({source, destination, source != nullptr ? source->GetTexelSize().y : 0.0f});
    TargetEvents().push_back({"filter", nullptr, nullptr});
    GraphicsBlit(source, destination, s_FilterMaterial, -1, true);
}

class ImageFilterRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_SavedCaps = StartRenderTexturesForTests();
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
        m_Manager->SetWindowRect(Rectf(0, 0, 64, 32));
        TargetEvents().clear();
        FilterRuns().clear();
        s_FilterMaterial = MakeColorMaterial("(1, 0, 1, 1)", 2000);
        m_Camera = &MakeCamera(m_Objects, "Camera");
        m_Camera->SetClearFlags(Camera::kSolidColor);
        AddRenderer(MakeColorMaterial("(1, 0, 0, 1)", 2000));
        AddRenderer(MakeColorMaterial("(0, 0, 1, 1)", 3000));
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        RenderTexture::SetActive(nullptr);
        StopRenderTexturesForTests(m_SavedCaps);
        SetGfxDevice(nullptr);
    }

    Material* MakeColorMaterial(const char* color, int queue)
    {
        Material* material = Material::CreateMaterialFromSource(
            std::string("Shader \"T\" { SubShader { Pass { Color ") + color + " } } }", 0);
        material->SetRenderQueue(queue);
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }
    // A renderer in front of the camera.
    void AddRenderer(Material* material)
    {
        TestRenderer& renderer = MakeRenderer(m_Objects, "R");
        renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 0, 10));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        UpdateAllRenderers();
    }
    void AddFilter(bool afterOpaque)
    {
        m_Camera->AddImageFilter({m_Camera, &BlitFilter, 0, UInt8(afterOpaque)});
    }
    // As the render manager renders a camera each frame.
    void RenderFrame()
    {
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    }
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> drawn;
        for (const TargetEvent& event : TargetEvents())
            drawn.push_back(event.what);
        return drawn;
    }
    const TargetEvent& Event(const char* what) const
    {
        for (const TargetEvent& event : TargetEvents())
            if (event.what == what)
                return event;
        static const TargetEvent kNone = {"", nullptr, nullptr};
        ADD_FAILURE() << "nothing drew " << what;
        return kNone;
    }

    TargetLoggingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    std::vector<Object*> m_Made;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(ImageFilterRenderTest, AfterOpaqueFilterRunsBetweenThePhasesAndTransparentDrawsIntoItsResult)
{
    AddFilter(true);
    EXPECT_TRUE(m_Camera->NeedsIntermediateTarget());
    RenderFrame();

    EXPECT_EQ(Drawn(), (std::vector<std::string>{"red", "filter", "filter pass", "blue"}));
    ASSERT_EQ(FilterRuns().size(), 1u);
    const FilterRun run = FilterRuns()[0];
    ASSERT_NE(run.source, nullptr);
    ASSERT_NE(run.destination, nullptr);
    // The opaque objects went into the filter's source, which holds the scene's depth.
    ASSERT_NE(run.source->GetDepthSurfaceHandle(), nullptr);
    EXPECT_EQ(Event("red").color, run.source->GetColorSurfaceHandle());
    // The filter and then the transparent objects draw into its destination, depth-tested against the scene.
    for (const char* what : {"filter pass", "blue"})
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(Event(what).color, run.destination->GetColorSurfaceHandle());
        EXPECT_EQ(Event(what).depth, run.source->GetDepthSurfaceHandle());
    }
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), nullptr); // back to the screen after the render
}

TEST_F(ImageFilterRenderTest, FinalFilterReadsTheSceneAndWritesTheCamerasTarget)
{
    RenderTexture* target = GetRenderTexturePool().GetTemporary(64, 32, 2, 0, 0, 0);
    m_Camera->SetTargetTexture(target);
    AddFilter(false);
    EXPECT_FALSE(m_Camera->NeedsIntermediateTarget());
    RenderFrame();

    EXPECT_EQ(Drawn(), (std::vector<std::string>{"red", "blue", "filter", "filter pass"}));
    ASSERT_EQ(FilterRuns().size(), 1u);
    const FilterRun run = FilterRuns()[0];
    ASSERT_NE(run.source, nullptr);
    EXPECT_NE(run.source, target);
    EXPECT_EQ(Event("red").color, run.source->GetColorSurfaceHandle());
    EXPECT_EQ(Event("blue").color, run.source->GetColorSurfaceHandle());
    EXPECT_EQ(run.destination, target);
    EXPECT_EQ(Event("filter pass").color, target->GetColorSurfaceHandle());
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), target);

    // Removed, it runs no more and the scene goes straight into the target.
    m_Camera->RemoveImageFilter({m_Camera, &BlitFilter, 0, 0});
    TargetEvents().clear();
    RenderFrame();
    EXPECT_EQ(FilterRuns().size(), 1u);
    EXPECT_EQ(Event("red").color, target->GetColorSurfaceHandle());
    m_Camera->SetTargetTexture(nullptr);
    GetRenderTexturePool().ReleaseTemporary(target);
}

TEST_F(ImageFilterRenderTest, DisabledCameraRunsItsFiltersOnlyInAStandaloneRender)
{
    AddFilter(false);
    m_Camera->SetEnabled(false);
    m_Camera->CustomCull(*m_Camera, true, false);
    m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_TRUE(FilterRuns().empty());
    const RenderSurfaceHandle firstScene = Event("red").color;
    m_Camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, EngineString());
    ASSERT_EQ(FilterRuns().size(), 1u);
    // The render without filters still gave its textures back: the next one takes the same.
    ASSERT_NE(FilterRuns()[0].source, nullptr);
    EXPECT_EQ(FilterRuns()[0].source->GetColorSurfaceHandle(), firstScene);
}

TEST_F(ImageFilterRenderTest, ScreenCameraKeepingItsImageCopiesTheSceneForItsFilter)
{
    m_Camera->SetClearFlags(Camera::kDepthOnly); // the old image stays: the scene is drawn on the screen
    AddFilter(false);
    m_Device.ClearLog();
    RenderFrame();

    ASSERT_EQ(FilterRuns().size(), 1u);
    const FilterRun run = FilterRuns()[0];
    ASSERT_NE(run.source, nullptr);
    EXPECT_EQ(run.destination, nullptr);
    EXPECT_NE(Event("red").color, run.source->GetColorSurfaceHandle());
    EXPECT_GE(m_Device.CountCalls("GrabIntoRenderTexture"), 1);
    EXPECT_LT(run.sourceTexelHeight, 0.0f); // copied from the screen: blits read it flipped
}
