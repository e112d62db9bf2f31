// The camera frame: the queue split at 2500, the draw order of both phases, queue renderables between
// the objects, and the per-render list of temporary textures.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/QueueRenderableRunner.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

IMPLEMENT_RENDERER_TEST_CLASSES()

namespace
{
// Logs, with every colour a pass sets, the keywords of the list (the light keywords unless a test
// asks for others) enabled at that moment.
class KeywordLoggingDevice : public RecordingGfxDevice
{
public:
    void SetColor(const float color[4]) override
    {
        RecordingGfxDevice::SetColor(color);
        std::string keywords = "keywords:";
        for (const char* name : m_LoggedKeywords)
            if (IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(name)))
                keywords += std::string(" ") + name;
        Log(keywords);
    }
    std::vector<const char*> m_LoggedKeywords = {"DIRECTIONAL", "POINT", "SPOT", "VERTEXLIGHT_ON"};
};

RecordingGfxDevice* s_BatchLogDevice = nullptr;

// The mesh batcher, logging how many instances each flush hands it.
void LoggingMeshBatcher(const BatchInstance* instances, size_t count, const ChannelAssigns& channels)
{
    s_BatchLogDevice->Log("RenderMultiple(" + std::to_string(count) + ")");
    MeshRenderer::RenderMultiple(instances, count, channels);
}

class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        s_BatchLogDevice = &m_Device;
        m_SavedMeshBatcher = GetBatchRendererBatcher(kBatchRendererKindMesh);
        SetBatchRendererBatcher(kBatchRendererKindMesh, &LoggingMeshBatcher);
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
        SetBatchRendererBatcher(kBatchRendererKindMesh, m_SavedMeshBatcher);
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

    // The camera draws into a 64 x 64 texture (the deferred path needs one) and is the current camera, so
    // temporaries take its size.
    void DrawIntoTexture(Camera& camera)
    {
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
        RenderTexture* target = Object::Produce<RenderTexture>();
        target->SetWidth(64);
        target->SetHeight(64);
        m_Made.push_back(target);
        camera.SetCurrentTargetTexture(target);
        GetRenderManager().SetCurrentCamera(&camera);
    }

    // A renderer with one material slot whose bounds centre lies at depth z in front of the camera. The
    // node is what culling gives: a unit box around the object's origin, placed there by the world
    // matrix (the light selection tests point and spot lights against the local box).
    void AddNode(Material* material, float z)
    {
        TestRenderer& renderer = MakeRenderer(m_Objects, "R");
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        VisibleNode node = {};
        node.worldMatrix.SetTranslate(Vector3f(0, 0, -z));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        node.worldAABB = AABB(Vector3f(0, 0, -z), Vector3f(1, 1, 1));
        node.invScale = 1.0f;
        node.renderer = &renderer;
        node.lodFade = kLODFadeNone;
        m_Nodes.push_back(node);
    }

    // A mesh renderer drawing one triangle at position, with the node culling would give it.
    MeshRenderer& AddMeshNode(Material* material, const Vector3f& position)
    {
        if (m_Mesh == nullptr)
        {
            m_Mesh = MakeTriangleMesh();
            m_Made.push_back(m_Mesh);
        }
        MeshRenderer& renderer = MakeMeshRenderer(m_Objects, m_Mesh, material, position);
        renderer.GetWorldAABB();
        VisibleNode node = {};
        static_cast<TransformInfo&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
        node.lodFade = kLODFadeNone;
        m_Nodes.push_back(node);
        return renderer;
    }

    // The log lines that begin with one of the prefixes or contain one of the fragments.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes,
                                   std::initializer_list<const char*> fragments = {}) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
        {
            bool keep = false;
            for (const char* prefix : prefixes)
                keep = keep || line.rfind(prefix, 0) == 0;
            for (const char* fragment : fragments)
                keep = keep || line.find(fragment) != std::string::npos;
            if (keep)
                lines.push_back(line);
        }
        return lines;
    }

    // The colours the passes set, with the keywords at each, and the scissor rectangles.
    // A light of range 50 (a spot light's angle 60) on its own game object at position.
    Light& AddLight(int type, const Vector3f& position, float intensity, const ColorRGBAf& color)
    {
        Transform& transform = m_Objects.Make("Light");
        transform.SetPosition(position);
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        light.SetRange(50.0f);
        light.SetSpotAngle(60.0f);
        light.Precalc(); // as the script bindings do after writing range and angle
        return light;
    }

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
    BatchRendererBatcherFunc m_SavedMeshBatcher = nullptr;
    Mesh* m_Mesh = nullptr;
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
                  {kLightSpot, 1.0f, Vector3f(0, 1, 5)}};
    for (const auto& made : lights)
        AddLight(made.type, made.position, made.intensity, ColorRGBAf(1, 1, 1, 1));
    const std::string source = "Shader \"Lit\" { SubShader { "
                               "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0, 0, 1, 1) } } }";
    AddNode(MakeMaterial(source, 2000), -5.0f);
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DeleteObjectInternal(quality);

    // Pixel light count 2: the directional light in the base pass, the two brightest lights (the spot
    // over the object, then the brighter point light) as additive passes, each with its scissor
    // rectangle, the dimmest as a vertex light.
    const std::vector<std::string> expected = {
        "SetColor((1 0 0 1))", "keywords: DIRECTIONAL VERTEXLIGHT_ON", "SetScissorRect(6, 8, 116, 116)",
        "SetColor((0 0 1 1))", "keywords: SPOT VERTEXLIGHT_ON",        "SetScissorRect(0, 0, 128, 128)",
        "SetColor((0 0 1 1))", "keywords: POINT VERTEXLIGHT_ON"};
    EXPECT_EQ(expected, Colors()) << m_Device.GetLogText();
}

// A loop kept from frame to frame copies each object's lights from its previous frame while neither the
// object, its lights nor the settings the search reads changed: every frame draws exactly as a new loop
// draws it, and each change below changes what is drawn.
TEST_F(RenderLoopTest, ForwardLightsOfThePreviousFrameServeOnlyWhileNothingTheSearchReadsChanged)
{
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    quality->SetPixelLightCount(1);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);

    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop kept(camera);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 1.0f, ColorRGBAf(1, 1, 1, 1));
    Light& left = AddLight(kLightPoint, Vector3f(-2, 0, 5), 0.5f, ColorRGBAf(1, 1, 1, 1));
    Light& right = AddLight(kLightSpot, Vector3f(2, 0, 5), 0.8f, ColorRGBAf(1, 1, 1, 1));
    const std::string source = "Shader \"Lit\" { SubShader { "
                               "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0, 0, 1, 1) } } }";
    Material* material = MakeMaterial(source, 2000);
    AddNode(material, -5.0f);
    AddNode(material, -6.0f);

    auto draw = [&](RenderLoop& loop) {
        m_Device.ClearLog();
        DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
        return m_Device.GetLog();
    };
    auto drawNew = [&]() {
        RenderLoop loop(camera);
        return draw(loop);
    };
    std::vector<std::string> previous = draw(kept);
    EXPECT_EQ(previous, drawNew());
    EXPECT_EQ(previous, draw(kept));

    const struct
    {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"the spot light dimmer than the point light", [&] { right.SetIntensity(0.2f); }},
        {"the point light's colour darker", [&] { left.SetColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1)); }},
        {"the spot light out of reach", [&] {
             right.SetRange(0.5f);
             right.Precalc();
         }},
        {"one object moved away from the point light", [&] {
             m_Nodes[0].worldMatrix.SetTranslate(Vector3f(0, 0, 300));
             m_Nodes[0].worldAABB = AABB(Vector3f(0, 0, 300), Vector3f(1, 1, 1));
         }},
        {"no pixel lights", [&] { quality->SetPixelLightCount(0); }},
    };
    for (const auto& change : changes)
    {
        change.apply();
        const std::vector<std::string> changed = draw(kept);
        EXPECT_NE(previous, changed) << change.change;
        EXPECT_EQ(drawNew(), changed) << change.change;
        EXPECT_EQ(changed, draw(kept)) << change.change;
        previous = changed;
    }
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DeleteObjectInternal(quality);
}

TEST_F(RenderLoopTest, LikeObjectsGoToTheMeshBatcherInOneRunFlushedBeforeQueueRenderables)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    DeviceLoggingRenderable at2050(m_Device, "renderable 2050");
    m_Manager->AddQueueRenderable(&at2050, 2050);
    const std::string base =
        "Shader \"B\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color ";
    Material* red = MakeMaterial(base + "(1, 0, 0, 1) } } }", 2000);
    Material* green = MakeMaterial(base + "(0, 1, 0, 1) } } }", 2100);
    AddMeshNode(red, Vector3f(0, 0, 5));
    AddMeshNode(green, Vector3f(0, 0, 4));
    AddMeshNode(red, Vector3f(1, 0, 6));
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
    m_Manager->RemoveQueueRenderable(&at2050);

    // The two red objects share one pass state: one run, one call to the batcher, drawn before the
    // renderable; the green one alone is drawn directly.
    const std::vector<std::string> lines = Lines({"SetColor(", "RenderMultiple(", "renderable"}, {"Draw"});
    ASSERT_LE(5u, lines.size()) << m_Device.GetLogText();
    EXPECT_EQ("SetColor((1 0 0 1))", lines[0]);
    EXPECT_EQ("RenderMultiple(2)", lines[1]);
    const auto renderable = std::find(lines.begin(), lines.end(), "renderable 2050");
    const auto greenPass = std::find(lines.begin(), lines.end(), "SetColor((0 1 0 1))");
    ASSERT_NE(lines.end(), renderable);
    ASSERT_NE(lines.end(), greenPass);
    EXPECT_LT(renderable, greenPass);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("RenderMultiple", 0) == 0; }));
    EXPECT_EQ(1, std::count_if(greenPass, lines.end(),
                               [](const std::string& line)
                               { return line.find("DrawVBO") != std::string::npos; }))
        << m_Device.GetLogText();
}

TEST_F(RenderLoopTest, RendererWithItsOwnPropertyValuesDrawsOutsideTheBatch)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    Material* red = MakeMaterial(
        "Shader \"B\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } } }",
        2000);
    AddMeshNode(red, Vector3f(0, 0, 5));
    AddMeshNode(red, Vector3f(1, 0, 6)).GetPropertyBlock();
    AddMeshNode(red, Vector3f(2, 0, 7));
    ASSERT_NE(nullptr, m_Nodes[1].renderer->GetCustomProperties());
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());

    // The first object is drawn before the second's values reach the device, and the third starts a
    // run of its own.
    const std::vector<std::string> expected = {"SetColor((1 0 0 1))",     "vbo#1.DrawVBO(0, 3, 0, 0, 3)",
                                               "SetMaterialProperties()", "vbo#1.DrawVBO(0, 3, 0, 0, 3)",
                                               "SetColor((1 0 0 1))",     "vbo#1.DrawVBO(0, 3, 0, 0, 3)"};
    EXPECT_EQ(expected, Lines({"SetColor(", "RenderMultiple(", "SetMaterialProperties"}, {"Draw"}))
        << m_Device.GetLogText();
}

TEST_F(RenderLoopTest, ForwardEntriesSetHalfTheScenesAmbientBeforeTheirPass)
{
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    settings->SetAmbientLight(ColorRGBAf(0.3f, 0.3f, 0.4f, 1.0f));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    AddMeshNode(MakeMaterial("Shader \"B\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                             "Color (1, 0, 0, 1) } } }",
                             2000),
                Vector3f(0, 0, 5));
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

TEST_F(RenderLoopTest, ForwardPassesDrawWithTheShadowsOffKeywordsWhateverWasLeftOn)
{
    m_Device.m_LoggedKeywords = {"SHADOWS_OFF", "SHADOWS_SCREEN"};
    const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
    // What a render that had shadows could leave on; the variants of a pass are picked by these words.
    DisableShaderKeyword(g_ShaderKeywords, GetShaderKeywordIndex("SHADOWS_OFF"));
    EnableShaderKeyword(g_ShaderKeywords, GetShaderKeywordIndex("SHADOWS_SCREEN"));
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    AddNode(MakeMaterial("Shader \"B\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                         "Color (1, 0, 0, 1) } } }",
                         2000),
            5.0f);
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathForward, m_Nodes, nullptr, std::string());
    g_ShaderKeywords = savedKeywords;

    const std::vector<std::string> expected = {"SetColor((1 0 0 1))", "keywords: SHADOWS_OFF"};
    EXPECT_EQ(expected, Lines({"SetColor(", "keywords:"})) << m_Device.GetLogText();
}

namespace
{
TEST_F(RenderLoopTest, DeferredPathDrawsBaseAndFinalAroundTheLightsMainLightLastThenTheLeftovers)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetClearFlags(Camera::kDontClear);
    RenderLoop loop(camera);
    DrawIntoTexture(camera);

    // The main (directional) light comes first in the manager's list, a point light after it.
    const struct
    {
        int type;
        ColorRGBAf color;
        Vector3f position;
    } lights[] = {{kLightDirectional, ColorRGBAf(1, 0, 0, 1), Vector3f(0, 0, 0)},
                  {kLightPoint, ColorRGBAf(0, 1, 0, 1), Vector3f(0, 0, 5)}};
    for (const auto& made : lights)
        AddLight(made.type, made.position, 0.5f, made.color);
    AddNode(MakeMaterial("Shader \"Deferred\" { SubShader { "
                         "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (0, 1, 0, 1) } "
                         "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Color (0, 0, 1, 1) } } }",
                         2000),
            5.0f);
    AddNode(MakeMaterial("Shader \"ForwardOnly\" { SubShader { "
                         "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } } }",
                         2000),
            6.0f);
    m_Device.ClearLog();

    DoRenderLoop(loop, kRenderPathPrePass, m_Nodes, nullptr, std::string());

    std::vector<std::string> colors;
    for (const std::string& line : Colors())
        if (line.rfind("SetColor(", 0) == 0)
            colors.push_back(line);
    const std::vector<std::string> expected = {"SetColor((0 1 0 1))", "SetColor((0 0 1 1))", "SetColor((1 0 0 1))"};
    EXPECT_EQ(expected, colors) << m_Device.GetLogText();
    // Clear flags 4: the base pass clears its normals only, keeping the depth and stencil it draws over.
    EXPECT_NE(m_Device.GetLogText().find("Clear(1, (0 0 0 0)"), std::string::npos) << m_Device.GetLogText();
    EXPECT_EQ(m_Device.GetLogText().find("Clear(7, (0 0 0 0)"), std::string::npos);
    // The last light drawn set its colour (twice its intensity): the main light's red.
    const float* lightColor = GetGlobalProperties().GetVector(kPropLightColor);
    ASSERT_NE(lightColor, nullptr);
    EXPECT_FLOAT_EQ(lightColor[0], 1.0f);
    EXPECT_FLOAT_EQ(lightColor[1], 0.0f);
    RenderTexture::SetActive(nullptr);
    loop.ReleaseTemporaryTextures();
    GetRenderManager().SetCurrentCamera(nullptr);
}
// Probe-lit objects leave the unlightmapped class (stencil bit 1) in the base pass, as lightmapped ones
// do, unless dual lightmaps are on; the others stay in it.
TEST_F(RenderLoopTest, DeferredBasePassPutsProbeLitObjectsBesideTheLightmappedOnes)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    RenderLoop loop(camera);
    DrawIntoTexture(camera);

    LightProbes* probes = Object::Produce<LightProbes>();
    m_Made.push_back(probes);
    probes->SetData({Vector3f(0, 0, 0)}, {LightProbeCoefficients()}, {}, {Vector3f(0, 1, 0)});
    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    m_Made.push_back(lightmaps);
    lightmaps->SetLightProbesInstanceID(probes->GetInstanceID());
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);

    const char* deferred = "Shader \"Deferred\" { SubShader { "
                           "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (0, 1, 0, 1) } } }";
    AddNode(MakeMaterial(deferred, 2000), 5.0f);
    AddNode(MakeMaterial(deferred, 2000), 6.0f);
    static_cast<Renderer*>(m_Nodes[0].renderer)->SetUseLightProbes(true);

    for (const auto& [mode, expected] : {std::pair{0, "1 3"}, std::pair{1, "3 3"}})
    {
        SCOPED_TRACE(testing::Message() << "lightmaps mode " << mode);
        lightmaps->SetLightmapsMode(mode);
        m_Device.ClearLog();
        DoRenderLoop(loop, kRenderPathPrePass, m_Nodes, nullptr, std::string());
        // The base pass's references (its state replaces the stencil on pass), lowest first.
        std::vector<std::string> references;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("SetStencilState(", 0) == 0 && line.find(" 2 0 0 back") != std::string::npos)
                references.push_back(line.substr(line.rfind(' ') + 1, 1));
        std::sort(references.begin(), references.end());
        ASSERT_EQ(references.size(), 2u) << m_Device.GetLogText();
        EXPECT_EQ(references[0] + " " + references[1], expected);
        RenderTexture::SetActive(nullptr);
        loop.ReleaseTemporaryTextures();
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
}
// The deferred light pass's "_LightMatrix0" takes light-space points onto the cookie's square: a spot
// light's cone edge to the square's edge (after the divide by w), a directional cookie tiled by its size;
// a point light without cookie sets none.
TEST_F(RenderLoopTest, DeferredLightMatrixMapsTheSpotConeAndTheDirectionalCookieOntoTheCookieSquare)
{
    Transform& transform = m_Objects.Make("Light");
    Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
    light.SetType(kLightSpot);
    light.SetRange(10.0f);
    light.SetSpotAngle(90.0f); // cotangent 1: the cone's edge at x = z
    light.Precalc();
    // A light placed away from the origin: the matrix works on what the world-to-light matrix gives.
    Matrix4x4f worldToLight;
    worldToLight.SetTranslate(Vector3f(0, 0, -2));
    Matrix4x4f matrix;
    ASSERT_TRUE(CalculatePrePassLightMatrix(light, worldToLight, matrix));
    const struct
    {
        Vector3f world;
        float u, v;
    } spotCases[] = {{Vector3f(0, 0, 7), 0.5f, 0.5f}, {Vector3f(5, 0, 7), 1.0f, 0.5f}, {Vector3f(0, -2.5f, 7), 0.5f, 0.25f}};
    for (const auto& c : spotCases)
    {
        Vector3f projected;
        ASSERT_TRUE(matrix.PerspectiveMultiplyPoint3(c.world, projected));
        EXPECT_NEAR(projected.x, c.u, 1e-5f) << c.world.x << ", " << c.world.y;
        EXPECT_NEAR(projected.y, c.v, 1e-5f) << c.world.x << ", " << c.world.y;
    }

    light.SetType(kLightDirectional);
    EXPECT_FALSE(CalculatePrePassLightMatrix(light, worldToLight, matrix));
    Texture2D* cookie = Object::Produce<Texture2D>();
    cookie->Reset();
    cookie->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Made.push_back(cookie);
    light.SetCookie(cookie);
    light.SetCookieSize(4.0f);
    ASSERT_TRUE(light.HasCookie());
    ASSERT_TRUE(CalculatePrePassLightMatrix(light, worldToLight, matrix));
    const Vector3f tiled = matrix.MultiplyPoint3(Vector3f(2, -2, 9));
    EXPECT_NEAR(tiled.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tiled.y, 0.0f, 1e-5f);
    EXPECT_NEAR(tiled.z, 0.0f, 1e-5f);

    light.SetType(kLightPoint);
    light.SetCookie(nullptr);
    EXPECT_FALSE(CalculatePrePassLightMatrix(light, worldToLight, matrix));
}
} // namespace
