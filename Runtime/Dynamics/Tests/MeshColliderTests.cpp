// Mesh colliders: shared and private kit meshes, rebuilding on scale, mesh, convexity and mesh
// changes, the mesh's deletion, and shapes that Bullet collides with.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class MeshColliderTest : public PhysicsObjectsTest
{
protected:
    MeshCollider& AddMeshCollider(Vector3f position, Vector3f scale, Mesh* mesh)
    {
        Transform& transform = m_Objects->Make("Rock");
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        MeshCollider& collider =
            *static_cast<MeshCollider*>(AddComponent(transform.GetGameObject(), ClassID(MeshCollider)));
        collider.SetSharedMesh(mesh);
        return collider;
    }
    // Whether a logged call starts with the prefix and holds the text.
    static bool CalledWith(const std::string& prefix, const std::string& text)
    {
        for (const std::string& call : RecordingKit::Calls())
            if (call.compare(0, prefix.size(), prefix) == 0 && call.find(text) != std::string::npos)
                return true;
        return false;
    }
    // A flat square from (-half, 0, -half) to (half, 0, half) of `quads` × `quads` quads facing up, each
    // split along its diagonal from -x-z to +x+z.
    Mesh& FlatGrid(int quads, float half)
    {
        Mesh& mesh = MakeMesh();
        mesh.Clear(false);
        mesh.SetSubMeshCount(1);
        std::vector<Vector3f> points;
        for (int z = 0; z <= quads; ++z)
            for (int x = 0; x <= quads; ++x)
                points.push_back(Vector3f(half * (2.0f * float(x) / float(quads) - 1.0f), 0,
                                          half * (2.0f * float(z) / float(quads) - 1.0f)));
        std::vector<UInt32> triangles;
        const UInt32 row = UInt32(quads) + 1;
        for (UInt32 z = 0; z < UInt32(quads); ++z)
            for (UInt32 x = 0; x < UInt32(quads); ++x)
            {
                const UInt32 corner = z * row + x;
                triangles.insert(triangles.end(), {corner, corner + row + 1, corner + 1, corner, corner + row,
                                                   corner + row + 1});
            }
        mesh.SetVertices(points.data(), UInt32(points.size()));
        mesh.SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    // A collider of the flat `square` under `scale`, the `index`-th of a row 20 m apart along x, and the
    // point on it `fromDiagonal` across its diagonal, which runs along (scale.x, 0, scale.z).
    Vector3f AddQuadBeside(size_t index, Vector3f scale, Mesh& square, float fromDiagonal)
    {
        const Vector3f centre(20.0f * float(index), 0, 0);
        AddMeshCollider(centre, scale, &square);
        const float across = std::sqrt(scale.x * scale.x + scale.z * scale.z);
        return centre + Vector3f(scale.z, 0, -scale.x) * (fromDiagonal / across);
    }
    // A body of a 1 m box or a sphere of radius 0.5 at the position.
    Rigidbody& DropBody(Vector3f position, bool box)
    {
        Transform& transform = m_Objects->Make(box ? "Crate" : "Ball");
        transform.SetPosition(position);
        AddComponent(transform.GetGameObject(), box ? ClassID(BoxCollider) : ClassID(SphereCollider));
        return *static_cast<Rigidbody*>(AddComponent(transform.GetGameObject(), ClassID(Rigidbody)));
    }
    // A quad turned `turn` degrees about y after a `tilt` about x, under `scale`, and a 0.4 m box (or a
    // capsule of radius 0.2 and length 1 lying along the quad's x, or down its slope) dropped flat from
    // `fall` above the point `fromDiagonal` across the quad's diagonal.
    struct QuadDrop
    {
        float turn;
        float tilt;
        Vector3f scale;
        bool capsule;
        float fall;
        float fromDiagonal;

        std::string Describe() const
        {
            return std::string(capsule ? "capsule" : "box") + " " + std::to_string(fromDiagonal) +
                   " m from the diagonal of a quad turned " + std::to_string(turn) + "°, tilted " +
                   std::to_string(tilt) + "°, scaled " + std::to_string(scale.x) + ", " +
                   std::to_string(scale.z) + ", falling " + std::to_string(fall) + " m";
        }
    };
    // A dropped body, where it comes to rest if it stays where it lands, and where it landed.
    struct DroppedBody
    {
        Rigidbody* rigidbody;
        Vector3f rest;
        Vector3f up;
        bool landed = false;
        Vector3f landing;

        Vector3f End() const { return rigidbody->GetPosition(); }
        // The length of `offset` along the quad's surface.
        float AcrossTheQuad(const Vector3f& offset) const { return Magnitude(offset - up * Dot(offset, up)); }
        // Landed: its fall was stopped (slower than half the speed of a free fall by `time`).
        void NoteLanding(float time)
        {
            if (!landed && Magnitude(rigidbody->GetVelocity()) < 0.5f * 9.81f * time)
            {
                landed = true;
                landing = End();
            }
        }
    };
    static constexpr float kDegToRad = 3.14159265f / 180.0f;

    // The `index`-th quad of rows of 16, 20 m apart (a new one unless told to reuse it), and the body.
    DroppedBody DropOnQuad(size_t index, const QuadDrop& drop, Mesh& square, bool newQuad = true)
    {
        const Quaternionf turn = EulerToQuaternion(Vector3f(drop.tilt, drop.turn, 0) * kDegToRad);
        const Vector3f centre(20.0f * float(index % 16), 0, 20.0f * float(index / 16));
        if (newQuad)
            AddMeshCollider(centre, drop.scale, &square)
                .GetGameObject()
                .GetComponent<Transform>()
                .SetRotation(turn);
        const float across = std::sqrt(drop.scale.x * drop.scale.x + drop.scale.z * drop.scale.z);
        const Vector3f onQuad = Vector3f(drop.scale.z, 0, -drop.scale.x) * (drop.fromDiagonal / across);
        DroppedBody body;
        body.up = RotateVectorByQuaternion(turn, Vector3f(0, 1, 0));
        body.rest = centre + RotateVectorByQuaternion(turn, onQuad) + body.up * 0.2f;
        Transform& transform = m_Objects->Make(drop.capsule ? "Log" : "Crate");
        transform.SetPosition(body.rest + Vector3f(0, drop.fall, 0));
        transform.SetRotation(turn);
        if (drop.capsule)
        {
            CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(
                AddComponent(transform.GetGameObject(), ClassID(CapsuleCollider)));
            capsule.SetRadius(0.2f);
            // Lying across a slope it would roll down it, as it should: on one it lies along the fall line.
            capsule.SetDirection(drop.tilt != 0.0f ? 2 : 0);
        }
        else
            static_cast<BoxCollider*>(AddComponent(transform.GetGameObject(), ClassID(BoxCollider)))
                ->SetSize(Vector3f(0.4f, 0.4f, 0.4f));
        body.rigidbody = static_cast<Rigidbody*>(AddComponent(transform.GetGameObject(), ClassID(Rigidbody)));
        return body;
    }
    static int CountCalls(const std::string& prefix)
    {
        const std::vector<std::string>& calls = RecordingKit::Calls();
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call)
                                 { return call.compare(0, prefix.size(), prefix) == 0; }));
    }
};
} // namespace

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsKitMeshScaledOnesCookTheirOwn)
{
    RestartOnRecordingKit();
    Mesh& mesh = MakeMesh();
    MeshCollider& first = AddMeshCollider(Vector3f(0, 0, 0), Vector3f(1, 1, 1), &mesh);
    MeshCollider& second = AddMeshCollider(Vector3f(5, 0, 0), Vector3f(1, 1, 1), &mesh);
    ASSERT_NE(first.GetShapeIfExists(), nullptr);
    ASSERT_NE(second.GetShapeIfExists(), nullptr);
    EXPECT_EQ(first.GetShapeIfExists()->GetType(), kKitShapeTriangleMesh);
    EXPECT_EQ(first.GetShapeIfExists()->GetTriangleMesh(), mesh.GetSharedTriangleMesh());
    EXPECT_EQ(second.GetShapeIfExists()->GetTriangleMesh(), mesh.GetSharedTriangleMesh());
    EXPECT_TRUE(first.IsSharedPhysicsMesh());
    EXPECT_EQ(CountCalls("Cooking.CookTriangleMesh"), 1);
    DestroyObjectHighLevel(&first.GetGameObject(), true);
    EXPECT_EQ(CountCalls("SDK.ReleaseTriangleMesh"), 0);

    // Scale 2: a private copy, cooked again on a new scale and released with the collider.
    MeshCollider& scaled = AddMeshCollider(Vector3f(0, 0, 0), Vector3f(2, 2, 2), &mesh);
    ASSERT_NE(scaled.GetShapeIfExists(), nullptr);
    EXPECT_FALSE(scaled.IsSharedPhysicsMesh());
    EXPECT_NE(scaled.GetShapeIfExists()->GetTriangleMesh(), mesh.GetSharedTriangleMesh());
    RecordingKit::Calls().clear();
    scaled.GetGameObject().GetComponent<Transform>().SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(CountCalls("Cooking.CookTriangleMesh"), 1);
    EXPECT_EQ(CountCalls("SDK.ReleaseTriangleMesh"), 1);
    ASSERT_NE(scaled.GetShapeIfExists(), nullptr);
    DestroyObjectHighLevel(&scaled.GetGameObject(), true);
    EXPECT_EQ(CountCalls("SDK.ReleaseTriangleMesh"), 2);

    // A mirroring scale cooks with flipped normals.
    RecordingKit::Calls().clear();
    AddMeshCollider(Vector3f(0, 0, 0), Vector3f(-1, 1, 1), &mesh);
    ASSERT_EQ(CountCalls("Cooking.CookTriangleMesh"), 1);
    EXPECT_TRUE(CalledWith("Cooking.CookTriangleMesh",
                           "triangles 12, point stride 12, triangle stride 6, flags 0x3, "
                           "materials 0, axis 255, extent 0, pmap 0, convex edge 0.001)"));
}

TEST_F(MeshColliderTest, SettingsRebuildOnlyWhenTheyChangeSomething)
{
    RestartOnRecordingKit();
    Mesh& mesh = MakeMesh();
    Mesh& other = MakeMesh(kPrimitiveMeshSphere);
    MeshCollider& collider = AddMeshCollider(Vector3f(0, 0, 0), Vector3f(1, 1, 1), &mesh);
    RecordingKit::Calls().clear();
    collider.SetSharedMesh(&mesh);
    EXPECT_FALSE(RecordingKit::Called("Actor.CreateShape"));
    EXPECT_FALSE(RecordingKit::Called("Scene1.CreateActor"));
    collider.SetSharedMesh(&other);
    EXPECT_EQ(CountCalls("Cooking.CookTriangleMesh"), 1);
    EXPECT_EQ(collider.GetShapeIfExists()->GetTriangleMesh(), other.GetSharedTriangleMesh());

    collider.SetConvex(true);
    ASSERT_NE(collider.GetShapeIfExists(), nullptr);
    EXPECT_EQ(collider.GetShapeIfExists()->GetType(), kKitShapeConvex);
    EXPECT_EQ(collider.GetShapeIfExists()->GetConvexMesh(), other.GetSharedConvexMesh());
    EXPECT_TRUE(CalledWith("Cooking.CookConvexMesh", "triangles 0, point stride 12, flags 0x4)"));
    collider.SetSmoothSphereCollisions(true);
    EXPECT_EQ(collider.GetShapeIfExists()->GetMeshFlags(), unsigned(kKitMeshSmoothSphereCollisions));

    // Disabled, the collider stays without a shape when its transform moves.
    collider.SetEnabled(false);
    collider.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(collider.GetShapeIfExists(), nullptr);
}

TEST_F(MeshColliderTest, MeshChangesAndDeletion)
{
    RestartOnRecordingKit();
    Mesh& mesh = MakeMesh();
    MeshCollider& collider = AddMeshCollider(Vector3f(0, 0, 0), Vector3f(1, 1, 1), &mesh);
    KitShape* shape = collider.GetShapeIfExists();
    ASSERT_NE(shape, nullptr);

    // New vertices leave the shape alone; the next rebuild cooks a private copy of the new data.
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.CopyVertices(vertices.data());
    for (Vector3f& vertex : vertices)
        vertex = vertex * 2.0f;
    mesh.SetVertices(vertices.data(), UInt32(vertices.size()));
    EXPECT_EQ(collider.GetShapeIfExists(), shape);
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShapeIfExists(), nullptr);
    EXPECT_FALSE(collider.IsSharedPhysicsMesh());
    KitConvexMeshDesc hull;
    collider.GetShapeIfExists()->GetConvexMesh()->SaveToDesc(hull);
    float largestX = 0.0f;
    for (int i = 0; i < hull.numVertices; ++i)
        largestX = std::max(largestX, static_cast<const KitVec3*>(hull.points)[i].x);
    EXPECT_EQ(largestX, 1.0f); // the unit cube doubled

    // Deleting the mesh takes the shape away; nothing dangles.
    m_Meshes.clear();
    DestroyObjectHighLevel(&mesh, true);
    EXPECT_EQ(collider.GetShapeIfExists(), nullptr);
    collider.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(collider.GetShapeIfExists(), nullptr);

    // A mesh of one triangle still cooks; an empty mesh gives no shape and no message.
    Mesh& single = MakeMesh();
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    const UInt32 triangle[3] = {0, 1, 2};
    single.Clear(false);
    single.SetSubMeshCount(1);
    single.SetVertices(corners, 3);
    single.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    collider.SetSharedMesh(&single);
    EXPECT_NE(collider.GetShapeIfExists(), nullptr);
    Mesh& empty = MakeMesh();
    empty.Clear(false);
    ScopedLogCatcher log;
    collider.SetSharedMesh(&empty);
    EXPECT_EQ(collider.GetShapeIfExists(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

// A mesh whose collision data cannot be had gives no shape, with the mesh's reason.
TEST_F(MeshColliderTest, MeshesThatCannotBeCookedLeaveNoShape)
{
    Mesh& hidden = MakeMesh();
    hidden.SetIsReadable(false);
    Mesh& lines = MakeMesh();
    const UInt32 segment[2] = {0, 1};
    lines.SetIndices(segment, 2, 0, kPrimitiveLines);
    const struct
    {
        Mesh* mesh;
        const char* message;
    } cases[] = {
        {&hidden, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {&lines, "Failed to extract collision data: non-triangle mesh."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        ScopedLogCatcher log;
        MeshCollider& collider = AddMeshCollider(Vector3f(0, 0, 0), Vector3f(1, 1, 1), c.mesh);
        EXPECT_EQ(collider.GetShapeIfExists(), nullptr);
        EXPECT_TRUE(log.Contains(c.message));
    }
}

// Bullet: a box rests on a scaled static triangle mesh's top, and a convex mesh collider on a body
// falls and rests on a box ground.
TEST_F(MeshColliderTest, BodiesRestOnMeshShapes)
{
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    Mesh& cube = MakeMesh();
    AddMeshCollider(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), &cube); // top at 0

    Transform& crate = m_Objects->Make("Crate");
    crate.SetPosition(Vector3f(0, 2, 0));
    AddComponent(crate.GetGameObject(), ClassID(Rigidbody));
    AddComponent(crate.GetGameObject(), ClassID(BoxCollider));

    MeshCollider& rock = AddMeshCollider(Vector3f(5, 3, 0), Vector3f(1, 1, 1), nullptr);
    rock.SetConvex(true);
    AddComponent(rock.GetGameObject(), ClassID(Rigidbody));
    rock.SetSharedMesh(&cube);
    ASSERT_NE(rock.GetShapeIfExists(), nullptr);
    EXPECT_NE(rock.GetRigidbody(), nullptr);

    for (int i = 0; i < 200; ++i)
        Manager().FixedUpdate();
    EXPECT_NEAR(crate.GetPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(rock.GetGameObject().GetComponent<Transform>().GetPosition().y, 0.5f, 0.01f);
}

// Bullet: bodies landing near the inner edge of a flat mesh, where its two triangles meet, are not
// pushed across it (the triangle beyond the edge used to throw them sideways), and a ball rolling over
// many quads keeps its height.
TEST_F(MeshColliderTest, BodiesLandAndRollOverAFlatMeshsInnerEdgesUndisturbed)
{
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    struct Drop
    {
        const char* what;
        float fromDiagonal;
        bool box;
        Vector3f scale;
    };
    const Drop drops[] = {
        {"ball 1 cm from the edge", 0.01f, false, Vector3f(1, 1, 1)},
        {"ball 7 cm from the edge", 0.07f, false, Vector3f(1, 1, 1)},
        {"ball 30 cm from the edge", 0.3f, false, Vector3f(1, 1, 1)},
        {"box 7 cm from the edge", 0.07f, true, Vector3f(1, 1, 1)},
        {"ball 7 cm from the edge of a (2, 1, 3)-scaled collider", 0.07f, false, Vector3f(2, 1, 3)}};
    Mesh& square = FlatGrid(1, 1.0f);
    std::vector<Rigidbody*> bodies;
    std::vector<Vector3f> starts;
    for (const Drop& drop : drops)
    {
        starts.push_back(AddQuadBeside(bodies.size(), drop.scale, square, drop.fromDiagonal) +
                         Vector3f(0, 1, 0));
        bodies.push_back(&DropBody(starts.back(), drop.box));
    }
    Mesh& grid = FlatGrid(10, 5.0f);
    AddMeshCollider(Vector3f(0, 0, 50), Vector3f(1, 1, 1), &grid);
    const Vector3f rollStart(-4, 0.5f, 48.5f);
    const Vector3f roll = Vector3f(0.94f, 0, 0.342f) * 2.0f;
    Rigidbody& ball = DropBody(rollStart, false);
    ball.SetVelocity(roll);
    ball.SetAngularVelocity(Vector3f(roll.z, 0, -roll.x) / 0.5f); // rolling, not sliding

    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        Manager().FixedUpdate();
        if (i < 10)
            continue; // the ball's first contact settles
        lowest = std::min(lowest, ball.GetPosition().y);
        highest = std::max(highest, ball.GetPosition().y);
    }
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const Vector3f end = bodies[i]->GetPosition();
        EXPECT_NEAR(end.y, 0.5f, 0.01f) << drops[i].what;
        EXPECT_LT(Magnitude(Vector3f(end.x - starts[i].x, 0, end.z - starts[i].z)), 0.005f) << drops[i].what;
    }
    EXPECT_GT(ball.GetPosition().x - rollStart.x, 4.0f);
    EXPECT_LT(highest - lowest, 0.001f)
        << "the rolling ball's height between " << lowest << " and " << highest;
}

// Bullet: 0.4 m boxes dropped flat onto a two-triangle quad, near its diagonal and well inside either
// triangle, and capsules lying across the diagonal, rest where they land and sleep, on quads turned
// about y, level and tilted 10° (a slope the default friction holds), unscaled and scaled (2, 1, 3).
// Bullet met a box or a capsule with a triangle at one point a step, so that a box slid away and a
// capsule rolled off; later, the points where a turned quad's diagonal crosses a box's sides pushed its
// corners out of the contact manifold, so that it rocked, crept and never slept; a capsule on a slope
// was held only along the way it rocked and crept down, and one landing hard by the diagonal came to rest
// on a contact point left millimetres above the face.
TEST_F(MeshColliderTest, BoxesAndCapsulesRestWhereTheyLandOnTurnedAndTiltedQuads)
{
    const float kStep = 0.02f;
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(kStep);
    std::vector<QuadDrop> drops;
    for (float turn : {0.0f, 30.0f, 45.0f, 60.0f, 90.0f, 137.0f})
        for (float tilt : {0.0f, 10.0f})
            for (const Vector3f& scale : {Vector3f(1, 1, 1), Vector3f(2, 1, 3)})
                for (float fall : {0.05f, 3.0f})
                    for (float fromDiagonal : {0.05f, 0.3f, 0.6f, -0.6f})
                        for (bool capsule : {false, true})
                            if (!capsule || fromDiagonal > 0.0f)
                                drops.push_back({turn, tilt, scale, capsule, fall, fromDiagonal});
    Mesh& square = FlatGrid(1, 1.0f);
    std::vector<DroppedBody> bodies;
    for (size_t i = 0; i < drops.size(); ++i)
        bodies.push_back(DropOnQuad(i, drops[i], square));

    for (int step = 0; step < 250; ++step) // 5 s
    {
        Manager().FixedUpdate();
        for (DroppedBody& body : bodies)
            body.NoteLanding(kStep * float(step + 1));
    }
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const QuadDrop& drop = drops[i];
        const DroppedBody& body = bodies[i];
        SCOPED_TRACE(drop.Describe());
        ASSERT_TRUE(body.landed);
        // Falling a step deep into a slope and pushed out across it lands a body that much downhill.
        const float stepDeep = std::sqrt(2.0f * 9.81f * drop.fall) * kStep * std::tan(drop.tilt * kDegToRad);
        EXPECT_LT(body.AcrossTheQuad(body.landing - body.rest), 0.005f + stepDeep);
        EXPECT_LT(body.AcrossTheQuad(body.End() - body.landing), 0.005f);
        EXPECT_NEAR(Dot(body.End() - body.rest, body.up), 0.0f, 0.002f);
        EXPECT_TRUE(body.rigidbody->IsSleeping());
    }
}

// Bullet: a stack of three 0.4 m boxes dropped on a turned quad by its diagonal settles in place, as it
// does on a box collider.
TEST_F(MeshColliderTest, AStackOfBoxesSettlesInPlaceOnATurnedQuad)
{
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    Mesh& square = FlatGrid(1, 1.0f);
    const QuadDrop bottom = {30.0f, 0.0f, Vector3f(1, 1, 1), false, 0.05f, 0.05f};
    std::vector<DroppedBody> stack;
    for (int level = 0; level < 3; ++level)
    {
        QuadDrop drop = bottom;
        drop.fall = 0.05f + 0.45f * float(level);
        stack.push_back(DropOnQuad(0, drop, square, level == 0));
    }
    for (int step = 0; step < 250; ++step)
        Manager().FixedUpdate();
    for (size_t level = 0; level < stack.size(); ++level)
    {
        SCOPED_TRACE("box " + std::to_string(level) + " of the stack");
        const Vector3f end = stack[level].End();
        EXPECT_LT(stack[level].AcrossTheQuad(end - stack[level].rest), 0.005f);
        EXPECT_NEAR(end.y, 0.2f + 0.4f * float(level), 0.003f);
        EXPECT_TRUE(stack[level].rigidbody->IsSleeping());
    }
}
