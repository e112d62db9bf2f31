// A camera render of a lit scene on the recording device, end to end: culling, light culling, the
// forward loop's passes and the values each pass hands the device. The expected values are worked
// out here from the lighting formulas (importance, fades, light matrices, spherical harmonics), not
// taken from the lighting code.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// What the device held when a pass was applied (each test pass sets a colour as its first state).
struct PassSnapshot
{
    std::string pass;
    std::string keywords;
    float lightColor[4];
    float lightPosition[4];
    float lightMatrix[16];
    float sh[7][4]; // zelta_SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    float vertexLightColor[4][4];
    float vertexLightPosition[3][4]; // zelta_4LightPosX0, Y0, Z0
    float vertexLightAtten[4];
    bool scissor;
    int scissorRect[4];
    float lightmapST[4];
    float lightmapMatrix[16];
};

const char* const kPassOrderVectors[] = {
    "_LightColor0",      "_WorldSpaceLightPos0", "zelta_SHAr",        "zelta_SHAg", "zelta_SHAb",
    "zelta_SHBr",        "zelta_SHBg",           "zelta_SHBb",        "zelta_SHC",  "zelta_4LightPosX0",
    "zelta_4LightPosY0", "zelta_4LightPosZ0",    "zelta_4LightAtten0"};

int PassOrderVectorIndex(const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
    return index;
}

class SnapshotDevice : public RecordingGfxDevice
{
public:
    std::vector<PassSnapshot> m_Passes;

    void SetColor(const float color[4]) override
    {
        RecordingGfxDevice::SetColor(color);
        const BuiltinShaderParamValues& values = GetBuiltinParamValues();
        PassSnapshot s = {};
        char name[64];
        std::snprintf(name, sizeof(name), "(%g %g %g %g)", color[0], color[1], color[2], color[3]);
        s.pass = name;
        for (const char* keyword : {"DIRECTIONAL", "POINT", "SPOT", "VERTEXLIGHT_ON", "LIGHTMAP_ON"})
            if (IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(keyword)))
                s.keywords += std::string(s.keywords.empty() ? "" : " ") + keyword;
        float* const targets[] = {s.lightColor,
                                  s.lightPosition,
                                  s.sh[0],
                                  s.sh[1],
                                  s.sh[2],
                                  s.sh[3],
                                  s.sh[4],
                                  s.sh[5],
                                  s.sh[6],
                                  s.vertexLightPosition[0],
                                  s.vertexLightPosition[1],
                                  s.vertexLightPosition[2],
                                  s.vertexLightAtten};
        for (size_t i = 0; i < sizeof(targets) / sizeof(targets[0]); ++i)
            std::memcpy(targets[i], values.GetVectorParam(PassOrderVectorIndex(kPassOrderVectors[i])),
                        4 * sizeof(float));
        for (int i = 0; i < 4; ++i)
            std::memcpy(s.vertexLightColor[i], values.GetVectorParam(kShaderVecLightColor0 + i),
                        4 * sizeof(float));
        std::memcpy(s.lightMatrix, values.GetMatrixParam(kShaderMatLight), sizeof(s.lightMatrix));
        std::memcpy(s.lightmapST, values.GetVectorParam(kShaderVecLightmapST), sizeof(s.lightmapST));
        std::memcpy(s.lightmapMatrix, values.GetMatrixParam(kShaderMatLightmap), sizeof(s.lightmapMatrix));
        s.scissor = IsScissorEnabled();
        GetScissorRect(s.scissorRect);
        m_Passes.push_back(s);
    }
};

// M (column-major) times (x, y, z, 1).
void PassOrderTransformPoint(const float m[16], float x, float y, float z, float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * x + m[row + 4] * y + m[row + 8] * z + m[row + 12];
}

void PassOrderExpectVector4(const float* actual, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(actual[0], x, 1e-4f) << what;
    EXPECT_NEAR(actual[1], y, 1e-4f) << what;
    EXPECT_NEAR(actual[2], z, 1e-4f) << what;
    EXPECT_NEAR(actual[3], w, 1e-4f) << what;
}

// The importance ranking's attenuation: 1 / (1 + 25 d2 / range2).
float PassOrderAttenuation(float squaredDistance, float range)
{
    return 1.0f / (1.0f + 25.0f * squaredDistance / (range * range));
}

class ForwardPassOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        // A device that can draw the forward path: cameras on it draw forward unless they ask otherwise.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().shaderLevel = 30;
        GetGraphicsCaps().hasFragmentPrograms = true;
        m_Manager->SetWindowRect(Rectf(0, 0, 200, 100));
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Quality->Reset();
        m_Quality->SetPixelLightCount(2);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);

        m_Mesh = MakeTriangleMesh();
    }
    void TearDown() override
    {
        m_Objects.reset();
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        DestroyObjectHighLevel(m_Mesh);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DeleteObjectInternal(m_Settings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DeleteObjectInternal(m_Quality);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }

    Material* MakeMaterial(const std::string& passes, int queue)
    {
        Material* material =
            Material::CreateMaterialFromSource("Shader \"T\" { SubShader { " + passes + " } }", 0);
        material->SetRenderQueue(queue);
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }
    Material* MakeColorMaterial(const char* color, int queue)
    {
        return MakeMaterial(std::string("Pass { Color ") + color + " }", queue);
    }

    MeshRenderer& AddMeshObject(Material* material, const Vector3f& position)
    {
        return MakeMeshRenderer(*m_Objects, m_Mesh, material, position);
    }

    void CullAndRender(Camera& camera)
    {
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    }

    Light& AddLight(int type, const Vector3f& position, const ColorRGBAf& color, float intensity, float range)
    {
        Transform& transform = m_Objects->Make("Light");
        transform.SetPosition(position);
        if (type == kLightSpot)
            transform.SetLocalEulerAngles(Vector3f(90, 0, 0)); // pointing down -y
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        light.SetRange(range);
        light.SetSpotAngle(60.0f);
        light.Precalc();
        return light;
    }

    // The render as a list of events: clears, passes (by colour), mesh draws (by the x of the world
    // matrix they were drawn with) and queue renderables.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        std::string world = "?";
        for (const std::string& line : m_Device.GetLog())
        {
            if (line.rfind("Clear(", 0) == 0)
                events.push_back("clear");
            else if (line.rfind("SetColor(", 0) == 0)
                events.push_back("pass " + line.substr(9, line.size() - 10));
            else if (line.rfind("SetWorldMatrix({", 0) == 0)
            {
                float m[16];
                std::sscanf(line.c_str() + 16, "%g %g %g %g %g %g %g %g %g %g %g %g %g", &m[0], &m[1], &m[2],
                            &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12]);
                world = std::to_string(int(std::lround(m[12])));
            }
            else if (line.find(".DrawVBO(") != std::string::npos)
                events.push_back("draw x=" + world);
            else if (line.rfind("queue ", 0) == 0)
                events.push_back(line);
        }
        return events;
    }

    SnapshotDevice m_Device;
    ScopedRenderManager m_Manager;
    std::unique_ptr<ScopedGameObjects> m_Objects{new ScopedGameObjects};
    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_Settings = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Object*> m_Made;
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(ForwardPassOrderTest, LitSceneDrawsItsPassesInOrderWithTheLightingValuesOfTheFormulas)
{
    Camera& camera = MakeCamera(*m_Objects, "Camera");
    camera.SetClearFlags(1);
    static_cast<Skybox*>(AddComponent(camera.GetGameObject(), ClassID(Skybox)))
        ->SetMaterial(MakeColorMaterial("(1, 1, 0, 1)", 2000));
    DeviceLoggingRenderable at2450(m_Device, "queue 2450"), at2501(m_Device, "queue 2501");
    m_Manager->AddQueueRenderable(&at2450, 2450);
    m_Manager->AddQueueRenderable(&at2501, 2501);

    // The lit object at (0, 0, 6); unlit opaque objects behind it, transparent ones further on.
    AddMeshObject(MakeMaterial("Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0, 0, 1, 1) }",
                               2000),
                  Vector3f(0, 0, 6));
    Material* opaque = MakeColorMaterial("(0, 1, 0, 1)", 2100);
    AddMeshObject(opaque, Vector3f(-1, 0, 14)); // far
    AddMeshObject(opaque, Vector3f(1, 0, 8));   // near
    Material* transparent = MakeColorMaterial("(1, 1, 1, 1)", 2501);
    AddMeshObject(transparent, Vector3f(-2, 0, 9)); // near
    AddMeshObject(transparent, Vector3f(2, 0, 15)); // far
    AddMeshObject(MakeColorMaterial("(0, 1, 1, 1)", 3000), Vector3f(3, 0, 10));

    const ColorRGBAf directionalColor(1.0f, 0.5f, 0.25f, 1.0f);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), directionalColor, 1.0f, 10.0f);
    AddLight(kLightPoint, Vector3f(2, 0, 6), ColorRGBAf(1, 1, 1, 1), 0.8f, 10.0f);
    AddLight(kLightSpot, Vector3f(0, 3, 6), ColorRGBAf(1, 1, 1, 1), 1.0f, 10.0f);
    AddLight(kLightPoint, Vector3f(-3, 0, 6), ColorRGBAf(1, 1, 1, 1), 0.5f, 10.0f);
    m_Device.ClearLog();

    CullAndRender(camera);
    m_Manager->RemoveQueueRenderable(&at2450);
    m_Manager->RemoveQueueRenderable(&at2501);

    // Objects lit differently (other vertex lights, other harmonics) do not share a run: each applies
    // its pass.
    const std::vector<std::string> expected = {
        "clear",
        // Opaque: the lit object's base pass, then one additive pass per extra pixel light.
        "pass (1 0 0 1)", "draw x=0", "pass (0 0 1 1)", "draw x=0", "pass (0 0 1 1)", "draw x=0",
        // Then queue 2100 near to far, the renderable at 2450, and the skybox.
        "pass (0 1 0 1)", "draw x=1", "pass (0 1 0 1)", "draw x=-1", "queue 2450", "pass (1 1 0 1)",
        // Transparent: queue 2501 far to near, its renderable after them, then queue 3000.
        "pass (1 1 1 1)", "draw x=2", "pass (1 1 1 1)", "draw x=-2", "queue 2501", "pass (0 1 1 1)",
        "draw x=3"};
    EXPECT_EQ(expected, Events()) << m_Device.GetLogText();

    ASSERT_LE(3u, m_Device.m_Passes.size());
    // The fixed-function ambient is half the ambient colour.
    EXPECT_NE(std::string::npos, m_Device.GetLogText().find("SetAmbient((0.1 0.2 0.3 0.5))"))
        << m_Device.GetLogText();
    const PassSnapshot& base = m_Device.m_Passes[0];
    const PassSnapshot& firstAdd = m_Device.m_Passes[1];
    const PassSnapshot& lastAdd = m_Device.m_Passes[2];

    // Ranking at the object's centre (0, 0, 6): the directional light by its luminance, the others
    // attenuated by distance. Directional 0.6225 > point 0.8 at d2 4 > spot at d2 9 > point 0.5 at d2 9.
    const float importance[4] = {0.3f * 1.0f + 0.59f * 0.5f + 0.11f * 0.25f,
                                 0.8f * PassOrderAttenuation(4, 10), 1.0f * PassOrderAttenuation(9, 10),
                                 0.5f * PassOrderAttenuation(9, 10)};
    ASSERT_GT(importance[0], importance[1]);
    ASSERT_GT(importance[1], importance[2]);
    ASSERT_GT(importance[2], importance[3]);
    // The spot fills the two pixel lights: it fades between its neighbours and also becomes the first
    // vertex light; the dim point light is the second. The last vertex light's fade is taken at record
    // index 2 (two pixel lights plus one vertex light, minus one): the same neighbours.
    const float addFade = (importance[2] - importance[3]) / (importance[1] - importance[3] + 0.001f);
    ASSERT_GT(addFade, 0.0f);
    ASSERT_LT(addFade, 1.0f);
    const float vertexFade = addFade;

    // Base pass: the main directional light, the two vertex lights, and ambient-only harmonics.
    EXPECT_EQ("DIRECTIONAL VERTEXLIGHT_ON", base.keywords);
    PassOrderExpectVector4(base.lightColor, 1.0f, 0.5f, 0.25f, 1.0f, "_LightColor0 of the main light");
    PassOrderExpectVector4(base.lightPosition, 0, 0, -1, 0, "_WorldSpaceLightPos0 of the main light");
    // Coefficient 0 is ambient x 2 sqrt(pi); the constant term c0 sh0 gives the ambient back.
    PassOrderExpectVector4(base.sh[0], 0, 0, 0, 0.2f, "zelta_SHAr");
    PassOrderExpectVector4(base.sh[1], 0, 0, 0, 0.4f, "zelta_SHAg");
    PassOrderExpectVector4(base.sh[2], 0, 0, 0, 0.6f, "zelta_SHAb");
    for (int i = 3; i < 6; ++i)
        PassOrderExpectVector4(base.sh[i], 0, 0, 0, 0, "zelta_SHB");
    PassOrderExpectVector4(base.sh[6], 0, 0, 0, 1, "zelta_SHC");
    PassOrderExpectVector4(base.vertexLightPosition[0], 0, -3, 0, 0, "zelta_4LightPosX0");
    PassOrderExpectVector4(base.vertexLightPosition[1], 3, 0, 0, 0, "zelta_4LightPosY0");
    PassOrderExpectVector4(base.vertexLightPosition[2], 6, 6, 0, 0, "zelta_4LightPosZ0");
    PassOrderExpectVector4(base.vertexLightAtten, 0.25f, 0.25f, 1, 1, "zelta_4LightAtten0");
    const float spotVertex = 2.0f * 1.0f * (1.0f - addFade);
    const float pointVertex = 2.0f * 0.5f * vertexFade;
    PassOrderExpectVector4(base.vertexLightColor[0], spotVertex, spotVertex, spotVertex, spotVertex,
                           "spot vertex light");
    PassOrderExpectVector4(base.vertexLightColor[1], pointVertex, pointVertex, pointVertex, pointVertex,
                           "point vertex");
    PassOrderExpectVector4(base.vertexLightColor[2], 0, 0, 0, 0, "empty vertex light slot");
    EXPECT_FALSE(base.scissor);

    // First additive pass: the point light at (2, 0, 6), unfaded; its matrix is (p - position) / range.
    EXPECT_EQ("POINT VERTEXLIGHT_ON", firstAdd.keywords);
    PassOrderExpectVector4(firstAdd.lightColor, 0.8f, 0.8f, 0.8f, 0.8f, "_LightColor0 of the point light");
    PassOrderExpectVector4(firstAdd.lightPosition, 2, 0, 6, 1, "_WorldSpaceLightPos0 of the point light");
    float projected[4];
    PassOrderTransformPoint(firstAdd.lightMatrix, 0, 1, 6, projected);
    PassOrderExpectVector4(projected, -0.2f, 0.1f, 0.0f, 1.0f, "_LightMatrix0 of the point light");

    // Last additive pass: the spot at (0, 3, 6) looking down, faded. Light space of a point p is
    // (px, pz - 6, 3 - py); the matrix scales it by 1 / range and sets w = 2 / cot(30 degrees) z.
    EXPECT_EQ("SPOT VERTEXLIGHT_ON", lastAdd.keywords);
    PassOrderExpectVector4(lastAdd.lightColor, addFade, addFade, addFade, addFade,
                           "_LightColor0 of the faded spot");
    PassOrderExpectVector4(lastAdd.lightPosition, 0, 3, 6, 1, "_WorldSpaceLightPos0 of the spot");
    PassOrderTransformPoint(lastAdd.lightMatrix, 1, 0, 7, projected);
    const float twoOverCotangent = 2.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    PassOrderExpectVector4(projected, 0.1f, 0.1f, 0.3f, twoOverCotangent * 0.3f, "_LightMatrix0 of the spot");

    // Each additive pass of a local light is scissored to the light's screen rectangle in the 200 x 100
    // view; the scissor is off again after them.
    for (const PassSnapshot* add : {&firstAdd, &lastAdd})
    {
        EXPECT_TRUE(add->scissor);
        EXPECT_GE(add->scissorRect[0], 0);
        EXPECT_GE(add->scissorRect[1], 0);
        EXPECT_LE(add->scissorRect[0] + add->scissorRect[2], 200);
        EXPECT_LE(add->scissorRect[1] + add->scissorRect[3], 100);
    }
    ASSERT_LE(4u, m_Device.m_Passes.size());
    EXPECT_FALSE(m_Device.m_Passes[3].scissor);
}

TEST_F(ForwardPassOrderTest, LightmappedVertexLitObjectDrawsOneLightmapPassWithItsLightmap)
{
    Texture2D* lightmap = Object::Produce<Texture2D>();
    lightmap->Reset();
    lightmap->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    std::vector<LightmapData> entries(1);
    entries[0].m_Lightmap = entries[0].m_IndirectLightmap = entries[0].m_ThirdLightmap =
        PPtr<Texture2D>(lightmap);
    settings->SetLightmaps(entries);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    const bool savedRGBM = GetGraphicsCaps().hasRGBMLightmaps;

    Camera& camera = MakeCamera(*m_Objects, "Camera");
    // Only vertex-lit passes: the object falls back to them, lightmapped.
    MeshRenderer& renderer =
        AddMeshObject(MakeMaterial("Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1, 0, 0, 1) } "
                                   "Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (0, 1, 0, 1) } "
                                   "Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } Color (0, 0, 1, 1) }",
                                   2000),
                      Vector3f(0, 0, 6));
    renderer.SetLightmapIndex(0);
    renderer.SetLightmapST(Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
    const struct
    {
        bool rgbm;
        const char* pass;
    } cases[] = {{true, "(0 0 1 1)"}, {false, "(0 1 0 1)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rgbm);
        GetGraphicsCaps().hasRGBMLightmaps = c.rgbm;
        m_Device.m_Passes.clear();
        g_ShaderKeywords = 0;
        CullAndRender(camera);
        ASSERT_EQ(1u, m_Device.m_Passes.size());
        const PassSnapshot& pass = m_Device.m_Passes[0];
        EXPECT_EQ(c.pass, pass.pass);
        EXPECT_EQ("LIGHTMAP_ON", pass.keywords);
        PassOrderExpectVector4(pass.lightmapST, 0.5f, 0.25f, 0.125f, 0.75f, "zelta_LightmapST");
        // The vertex-lit pass reads the tiling and offset as a texture matrix.
        float uv[4];
        PassOrderTransformPoint(pass.lightmapMatrix, 1, 1, 0, uv);
        PassOrderExpectVector4(uv, 0.625f, 1.0f, 0, 1, "zelta_LightmapMatrix");
    }
    g_ShaderKeywords = 0;
    GetGraphicsCaps().hasRGBMLightmaps = savedRGBM;
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DeleteObjectInternal(settings);
    DestroyObjectHighLevel(lightmap);
}

// A camera on the vertex-lit path draws every object's vertex-lit passes only: "VERTEX" unlightmapped
// (also for a lightmap index past the list or an entry without a lightmap), "VERTEXLM" lightmapped,
// never "FORWARDBASE" or "PREPASSBASE"; lightmapped objects of one material draw in a run per lightmap,
// in lightmap order.
TEST_F(ForwardPassOrderTest, VertexLitPathDrawsVertexPassesByLightmap)
{
    Texture2D* lightmap = Object::Produce<Texture2D>();
    lightmap->Reset();
    lightmap->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    std::vector<LightmapData> entries(3);
    entries[0].m_Lightmap = entries[2].m_Lightmap = PPtr<Texture2D>(lightmap); // entry 1 holds none
    settings->SetLightmaps(entries);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    const bool savedRGBM = GetGraphicsCaps().hasRGBMLightmaps;
    GetGraphicsCaps().hasRGBMLightmaps = false;

    Material* material = MakeMaterial("Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                                      "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (1, 1, 0, 1) } "
                                      "Pass { Tags { \"LightMode\" = \"Vertex\" } Color (0, 1, 0, 1) } "
                                      "Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (0, 0, 1, 1) }",
                                      2000);
    const int lightmapIndices[] = {-1, 7, 1, 2, 0};
    for (int i = 0; i < 5; ++i)
    {
        MeshRenderer& renderer = AddMeshObject(material, Vector3f(float(i), 0, 6));
        if (lightmapIndices[i] >= 0)
            renderer.SetLightmapIndex(lightmapIndices[i]);
    }
    Camera& camera = MakeCamera(*m_Objects, "Camera");
    camera.SetRenderingPath(0);
    CullAndRender(camera);
    // By lightmap index (0, 1, 2, 7, none), each its own run.
    const std::vector<std::string> expected = {"clear",    "pass (0 0 1 1)", "draw x=4", "pass (0 1 0 1)",
                                               "draw x=2", "pass (0 0 1 1)", "draw x=3", "pass (0 1 0 1)",
                                               "draw x=1", "pass (0 1 0 1)", "draw x=0"};
    EXPECT_EQ(expected, Events());

    GetGraphicsCaps().hasRGBMLightmaps = savedRGBM;
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DeleteObjectInternal(settings);
    DestroyObjectHighLevel(lightmap);
}

// Base passes one after another share the light values they set while their lights are the same; a base
// pass after other lights, or after an additive pass, sets its own again.
TEST_F(ForwardPassOrderTest, EachBasePassHasItsOwnMainLightWhateverRanBeforeIt)
{
    Camera& camera = MakeCamera(*m_Objects, "Camera");
    const std::string passes = "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } "
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0, 0, 1, 1) }";
    AddMeshObject(MakeMaterial(passes, 2000), Vector3f(-1, 0, 6));
    AddMeshObject(MakeMaterial(passes, 2000), Vector3f(0, 0, 6));
    // Lit as those, its base pass comes after their additive passes.
    AddMeshObject(MakeMaterial(passes, 2001), Vector3f(2, 0, 6));
    // Out of the directional light's culling mask: no main light.
    AddMeshObject(MakeMaterial(passes, 2002), Vector3f(1, 0, 6)).GetGameObject().SetLayer(8);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 10.0f)
        .SetCullingMask(~(1u << 8));
    AddLight(kLightPoint, Vector3f(0, 0, 4), ColorRGBAf(1, 1, 1, 1), 0.8f, 10.0f);
    m_Device.ClearLog();

    CullAndRender(camera);

    // Pass snapshots are taken in the order of the pass events; each base pass is followed by its draw.
    const std::vector<std::string> events = Events();
    size_t snapshot = 0;
    int basePasses = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i)
    {
        if (events[i].rfind("pass ", 0) != 0)
            continue;
        ASSERT_LT(snapshot, m_Device.m_Passes.size());
        const PassSnapshot& pass = m_Device.m_Passes[snapshot++];
        if (events[i] != "pass (1 0 0 1)")
            continue;
        ++basePasses;
        const std::string& draw = events[i + 1];
        SCOPED_TRACE(draw);
        if (draw == "draw x=1")
        {
            PassOrderExpectVector4(pass.lightColor, 0, 0, 0, 0, "_LightColor0 without a main light");
            PassOrderExpectVector4(pass.lightPosition, 0, 0, 0, 0,
                                   "_WorldSpaceLightPos0 without a main light");
            continue;
        }
        EXPECT_EQ("DIRECTIONAL", pass.keywords);
        PassOrderExpectVector4(pass.lightColor, 1.0f, 0.5f, 0.25f, 1.0f, "_LightColor0 of the main light");
        PassOrderExpectVector4(pass.lightPosition, 0, 0, -1, 0, "_WorldSpaceLightPos0 of the main light");
        PassOrderExpectVector4(pass.sh[0], 0, 0, 0, 0.2f, "zelta_SHAr");
    }
    EXPECT_EQ(4, basePasses) << m_Device.GetLogText();
    ASSERT_LE(10u, events.size());
    const std::vector<std::string> tail(events.end() - 8, events.end());
    EXPECT_EQ((std::vector<std::string>{"pass (1 0 0 1)", "draw x=2", "pass (0 0 1 1)", "draw x=2",
                                        "pass (1 0 0 1)", "draw x=1", "pass (0 0 1 1)", "draw x=1"}),
              tail);
    EXPECT_EQ("pass (0 0 1 1)", events[events.size() - 10]); // queue 2000's last additive pass
}
