// The camera frame: the queue split at 2500, the draw order of both phases, queue renderables between
// the objects, and the per-render list of temporary textures.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/QueueRenderableRunner.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_RENDERER_TEST_CLASSES()

namespace
{
// Logs, with every colour a pass sets, the light keywords enabled at that moment.
class KeywordLoggingDevice : public RecordingGfxDevice
{
public:
    void SetColor(const float color[4]) override
    {
        RecordingGfxDevice::SetColor(color);
        std::string keywords = "keywords:";
        for (const char* name : {"DIRECTIONAL", "POINT", "SPOT", "VERTEXLIGHT_ON"})
            if (IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(name)))
                keywords += std::string(" ") + name;
        Log(keywords);
    }
};

class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        InitializeRenderTexturePool();
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        GetRenderTexturePool().DestroyAll();
        CleanupRenderTexturePool();
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }

    // A one-pass unlit material that sets the colour, so the log shows which material drew.
    Material* MakeColorMaterial(const char* color, int queue)
    {
        return MakeMaterial(std::string("Shader \"T\" { SubShader { Pass { Color ") + color + " } } }",
                            queue);
    }
    Material* MakeMaterial(const std::string& source, int queue)
    {
        Material* material = Material::CreateMaterialFromSource(source, 0);
        material->SetRenderQueue(queue);
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }

    // A renderer with one material slot whose bounds centre lies at depth z in front of the camera.
    void AddNode(Material* material, float z)
    {
        TestRenderer& renderer = MakeRenderer(m_Objects, "R");
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        VisibleNode node = {};
        node.worldMatrix.SetIdentity();
        node.worldAABB = AABB(Vector3f(0, 0, -z), Vector3f(1, 1, 1));
        node.invScale = 1.0f;
        node.renderer = &renderer;
        node.lodFade = kLODFadeNone;
        m_Nodes.push_back(node);
    }

    // The colours the passes set, with the keywords at each, and the scissor rectangles.
    std::vector<std::string> Colors() const
    {
        std::vector<std::string> colors;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("SetColor(", 0) == 0 || line.rfind("keywords:", 0) == 0 ||
                line.rfind("SetScissorRect(", 0) == 0)
                colors.push_back(line);
        return colors;
    }

    KeywordLoggingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    VisibleNodes m_Nodes;
    std::vector<Object*> m_Made;
};

struct RecordingRenderable : QueueRenderable
{
    RecordingRenderable(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void RenderQueue(bool) override { m_Log.push_back(m_Name); }
    std::vector<std::string>& m_Log;
    const char* m_Name;
};
} // namespace

TEST_F(RenderLoopTest, Queue2500IsOpaqueAnd2501TransparentWithTheSkyboxBetween)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetClearFlags(1);
    Skybox& skybox = *static_cast<Skybox*>(AddComponent(camera.GetGameObject(), ClassID(Skybox)));
    skybox.SetMaterial(MakeColorMaterial("(1, 1, 0, 1)", 2000));
    RenderLoop loop(camera);
    AddNode(MakeColorMaterial("(0, 1, 0, 1)", 2500), 5.0f);  // opaque, last opaque queue
    AddNode(MakeColorMaterial("(1, 0, 0, 1)", 2000), 10.0f); // opaque: queue before distance
    AddNode(MakeColorMaterial("(0, 0, 1, 1)", 2501), 5.0f);  // transparent, near
    AddNode(MakeColorMaterial("(1, 1, 1, 1)", 2501), 10.0f); // transparent, far
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());

    EXPECT_EQ(2u, loop.GetOpaqueObjects().size());
    EXPECT_EQ(2u, loop.GetTransparentObjects().size());
    std::vector<std::string> colors;
    for (const std::string& line : Colors())
        if (line.rfind("SetColor(", 0) == 0)
            colors.push_back(line);
    const std::vector<std::string> expected = {"SetColor((1 0 0 1))", "SetColor((0 1 0 1))",
                                               "SetColor((1 1 0 1))", "SetColor((1 1 1 1))",
                                               "SetColor((0 0 1 1))"};
    EXPECT_EQ(expected, colors) << m_Device.GetLogText();
}

TEST_F(RenderLoopTest, QueueRenderablesRunBetweenTheObjectsOfTheirPhase)
{
    std::vector<std::string> log;
    RecordingRenderable at2450(log, "r2450"), at2501(log, "r2501");
    RenderManager::QueueRenderables renderables = {{2450, &at2450}, {2501, &at2501}};
    const struct
    {
        int start, end;
        std::vector<int> queues;
    } phases[] = {{0, 2501, {2000, 2500}}, {2501, 5000, {2501, 2501, 3000}}};
    for (const auto& phase : phases)
    {
        QueueRenderableRunner runner(renderables, phase.start, phase.end, false);
        for (int queue : phase.queues)
        {
            runner.RunBefore(queue);
            log.push_back(std::to_string(queue));
        }
        runner.RunRemaining();
    }
    const std::vector<std::string> expected = {"2000", "r2450", "2500", "2501", "2501", "r2501", "3000"};
    EXPECT_EQ(expected, log);
}

TEST_F(RenderLoopTest, NinthTemporaryTextureIsRefusedAndReleased)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    RenderTexture* textures[RenderLoop::kMaxTemporaryTextures + 1];
    for (RenderTexture*& texture : textures)
        texture = GetRenderTexturePool().GetTemporary(16, 16, 0, kRTFormatARGB32, 0, 0);

    LogListenerCapture log;
    for (RenderTexture* texture : textures)
        loop.AddTemporaryTexture(texture);
    EXPECT_EQ(int(RenderLoop::kMaxTemporaryTextures), loop.GetTemporaryTextureCount());
    EXPECT_TRUE(log.Contains("more than 8 temporary render textures"));
    // Given back at once: the pool hands the refused texture out again.
    EXPECT_EQ(textures[RenderLoop::kMaxTemporaryTextures],
              GetRenderTexturePool().GetTemporary(16, 16, 0, kRTFormatARGB32, 0, 0));

    loop.ReleaseTemporaryTextures();
    EXPECT_EQ(0, loop.GetTemporaryTextureCount());
    EXPECT_EQ(textures[0], GetRenderTexturePool().GetTemporary(16, 16, 0, kRTFormatARGB32, 0, 0));
}

TEST_F(RenderLoopTest, ForwardBaseWithMainLightThenOneAdditivePassPerExtraPixelLight)
{
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    quality->SetPixelLightCount(2);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);

    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    const struct
    {
        int type;
        float intensity;
        Vector3f position;
    } lights[] = {{kLightDirectional, 1.0f, Vector3f(0, 0, 0)},
                  {kLightPoint, 0.5f, Vector3f(1, 0, 5)},
                  {kLightPoint, 0.8f, Vector3f(-1, 0, 5)},
                  {kLightPoint, 1.0f, Vector3f(0, 1, 5)}};
    for (const auto& made : lights)
    {
        Transform& transform = m_Objects.Make("Light");
        transform.SetPosition(made.position);
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(made.type);
        light.SetIntensity(made.intensity);
        light.SetRange(50.0f);
        light.SetSpotAngle(60.0f);
    }
    const std::string source = "Shader \"Lit\" { SubShader { "
                               "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0, 0, 1, 1) } } }";
    AddNode(MakeMaterial(source, 2000), -5.0f);
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DeleteObjectInternal(quality);

    // Pixel light count 2: the directional light in the base pass, the two brightest point lights as
    // additive passes (each with its scissor rectangle), the dimmest as a vertex light.
    const std::vector<std::string> expected = {
        "SetColor((1 0 0 1))", "keywords: DIRECTIONAL VERTEXLIGHT_ON", "SetScissorRect(0, 0, 128, 128)",
        "SetColor((0 0 1 1))", "keywords: POINT VERTEXLIGHT_ON",       "SetScissorRect(0, 0, 128, 128)",
        "SetColor((0 0 1 1))", "keywords: POINT VERTEXLIGHT_ON"};
    EXPECT_EQ(expected, Colors()) << m_Device.GetLogText();
}

TEST_F(RenderLoopTest, ForwardEntriesSetHalfTheScenesAmbientBeforeTheirPass)
{
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    settings->SetAmbientLight(ColorRGBAf(0.3f, 0.3f, 0.4f, 1.0f));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    AddNode(MakeColorMaterial("(1, 0, 0, 1)", 2000), -5.0f);
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DeleteObjectInternal(settings);

    const std::vector<std::string>& log = m_Device.GetLog();
    const auto ambient = std::find(log.begin(), log.end(), "SetAmbient((0.15 0.15 0.2 0.5))");
    const auto color = std::find(log.begin(), log.end(), "SetColor((1 0 0 1))");
    ASSERT_NE(log.end(), color) << m_Device.GetLogText();
    EXPECT_LT(ambient, color) << m_Device.GetLogText();
}
