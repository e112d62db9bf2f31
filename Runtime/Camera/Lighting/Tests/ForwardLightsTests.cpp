// Per-object light selection for the forward loop, the spherical-harmonics arithmetic, and the shader
// parameters of the base and additive passes, vertex lights and light scissors.
#include "Runtime/Camera/Lighting/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"
#include "Runtime/Camera/Lighting/Tests/LightProbesTestSupport.h"
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// A unit cube 10 units in front of the test camera.
TransformInfo ObjectAhead()
{
    TransformInfo info;
    info.worldMatrix.SetTranslate(Vector3f(0, 0, -10));
    info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    info.worldAABB = AABB(Vector3f(0, 0, -10), Vector3f(0.5f, 0.5f, 0.5f));
    info.invScale = 1.0f;
    info.transformType = 0;
    return info;
}

ForwardLightsQuery Query(int maxAdditionalLights)
{
    ForwardLightsQuery query{};
    query.maxAdditionalLights = maxAdditionalLights;
    query.ambient = ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f);
    return query;
}

// The shader's evaluation of the SH vectors for a unit normal, one channel.
float EvaluateSH(int channel, const Vector3f& n)
{
    const float* a = GetLightingVector(LightingVector(kLightingSHAr + channel));
    const float* b = GetLightingVector(LightingVector(kLightingSHBr + channel));
    const float* c = GetLightingVector(kLightingSHC);
    return a[0] * n.x + a[1] * n.y + a[2] * n.z + a[3] + b[0] * n.x * n.y + b[1] * n.y * n.z +
           b[2] * n.z * n.z + b[3] * n.x * n.z + c[channel] * (n.x * n.x - n.y * n.y);
}

class ForwardLightsTest : public LightingTest
{
protected:
    // The object's block, culled through the test camera.
    const ForwardLightsBlock& Select(const ForwardLightsQuery& query,
                                     const TransformInfo& info = ObjectAhead())
    {
        LightManager& manager = GetLightManager();
        manager.StartLightCulling(m_Camera.parameters, false);
        manager.FinishLightCulling();
        m_Blocks.resize_uninitialized(0);
        manager.FindForwardLightsForObject(info, 0, query, m_Blocks, m_Records);
        manager.EndLightCulling();
        EXPECT_TRUE(m_Records.empty());
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Blocks.data());
    }
    static std::vector<const Light*> Listed(const ForwardLightsBlock& block)
    {
        return std::vector<const Light*>(block.GetLights(),
                                         block.GetLights() + block.addLightCount + block.vertexLightCount);
    }
    // A point light of range 10 at the distance along x from the object.
    Light& PointNearObject(float distance) { return MakeLight(kLightPoint, Vector3f(distance, 0, -10)); }

    TestCameraCulling m_Camera;
    ForwardLightsBuffer m_Blocks{kMemDynamicArray};
    LightForObjectArray m_Records{kMemDynamicArray};
};
} // namespace

TEST_F(ForwardLightsTest, AmbientOnlyShEvaluatesToTheAmbient)
{
    const ForwardLightsBlock& block = Select(Query(2));
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.addLightCount + block.vertexLightCount, 0);
    EXPECT_FLOAT_EQ(block.sh[0], 0.2f * 3.5449078f);
    EXPECT_FLOAT_EQ(block.sh[2], 0.4f * 3.5449078f);
    for (int i = 3; i < kSHFloatCount; ++i)
        EXPECT_EQ(block.sh[i], 0.0f);

    SetSHConstants(block.sh);
    const float ambient[3] = {0.2f, 0.3f, 0.4f};
    for (const Vector3f& n :
         {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Normalize(Vector3f(1, 2, 3))})
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(EvaluateSH(c, n), ambient[c], 1e-6f);
    }
}

TEST_F(ForwardLightsTest, FourPointLightsSplitIntoPixelAndVertexLightsWithFades)
{
    Light& l0 = PointNearObject(1);
    Light& l1 = PointNearObject(2);
    Light& l2 = PointNearObject(3);
    Light& l3 = PointNearObject(4);
    // Importances 1 / (1 + 0.25 d^2).
    const float i0 = 1.0f / 1.25f, i1 = 1.0f / 2.0f, i2 = 1.0f / 3.25f;
    const ForwardLightsBlock& block = Select(Query(2));
    EXPECT_EQ(block.addLightCount, 2);
    EXPECT_EQ(block.vertexLightCount, 3);
    EXPECT_EQ(Listed(block), (std::vector<const Light*>{&l0, &l1, &l1, &l2, &l3}));
    EXPECT_NEAR(block.lastAddLightBlend, (i1 - i2) / (i0 - i2 + 0.001f), 1e-5f);
    EXPECT_EQ(block.lastVertexLightBlend, 1.0f);

    // The base pass: the faded pixel light comes in per vertex by (1 - its blend); slot 3 is empty.
    g_ShaderKeywords = 0;
    SetupForwardBaseLights(block);
    const int vertexLightOn = GetShaderKeywordIndex("VERTEXLIGHT_ON");
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, vertexLightOn));
    EXPECT_EQ(GetLightingVector(kLighting4LightPosX0)[0], 2.0f);
    EXPECT_EQ(GetLightingVector(kLighting4LightPosX0)[2], 4.0f);
    EXPECT_EQ(GetLightingVector(kLighting4LightPosX0)[3], 0.0f);
    EXPECT_FLOAT_EQ(GetLightingVector(kLighting4LightAtten0)[0], 0.25f);
    EXPECT_EQ(GetLightingVector(kLighting4LightAtten0)[3], 1.0f);
    EXPECT_NEAR(GetLightingVector(kLightingVertexLightColor0, 0)[0], 2.0f * (1.0f - block.lastAddLightBlend),
                1e-5f);
    EXPECT_EQ(GetLightingVector(kLightingVertexLightColor0, 1)[0], 2.0f);
    EXPECT_EQ(GetLightingVector(kLightingVertexLightColor0, 3)[0], 0.0f);
    EXPECT_EQ(GetLightingVector(kLightingLightColor0)[0], 0.0f);

    // Without vertex lights the keyword goes off again.
    l0.SetEnabled(false);
    l1.SetEnabled(false);
    l2.SetEnabled(false);
    l3.SetEnabled(false);
    SetupForwardBaseLights(Select(Query(2)));
    EXPECT_FALSE(IsShaderKeywordEnabled(g_ShaderKeywords, vertexLightOn));
    g_ShaderKeywords = 0;
}

TEST_F(ForwardLightsTest, RenderModesAndTheVertexBudgetDecideWhereALightGoes)
{
    Light& bright = PointNearObject(1);
    Light& forcedPixel = PointNearObject(9);
    forcedPixel.SetRenderMode(kLightRenderModeForcePixel);
    Light& forcedVertex = PointNearObject(0.5f);
    forcedVertex.SetRenderMode(kLightRenderModeForceVertex);
    const ForwardLightsBlock& block = Select(Query(1));
    // The force-pixel light ranks first and takes the only pixel slot; the brightest auto light then
    // goes per vertex, as does the force-vertex one.
    EXPECT_EQ(block.addLightCount, 1);
    ASSERT_EQ(block.vertexLightCount, 2);
    EXPECT_EQ(block.GetLights()[0], &forcedPixel);
    EXPECT_EQ(block.GetLights()[1], &bright);
    EXPECT_EQ(block.GetLights()[2], &forcedVertex);

    // Beyond four vertex lights the rest go into the SH, and so does every directional light that is not
    // the main light.
    forcedPixel.SetEnabled(false);
    for (float d : {2.0f, 3.0f, 4.0f, 5.0f})
        PointNearObject(d);
    Light& sun = MakeLight(kLightDirectional);
    Light& secondSun = MakeLight(kLightDirectional);
    secondSun.SetIntensity(0.5f);
    const ForwardLightsBlock& crowded = Select(Query(0));
    EXPECT_EQ(crowded.mainLight, &sun);
    EXPECT_EQ(crowded.addLightCount, 0);
    EXPECT_EQ(crowded.vertexLightCount, 4);
    // The fifth point light and the force-vertex one arrive from +x, where basis 3 (-0.4886 x) is negative.
    EXPECT_LT(crowded.sh[3 * 3], 0.0f);
}

TEST_F(ForwardLightsTest, LightmappedObjectsAndCookiesLimitTheChoice)
{
    GetGraphicsCaps().hasCubeMaps = true;
    Light& realtime = PointNearObject(1);
    Light& autoBaked = PointNearObject(2);
    autoBaked.SetActuallyLightmapped(true);
    PointNearObject(3);
    PointNearObject(4);
    ForwardLightsQuery lightmapped = Query(1);
    lightmapped.lightmapped = true;
    const ForwardLightsBlock& block = Select(lightmapped);
    EXPECT_EQ(Listed(block), (std::vector<const Light*>{&realtime}));
    for (int i = 3; i < kSHFloatCount; ++i)
        EXPECT_EQ(block.sh[i], 0.0f);

    // A directional light with a cookie is an additional pixel light, never the main light.
    ScopedTexture<Texture2D> cookie;
    ASSERT_TRUE(cookie->InitTexture(16, 16, kTexFormatRGBA32, 0));
    Light& cookieSun = MakeLight(kLightDirectional);
    cookieSun.SetIntensity(8.0f);
    cookieSun.SetCookie(&*cookie);
    const ForwardLightsBlock& withCookie = Select(Query(1));
    EXPECT_EQ(withCookie.mainLight, nullptr);
    EXPECT_EQ(withCookie.GetLights()[0], &cookieSun);
}

TEST_F(ForwardLightsTest, VertexLitOnlyListsAtMostEightLights)
{
    for (int i = 0; i < 10; ++i)
        PointNearObject(0.5f * float(i + 1));
    ForwardLightsQuery query = Query(2);
    query.vertexLitOnly = true;
    EXPECT_EQ(Select(query).vertexLightCount, 8);
    EXPECT_EQ(Select(query).addLightCount, 0);
    GetGraphicsCaps().maxLights = 3;
    const ForwardLightsBlock& block = Select(query);
    EXPECT_EQ(block.vertexLightCount, 3);
    EXPECT_EQ(block.sh[0], 0.0f);

    m_Device.ClearLog();
    SetupVertexLights(block.vertexLightCount + 2, block.GetLights());
    const std::string log = m_Device.GetLogText();
    EXPECT_NE(log.find("SetLight(2,"), std::string::npos);
    EXPECT_EQ(log.find("SetLight(3,"), std::string::npos);
    EXPECT_NE(log.find("DisableLights(3)"), std::string::npos);
}

TEST_F(ForwardLightsTest, VertexLightColoursAreInTheActiveColorSpace)
{
    Light& light = PointNearObject(1);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    SetActiveColorSpace(kLinearColorSpace);
    SetupForwardBaseLights(Select(Query(0)));
    SetActiveColorSpace(kGammaColorSpace);
    const float* color = GetLightingVector(kLightingVertexLightColor0, 0);
    EXPECT_FLOAT_EQ(color[0], 2.0f * GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(color[1], 2.0f * GammaToLinearSpace(0.25f));
    EXPECT_FLOAT_EQ(color[2], 2.0f);
    // Alpha is not a colour: it stays as authored.
    EXPECT_FLOAT_EQ(color[3], 1.0f);
    g_ShaderKeywords = 0;
}

TEST_F(ForwardLightsTest, BasePassFollowsTheMainLightWhenItTurns)
{
    Light& sun = MakeLight(kLightDirectional);
    SetupForwardBaseLights(Select(Query(0)));
    const float* toLight = GetLightingVector(kLightingWorldSpaceLightPos0);
    EXPECT_EQ(std::vector<float>(toLight, toLight + 4), (std::vector<float>{0, 0, -1, 0}));

    // Turned after it was added: the next base pass lights from the new direction.
    Transform& transform = sun.GetGameObject().GetComponent<Transform>();
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
    SetupForwardBaseLights(Select(Query(0)));
    const Vector3f expected = -transform.TransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(expected.x, -1.0f, 1e-5f);
    EXPECT_NEAR(toLight[0], expected.x, 1e-6f);
    EXPECT_NEAR(toLight[1], expected.y, 1e-6f);
    EXPECT_NEAR(toLight[2], expected.z, 1e-6f);
    EXPECT_EQ(toLight[3], 0.0f);
    g_ShaderKeywords = 0;
}

TEST_F(ForwardLightsTest, AdditivePassSetsTheLightsPositionMatrixKeywordAndScissor)
{
    Light& point = PointNearObject(1);
    point.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    g_ShaderKeywords = 0;
    SetupForwardAddLight(point, 0.5f);
    const float* position = GetLightingVector(kLightingWorldSpaceLightPos0);
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{1, 0, -10, 1}));
    EXPECT_EQ(GetLightingVector(kLightingLightColor0)[1], 0.25f);
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("POINT")));
    // The point light's texture matrix takes its position to the origin and its range to 1.
    const Matrix4x4f matrix(GetLightMatrixParam());
    const Vector3f atEdge = matrix.MultiplyPoint3(Vector3f(11, 0, -10));
    EXPECT_NEAR(atEdge.x, 1.0f, 1e-5f);
    // Its range and place changed after that matrix was made: the next pass has the new ones.
    point.SetRange(20.0f);
    point.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(2, 0, -10));
    SetupForwardAddLight(point, 0.5f);
    EXPECT_NEAR(Matrix4x4f(GetLightMatrixParam()).MultiplyPoint3(Vector3f(22, 0, -10)).x, 1.0f, 1e-5f);
    g_ShaderKeywords = 0;

    m_Device.ClearLog();
    const float rect[4] = {0.25f, 0.5f, 0.5f, 0.25f};
    const int viewport[4] = {10, 20, 640, 480};
    SetLightScissorRect(rect, viewport, false);
    SetLightScissorRect(rect, viewport, true);
    EXPECT_EQ(m_Device.GetLog(), (std::vector<std::string>{"SetScissorRect(170, 260, 320, 120)",
                                                           "SetScissorRect(160, 240, 320, 120)"}));
}

// What an additive pass's set-up leaves for the shader: position, colour, matrix, keywords and the light
// texture.
std::vector<float> AddLightValues()
{
    std::vector<float> values;
    for (LightingVector which : {kLightingWorldSpaceLightPos0, kLightingLightColor0})
        values.insert(values.end(), GetLightingVector(which), GetLightingVector(which) + 4);
    values.insert(values.end(), GetLightMatrixParam(), GetLightMatrixParam() + 16);
    values.push_back(float(g_ShaderKeywords & 0xFFFFFFu));
    const TexEnv* texture = GetGlobalProperties().GetTexEnv(Light::GetLightTextureName());
    values.push_back(texture != nullptr ? float(texture->assignedTextureID) : -1.0f);
    return values;
}

// Something else wrote the parameters and bound another light texture before a set-up.
void OverwriteAddLightValues(Texture2D& otherTexture)
{
    g_ShaderKeywords = 0;
    GetLightingVector(kLightingWorldSpaceLightPos0)[0] = 99.0f;
    GetLightingVector(kLightingLightColor0)[0] = 99.0f;
    GetGlobalProperties().SetTexture(Light::GetLightTextureName(), &otherTexture);
}

// The kept light values are those SetupForwardAddLight sets, light after light, with the faded scale, a
// spot with its matrix and cookie, a directional light without either; a light that moved is taken anew
// once cleared.
TEST_F(ForwardLightsTest, KeptAdditiveLightValuesMatchTheSetUpOnes)
{
    Light& point = PointNearObject(1);
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 3, -10));
    Light& sun = MakeLight(kLightDirectional);
    ScopedTexture<Texture2D> cookie, other;
    ASSERT_TRUE(cookie->InitTexture(16, 16, kTexFormatRGBA32, 0));
    ASSERT_TRUE(other->InitTexture(8, 8, kTexFormatRGBA32, 0));
    spot.SetCookie(&*cookie);
    // The point light twice at the start: after a clear its second pass must find the entry the first
    // made, not one left from before the clear (the light moved since).
    const std::pair<Light*, float> sequence[] = {{&point, 1.0f}, {&point, 0.5f}, {&spot, 0.5f}, {&point, 1.0f},
                                                 {&sun, 1.0f},   {&spot, 0.25f}, {&point, 0.75f}};
    ForwardAddLightSetups kept;
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& pass : sequence)
        {
            OverwriteAddLightValues(*other);
            SetupForwardAddLight(*pass.first, pass.second);
            const std::vector<float> expected = AddLightValues();
            // The kept values are written all the same.
            OverwriteAddLightValues(*other);
            kept.Setup(*pass.first, pass.second);
            EXPECT_EQ(expected, AddLightValues()) << "round " << round;
            // The same pass again, nothing written in between.
            g_ShaderKeywords = 0;
            kept.Setup(*pass.first, pass.second);
            EXPECT_EQ(expected, AddLightValues()) << "round " << round << ", again";
        }
        point.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(3, 0, -10));
        point.SetRange(20.0f);
        kept.Clear();
    }
    g_ShaderKeywords = 0;
}

// The kept rectangles give the device what SetLightScissorRect gives it, as lights come back, move, or
// more than two take turns.
TEST_F(ForwardLightsTest, KeptLightScissorsMatchTheComputedOnes)
{
    const int viewport[4] = {10, 20, 640, 480};
    const float a[4] = {0.25f, 0.5f, 0.5f, 0.25f};
    const float b[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float c[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float moved[4] = {0.2501f, 0.5f, 0.5f, 0.25f};
    const float* const sequence[] = {a, b, a, b, c, a, moved, b, c, c, a};
    m_Device.ClearLog();
    for (const float* rect : sequence)
        SetLightScissorRect(rect, viewport, false);
    const std::vector<std::string> computed = m_Device.GetLog();
    m_Device.ClearLog();
    LightScissorCache kept(viewport);
    for (const float* rect : sequence)
        kept.Set(rect);
    EXPECT_EQ(computed, m_Device.GetLog());
    EXPECT_EQ(computed.size(), sizeof(sequence) / sizeof(sequence[0]));
}

TEST_F(ForwardLightsTest, ObjectsLargerThanALightsRangeGetItsShScaledDown)
{
    Light& point = PointNearObject(1);
    point.SetRange(2.0f);
    float small[kSHFloatCount] = {};
    float large[kSHFloatCount] = {};
    TransformInfo info = ObjectAhead();
    AddLightToSH(point, small, info, 1.0f);
    info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)); // radius^2 12 > range^2 4
    AddLightToSH(point, large, info, 1.0f);
    // Both are lit at the bounds' radius at least: the large object's distance^2 is 12 instead of 1.
    const float smallColor = 1.0f * point.AttenuateApprox(1.0f);
    const float largeColor = 1.0f * 4.0f / 12.0f * point.AttenuateApprox(12.0f);
    EXPECT_NEAR(large[0] / small[0], largeColor / smallColor, 1e-5f);
}

// Probes add their blend at the object's sample place to the SH and take the place of the lights baked
// into them (auto lightmapping), the main light too, unless dual lightmaps keep those lights.
TEST_F(ForwardLightsTest, LightProbesAddTheirBlendAndReplaceAutoLights)
{
    LightProbes* probes = &MakeOneCellLightProbes();
    ASSERT_TRUE(probes->IsUsable());

    Light& realtime = PointNearObject(1);
    Light& autoBaked = PointNearObject(2);
    autoBaked.SetActuallyLightmapped(true);
    Light& sun = MakeLight(kLightDirectional);
    sun.SetActuallyLightmapped(true);
    sun.SetIntensity(8.0f);

    int cellOfRenderer = -1;
    ForwardLightsQuery query = Query(2);
    query.lightProbes = probes;
    query.probePosition = Vector3f(0.1f, 0.2f, 0.3f);
    query.probeCell = &cellOfRenderer;
    const ForwardLightsBlock& block = Select(query);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(Listed(block), (std::vector<const Light*>{&realtime}));
    const float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(weights[k], block.sh[k + 3], 1e-6f);
    EXPECT_NEAR(0.2f * 3.5449078f, block.sh[0], 1e-5f);
    EXPECT_EQ(0, cellOfRenderer);

    query.dualLightmaps = true;
    const ForwardLightsBlock& dual = Select(query);
    EXPECT_EQ(dual.mainLight, &sun);
    EXPECT_EQ(Listed(dual), (std::vector<const Light*>{&realtime, &autoBaked}));
    EXPECT_NEAR(0.4f, dual.sh[6], 1e-6f);
    DeleteObjectInternal(probes);
}
