// The shadow helpers lighting uses: the shadow distance, a camera's shadow cull record with its
// stable-fit sphere, the shadow range test, and the keywords of a render without shadows.
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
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
    EXPECT_NEAR(data.shadowCullCenter.z, 10.0f, 1e-4f);
    EXPECT_NEAR(data.shadowCullRadius, 40.0f, 1e-4f);
    EXPECT_NEAR(data.shadowCullPlanes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, 49)), 1.0f, 1e-4f);
    EXPECT_NEAR(data.cameraCullPlanes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, 1)), 0.7f, 1e-4f);

    const AABB nearBox(Vector3f(0, 0, 20), Vector3f(1, 1, 1));
    const AABB touchingSphere(Vector3f(0, 0, 50.5f), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(0, 0, 60), Vector3f(1, 1, 1));
    EXPECT_TRUE(IsInShadowRange(data, nearBox));
    EXPECT_TRUE(IsInShadowRange(data, touchingSphere));
    EXPECT_FALSE(IsInShadowRange(data, farBox));

    // The close fit keeps what is not wholly behind the far plane at the shadow distance.
    m_Quality->SetShadowProjection(0);
    m_Quality->SetShadowDistance(30.0f);
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    EXPECT_FALSE(data.useSphereCulling);
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(0, 0, 30.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(0, 0, 31.5f), Vector3f(1, 1, 1))));
}

TEST_F(ShadowsTest, RendersWithoutShadowsSetOnlyTheShadowsOffKeyword)
{
    EXPECT_FALSE(PlatformSupportsShadows());
    g_ShaderKeywords = ~ShaderKeywordSet(0);
    SetShadowsOffKeywords();
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("SHADOWS_OFF")));
    for (const char* name : {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                             "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
        EXPECT_FALSE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex(name))) << name;
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("SPOT")));
    g_ShaderKeywords = 0;
}
