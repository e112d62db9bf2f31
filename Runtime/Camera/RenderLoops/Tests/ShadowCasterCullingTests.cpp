// Shadow caster culling on the OpenGL device (Mesa, headless): which renderers become casters of a light
// for a camera, and the planes of the volume a light's casters are culled with.
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterCulling.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/ShadowGLTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Renderer/LODGroup.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const char kCasterShader[] = R"(Shader "T/Caster" { SubShader {
    Pass { Color (1, 1, 1, 1) }
    Pass { Tags { "LightMode" = "ShadowCaster" } Color (0, 0, 0, 1) } } })";
const char kNoCasterShader[] = R"(Shader "T/NoCaster" { SubShader { Pass { Color (1, 1, 1, 1) } } })";

class ShadowCasterCullingTest : public ShadowQualityGLTest
{
protected:
    void SetUp() override
    {
        ShadowQualityGLTest::SetUp();
        if (HasFatalFailure())
            return;
        Level().shadowDistance = 50.0f;
        m_Mesh = MakeTriangleMesh();
        m_Caster = MakeMaterial(kCasterShader);
        m_NoCaster = MakeMaterial(kNoCasterShader);
    }

    // A camera at the origin looking along +z, near 0.3, far 100.
    Camera& MakeTestCamera()
    {
        Camera& camera = MakeCamera(*m_Objects, "Camera");
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        return camera;
    }
    Light& MakeSun()
    {
        Transform& transform = m_Objects->Make("Sun");
        transform.SetLocalEulerAngles(Vector3f(90, 0, 0)); // shining down -y
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(kLightDirectional);
        light.SetShadows(1);
        return light;
    }
    // The names of the casters found for the light and the camera.
    std::vector<std::string> Casters(Camera& camera, const Light& light)
    {
        UpdateAllRenderers();
        ShadowCullData data;
        SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
        ShadowCasters casters;
        ShadowCasterParts parts;
        MinMaxAABB bounds;
        CullShadowCasters(light, data, false, casters, parts, bounds);
        std::vector<std::string> names;
        for (const ShadowCaster& caster : casters)
            names.push_back(static_cast<MeshRenderer*>(caster.renderer)->GetGameObject().GetName());
        return names;
    }
    MeshRenderer& AddObject(const char* name, Material* material, const Vector3f& position)
    {
        MeshRenderer& renderer = MakeMeshRenderer(*m_Objects, m_Mesh, material, position);
        renderer.GetGameObject().SetName(name);
        return renderer;
    }

    Material* m_Caster = nullptr;
    Material* m_NoCaster = nullptr;
};
} // namespace

TEST_F(ShadowCasterCullingTest, OnlyRenderersThatCastWithACasterPassInSharedLayersBecomeCasters)
{
    Camera& camera = MakeTestCamera();
    Light& sun = MakeSun();
    AddObject("caster", m_Caster, Vector3f(0, 0, 10));
    AddObject("no caster pass", m_NoCaster, Vector3f(1, 0, 10));
    AddObject("cast shadows off", m_Caster, Vector3f(-1, 0, 10)).SetCastShadows(false);
    // Above the view: it shadows what the camera sees from outside it.
    AddObject("above the view", m_Caster, Vector3f(0, 40, 10));
    // Behind the camera, under the light: it shadows nothing in view.
    AddObject("behind", m_Caster, Vector3f(0, 0, -30));
    EXPECT_EQ(Casters(camera, sun), (std::vector<std::string>{"caster", "above the view"}));

    // A light whose culling mask shares no layer with the camera's has no casters.
    sun.SetCullingMask(1u << 5);
    camera.SetCullingMask(1u << 6);
    EXPECT_TRUE(Casters(camera, sun).empty());
    camera.SetCullingMask(0xFFFFFFFFu);
    sun.SetCullingMask(0xFFFFFFFFu);

    // A near plane beyond the shadow distance leaves nothing to shadow.
    m_Quality->SetShadowDistance(0.2f);
    EXPECT_TRUE(Casters(camera, sun).empty());
}

TEST_F(ShadowCasterCullingTest, CastersDrawTheLevelOfDetailTheCameraSees)
{
    Camera& camera = MakeTestCamera();
    Light& sun = MakeSun();
    MeshRenderer& detailed = AddObject("level 0", m_Caster, Vector3f(0, 0, 20));
    MeshRenderer& coarse = AddObject("level 1", m_Caster, Vector3f(0.5f, 0, 20));
    Transform& groupTransform = m_Objects->Make("Group");
    groupTransform.SetPosition(Vector3f(0, 0, 20));
    LODGroup& group = *static_cast<LODGroup*>(AddComponent(groupTransform.GetGameObject(), ClassID(LODGroup)));
    // Size 1: level 0 up to 2 units, level 1 up to 100 (in distances scaled by the field of view).
    LODGroup::LODArray levels(2);
    levels[0].screenRelativeHeight = 0.5f;
    levels[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&detailed)});
    levels[1].screenRelativeHeight = 0.01f;
    levels[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&coarse)});
    group.SetLODs(levels);

    // The sun stands beside the group, where level 0 would show; 20 units from the camera level 1 does.
    sun.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 1, 20));
    EXPECT_EQ(Casters(camera, sun), (std::vector<std::string>{"level 1"}));
    EXPECT_FALSE(detailed.IsVisibleInScene());
}

TEST_F(ShadowCasterCullingTest, APointLightOnAFrustumPlaneLeavesThatPlaneOut)
{
    Camera& camera = MakeTestCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, Vector3f(0, 0, 0), data);
    const bool noSkip[kPlaneFrustumNum] = {};
    Plane planes[kMaxShadowCasterPlanes];
    // On the near plane, in the middle of the view: every other plane faces it.
    const Vector3f onNearPlane(0, 0, 0.3f);
    const int count =
        CalculateShadowCasterPlanes(data.shadowCullPlanes, data.clipToWorld, data.viewPosition, 1.0f,
                                    data.shadowDistanceOverFar, false, onNearPlane, planes, noSkip);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i)
        EXPECT_GT(std::fabs(Dot(planes[i].normal, data.shadowCullPlanes[kPlaneFrustumNear].normal) - 1.0f) +
                      std::fabs(planes[i].distance - data.shadowCullPlanes[kPlaneFrustumNear].distance),
                  1e-4f)
            << "plane " << i << " is the near plane";
    // A little in front of it, the near plane is kept.
    const int inFront =
        CalculateShadowCasterPlanes(data.shadowCullPlanes, data.clipToWorld, data.viewPosition, 1.0f,
                                    data.shadowDistanceOverFar, false, Vector3f(0, 0, 1), planes, noSkip);
    bool hasNear = false;
    for (int i = 0; i < inFront; ++i)
        hasNear |= Dot(planes[i].normal, data.shadowCullPlanes[kPlaneFrustumNear].normal) > 0.9999f;
    EXPECT_TRUE(hasNear);
}
