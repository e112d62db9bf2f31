// Box, sphere and capsule colliders: kit sizes from the lossy scale, capsule directions, bounds and
// closest points, the serialized forms and the old box extents, continuous-detection skeletons.

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Adds primitive colliders to scaled and moved objects and checks the kit shape that results: its
// size, bounds, centre, material and continuous-detection skeleton, and also what is stored and
// loaded. The tests build objects with Make and Add, change the collider through its setters and
// read the shape back. A collider switched off and on gets its shape created anew, which the
// skeleton tests use to have new settings taken up. The object list is destroyed before the base
// fixture tears down the manager.
class PrimitiveColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // The colliders have to go while the manager and the kit are still there, since the base
        // TearDown deletes the one and may restart the other.
        m_Objects.reset();
        PhysicsTest::TearDown();
    }
    Transform& Make(Vector3f scale)
    {
        Transform& transform = m_Objects->Make("Object");
        transform.SetLocalScale(scale);
        return transform;
    }
    template <class T> static T& Add(Transform& transform)
    {
        return *static_cast<T*>(AddComponent(transform.GetGameObject(), T::GetClassIDStatic()));
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST_F(PrimitiveColliderTest, KitSizesFollowTheLossyScale)
{
    BoxCollider& box = Add<BoxCollider>(Make(Vector3f(1, -0.5f, 2)));
    box.SetSize(Vector3f(2, 4, 6));
    // Half the size is (1, 2, 3); times the scale without its sign, (1, 0.5, 2), it gives (1, 1,
    // 6).
    EXPECT_EQ(box.GetGlobalExtents(), Vector3f(1, 1, 6));

    // The largest axis of the scale counts: 0.5 times 3 is 1.5. A radius of 0 is raised to
    // 0.00001, so the kit gets a positive one.
    const struct
    {
        float radius;
        Vector3f scale;
        float expected;
    } spheres[] = {{0.5f, Vector3f(1, 3, 2), 1.5f}, {0.0f, Vector3f(1, 1, 1), 0.00001f}};
    for (const auto& c : spheres)
    {
        SphereCollider& sphere = Add<SphereCollider>(Make(c.scale));
        sphere.SetRadius(c.radius);
        EXPECT_FLOAT_EQ(sphere.GetGlobalRadius(), c.expected);
    }

    // The collider's height includes the round ends and the kit's does not: 3 - 2 × 0.5 = 2. At
    // height 1 nothing is left, and 0.00001 takes its place. In the last row the radius doubles to
    // 1, which leaves 3 - 2 = 1.
    const struct
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float kitRadius, kitHeight;
    } capsules[] = {
        {0.5f, 1.0f, 1, Vector3f(1, 1, 1), 0.5f, 0.00001f},
        {0.5f, 3.0f, 1, Vector3f(1, 1, 1), 0.5f, 2.0f},
        {0.5f, 3.0f, 0, Vector3f(2, 1, 1), 1.0f, 1.0f}, // length from Y, radius from X, whatever the direction
    };
    for (const auto& c : capsules)
    {
        CapsuleCollider& capsule = Add<CapsuleCollider>(Make(c.scale));
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        capsule.SetDirection(c.direction);
        float radius, height;
        capsule.GetGlobalExtents(radius, height);
        EXPECT_FLOAT_EQ(radius, c.kitRadius);
        EXPECT_FLOAT_EQ(height, c.kitHeight);
    }
}

TEST_F(PrimitiveColliderTest, CapsuleDirectionTurnsItsLengthOntoTheAxis)
{
    // Height 3 gives 1.5 along the chosen axis, round ends included, and the radius of 0.5 across
    // it.
    const struct
    {
        int direction;
        Vector3f extents;
    } cases[] = {{0, Vector3f(1.5f, 0.5f, 0.5f)}, {1, Vector3f(0.5f, 1.5f, 0.5f)}, {2, Vector3f(0.5f, 0.5f, 1.5f)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        CapsuleCollider& capsule = Add<CapsuleCollider>(Make(Vector3f(1, 1, 1)));
        capsule.SetHeight(3.0f);
        capsule.SetDirection(c.direction);
        Vector3f centre, extents;
        capsule.GetBounds(centre, extents);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(extents[axis], c.extents[axis], 1e-4f) << axis;
    }
}

TEST_F(PrimitiveColliderTest, BoundsAndClosestPoint)
{
    Transform& object = Make(Vector3f(1, 1, 1));
    object.SetPosition(Vector3f(10, 0, 0));
    BoxCollider& box = Add<BoxCollider>(object);
    box.SetSize(Vector3f(2, 2, 2));
    Vector3f centre, extents;
    box.GetBounds(centre, extents);
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(extents.y, 1.0f, 0.05f); // the kit's box may carry a small margin
    Vector3f point;
    float squared;
    // The point lies inside the box, which spans 9 to 11 on x, so it is its own closest point at
    // distance 0.
    box.ClosestPointOnBounds(Vector3f(10.5f, 0, 0), point, squared);
    EXPECT_EQ(point, Vector3f(10.5f, 0, 0));
    EXPECT_EQ(squared, 0.0f);
    // A disabled collider has no shape to ask, and its bounds shrink to the object's position with
    // no extent.
    box.SetEnabled(false);
    box.GetBounds(centre, extents);
    EXPECT_EQ(centre, Vector3f(10, 0, 0));
    EXPECT_EQ(extents, Vector3f(0, 0, 0));
}

TEST_F(PrimitiveColliderTest, CentreMovesTheShapeInItsBodyAndItsMass)
{
    Transform& object = Make(Vector3f(1, 1, 1));
    Rigidbody& body = Add<Rigidbody>(object);
    BoxCollider& box = Add<BoxCollider>(object);
    box.SetCenter(Vector3f(0, 0, 3));
    EXPECT_NEAR(body.GetCenterOfMass().z, 3.0f, 1e-5f);
    EXPECT_EQ(box.GetRigidbody(), &body);
}

TEST_F(PrimitiveColliderTest, SerializedFormsAndTheOldBoxExtents)
{
    BoxCollider& box = Add<BoxCollider>(Make(Vector3f(1, 1, 1)));
    TypeTree tree;
    GenerateTypeTree(box, tree);
    Rows expected{Row(0, "Base", "BoxCollider", 42, 0x8000, 2)};
    AppendComponentFields(expected);
    AppendPPtr(expected, 1, "m_Material", "PPtr<PhysicMaterial>", 0x800);
    expected.push_back(Row(1, "m_IsTrigger", "bool", 1, 0x800));
    expected.push_back(Row(1, "m_Enabled", "bool", 1, 0x4101));
    AppendFloats(expected, 1, "m_Size", "Vector3f", {"x", "y", "z"}, 0x800);
    AppendFloats(expected, 1, "m_Center", "Vector3f", {"x", "y", "z"}, 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    // Version 1 kept half edges.
    box.SetSize(Vector3f(9, 9, 9)); // overwritten below with the old half edges
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(box, &data);
    const float extents[3] = {0.5f, 1.0f, 2.0f};
    // m_Size starts at byte 20, after the component's fields, the material pointer, the two bools
    // and their padding. The half edges take the same 12 bytes, so the layout stays as it is.
    std::memcpy(data.data() + 20, extents, sizeof(extents));
    // The tree is made to describe the old form: version 1 and the name m_Extents. Loading through
    // it doubles (0.5, 1, 2) to (1, 2, 4).
    TypeTree stored = tree;
    stored.m_Version = 1;
    for (TypeTree& field : stored.m_Children)
        if (field.m_Name == "m_Size")
            field.m_Name = "m_Extents";
    BoxCollider& loaded = Add<BoxCollider>(Make(Vector3f(1, 1, 1)));
    SafeReadObject(loaded, stored, data, 0);
    EXPECT_EQ(loaded.GetSize(), Vector3f(1, 2, 4));

    // Byte-swapped streams read back the same.
    SphereCollider& sphere = Add<SphereCollider>(Make(Vector3f(1, 1, 1)));
    sphere.SetRadius(0.75f);
    sphere.SetCenter(Vector3f(1, 2, 3));
    SphereCollider& copy = Add<SphereCollider>(Make(Vector3f(1, 1, 1)));
    ReadSwappedObject(copy, WriteSwappedObject(sphere));
    EXPECT_EQ(copy.GetRadius(), 0.75f);
    EXPECT_EQ(copy.GetCenter(), Vector3f(1, 2, 3));
}

TEST_F(PrimitiveColliderTest, MaterialPropertyHandsOutOnePrivateCopy)
{
    BoxCollider& box = Add<BoxCollider>(Make(Vector3f(1, 1, 1)));
    PhysicMaterial* shared = Object::Produce<PhysicMaterial>();
    shared->Reset();
    shared->SetName("Ice");
    shared->AwakeFromLoad(kDefaultAwakeFromLoad);
    box.SetMaterial(shared);
    // The first call makes a copy of the shared material and gives it to the collider; the second
    // returns that same copy, and the kit shape uses its index.
    PhysicMaterial* own = box.GetInstantiatedMaterial();
    EXPECT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Ice (Instance)");
    EXPECT_EQ(box.GetInstantiatedMaterial(), own);
    EXPECT_EQ(box.GetShapeIfExists()->GetMaterialIndex(), own->GetMaterialIndex());

    BoxCollider& plain = Add<BoxCollider>(Make(Vector3f(1, 1, 1)));
    PhysicMaterial* fresh = plain.GetInstantiatedMaterial();
    EXPECT_STREQ(fresh->GetName(), "Default (Instance)");
    EXPECT_EQ(fresh->GetDynamicFriction(), 0.4f);
    // The objects go first, so no collider still refers to a material when it is deleted. The
    // copies are deleted by hand like the shared one, and TearDown's second reset finds nothing
    // left to do.
    m_Objects.reset();
    DeleteObjectInternal(own);
    DeleteObjectInternal(fresh);
    DeleteObjectInternal(shared);
}

namespace
{
std::vector<Vector3f> SkeletonPoints(const KitCCDSkeleton& skeleton)
{
    KitSimpleTriangleMesh mesh;
    skeleton.SaveToDesc(mesh);
    const Vector3f* points = static_cast<const Vector3f*>(mesh.points);
    return std::vector<Vector3f>(points, points + mesh.numVertices);
}

// Closed and consistently wound: every directed edge once, its reverse once, and every point used.
void ExpectClosedMesh(const KitCCDSkeleton& skeleton)
{
    KitSimpleTriangleMesh mesh;
    skeleton.SaveToDesc(mesh);
    const unsigned* triangles = static_cast<const unsigned*>(mesh.triangles);
    std::map<std::pair<unsigned, unsigned>, int> edges;
    std::set<unsigned> used;
    for (int t = 0; t < mesh.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            ++edges[std::make_pair(triangles[3 * t + c], triangles[3 * t + (c + 1) % 3])];
            used.insert(triangles[3 * t + c]);
        }
    // Two triangles that share an edge run along it in opposite directions if they are wound
    // alike. A count of 2 points to a flipped or doubled triangle, a missing reverse to a hole.
    for (const auto& edge : edges)
    {
        EXPECT_EQ(edge.second, 1) << edge.first.first << "-" << edge.first.second;
        EXPECT_EQ(edges.count(std::make_pair(edge.first.second, edge.first.first)), 1u)
            << edge.first.first << "-" << edge.first.second;
    }
    EXPECT_EQ(int(used.size()), mesh.numVertices);
    // A closed mesh of genus 0: V - E + F = 2.
    EXPECT_EQ(mesh.numVertices - int(edges.size()) / 2 + mesh.numTriangles, 2);
}
} // namespace

// Continuous detection: a body of mode 1 or 2 gives each primitive collider a skeleton of half its kit
// size (mode 2 also the dynamic flag); a static collider or mode 0 none; a new mode rebuilds them.
TEST_F(PrimitiveColliderTest, ContinuousDetectionSkeletonsAreClosedMeshesOfHalfTheShape)
{
    Transform& object = Make(Vector3f(1, 1, 1));
    Rigidbody& body = Add<Rigidbody>(object);
    body.SetCollisionDetectionMode(1);
    BoxCollider& box = Add<BoxCollider>(object);
    box.SetSize(Vector3f(2, 4, 6));
    box.SetEnabled(false); // a skeleton takes the size the shape is created with
    box.SetEnabled(true);
    ASSERT_NE(box.GetShapeIfExists(), nullptr);
    KitCCDSkeleton* skeleton = box.GetShapeIfExists()->GetCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    const std::vector<Vector3f> corners = SkeletonPoints(*skeleton);
    ASSERT_EQ(corners.size(), 8u);
    // The half extents (1, 2, 3) are halved again to (0.5, 1, 1.5). Bit 4 of k makes x negative,
    // while bits 2 and 1 make y and z positive: k = 5 is (-0.5, -1, 1.5).
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(corners[size_t(k)], Vector3f((k & 4) ? -0.5f : 0.5f, (k & 2) ? 1.0f : -1.0f, (k & 1) ? 1.5f : -1.5f))
            << k;
    ExpectClosedMesh(*skeleton);
    EXPECT_EQ(box.GetShapeIfExists()->GetFlags() & kKitShapeDynamicDynamicCCD, 0u);

    Transform& ballObject = Make(Vector3f(1, 3, 2));
    Add<Rigidbody>(ballObject).SetCollisionDetectionMode(2);
    SphereCollider& ball = Add<SphereCollider>(ballObject);
    ASSERT_NE(ball.GetShapeIfExists(), nullptr);
    EXPECT_NE(ball.GetShapeIfExists()->GetFlags() & kKitShapeDynamicDynamicCCD, 0u);
    // Radius 0.5 times the largest scale 3 is the kit radius 1.5, and half of it is 0.75: an
    // octahedron of bottom, four points around and top.
    const float r = 0.5f * 0.5f * 3.0f;
    EXPECT_EQ(SkeletonPoints(*ball.GetShapeIfExists()->GetCCDSkeleton()),
              (std::vector<Vector3f>{Vector3f(0, -r, 0), Vector3f(-r, 0, 0), Vector3f(0, 0, -r), Vector3f(r, 0, 0),
                                     Vector3f(0, 0, r), Vector3f(0, r, 0)}));
    ExpectClosedMesh(*ball.GetShapeIfExists()->GetCCDSkeleton());

    Transform& pillObject = Make(Vector3f(1, 1, 1));
    Add<Rigidbody>(pillObject).SetCollisionDetectionMode(1);
    CapsuleCollider& pill = Add<CapsuleCollider>(pillObject);
    pill.SetHeight(3.0f); // kit radius 0.5, kit height 2: half of each
    ASSERT_NE(pill.GetShapeIfExists(), nullptr);
    pill.SetEnabled(false);
    pill.SetEnabled(true);
    const std::vector<Vector3f> pillPoints = SkeletonPoints(*pill.GetShapeIfExists()->GetCCDSkeleton());
    // One point at each tip and a ring of four at each end. The rings sit at half the kit height,
    // ±1, with radius 0.25, and the tips 0.25 beyond them at ±1.25.
    ASSERT_EQ(pillPoints.size(), 10u);
    EXPECT_EQ(pillPoints[0], Vector3f(0, -1.25f, 0));
    EXPECT_EQ(pillPoints[1], Vector3f(-0.25f, -1, 0));
    EXPECT_EQ(pillPoints[8], Vector3f(0, 1, 0.25f));
    EXPECT_EQ(pillPoints[9], Vector3f(0, 1.25f, 0));
    ExpectClosedMesh(*pill.GetShapeIfExists()->GetCCDSkeleton());

    // Mode 0 rebuilds the attached colliders without skeletons; a static collider never has one.
    body.SetCollisionDetectionMode(0);
    ASSERT_NE(box.GetShapeIfExists(), nullptr);
    EXPECT_EQ(box.GetShapeIfExists()->GetCCDSkeleton(), nullptr);
    BoxCollider& ground = Add<BoxCollider>(Make(Vector3f(1, 1, 1)));
    ASSERT_NE(ground.GetShapeIfExists(), nullptr);
    EXPECT_EQ(ground.GetShapeIfExists()->GetCCDSkeleton(), nullptr);
}

// A skeleton made for a shape that is then refused (a pose that is not finite) is released at once.
TEST_F(PrimitiveColliderTest, SkeletonOfARefusedShapeIsReleased)
{
    RestartOnRecordingKit();
    Transform& object = Make(Vector3f(1, 1, 1));
    Add<Rigidbody>(object).SetCollisionDetectionMode(1);
    BoxCollider& box = Add<BoxCollider>(object);
    // While the box is off, the infinite centre creates no shape; the refused one is attempted
    // when the box is switched on, after the catcher is in place and the earlier calls are
    // cleared.
    box.SetEnabled(false);
    box.SetCenter(Vector3f(std::numeric_limits<float>::infinity(), 0, 0));
    ScopedLogCatcher log;
    RecordingKit::Calls().clear();
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShapeIfExists(), nullptr);
    EXPECT_TRUE(log.Contains("Invalid parameter because it was infinity or nan."));
    EXPECT_TRUE(RecordingKit::Called("SDK.CreateCCDSkeleton"));
    EXPECT_TRUE(RecordingKit::Called("SDK.ReleaseCCDSkeleton"));
}

// Bullet: capsules dropped lying on a box rest where they land. They rolled away: a capsule's contact
// stayed fixed to it as it turned a little, and the push there turned it further.
TEST_F(PrimitiveColliderTest, LyingCapsulesRestWhereTheyLandOnABox)
{
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    Transform& ground = Make(Vector3f(1, 1, 1));
    ground.SetPosition(Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(100, 1, 10));
    struct Drop
    {
        int direction;
        float fall;
    };
    const Drop drops[] = {{0, 0.05f}, {0, 0.5f}, {2, 0.05f}, {2, 0.5f}};
    std::vector<Rigidbody*> bodies;
    std::vector<Vector3f> starts;
    for (const Drop& drop : drops)
    {
        Transform& log = Make(Vector3f(1, 1, 1));
        // The ground's top is at y = 0, so the centre starts its fall height above the resting
        // height of 0.2. bodies.size() counts the earlier capsules and sets them 5 apart: x = -45,
        // -40, -35, -30.
        starts.push_back(Vector3f(-45.0f + 5.0f * float(bodies.size()), 0.2f + drop.fall, 0.3f));
        log.SetPosition(starts.back());
        CapsuleCollider& capsule = Add<CapsuleCollider>(log);
        capsule.SetRadius(0.2f);
        capsule.SetDirection(drop.direction);
        bodies.push_back(&Add<Rigidbody>(log));
    }
    // 150 steps of 0.02 make 3 seconds; the fall of 0.5 takes about 0.32, which leaves time for
    // slow rolling to show.
    for (int i = 0; i < 150; ++i)
        Manager().FixedUpdate();
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const Vector3f end = bodies[i]->GetPosition();
        EXPECT_NEAR(end.y, 0.2f, 0.002f) << "capsule " << i;
        // Height is left out of this distance, since the start lies above the end; 0.005 is the
        // limit for x and z together.
        EXPECT_LT(Magnitude(Vector3f(end.x - starts[i].x, 0, end.z - starts[i].z)), 0.005f)
            << "capsule " << i << " along axis " << drops[i].direction << ", falling " << drops[i].fall
            << " m: moved from (" << starts[i].x << ", " << starts[i].z << ") to (" << end.x << ", " << end.z << ")";
    }
}
