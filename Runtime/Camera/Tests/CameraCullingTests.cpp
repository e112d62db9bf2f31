// The camera's side of culling: its culling parameters (the camera's own near and far planes, layer
// distances in both modes) and a cull through the camera into its visible nodes.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CameraCullingTest : public ::testing::Test
{
protected:
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};

// Signed distance of a point from the planar layer far plane of a layer.
float LayerPlaneDistance(const CullingParameters& parameters, int layer, const Vector3f& point)
{
    const Plane& far = parameters.cullingPlanes[kPlaneFrustumFar];
    return Dot(far.normal, point) + parameters.layerFarCullDistances[layer];
}
} // namespace

TEST_F(CameraCullingTest, LayerDistancesArePlanesAlongTheViewAxisWhateverTheProjection)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(Vector3f(5, -2, 7));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.4f)));
    camera.SetFar(1000.0f);
    float distances[kNumLayers] = {};
    distances[3] = 50.0f;
    camera.SetLayerCullDistances(distances);
    const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));

    Matrix4x4f skewed;
    skewed.SetPerspective(40.0f, 2.0f, 0.5f, 300.0f);
    skewed.Get(0, 2) = 0.3f; // an off-centre projection with other clip planes than the camera's
    for (bool custom : {false, true})
    {
        SCOPED_TRACE(custom ? "custom projection" : "camera projection");
        if (custom)
            camera.SetProjectionMatrix(skewed);
        CullingParameters parameters;
        camera.CalculateCullingParameters(parameters, true);
        EXPECT_EQ(parameters.layerCull, int(kLayerCullPlanar));
        EXPECT_EQ(parameters.cullingPlaneCount, 6);
        EXPECT_TRUE(parameters.useOcclusionCulling);
        const Vector3f origin = transform.GetPosition();
        EXPECT_NEAR(LayerPlaneDistance(parameters, 3, origin + forward * 49.0f), 1.0f, 1e-3f);
        EXPECT_NEAR(LayerPlaneDistance(parameters, 3, origin + forward * 51.0f), -1.0f, 1e-3f);
        // A layer distance of 0 is the far plane.
        EXPECT_NEAR(LayerPlaneDistance(parameters, 0, origin + forward * 999.0f), 1.0f, 1e-3f);
        // The near and far planes are the camera's own, exact along its axis.
        const Plane& nearPlane = parameters.cullingPlanes[kPlaneFrustumNear];
        EXPECT_NEAR(nearPlane.GetDistanceToPoint(origin + forward * camera.GetNear()), 0.0f, 1e-5f);
        EXPECT_NEAR(parameters.cullingPlanes[kPlaneFrustumFar].GetDistanceToPoint(origin + forward * 1000.0f),
                    0.0f, 1e-4f);
    }

    camera.SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera.CalculateCullingParameters(spherical, false);
    EXPECT_EQ(spherical.layerCull, int(kLayerCullSpherical));
    EXPECT_EQ(spherical.layerFarCullDistances[0], 0.0f);
    EXPECT_EQ(spherical.layerFarCullDistances[3], 50.0f);
}

TEST_F(CameraCullingTest, CullFillsTheCamerasVisibleNodes)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    TestRenderer& ahead = MakeSceneRenderer(m_Objects, "Ahead", Vector3f(0, 0, 10));
    MakeSceneRenderer(m_Objects, "Behind", Vector3f(0, 0, -10));
    camera.Cull();
    ASSERT_EQ(camera.GetVisibleNodes().size(), 1u);
    EXPECT_EQ(camera.GetVisibleNodes()[0].renderer, static_cast<BaseRenderer*>(&ahead));
    EXPECT_EQ(camera.GetVisibleNodes()[0].worldMatrix.GetPosition(), Vector3f(0, 0, 10));

    // A layer the camera does not see.
    camera.SetCullingMask(~ahead.GetGameObject().GetLayerMask());
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());

    // Leaving the render manager drops the nodes, which point at renderers.
    camera.SetCullingMask(~0u);
    camera.Cull();
    ASSERT_EQ(camera.GetVisibleNodes().size(), 1u);
    camera.SetEnabled(false);
    EXPECT_TRUE(camera.GetVisibleNodes().empty());

    // A disabled camera culls only when forced.
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    camera.CustomCull(camera, true, false);
    EXPECT_EQ(camera.GetVisibleNodes().size(), 1u);
    GetRendererScene().EndFrameVisibility();
}
