// The shadow helpers: the shadow distance, a camera's shadow cull record with its stable-fit sphere,
// the shadow range test, the shadow keywords, the fade parameters, the cascade splits and map sizes.
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Misc/QualitySettings.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Checks the shadow helpers against numbers worked out by hand, on cameras and lights made inside
// each test. SetUp installs a freshly reset QualitySettings as the manager, so a test changes
// shadow distance, projection, cascades or resolution through m_Quality and the helpers see it on
// their next call. Where a ShadowCullData is needed, it is filled from a camera first and then
// handed to the range, cascade or size helpers. TearDown clears the manager pointer before it
// deletes the object, so no lookup can return a destroyed QualitySettings. Tests that change the
// global keyword set put it back to zero at their end.
class ShadowsTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DeleteObjectInternal(m_Quality);
        LightingTest::TearDown();
    }

    QualitySettings* m_Quality = nullptr;
    ScopedRenderManager m_RenderManager;
    ScopedGameObjects m_Cameras; // destroyed before the render manager they leave
};
} // namespace

TEST_F(ShadowsTest, CullDataKeepsShadowsWithinTheShadowDistanceAndTheStableSphere)
{
    Camera& camera = MakeCamera(m_Cameras, "Camera");
    camera.SetFov(90.0f);
    camera.SetNear(0.3f);
    camera.SetFar(50.0f);
    // The requested 100 lies beyond the far plane at 50, and the smaller of the two becomes the
    // shadow distance r = 50 used below.
    m_Quality->SetShadowDistance(100.0f);
    m_Quality->SetShadowProjection(1);
    EXPECT_EQ(GetShadowDistance(camera), 50.0f);

    ShadowCullData data;
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    EXPECT_EQ(data.camera, &camera);
    EXPECT_EQ(data.shadowDistance, 50.0f);
    EXPECT_EQ(data.viewDirection, Vector3f(0, 0, 1));
    // Field of view 90: the sphere sits 0.2 r ahead with radius 0.8 r.
    EXPECT_TRUE(data.useSphereCulling);
    // With r = 50 the centre is 0.2 x 50 = 10 ahead and the radius 0.8 x 50 = 40, so the sphere
    // ends at depth 50, right at the shadow distance.
    EXPECT_NEAR(data.shadowCullCenter.z, 10.0f, 1e-4f);
    EXPECT_NEAR(data.shadowCullRadius, 40.0f, 1e-4f);
    // Plane distances are positive on the inner side: 50 - 49 = 1 for the far plane here, and 1 -
    // 0.3 = 0.7 for the near plane next.
    EXPECT_NEAR(data.shadowCullPlanes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, 49)), 1.0f, 1e-4f);
    EXPECT_NEAR(data.cameraCullPlanes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, 1)), 0.7f, 1e-4f);

    const AABB nearBox(Vector3f(0, 0, 20), Vector3f(1, 1, 1));
    // Its centre at 50.5 is already past the sphere's end at 50, but the box reaches back to it
    // and must be kept; the box at 60 does not reach it.
    const AABB touchingSphere(Vector3f(0, 0, 50.5f), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(0, 0, 60), Vector3f(1, 1, 1));
    EXPECT_TRUE(IsInShadowRange(data, nearBox));
    EXPECT_TRUE(IsInShadowRange(data, touchingSphere));
    EXPECT_FALSE(IsInShadowRange(data, farBox));

    // The close fit keeps what is not wholly behind the far plane at the shadow distance.
    m_Quality->SetShadowProjection(0);
    // Now the quality distance is below the far plane, so it sets the range: the box centred at
    // 30.5 reaches back across the plane at 30, while the one at 31.5 lies wholly behind it.
    m_Quality->SetShadowDistance(30.0f);
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    EXPECT_FALSE(data.useSphereCulling);
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(0, 0, 30.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(0, 0, 31.5f), Vector3f(1, 1, 1))));
}

TEST_F(ShadowsTest, RendersWithoutShadowsSetOnlyTheShadowsOffKeyword)
{
    EXPECT_FALSE(PlatformSupportsShadows());
    // Starting with every bit set proves that the call clears the other shadow keywords instead of
    // finding them off already. SPOT must survive, which shows that keywords outside the shadow
    // group are left alone.
    g_ShaderKeywords = ~ShaderKeywordSet(0);
    SetShadowsOffKeywords();
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("SHADOWS_OFF")));
    for (const char* name : {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                             "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
        EXPECT_FALSE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(name))) << name;
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("SPOT")));
    g_ShaderKeywords = 0;
}

TEST_F(ShadowsTest, ShadowKeywordsFollowTheLightTheReadAndTheDevice)
{
    struct Case
    {
        int lightType, shadowType;
        bool screenSpace, softAllowed, nativeMaps, mapFiltering;
        int projection;
        const char* expected; // the shadow keywords on, in table order
    };
    // The rows pair settings that interact. Stable projection (1) adds the split spheres for
    // directional lights with shadows, but not for a spot light or for shadow type 0. A soft light
    // gets SHADOWS_SOFT only when soft shadows are allowed. A point light reads a cube map without
    // the native keyword even on a device with native maps, and a screen-space read replaces
    // SHADOWS_CUBE with SHADOWS_SCREEN.
    const Case cases[] = {
        {kLightDirectional, 1, true, true, false, false, 1, "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 2, true, true, true, false, 0, "SHADOWS_SCREEN SHADOWS_NATIVE SHADOWS_SOFT"},
        {kLightDirectional, 2, true, false, true, true, 0, "SHADOWS_SCREEN"},
        {kLightDirectional, 1, false, true, true, true, 1,
         "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE"},
        {kLightDirectional, 0, false, true, false, false, 1, "SHADOWS_DEPTH"},
        {kLightSpot, 2, false, true, true, false, 1, "SHADOWS_DEPTH SHADOWS_NATIVE SHADOWS_SOFT"},
        {kLightPoint, 1, false, true, true, false, 1, "SHADOWS_CUBE"},
        {kLightPoint, 2, true, true, false, false, 1, "SHADOWS_SCREEN SHADOWS_SOFT"},
    };
    // The order matters, because the names found on are joined in this order and compared with the
    // expected text. SHADOWS_OFF is listed although no row expects it, so a case that fails to
    // switch it off shows up as a mismatch.
    const char* const names[] = {"SHADOWS_OFF",           "SHADOWS_DEPTH",  "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                 "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "SHADOWS_SOFT"};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        GetGraphicsCaps().hasShadowMapFiltering = c.mapFiltering;
        m_Quality->SetShadowProjection(c.projection);
        // Each case starts from the shadows-off state, so keywords of the row before cannot leak
        // into the result.
        SetShadowsOffKeywords();
        SetShadowKeywords(c.lightType, c.shadowType, c.screenSpace, c.softAllowed);
        std::string on;
        for (const char* name : names)
            if (IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(name)))
                on += (on.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(on, c.expected) << "light " << c.lightType << " shadows " << c.shadowType;
    }
    g_ShaderKeywords = 0;
}

TEST_F(ShadowsTest, FadeParametersEndShadowsOverTheLastFifthOfTheRange)
{
    Camera& camera = MakeCamera(m_Cameras, "Camera");
    camera.SetFov(90.0f);
    camera.SetFar(200.0f);
    m_Quality->SetShadowProjection(0);
    m_Quality->SetShadowDistance(100.0f);
    Vector4f fade, center;
    // Here x is one minus the strength, 1 - 0.75, and y is far over shadow distance, 200 / 100.
    // The last two turn a distance d into a fade d * z + w: with z = 1 / (100 - 80) and w = -80 /
    // 20, it is 0 at 80 and 1 at 100.
    CalculateShadowFadeParams(camera, 0.75f, fade, center);
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    EXPECT_FLOAT_EQ(fade.y, 2.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.05f); // fade start 80
    EXPECT_FLOAT_EQ(fade.w, -4.0f);
    // A w of 0 marks a fade by view depth; the stable fit below sets it to 1 along with a real
    // sphere centre.
    EXPECT_EQ(center.w, 0.0f);

    // The stable fit fades over the sphere: radius 0.8 r, centre 0.2 r ahead.
    m_Quality->SetShadowProjection(1);
    camera.SetFar(50.0f);
    // The far plane at 50 cuts the range to r = 50, so the fade takes the last 0.2 r = 10 units of
    // the radius: 30 * 0.1 - 3 = 0 at its start and 40 * 0.1 - 3 = 1 at the edge.
    CalculateShadowFadeParams(camera, 1.0f, fade, center);
    EXPECT_FLOAT_EQ(fade.x, 0.0f);
    EXPECT_FLOAT_EQ(fade.y, 1.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.1f); // radius 40, fade start 30
    EXPECT_FLOAT_EQ(fade.w, -3.0f);
    EXPECT_NEAR(center.z, 10.0f, 1e-4f);
    EXPECT_EQ(center.w, 1.0f);

    // No shadow range: nothing fades in.
    m_Quality->SetShadowDistance(0.0f);
    CalculateShadowFadeParams(camera, 1.0f, fade, center);
    // Far over a distance of zero is infinite. With z = 0 and w = 1 the fade is 1 at any distance,
    // so shadows are fully faded everywhere and the zero-length range is never divided by.
    EXPECT_TRUE(std::isinf(fade.y));
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}

TEST_F(ShadowsTest, CascadesSplitTheShadowRangeOfDirectionalLightsSeenInPerspective)
{
    Camera& camera = MakeCamera(m_Cameras, "Camera");
    camera.SetNear(0.3f);
    camera.SetFar(500.0f);
    m_Quality->SetShadowDistance(150.3f);
    m_Quality->SetShadowCascades(4);
    Light& sun = MakeLight(kLightDirectional);
    ShadowCullData data;
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    // Identity matrices make a write visible: a slot that SetupShadowCascades clears reads 0 at
    // (0, 0), an untouched one still reads 1.
    Matrix4x4f matrices[kMaxShadowCascades];
    for (Matrix4x4f& matrix : matrices)
        matrix.SetIdentity();

    SetupShadowCascades(sun, data, matrices);
    EXPECT_EQ(data.cascadeCount, 4);
    // The range from near to shadow distance is 150 long and splits 1:2:4:8, so the cascades are
    // 10, 20, 40 and 80 deep, each added to the near distance 0.3.
    const float expected[5] = {0.3f, 10.3f, 30.3f, 70.3f, 150.3f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(data.splitDistances[i], expected[i], 1e-4f) << i;
    EXPECT_EQ(data.cascadeSpheres[3].w, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(matrices[3].Get(0, 0), 1.0f);

    // Two cascades: a third of the range, the unused boundaries each 1.1 times the one before.
    m_Quality->SetShadowCascades(2);
    SetupShadowCascades(sun, data, matrices);
    EXPECT_EQ(data.cascadeCount, 2);
    // A third of 150 is 50, plus the near distance 0.3. The matrices of the two unused cascades
    // are cleared, while those in use are left for the caller to fill.
    EXPECT_NEAR(data.splitDistances[1], 50.3f, 1e-4f);
    EXPECT_NEAR(data.splitDistances[3], 150.3f * 1.1f, 1e-3f);
    EXPECT_NEAR(data.splitDistances[4], 150.3f * 1.21f, 1e-3f);
    EXPECT_EQ(matrices[2].Get(0, 0), 0.0f);
    EXPECT_EQ(matrices[1].Get(0, 0), 1.0f);

    // Other lights and orthographic views take one cascade over the whole range.
    Light& lamp = MakeLight(kLightPoint);
    SetupShadowCascades(lamp, data, matrices);
    EXPECT_EQ(data.cascadeCount, 1);
    EXPECT_NEAR(data.splitDistances[1], 150.3f, 1e-4f);
    // The cull data is not set up again: the record points at the camera, so the switch to
    // orthographic takes effect on the next split.
    camera.SetOrthographic(true);
    SetupShadowCascades(sun, data, matrices);
    EXPECT_EQ(data.cascadeCount, 1);
}

TEST_F(ShadowsTest, ShadowMapSizeFollowsTheViewTheResolutionAndTheDeviceLimits)
{
    Camera& camera = MakeCamera(m_Cameras, "Camera");
    ShadowCullData data;
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    // The view size is fixed by hand, since the expected map sizes below are worked out from these
    // pixels.
    data.pixelWidth = 640;
    data.pixelHeight = 480;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.videoMemoryMB = 64.0f;
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    m_Quality->GetLevels()[m_Quality->GetCurrentIndex()].shadowResolution = 3;

    struct Case
    {
        int lightType;
        int resolution; // -1 takes the quality level's (very high here)
        float rectWidth, rectHeight;
        float videoMemoryMB;
        int expected;
    };
    // Sizes are rounded up to a power of two, then halved for each step below very high:
    // resolution 1 gives 4096 >> 2 = 1024. A value that is already a power of two, such as 64,
    // stays as it is.
    const Case cases[] = {
        {kLightDirectional, 3, 1, 1, 64, 2048},   // 3.8 x 640 = 2432 -> 4096, small memory caps at 2048
        {kLightDirectional, 3, 1, 1, 512, 4096},  // big memory keeps 4096
        {kLightDirectional, 1, 1, 1, 512, 1024},  // shifted right by 2
        {kLightDirectional, 7, 1, 1, 512, 4096},  // out of range: clamped to very high, not a negative shift
        {kLightDirectional, -1, 1, 1, 512, 4096}, // the quality level's
        {kLightSpot, 3, 0.25f, 0.5f, 64, 512},    // 2 x max(160, 240) = 480 -> 512
        {kLightSpot, 0, 0.01f, 0.01f, 64, 16},    // raised to the minimum
        {kLightPoint, 3, 1, 1, 64, 512},          // 640 -> 1024, small memory caps at 512
        {kLightPoint, 3, 0.1f, 0.1f, 512, 64},    // 64 -> 64
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.lightType);
        light.GetShadowSettings().m_Resolution = c.resolution;
        light.SetScreenRect(0, 0, c.rectWidth, c.rectHeight);
        caps.videoMemoryMB = c.videoMemoryMB;
        Matrix4x4f matrices[kMaxShadowCascades];
        SetupShadowCascades(light, data, matrices);
        EXPECT_EQ(CalculateShadowMapSize(light, data), c.expected)
            << "light " << c.lightType << " resolution " << c.resolution;
    }
    // The last row left video memory at 512, where a very high directional light reached 4096, so
    // the texture limit alone brings this one down to 1024.
    caps.maxRenderTextureSize = 1024;
    Light& sun = MakeLight(kLightDirectional);
    sun.GetShadowSettings().m_Resolution = 3;
    Matrix4x4f matrices[kMaxShadowCascades];
    SetupShadowCascades(sun, data, matrices);
    EXPECT_EQ(CalculateShadowMapSize(sun, data), 1024);
}
