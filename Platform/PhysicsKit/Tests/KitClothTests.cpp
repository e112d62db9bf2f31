/*
 * Exercises the kit's cloth on three levels: simulated in a Bullet scene, as bare point-to-shape
 * distances, and on the recording back end. The simulation tests build a grid, sphere or strip
 * mesh, have the fixture cook it and describe a cloth whose output goes into the fixture's own
 * vectors, then step the scene and read those vectors back. The fixture therefore owns both the
 * buffers and the cooked mesh, which have to outlive the cloth that uses them. The distance test
 * needs no scene and compares closed forms with GJK. The recording test checks which descriptors
 * are refused and what gets logged.
 */
#include "Platform/PhysicsKit/BulletKitShapeDistance.h"
#include "Platform/PhysicsKit/RecordingKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace
{
// Three indices make a triangle. Being 16-bit, they can address at most 65536 points.
struct ClothMeshData
{
    // Descriptors built by ClothMeshDesc point straight into these two vectors, so neither may
    // grow or go away while such a descriptor is in use.
    std::vector<KitVec3> points;
    std::vector<unsigned short> indices;
};

// A flat square grid of n × n particles in the xz plane, centred on (0, height, 0).
ClothMeshData GridCloth(int n, float size, float height)
{
    // n must be at least 2, since the spacing divides by n - 1. Points run along x first, so
    // particle (x, z) has index z * n + x; with n = 10 the row at the lowest z is 0 to 9 and the
    // row at the highest z is 90 to 99. The tests pick corners and edges by these numbers.
    ClothMeshData mesh;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            mesh.points.push_back({size * (float(x) / float(n - 1) - 0.5f), height, size * (float(z) / float(n - 1) - 0.5f)});
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
        {
            // a and b are neighbours along x, c and d the same pair one row further in z. For n =
            // 10 the first quad is 0, 1, 10, 11 and yields the triangles (0, 10, 1) and (1, 10,
            // 11), both facing +y.
            const unsigned short a = static_cast<unsigned short>(z * n + x), b = static_cast<unsigned short>(a + 1),
                                 c = static_cast<unsigned short>(a + n), d = static_cast<unsigned short>(c + 1);
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

// A closed sphere of rings × segments, poles welded, wound outward.
ClothMeshData SphereCloth(int rings, int segments, float radius)
{
    ClothMeshData mesh;
    // Index 0 is the top pole, then come rings - 1 rings of `segments` points each, and the bottom
    // pole is last. With 8 rings and 12 segments that makes 2 + 7 * 12 = 86 points.
    mesh.points.push_back({0.0f, radius, 0.0f});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const float theta = 3.14159265f * float(r) / float(rings), phi = 6.2831853f * float(s) / float(segments);
            mesh.points.push_back({radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                                   radius * std::sin(theta) * std::sin(phi)});
        }
    mesh.points.push_back({0.0f, -radius, 0.0f});
    // Maps a ring (from 1) and a segment to a point index. The modulo closes the ring: with 12
    // segments at(1, 12) is 1, the same point as at(1, 0), so no seam of doubled points is left
    // and the mesh is truly closed.
    const auto at = [&](int ring, int s) { return static_cast<unsigned short>(1 + (ring - 1) * segments + s % segments); };
    const unsigned short bottom = static_cast<unsigned short>(mesh.points.size() - 1);
    for (int s = 0; s < segments; ++s)
    {
        // Each segment gets one triangle at either pole and two per gap between neighbouring
        // rings. The order of the corners makes the normals point outward, which the volume sum in
        // the pressure test relies on for its positive sign.
        mesh.indices.insert(mesh.indices.end(), {0, at(1, s + 1), at(1, s)});
        for (int r = 1; r + 1 < rings; ++r)
            mesh.indices.insert(mesh.indices.end(),
                                {at(r, s), at(r, s + 1), at(r + 1, s), at(r + 1, s), at(r, s + 1), at(r + 1, s + 1)});
        mesh.indices.insert(mesh.indices.end(), {bottom, at(rings - 1, s), at(rings - 1, s + 1)});
    }
    return mesh;
}

// The result borrows the mesh's arrays, so the mesh must stay alive until the descriptor has been
// cooked.
KitClothMeshDesc ClothMeshDesc(const ClothMeshData& mesh, bool tearable)
{
    KitClothMeshDesc desc;
    desc.numVertices = int(mesh.points.size());
    desc.numTriangles = int(mesh.indices.size() / 3);
    // The strides follow from the element types: three 4-byte floats per point and three 2-byte
    // indices per triangle.
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = mesh.points.data();
    desc.triangles = mesh.indices.data();
    desc.flags = kKitClothMesh16BitIndices | (tearable ? unsigned(kKitClothMeshTearable) : 0u);
    return desc;
}

float Distance(const KitVec3& a, const KitVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
} // namespace

// A cloth of the Bullet kit with its receive buffers, sized `growth` times the mesh for tearing.
class KitClothTest : public KitSceneTest
{
protected:
    void SetUp() override { StartScene(KitVec3{0.0f, -9.81f, 0.0f}); }
    void TearDown() override
    {
        // The cloth goes before the mesh it was made from, and both go before the base class tears
        // down. A test that releases the mesh itself must set the member to null, or it would be
        // released a second time here.
        if (m_Cloth != nullptr)
            m_Scene->ReleaseCloth(*m_Cloth);
        if (m_ClothMesh != nullptr)
            m_SDK->ReleaseClothMesh(*m_ClothMesh);
        KitSceneTest::TearDown();
    }
    // Cooks the mesh, creates it in m_ClothMesh and sizes the output buffers. The returned
    // descriptor points into the fixture's members, and another call reassigns them, so an earlier
    // cloth and its mesh must be released first. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    KitClothDesc Describe(const ClothMeshData& mesh, int growth = 1, bool tearable = false)
    {
        const KitClothMeshDesc meshDesc = ClothMeshDesc(mesh, tearable);
        KitMemoryStream stream;
        EXPECT_TRUE(m_SDK->CookClothMesh(meshDesc, stream));
        m_ClothMesh = m_SDK->CreateClothMesh(stream);
        EXPECT_NE(m_ClothMesh, nullptr);
        // `growth` leaves room for vertices added by tearing: a mesh of 16 points with growth 2
        // gets 32 slots.
        m_Vertices.assign(mesh.points.size() * size_t(growth), KitVec3{});
        m_Normals.assign(m_Vertices.size(), KitVec3{});
        m_Indices.assign(mesh.indices.size() * size_t(growth), 0);
        // Parent indices are of use only when vertices can be added. Without growth the vector
        // stays empty, and the descriptor gets a null pointer with a capacity of 0.
        m_Parents.assign(growth > 1 ? m_Vertices.size() : 0, 0);
        KitClothDesc desc;
        desc.clothMesh = m_ClothMesh;
        desc.thickness = 0.05f;
        desc.meshData.positions = m_Vertices.data();
        desc.meshData.normals = m_Normals.data();
        desc.meshData.positionStrideBytes = desc.meshData.normalStrideBytes = 12;
        desc.meshData.maxVertices = int(m_Vertices.size());
        desc.meshData.numVerticesPtr = &m_VertexCount;
        desc.meshData.indices = m_Indices.data();
        desc.meshData.indexStrideBytes = 2;
        desc.meshData.maxIndices = int(m_Indices.size());
        desc.meshData.numIndicesPtr = &m_IndexCount;
        desc.meshData.parentIndices = m_Parents.empty() ? nullptr : m_Parents.data();
        desc.meshData.parentIndexStrideBytes = 2;
        desc.meshData.maxParentIndices = int(m_Parents.size());
        desc.meshData.numParentIndicesPtr = &m_ParentCount;
        desc.meshData.flags = kKitMeshData16BitIndices;
        return desc;
    }
    // The body descriptor lives on this function's stack and the actor descriptor merely points to
    // it, so both are good only for the CreateActor call.
    KitActor* Body(const KitShapeDesc& shape, KitVec3 position, float mass)
    {
        KitBodyDesc body;
        body.mass = mass;
        KitActorDesc actor;
        actor.position = position;
        actor.body = &body;
        actor.shapes = &shape;
        actor.shapeCount = 1;
        return m_Scene->CreateActor(actor);
    }
    // Each step is a full Simulate and FetchResults pair, so the buffers may be read as soon as
    // this returns.
    void Step(int steps, float dt = 0.02f)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Scene->Simulate(dt);
            m_Scene->FetchResults();
        }
    }
    // Copies just the vertices in use, as the rest of the buffer is spare room for tearing. The
    // copy lets a test compare positions across a step, which overwrites m_Vertices. With a count
    // of 0 the result is empty.
    std::vector<KitVec3> Simulated() const
    {
        return std::vector<KitVec3>(m_Vertices.begin(), m_Vertices.begin() + long(m_VertexCount));
    }

    KitClothMesh* m_ClothMesh = nullptr;
    KitCloth* m_Cloth = nullptr;
    // Cloth descriptors hold raw pointers to these vectors' storage, so they must not be resized
    // while a cloth exists.
    std::vector<KitVec3> m_Vertices, m_Normals;
    std::vector<unsigned short> m_Indices, m_Parents;
    // Written by the cloth through the descriptor's pointers, not by the fixture.
    unsigned m_VertexCount = 0, m_IndexCount = 0, m_ParentCount = 0;
};

TEST_F(KitClothTest, ClothHungByTwoCornersComesToRest)
{
    const ClothMeshData mesh = GridCloth(10, 1.0f, 2.0f);
    KitClothDesc desc = Describe(mesh);
    desc.flags |= kKitClothBending | kKitClothDamping;
    desc.dampingCoefficient = 0.2f;
    m_Cloth = m_Scene->CreateCloth(desc);
    ASSERT_NE(m_Cloth, nullptr);
    // The counts are expected to be filled in by CreateCloth itself, before the first step.
    EXPECT_EQ(m_VertexCount, 100u);
    EXPECT_EQ(m_IndexCount, mesh.indices.size());
    // The boxes are centred on particles 0 and 9. They reach 0.05 m while the particles are 1/9,
    // about 0.11 m, apart, so each box encloses just its corner particle.
    KitActor* left = StaticBox({-0.5f, 2.0f, -0.5f}, {0.05f, 0.05f, 0.05f});
    KitActor* right = StaticBox({0.5f, 2.0f, -0.5f}, {0.05f, 0.05f, 0.05f});
    m_Cloth->AttachToShape(left->GetShape(0), 0);
    m_Cloth->AttachToShape(right->GetShape(0), 0);

    Step(250); // 5 s
    const std::vector<KitVec3> before = Simulated();
    Step(1);
    const std::vector<KitVec3> after = Simulated();
    float fastest = 0.0f;
    // Speed is measured as the distance covered in the one extra step: the limit of 0.01 m/s
    // allows 0.0002 m in 0.02 s.
    for (size_t i = 0; i < after.size(); ++i)
        fastest = std::max(fastest, Distance(before[i], after[i]) / 0.02f);
    EXPECT_LT(fastest, 0.01f);
    EXPECT_LT(Distance(after[0], {-0.5f, 2.0f, -0.5f}), 0.01f);
    EXPECT_LT(Distance(after[9], {0.5f, 2.0f, -0.5f}), 0.01f);
    // Particle 95 is column 5 of the last row, opposite the hung edge. It started at y = 2.
    EXPECT_LT(after[95].y, 1.4f); // the free edge hangs down
}

// A cloth shares the broadphase with the actors but is none: rays and overlaps through its bounds see
// only the actors' shapes (a cloth moved into a particle system's path used to crash its collisions).
TEST_F(KitClothTest, SceneQueriesThroughAClothSeeOnlyTheActorsShapes)
{
    // The top of this box is at y = 0.5, well below the cloth at y = 2. The ray from y = 5 has to
    // pass the cloth to reach it, while the overlap box (y from 1.5 to 2.5) and the sphere (1.7 to
    // 2.3) contain cloth and no actor.
    KitActor* floor = StaticBox({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    m_Cloth = m_Scene->CreateCloth(Describe(GridCloth(4, 1.0f, 2.0f)));
    ASSERT_NE(m_Cloth, nullptr);
    Step(1);

    KitRaycastHit hit;
    ASSERT_TRUE(
        m_Scene->RaycastClosestShape(KitRay{{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 10.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(&floor->GetShape(0), hit.shape);
    KitShape* shapes[4] = {};
    EXPECT_EQ(0, m_Scene->OverlapAABBShapes({-1.0f, 1.5f, -1.0f}, {1.0f, 2.5f, 1.0f}, kKitAllShapes,
                                            0xFFFFFFFFu, shapes, 4));
    EXPECT_FALSE(m_Scene->CheckOverlapSphere({0.0f, 2.0f, 0.0f}, 0.3f, 0xFFFFFFFFu));
}

// The cloth reaches 1 m from the centre on each side, twice the sphere's radius, so its edges are
// free to fall past it.
TEST_F(KitClothTest, ClothDroppedOnSphereStaysOutsideItBeyondItsThickness)
{
    KitShapeDesc sphere;
    sphere.type = kKitShapeSphere;
    sphere.radius = 0.5f;
    StaticActor(sphere, {0.0f, 0.0f, 0.0f});
    const ClothMeshData mesh = GridCloth(12, 2.0f, 1.0f);
    KitClothDesc desc = Describe(mesh);
    m_Cloth = m_Scene->CreateCloth(desc);
    ASSERT_NE(m_Cloth, nullptr);

    // The minimum is gathered over ten samples 0.3 s apart, so sinking in during the impact counts
    // too, not just the final pose.
    float nearest = 10.0f;
    for (int i = 0; i < 10; ++i)
    {
        Step(15);
        for (const KitVec3& p : Simulated())
            nearest = std::min(nearest, Distance(p, {0.0f, 0.0f, 0.0f}));
    }
    // One thickness of penetration is tolerated: 0.5 - 0.05 = 0.45 m from the centre. Particles
    // are checked, not the triangles between them.
    EXPECT_GE(nearest, 0.5f - desc.thickness);
    float lowest = 10.0f;
    for (const KitVec3& p : Simulated())
        lowest = std::min(lowest, p.y);
    EXPECT_LT(lowest, 0.0f); // the edges drape past the sphere's middle
}

TEST_F(KitClothTest, ClosedClothHoldsMoreVolumeAtHigherPressure)
{
    m_Scene->SetGravity(KitVec3{}); // without gravity
    const ClothMeshData mesh = SphereCloth(8, 12, 0.5f);
    // Runs one complete cloth at the given pressure and returns its volume. The cloth is kept in a
    // local, out of TearDown's sight, so it is released here along with its mesh; the fixture's
    // buffers are then free for the next call.
    const auto volumeAt = [&](float pressure) {
        KitClothDesc desc = Describe(mesh);
        // Assigned rather than or-ed, so the default flags are dropped and pressure is the only
        // one set.
        desc.flags = kKitClothPressure;
        desc.pressure = pressure;
        desc.stretchingStiffness = 0.3f;
        KitCloth* cloth = m_Scene->CreateCloth(desc);
        EXPECT_NE(cloth, nullptr);
        Step(100);
        float volume = 0.0f;
        for (size_t t = 0; t + 2 < m_IndexCount; t += 3)
        {
            const KitVec3 &a = m_Vertices[m_Indices[t]], &b = m_Vertices[m_Indices[t + 1]], &c = m_Vertices[m_Indices[t + 2]];
            // Adds the signed volume of the tetrahedron between the origin and the triangle, a ·
            // (b × c) / 6; the unit points on x, y and z give 1/6. Over a closed mesh wound
            // outward the sum is the enclosed volume, wherever the origin lies.
            volume += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0f;
        }
        m_Scene->ReleaseCloth(*cloth);
        m_SDK->ReleaseClothMesh(*m_ClothMesh);
        m_ClothMesh = nullptr;
        return volume;
    };
    const float atOne = volumeAt(1.0f);
    const float atTwo = volumeAt(2.0f);
    EXPECT_GT(atOne, 0.0f);
    EXPECT_GT(atTwo, atOne * 1.1f);
}

TEST_F(KitClothTest, StripUnderHeavyBodyTearsWithinCapacity)
{
    // Two particles wide, eight long, hanging along -y from a static bar, a heavy box at its foot.
    ClothMeshData mesh;
    // Row r holds particles 2r and 2r + 1 at y = 3 - 0.2r, so there are 16 particles and the last
    // row is at y = 1.6.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 2; ++column)
            mesh.points.push_back({0.2f * float(column) - 0.1f, 3.0f - 0.2f * float(row), 0.0f});
    for (int row = 0; row + 1 < 8; ++row)
    {
        const unsigned short a = static_cast<unsigned short>(2 * row);
        mesh.indices.insert(mesh.indices.end(), {a, static_cast<unsigned short>(a + 2), static_cast<unsigned short>(a + 1),
                                                 static_cast<unsigned short>(a + 1), static_cast<unsigned short>(a + 2),
                                                 static_cast<unsigned short>(a + 3)});
    }
    // Tearing is enabled twice, in the cooked mesh here and by the cloth flag below. Growth 2
    // gives room for 32 vertices.
    KitClothDesc desc = Describe(mesh, 2, true);
    desc.flags |= kKitClothTearable;
    desc.tearFactor = 1.3f;
    m_Cloth = m_Scene->CreateCloth(desc);
    ASSERT_NE(m_Cloth, nullptr);
    KitActor* bar = StaticBox({0.0f, 3.0f, 0.0f}, {0.3f, 0.05f, 0.05f});
    KitShapeDesc box;
    box.halfExtents = {0.3f, 0.1f, 0.1f};
    // The box's centre is at y = 1.55 and its half height is 0.1, so it spans 1.45 to 1.65: it
    // encloses the last row at 1.6 but not the one above at 1.8.
    KitActor* weight = Body(box, {0.0f, 3.0f - 0.2f * 7.0f - 0.05f, 0.0f}, 500.0f);
    m_Cloth->AttachToShape(bar->GetShape(0), 0);
    m_Cloth->AttachToShape(weight->GetShape(0), kKitClothAttachmentTwoWay);

    Step(100);
    // More than 16 vertices proves that something tore, and 32 is the capacity that must not be
    // passed.
    EXPECT_GT(m_VertexCount, 16u);
    EXPECT_LE(m_VertexCount, 32u);
    EXPECT_EQ(m_ParentCount, m_VertexCount);
    // A vertex added by tearing must name a parent that comes before it: 16 may name 0 to 15, 17
    // may also name 16. Following parents thus ends at an original vertex, and the next loop
    // requires each original to be its own parent.
    for (unsigned i = 0; i < m_VertexCount; ++i)
        EXPECT_LT(m_Parents[i], i < 16 ? 16u : i) << i;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(m_Parents[i], i);
    for (unsigned k = 0; k < m_IndexCount; ++k)
        EXPECT_LT(m_Indices[k], m_VertexCount);
}

TEST_F(KitClothTest, DirectedForceMovesOnlyParticlesWithinItsRadius)
{
    // Without gravity and with the default flags cleared, the directed force is the one outside
    // cause of motion.
    m_Scene->SetGravity(KitVec3{});
    const ClothMeshData mesh = GridCloth(10, 1.0f, 0.0f);
    KitClothDesc desc = Describe(mesh);
    desc.flags = 0;
    m_Cloth = m_Scene->CreateCloth(desc);
    ASSERT_NE(m_Cloth, nullptr);
    const std::vector<KitVec3> before = Simulated();
    // The centre is particle 0. At a spacing of 0.11 m the radius of 0.2 takes in four particles,
    // the furthest at 0.157 m; the next along the edge is at 0.222 m.
    m_Cloth->AddDirectedForceAtPos({-0.5f, 0.0f, -0.5f}, {0.0f, 1.0f, 0.0f}, 0.2f, kKitVelocityChange);
    Step(1);
    float inside = 0.0f, outside = 0.0f;
    for (size_t i = 0; i < before.size(); ++i)
    {
        const float moved = Distance(before[i], m_Vertices[i]);
        const float reach = Distance(before[i], {-0.5f, 0.0f, -0.5f});
        // Particles between 0.2 and 0.45 m count for neither side, because their links to the
        // pushed ones may drag them along.
        if (reach <= 0.2f)
            inside = std::max(inside, moved);
        else if (reach > 0.45f)
            outside = std::max(outside, moved);
    }
    EXPECT_GT(inside, 0.005f);
    // Only what the links pass on within the step reaches further.
    EXPECT_LT(outside, inside / 20.0f);
}

// A skinned cloth's particles stay within their distance of the pose (0 pins them) and out of their
// collision spheres; moving them onto the pose stops them there.
TEST_F(KitClothTest, ConstrainPoseHoldsParticlesWithinTheirDistanceAndOutOfTheirSpheres)
{
    const ClothMeshData mesh = GridCloth(6, 1.0f, 1.0f);
    m_Cloth = m_Scene->CreateCloth(Describe(mesh));
    ASSERT_NE(m_Cloth, nullptr);
    const size_t n = mesh.points.size();
    // The normals give the side on which a collision sphere lies: with normals up, a sphere
    // distance of 0.2 puts the centre below the pose, at y = 1 - 0.2 = 0.8.
    const std::vector<KitVec3> up(n, KitVec3{0.0f, 1.0f, 0.0f});
    // Row 0 pinned, the rest free within 0.2 m; particle 20 also kept out of a sphere of 0.15 m whose
    // centre lies 0.2 m below its pose.
    std::vector<KitClothConstrainCoefficients> coefficients(n, KitClothConstrainCoefficients{0.2f, 0.0f, 0.0f, 0.0f});
    for (int x = 0; x < 6; ++x)
        coefficients[size_t(x)].maxDistance = 0.0f;
    coefficients[20] = {0.2f, 0.0f, 0.15f, 0.2f};
    m_Cloth->SetConstrainPositions(mesh.points.data(), 12);
    m_Cloth->SetConstrainNormals(up.data(), 12);
    // The stride of 16 is the four floats of one coefficient entry.
    m_Cloth->SetConstrainCoefficients(coefficients.data(), 16);
    Step(100);
    for (size_t i = 0; i < n; ++i)
    {
        if (i == 20) // the sphere wins over the distance
            continue;
        EXPECT_LE(Distance(m_Vertices[i], mesh.points[i]), coefficients[i].maxDistance + 1e-4f) << i;
    }
    EXPECT_LT(Distance(m_Vertices[0], mesh.points[0]), 1e-5f);
    EXPECT_NEAR(m_Vertices[35].y, 0.8f, 0.01f); // a free corner hangs at its limit
    EXPECT_GE(Distance(m_Vertices[20], {mesh.points[20].x, 0.8f, mesh.points[20].z}), 0.15f - 1e-4f);
    // The sphere's top is at 0.8 + 0.15 = 0.95, so a particle lower than that has slid off to the
    // side instead of resting on top.
    EXPECT_LT(m_Vertices[20].y, 0.95f); // kept out, yet pulled down beside the sphere

    std::vector<KitVec3> lifted = mesh.points;
    for (KitVec3& point : lifted)
        point.y += 3.0f;
    // Particles and pose are moved together. Were the pose left behind, the distance limits would
    // act on particles 3 m away from it.
    m_Cloth->SetPositions(lifted.data(), 12);
    m_Cloth->SetConstrainPositions(lifted.data(), 12);
    Step(1);
    // A fall from rest covers about 9.81 * 0.02² = 0.004 m in one step, so the bound of 0.01 m
    // leaves no room for speed left over from the 3 m jump.
    for (size_t i = 0; i < n; ++i)
        EXPECT_LT(Distance(m_Vertices[i], lifted[i]), 0.01f) << i; // one step's fall from rest
}

// A cloth that comes to rest on the ground falls asleep; from then on a step reports no new results
// (no vertex count written) until something wakes it.
TEST_F(KitClothTest, SleepingClothReportsNoNewResultsUntilWoken)
{
    KitShapeDesc ground;
    ground.type = kKitShapeBox;
    ground.halfExtents = {5.0f, 0.5f, 5.0f};
    // The centre at -0.5 and the half height of 0.5 put the ground's surface at y = 0.
    StaticActor(ground, {0.0f, -0.5f, 0.0f});
    m_Cloth = m_Scene->CreateCloth(Describe(GridCloth(6, 1.0f, 0.2f)));
    ASSERT_NE(m_Cloth, nullptr);
    for (int i = 0; i < 200 && !m_Cloth->IsSleeping(); ++i)
        Step(1);
    ASSERT_TRUE(m_Cloth->IsSleeping());
    // Zeroing the count makes it a probe: it stays 0 as long as no step writes results.
    m_VertexCount = 0;
    Step(3);
    EXPECT_EQ(m_VertexCount, 0u);
    m_Cloth->WakeUp(0.4f);
    Step(1);
    // All 6 * 6 particles are reported again. This has to come before the loop below, since
    // Simulated() returns nothing while the count is 0 and the loop would then check nothing.
    EXPECT_EQ(m_VertexCount, 36u);
    for (const KitVec3& p : Simulated())
        EXPECT_GT(p.y, -0.01f) << "rests on the ground";
}

// The closed forms for boxes and spheres give what GJK and EPA give, inside and out, on turned shapes
// with and without margins; other shapes go through GJK itself.
TEST(KitShapeDistance, BoxesAndSpheresMatchGJK)
{
    btBoxShape box(btVector3(0.5f, 0.25f, 1.0f));
    btBoxShape thinMargin(btVector3(0.3f, 0.6f, 0.2f));
    thinMargin.setMargin(0.0f);
    btSphereShape sphere(0.5f);
    btCapsuleShape capsule(0.3f, 1.0f);
    // One box keeps Bullet's default margin and the other has none, because GJK treats the margin
    // apart from the core shape. The capsule covers the path without a closed form.
    const btConvexShape* shapes[] = {&box, &thinMargin, &sphere, &capsule};
    const btTransform pose(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(0.2f, -1.0f, 3.0f));
    int compared = 0;
    // The grid takes 10 * 10 * 9 = 900 points per shape, both inside and outside. Its uneven
    // offsets keep each coordinate off 0, where the nearest side, and with it the normal, would be
    // ambiguous.
    for (const btConvexShape* shape : shapes)
        for (float x = -1.43f; x < 1.5f; x += 0.31f)
            for (float y = -1.37f; y < 1.5f; y += 0.29f)
                for (float z = -1.41f; z < 1.5f; z += 0.33f)
                {
                    // The grid is laid out in the shape's own space and carried into the world by
                    // the pose, so it surrounds the shape however that is turned.
                    const btVector3 point = pose * btVector3(x, y, z);
                    btVector3 expectedNormal, normal;
                    const float expected = BulletKitShapeDistanceGJK(point, *shape, pose, expectedNormal);
                    const float distance = BulletKitShapeDistance(point, *shape, pose, normal);
                    ASSERT_NEAR(distance, expected, 1e-3f) << shape->getName() << " at " << x << ", " << y << ", " << z;
                    // A dot product of 0.999 allows about 2.6 degrees between the two unit
                    // normals.
                    EXPECT_GT(normal.dot(expectedNormal), 0.999f)
                        << shape->getName() << " at " << x << ", " << y << ", " << z;
                    ++compared;
                }
    // 3600 comparisons are expected from the four shapes; this fails if the loops stop covering
    // the grid.
    EXPECT_GT(compared, 3000);
}

TEST(KitClothRecording, RefusedDescriptorsGiveNoCloth)
{
    // The back end is chosen when the SDK is created, so this must come before CreateKitSDK.
    RecordingKit::Install();
    CollectingOutput output;
    KitSDK* sdk = CreateKitSDK(kKitVersion, nullptr, &output);
    KitScene* scene = sdk->CreateScene(KitSceneDesc());
    const ClothMeshData mesh = GridCloth(3, 1.0f, 0.0f);
    KitClothMeshDesc meshDesc = ClothMeshDesc(mesh, true);
    KitMemoryStream stream;
    ASSERT_TRUE(sdk->CookClothMesh(meshDesc, stream));
    KitClothMesh* clothMesh = sdk->CreateClothMesh(stream);
    ASSERT_NE(clothMesh, nullptr);
    EXPECT_TRUE(clothMesh->IsTearable());
    EXPECT_EQ(clothMesh->GetVertexCount(), 9);

    std::vector<KitVec3> vertices(9);
    std::vector<unsigned short> indices(mesh.indices.size());
    KitClothDesc desc;
    desc.clothMesh = clothMesh;
    desc.meshData.positions = vertices.data();
    desc.meshData.positionStrideBytes = 12;
    desc.meshData.maxVertices = 9;
    desc.meshData.indices = indices.data();
    desc.meshData.indexStrideBytes = 2;
    desc.meshData.maxIndices = int(indices.size());
    desc.meshData.flags = kKitMeshData16BitIndices;
    // Normals, parent indices and count pointers are left at their defaults. This also shows that
    // the base descriptor is valid, so each copy below is refused for the one field it changes.
    EXPECT_TRUE(desc.IsValid());
    KitClothDesc zeroDensity = desc;
    zeroDensity.density = 0.0f;
    KitClothDesc smallBuffers = desc;
    // One slot fewer than the mesh's 9 vertices.
    smallBuffers.meshData.maxVertices = 8;
    EXPECT_EQ(scene->CreateCloth(zeroDensity), nullptr);
    EXPECT_EQ(scene->CreateCloth(smallBuffers), nullptr);
    KitCloth* cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // The flags, thickness and density in the log are the descriptor's defaults, as none was set
    // above. Called compares the start of the line, so what follows the density is left open.
    EXPECT_TRUE(RecordingKit::Called("Scene1.CreateCloth(flags 0x20, thickness 0.01, density 1,"));

    // The first triangle is (0, 3, 1), so with 2 points its index 3 is already out of range.
    meshDesc.numVertices = 2; // an index past the points
    KitMemoryStream refused;
    EXPECT_FALSE(sdk->CookClothMesh(meshDesc, refused));
    // Released in reverse order of creation, and the back end is switched back last so that later
    // tests get Bullet again.
    scene->ReleaseCloth(*cloth);
    sdk->ReleaseClothMesh(*clothMesh);
    sdk->ReleaseScene(*scene);
    sdk->Release();
    RecordingKit::Uninstall();
}
