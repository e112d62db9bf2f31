// The physics manager's queries over colliders in the main scene: hits name their colliders, layer
// masks select, infinite distances, the shared all-hit arrays, overlaps, a collider's own raycast
// and texture coordinates at mesh hits.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>

namespace
{
// Places colliders in the main scene and checks what the manager's queries report about them:
// which collider is hit, at what distance, under which layer mask, and which texture coordinates a
// mesh hit yields. Boxes and quads stand at known places, so the expected distances can be worked
// out from their sizes. AddQuad hands its mesh to the base fixture's list, which destroys it after
// the game objects and before the manager. The array that RaycastAll returns belongs to the
// manager and changes with its next call.
class PhysicsQueryTest : public PhysicsObjectsTest
{
protected:
    // A 2 × 2 square facing up, two triangles (0, 2, 1) and (0, 3, 2), texture coordinates as asked.
    MeshCollider& AddQuad(Vector3f position, const Vector2f* uv0, const Vector2f* uv1)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const Vector3f corners[] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        mesh->SetVertices(corners, 4);
        if (uv0 != nullptr)
            mesh->SetUv(0, uv0, 4);
        if (uv1 != nullptr)
            mesh->SetUv(1, uv1, 4);
        const UInt32 triangles[] = {0, 2, 1, 0, 3, 2};
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        m_Meshes.push_back(mesh);
        Transform& transform = m_Objects->Make("Quad");
        transform.SetPosition(position);
        MeshCollider& collider =
            *static_cast<MeshCollider*>(AddComponent(transform.GetGameObject(), ClassID(MeshCollider)));
        collider.SetSharedMesh(mesh);
        return collider;
    }
};

const Ray kDown(Vector3f(0, 10, 0), Vector3f(0, -1, 0));
} // namespace

TEST_F(PhysicsQueryTest, RaycastNamesTheColliderAndLayerMasksSelect)
{
    BoxCollider& low = AddBox(Vector3f(0, 0, 0));
    BoxCollider& high = AddBox(Vector3f(0, 3, 0), Vector3f(1, 1, 1), 8);
    // The ray starts at y = 10 and the tops lie at 3.5 and 0.5, which gives distances 6.5 and 9.5.
    // Asking for layer 0 alone sees through the higher box on layer 8.
    struct Case
    {
        const char* label;
        int mask;
        Collider* expected;
        float distance;
    } const cases[] = {
        {"mask 0 hits nothing", 0, nullptr, 0},
        {"every layer", int(0xFFFFFFFFu), &high, 6.5f},
        {"layer 8", 1 << 8, &high, 6.5f},
        {"layer 0", 1, &low, 9.5f},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit = {};
        hit.collider = &low; // a miss leaves the record as it was
        const bool found = Manager().Raycast(kDown, kInfinity, hit, c.mask);
        EXPECT_EQ(found, c.expected != nullptr) << c.label;
        // The two yes-or-no queries have to agree with the full raycast for each mask.
        EXPECT_EQ(Manager().RaycastTest(kDown, kInfinity, c.mask), found) << c.label;
        EXPECT_EQ(Manager().PhysicsRaycastTest(kDown, kInfinity, c.mask), found) << c.label;
        if (!found)
        {
            EXPECT_EQ(hit.collider, &low) << c.label;
            continue;
        }
        EXPECT_EQ(hit.collider, c.expected) << c.label;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.label;
        EXPECT_NEAR(hit.point.y, 10.0f - c.distance, 1e-4f) << c.label;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.label;
    }
}

TEST_F(PhysicsQueryTest, InfiniteDistancesReachTheKitAsTheLargestFloatAndSweepsAsAMillion)
{
    RestartOnRecordingKit();
    RaycastHit hit;
    Manager().Raycast(kDown, kInfinity, hit, -1);
    Manager().RaycastAll(kDown, kInfinity, -1);
    Manager().RaycastTest(kDown, 5.0f, -1);
    // A sweep passes direction times distance as one vector. Infinity is cut to a million here;
    // multiplying by infinity itself would turn the zero components into NaN.
    Manager().CapsuleCast(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.5f, Vector3f(1, 0, 0), kInfinity, hit, -1);
    // The all-hits sweep differs from the single one in the last two arguments, 1 and 128 instead
    // of 0 and 1; mask 1 << 3 arrives as 0x8.
    Manager().CapsuleCastAll(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.5f, Vector3f(1, 0, 0), 2.0f, 1 << 3);
    EXPECT_TRUE(
        RecordingKit::Called("Scene2.RaycastClosestShape((0, 10, 0), (0, -1, 0), 3.40282e+38, 0xFFFFFFFF)"));
    EXPECT_TRUE(
        RecordingKit::Called("Scene2.RaycastAllShapes((0, 10, 0), (0, -1, 0), 3.40282e+38, 0xFFFFFFFF)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.RaycastAnyShape((0, 10, 0), (0, -1, 0), 5, 0xFFFFFFFF)"));
    EXPECT_TRUE(RecordingKit::Called(
        "Scene2.LinearCapsuleSweep((0, 0, 0), (0, 1, 0), 0.5, (1e+06, 0, 0), 0xFFFFFFFF, 0, 1)"));
    EXPECT_TRUE(
        RecordingKit::Called("Scene2.LinearCapsuleSweep((0, 0, 0), (0, 1, 0), 0.5, (2, 0, 0), 0x8, 1, 128)"));
}

TEST_F(PhysicsQueryTest, AllHitArraysAreSharedAndClearedByTheNextCall)
{
    BoxCollider* boxes[] = {&AddBox(Vector3f(0, 0, 0)), &AddBox(Vector3f(0, 2, 0)),
                            &AddBox(Vector3f(0, 4, 0))};
    const std::vector<RaycastHit>& first = Manager().RaycastAll(kDown, kInfinity, -1);
    ASSERT_EQ(first.size(), 3u);
    // The order of the hits is left open; each box has to appear exactly once.
    for (BoxCollider* box : boxes)
        EXPECT_EQ(
            std::count_if(first.begin(), first.end(), [&](const RaycastHit& h) { return h.collider == box; }),
            1);
    // This ray at x = 50 misses the boxes, and first, a reference into the manager, turns empty
    // with it. A caller that needs the hits longer has to copy them.
    Manager().RaycastAll(Ray(Vector3f(50, 10, 0), Vector3f(0, -1, 0)), kInfinity, -1);
    EXPECT_TRUE(first.empty());

    const std::vector<RaycastHit>& swept = Manager().CapsuleCastAll(Vector3f(0, 10, 0), Vector3f(0, 11, 0),
                                                                    0.25f, Vector3f(0, -1, 0), kInfinity, -1);
    ASSERT_EQ(swept.size(), 3u);
    // The nearest box's top is at 4.5; the capsule's lower end starts 5.25 above it.
    EXPECT_NEAR(swept[0].distance, 5.25f, 0.01f);
    EXPECT_EQ(swept[0].collider, boxes[2]);
    EXPECT_EQ(swept[0].barycentric.x, 0.0f);
}

TEST_F(PhysicsQueryTest, CapsuleCastAllReportsAtMost128Hits)
{
    // Boxes at x = 2 to 131, two more than a sweep can report. Start and end of the capsule
    // coincide below, which makes it a sphere.
    for (int i = 0; i < 130; ++i)
        AddBox(Vector3f(2.0f + float(i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(
        Manager()
            .CapsuleCastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.1f, Vector3f(1, 0, 0), kInfinity, -1)
            .size(),
        128u);
    RaycastHit hit;
    ASSERT_TRUE(Manager().CapsuleCast(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.1f, Vector3f(1, 0, 0),
                                      kInfinity, hit, -1));
    // The first box begins at 2 - 0.25 = 1.75, and the radius of 0.1 makes contact at 1.65.
    EXPECT_NEAR(hit.distance, 1.65f, 0.01f);
}

TEST_F(PhysicsQueryTest, OverlapsAndACollidersOwnRaycast)
{
    BoxCollider& near = AddBox(Vector3f(1.5f, 0, 0));
    BoxCollider& far = AddBox(Vector3f(5, 0, 0));
    // The near box begins at x = 1, so a sphere of radius 1.1 at the origin touches it and one of
    // 0.9 does not.
    EXPECT_TRUE(Manager().CheckSphere(Vector3f(0, 0, 0), 1.1f, -1));
    EXPECT_FALSE(Manager().CheckSphere(Vector3f(0, 0, 0), 0.9f, -1));
    EXPECT_TRUE(Manager().CheckCapsule(Vector3f(0, 0, 0), Vector3f(0, 5, 0), 1.1f, -1));
    // From x = 3 the near box ends 1 away and the far one begins 1.5 away, both within 1.6.
    const std::vector<Collider*>& overlapping = Manager().OverlapSphere(Vector3f(3, 0, 0), 1.6f, -1);
    EXPECT_EQ(overlapping.size(), 2u);
    EXPECT_EQ(Manager().OverlapSphere(Vector3f(0, 0, 0), 1.1f, -1), std::vector<Collider*>{&near});

    // The far box's own raycast passes through the near one.
    const Ray along(Vector3f(-5, 0, 0), Vector3f(1, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(far.Raycast(along, kInfinity, hit));
    EXPECT_EQ(hit.collider, &far);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // The far box begins at 4.5, which is 9.5 from the ray's start, so a limit of 9.4 falls short.
    EXPECT_FALSE(far.Raycast(along, 9.4f, hit));
}

TEST_F(PhysicsQueryTest, IgnoringCollisionNeedsTwoShapes)
{
    BoxCollider& a = AddBox(Vector3f(0, 0, 0));
    BoxCollider& b = AddBox(Vector3f(0, 0, 0));
    LogListenerCapture log;
    Manager().IgnoreCollision(a, b, true);
    // The flag is kept in the scene for the pair of shapes, so both have to exist; after the
    // deactivation of b below, the call logs its refusal.
    EXPECT_EQ(GetPhysicsScene()->GetShapePairFlags(*a.GetShapeIfExists(), *b.GetShapeIfExists()),
              unsigned(kKitIgnorePair));
    Manager().IgnoreCollision(a, b, false);
    EXPECT_EQ(GetPhysicsScene()->GetShapePairFlags(*a.GetShapeIfExists(), *b.GetShapeIfExists()), 0u);
    EXPECT_FALSE(log.Contains("Ignore collision failed"));
    b.GetGameObject().Deactivate(kNormalDeactivate);
    Manager().IgnoreCollision(a, b, true);
    EXPECT_TRUE(log.Contains(
        "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision"));
}

TEST_F(PhysicsQueryTest, TextureCoordinatesInterpolateTheHitTriangle)
{
    // The first set equals ((x + 1) / 2, (z + 1) / 2) at the corners, so it gives (0.75, 0.25) at
    // (0.5, -0.5). The second follows no such rule, so wrong weights or corners show up: 0.125 +
    // 0.1875 + 0.125 = 0.4375 for x.
    const Vector2f first[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const Vector2f second[] = {{0.5f, 0.5f}, {0.25f, 0.0f}, {0.75f, 0.75f}, {0.0f, 0.125f}};
    MeshCollider& both = AddQuad(Vector3f(0, 0, 0), first, second);
    MeshCollider& onlyFirst = AddQuad(Vector3f(10, 0, 0), first, nullptr);
    MeshCollider& none = AddQuad(Vector3f(20, 0, 0), nullptr, nullptr);
    BoxCollider& box = AddBox(Vector3f(30, 0, 0), Vector3f(2, 2, 2));

    // Over (0.5, -0.5) of face 0 = corners 0, 2, 1 with weights 0.25, 0.25, 0.5.
    auto hitAt = [](float x)
    {
        RaycastHit hit = {};
        // ASSERT_TRUE would not compile here, since it returns void from a lambda that returns a
        // hit; a miss leaves the zeroed record.
        EXPECT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(x + 0.5f, 5, -0.5f), Vector3f(0, -1, 0)),
                                                kInfinity, hit, -1));
        return hit;
    };
    const RaycastHit onBoth = hitAt(0);
    ASSERT_EQ(onBoth.collider, &both);
    EXPECT_EQ(onBoth.faceID, 0u);
    struct Case
    {
        const char* label;
        RaycastHit hit;
        int channel;
        Vector2f expected; // 0.25 uv[0] + 0.25 uv[2] + 0.5 uv[1]
    } const cases[] = {
        {"first set", onBoth, 0, {0.75f, 0.25f}},
        {"second set", onBoth, 1, {0.4375f, 0.3125f}},
        {"channel 1 falls back to the first set", hitAt(10), 1, {0.75f, 0.25f}},
        {"no texture coordinates", hitAt(20), 0, {0.0f, 0.0f}},
        {"a box", hitAt(30), 0, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        const Vector2f uv =
            CalculateRaycastTexCoord(c.hit.collider, c.hit.barycentric, c.hit.faceID, c.channel);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-5f) << c.label;
        EXPECT_NEAR(uv.y, c.expected.y, 1e-5f) << c.label;
    }
    // Without these checks a ray that met the wrong collider could still give the expected
    // coordinates, as two of the cases expect zeros.
    EXPECT_EQ(cases[2].hit.collider, &onlyFirst);
    EXPECT_EQ(cases[3].hit.collider, &none);
    EXPECT_EQ(cases[4].hit.collider, &box);
    // The quad has faces 0 and 1, so face 2 is out of range and has to yield zeros.
    const Vector2f outside = CalculateRaycastTexCoord(&both, onBoth.barycentric, 2, 0);
    EXPECT_EQ(outside.x, 0.0f);
    EXPECT_EQ(outside.y, 0.0f);
}
