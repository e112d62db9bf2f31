// Lens flares behind colliders: the flare manager's ray test through the physics manager fades a flare
// out when a collider stands between the camera and the flare, a directional one up to 10,000 units.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class FlareOcclusionTest : public PhysicsObjectsTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectsTest::SetUp();
        // No frame time: each update moves a fade by a full step.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        m_RenderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
        SetManagerPtrInContext(ManagerContext::kRenderManager, m_RenderManager);
        Transform& eye = m_Objects->Make("Camera");
        m_Camera = static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
        AddComponent(eye.GetGameObject(), ClassID(FlareLayer));
        m_RenderManager->SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
        DeleteObjectInternal(m_RenderManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        PhysicsObjectsTest::TearDown();
    }

    LensFlare& MakeFlare(const Vector3f& position, bool directional)
    {
        Transform& transform = m_Objects->Make("Flare");
        transform.SetPosition(position);
        // Facing the camera: a directional flare's light comes from +z, in front of the camera.
        transform.SetRotation(Quaternionf(0, 1, 0, 0));
        LensFlare& flare = *static_cast<LensFlare*>(AddComponent(transform.GetGameObject(), ClassID(LensFlare)));
        flare.SetDirectional(directional);
        return flare;
    }
    float FadeAfterUpdate(const LensFlare& flare)
    {
        FlareManager::Get().Update();
        return (*FlareManager::Get().GetFades(m_Camera))[flare.GetFlareHandle()];
    }

    RenderManager* m_RenderManager = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(FlareOcclusionTest, ABoxBetweenCameraAndFlareFadesItOut)
{
    LensFlare& flare = MakeFlare(Vector3f(0, 0, 20), false);
    EXPECT_EQ(FadeAfterUpdate(flare), 1.0f);
    AddBox(Vector3f(0, 0, 10), Vector3f(2, 2, 2));
    EXPECT_EQ(FadeAfterUpdate(flare), 0.0f);
}

TEST_F(FlareOcclusionTest, ADirectionalFlareIsOccludedUpTo10000Units)
{
    LensFlare& flare = MakeFlare(Vector3f(5, 5, 5), true);
    BoxCollider& box = AddBox(Vector3f(0, 0, 10050), Vector3f(10, 10, 10));
    EXPECT_EQ(FadeAfterUpdate(flare), 1.0f); // beyond the ray's length
    box.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 0, 9990));
    EXPECT_EQ(FadeAfterUpdate(flare), 0.0f);
}

TEST_F(FlareOcclusionTest, WithoutAPhysicsManagerNothingOccludes)
{
    LensFlare& flare = MakeFlare(Vector3f(0, 0, 20), false);
    AddBox(Vector3f(0, 0, 10), Vector3f(2, 2, 2));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    EXPECT_EQ(FadeAfterUpdate(flare), 1.0f);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
}
} // namespace
