// Raycast colliders: a thin probe down the transform's -Y axis from its centre, its length under
// scale, and a body whose mass it leaves alone.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Math/FloatConversion.h"

namespace
{
// Attaches probes to fresh game objects and checks where they reach by firing horizontal rays
// through the physics manager, while lengths and body mass are read back directly. AddProbe
// creates the component first and sets centre and length afterwards, so the setters work on a
// collider already on its object. HitAt starts at x -5 and shoots along +x in the plane z 0, so a
// probe it is to find must stand at z 0 and to the right of that start.
class RaycastColliderTest : public PhysicsObjectsTest
{
protected:
    RaycastCollider& AddProbe(Transform& transform, Vector3f center, float length)
    {
        RaycastCollider& probe =
            *static_cast<RaycastCollider*>(AddComponent(transform.GetGameObject(), ClassID(RaycastCollider)));
        probe.SetCenter(center);
        probe.SetLength(length);
        return probe;
    }
    // Whether a ray along x at this height meets the probe.
    bool HitAt(float y)
    {
        return Manager().RaycastTest(Ray(Vector3f(-5, y, 0), Vector3f(1, 0, 0)), kInfinity, -1);
    }
};
} // namespace

TEST_F(RaycastColliderTest, ProbeRunsDownFromItsCentreForItsLength)
{
    Transform& transform = m_Objects->Make("Probe");
    RaycastCollider& probe = AddProbe(transform, Vector3f(0, 1, 0), 2.0f);
    ASSERT_NE(probe.GetShapeIfExists(), nullptr);
    EXPECT_EQ(probe.GetKitLength(), 2.0f);
    // Centre y 1 and length 2 put the probe between y 1 and y -1. The heights lie 0.01 to either
    // side of both ends, so a probe centred on its position instead of hanging from it would fail
    // here.
    for (float y : {0.99f, 0.0f, -0.99f})
        EXPECT_TRUE(HitAt(y)) << y;
    for (float y : {1.01f, -1.01f})
        EXPECT_FALSE(HitAt(y)) << y;
    // Moving the centre moves the probe.
    probe.SetCenter(Vector3f(0, 3, 0));
    // The length is still 2, so the probe now spans y 3 to 1: 2.5 meets it, and 0.5, inside the
    // old span, no longer does.
    EXPECT_TRUE(HitAt(2.5f));
    EXPECT_FALSE(HitAt(0.5f));
}

TEST_F(RaycastColliderTest, KitLengthFollowsTheScaleAndNeverReachesZero)
{
    Transform& transform = m_Objects->Make("Probe");
    transform.SetLocalScale(Vector3f(1, -3, 1));
    RaycastCollider& probe = AddProbe(transform, Vector3f(0, 0, 0), 1.0f);
    // The length takes the size of the y scale without its sign: 1 * |-3| = 3.
    EXPECT_FLOAT_EQ(probe.GetKitLength(), 3.0f);
    probe.SetLength(0.0f);
    EXPECT_FLOAT_EQ(probe.GetKitLength(), 1e-5f);
}

TEST_F(RaycastColliderTest, ABodysMassIgnoresItsProbes)
{
    Transform& transform = m_Objects->Make("Car");
    BoxCollider& box =
        *static_cast<BoxCollider*>(AddComponent(transform.GetGameObject(), ClassID(BoxCollider)));
    box.SetSize(Vector3f(2, 1, 4));
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(transform.GetGameObject(), ClassID(Rigidbody)));
    body.SetMass(3.0f);
    // Taken before the probe is added, as the reference for the last check. The probe stands 5 off
    // to the side, so any mass given to it would shift the centre along x and raise the inertia
    // about y.
    const Vector3f inertia = body.GetInertiaTensor();
    AddProbe(transform, Vector3f(5, 0, 0), 1.0f);
    EXPECT_EQ(body.GetMass(), 3.0f);
    EXPECT_NEAR(body.GetCenterOfMass().x, 0.0f, 1e-6f);
    EXPECT_NEAR(body.GetInertiaTensor().y, inertia.y, 1e-5f);
}
