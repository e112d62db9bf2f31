// Cooking and kit meshes of both back ends: hull volumes against an independent brute-force hull,
// winding of flipped triangle meshes, refused descriptors and streams, the recording log, and a ball
// landing by a triangle mesh's inner edge.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"
#include "Platform/PhysicsKit/RecordingKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Checks cooked convex hulls, triangle meshes and height fields, and a ball's contact with a mesh.
// A mesh goes from descriptor to cooked stream to mesh object, and the tests either describe the
// object again and compare it with the input, or expect a refusal at one of those stages. Hull
// volumes are compared with a slow direct calculation in double precision, which uses these small
// vector helpers and shares no code with the cooking. KitMeshTest holds a bare SDK and collects
// its errors, KitMeshContactTest simulates a scene, and the recording test reads the log of calls.
struct Vec3d
{
    double x, y, z;
};
Vec3d Sub(Vec3d a, Vec3d b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d Cross(Vec3d a, Vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec3d a, Vec3d b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3d ToDouble(const KitVec3& v)
{
    return {v.x, v.y, v.z};
}

// The hull of points in general position without any hull algorithm: a triple is a face when every
// other point lies on one side of its plane; its tetrahedron with an inner point adds to the volume.
double BruteForceHullVolume(const std::vector<KitVec3>& points)
{
    const size_t n = points.size();
    // The mean of the points lies inside their hull, so the tetrahedra built on it fill the hull
    // without overlapping.
    Vec3d inside = {0, 0, 0};
    for (const KitVec3& p : points)
        inside = {inside.x + p.x / double(n), inside.y + p.y / double(n), inside.z + p.z / double(n)};
    double volume = 0.0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k)
            {
                const Vec3d a = ToDouble(points[i]), b = ToDouble(points[j]), c = ToDouble(points[k]);
                // Its length is twice the triangle's area, which is why the volume below divides
                // by 6 instead of 3.
                const Vec3d normal = Cross(Sub(b, a), Sub(c, a));
                int above = 0, below = 0;
                for (size_t m = 0; m < n; ++m)
                {
                    if (m == i || m == j || m == k)
                        continue;
                    // Only the sign matters. The normal may point inwards or outwards, as the
                    // triple is taken in index order, so either side being empty makes it a face.
                    const double side = Dot(normal, Sub(ToDouble(points[m]), a));
                    (side > 0 ? above : below) += 1;
                }
                if (above == 0 || below == 0)
                    volume += std::fabs(Dot(normal, Sub(a, inside))) / 6.0;
            }
    return volume;
}

class KitMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Errors go to m_Output, which lets the refusal tests count them.
        m_SDK = CreateKitSDK(kKitVersion, nullptr, &m_Output);
        ASSERT_NE(m_SDK, nullptr);
    }
    void TearDown() override { m_SDK->Release(); }

    // Cooks the points and builds the mesh from the same stream. Returns null when cooking is
    // refused; otherwise the caller has to release the mesh before TearDown releases the SDK.
    KitConvexMesh* MakeHull(const std::vector<KitVec3>& points)
    {
        KitConvexMeshDesc desc;
        desc.numVertices = int(points.size());
        // The points are read in place from the vector, one KitVec3 after another.
        desc.pointStrideBytes = sizeof(KitVec3);
        desc.points = points.data();
        desc.flags = kKitConvexComputeConvex;
        KitMemoryStream stream;
        if (!m_SDK->CookConvexMesh(desc, stream))
            return nullptr;
        return m_SDK->CreateConvexMesh(stream);
    }

    CollectingOutput m_Output;
    KitSDK* m_SDK = nullptr;
};

class KitMeshContactTest : public KitSceneTest
{
protected:
    // Starts the scene directly with gravity, which the ball needs in order to fall.
    void SetUp() override { StartScene(KitVec3{0, -9.81f, 0}); }
    KitActor* Ball(KitVec3 position)
    {
        KitShapeDesc shape;
        shape.type = kKitShapeSphere;
        shape.radius = 0.5f;
        KitBodyDesc body;
        KitActorDesc actor;
        actor.position = position;
        actor.shapes = &shape;
        actor.shapeCount = 1;
        actor.body = &body;
        KitActor* ball = m_Scene->CreateActor(actor);
        if (ball != nullptr)
            ball->UpdateMassFromShapes(0.0f, 1.0f);
        return ball;
    }
};

// The same seed gives the same points on every run with a given standard library. Without onSphere
// they fill a box of 2 x 4 x 1, so some lie inside the hull.
std::vector<KitVec3> RandomPoints(unsigned seed, int count, bool onSphere)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<KitVec3> points;
    while (int(points.size()) < count)
    {
        // Braced initialisers are evaluated left to right, so x, y and z take their random numbers
        // in a fixed order.
        KitVec3 p = {coordinate(random), coordinate(random) * 2.0f, coordinate(random) * 0.5f};
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Points too close to the origin are kept as they are, which avoids dividing by a tiny
        // length. They then lie inside the sphere.
        if (onSphere && length > 0.1f)
            p = {p.x / length, p.y / length, p.z / length};
        points.push_back(p);
    }
    return points;
}
} // namespace

TEST_F(KitMeshTest, HullVolumesMatchAnIndependentHull)
{
    const struct
    {
        unsigned seed;
        int count;
        // Points in the box leave many inside the hull, while those on the sphere nearly all
        // become corners, which gives far more faces.
        bool onSphere;
    } cases[] = {{1, 12, false}, {2, 40, false}, {3, 30, true}, {4, 60, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const std::vector<KitVec3> points = RandomPoints(c.seed, c.count, c.onSphere);
        KitConvexMesh* hull = MakeHull(points);
        ASSERT_NE(hull, nullptr);
        const double expected = BruteForceHullVolume(points);
        // The tolerance is relative, one part in ten thousand of the expected volume.
        EXPECT_NEAR(DescribedHullVolume(*hull), expected, 1e-4 * expected);
        m_SDK->ReleaseConvexMesh(*hull);
    }
}

TEST_F(KitMeshTest, HullOfACubeWithInnerPointsKeepsItsCorners)
{
    std::vector<KitVec3> points = {{0.1f, 0.2f, 0.3f}, {-0.2f, 0.1f, 0.0f}};
    // Bits 0, 1 and 2 of the number choose the signs of x, y and z: corner 5 is (0.5, -0.5, 0.5).
    for (int corner = 0; corner < 8; ++corner)
        points.push_back({corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f});
    KitConvexMesh* hull = MakeHull(points);
    ASSERT_NE(hull, nullptr);
    KitConvexMeshDesc desc;
    hull->SaveToDesc(desc);
    EXPECT_EQ(desc.numVertices, 8);
    // Six square faces of two triangles each. The two inner points must have been dropped.
    EXPECT_EQ(desc.numTriangles, 12);
    EXPECT_NEAR(DescribedHullVolume(*hull), 1.0, 1e-6);
    m_SDK->ReleaseConvexMesh(*hull);
}

TEST_F(KitMeshTest, FlippedTriangleMeshesWindTheOtherWay)
{
    const KitVec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const unsigned short indices[] = {0, 1, 2, 2, 1, 3};
    for (unsigned flags : {unsigned(kKitMesh16BitIndices), unsigned(kKitMesh16BitIndices | kKitMeshFlipNormals)})
    {
        const KitTriangleMeshDesc desc = ShortIndexTriangleDesc(points, 4, indices, 2, flags);
        KitMemoryStream stream;
        ASSERT_TRUE(m_SDK->CookTriangleMesh(desc, stream));
        KitTriangleMesh* mesh = m_SDK->CreateTriangleMesh(stream);
        ASSERT_NE(mesh, nullptr);
        // Flipping swaps the last two indices of each triangle, so 2, 1, 3 becomes 2, 3, 1, while
        // the order of the triangles stays.
        const std::vector<unsigned> expected = (flags & kKitMeshFlipNormals) != 0
                                                   ? std::vector<unsigned>{0, 2, 1, 2, 3, 1}
                                                   : std::vector<unsigned>{0, 1, 2, 2, 1, 3};
        EXPECT_EQ(DescribedTriangles(*mesh), expected);
        m_SDK->ReleaseTriangleMesh(*mesh);
    }
}

TEST_F(KitMeshTest, RefusedDescriptorsAndStreamsGiveNoMesh)
{
    const KitVec3 flat[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    KitConvexMeshDesc convex;
    convex.numVertices = 4;
    convex.pointStrideBytes = 12;
    convex.points = flat;
    convex.flags = kKitConvexComputeConvex;
    KitMemoryStream stream;
    EXPECT_FALSE(m_SDK->CookConvexMesh(convex, stream)) << "coplanar points hold no volume";
    // The flag that asks for a hull to be computed is now missing, which is refused as well.
    convex.flags = 0;
    EXPECT_FALSE(m_SDK->CookConvexMesh(convex, stream));
    const KitVec3 notFinite[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, std::nanf("")}};
    convex.points = notFinite;
    convex.flags = kKitConvexComputeConvex;
    EXPECT_FALSE(m_SDK->CookConvexMesh(convex, stream));

    // Four vertices allow indices 0 to 3, so 4 is one too many.
    const unsigned short badIndex[] = {0, 1, 4};
    KitTriangleMeshDesc triangles = ShortIndexTriangleDesc(flat, 4, badIndex, 1);
    EXPECT_FALSE(m_SDK->CookTriangleMesh(triangles, stream));
    // Index 3 makes the triangle use the vertex that holds the NaN.
    const unsigned short allFour[] = {0, 1, 3};
    triangles.points = notFinite;
    triangles.triangles = allFour;
    EXPECT_FALSE(m_SDK->CookTriangleMesh(triangles, stream));
    triangles.points = flat;
    // Five refusals so far, and none may have left a partial mesh in the stream.
    EXPECT_EQ(stream.GetSize(), 0u);

    // A good stream cut short, a stream of the other kind, and an empty one make nothing.
    const unsigned short good[] = {0, 1, 2};
    triangles.triangles = good;
    ASSERT_TRUE(m_SDK->CookTriangleMesh(triangles, stream));
    EXPECT_EQ(m_SDK->CreateConvexMesh(stream), nullptr);
    KitMemoryStream truncated;
    // One byte short is enough to show that the loader notices a missing end.
    std::vector<unsigned char> bytes(stream.GetSize() - 1);
    // CreateConvexMesh was handed this stream just before, so reading starts again from the
    // beginning.
    stream.Rewind();
    ASSERT_TRUE(stream.Read(bytes.data(), bytes.size()));
    truncated.Write(bytes.data(), bytes.size());
    EXPECT_EQ(m_SDK->CreateTriangleMesh(truncated), nullptr);
    KitMemoryStream empty;
    EXPECT_EQ(m_SDK->CreateTriangleMesh(empty), nullptr);
    // One error for each refusal: five while cooking and three while creating.
    EXPECT_EQ(m_Output.m_Errors.size(), 8u);
}

TEST(RecordingKitMeshes, CookingLogsTheDescriptors)
{
    // Installed before the SDK is created, so that CreateKitSDK hands out the recording back end.
    RecordingKit::Install();
    KitSDK* sdk = CreateKitSDK(kKitVersion, nullptr, nullptr);
    ASSERT_NE(sdk, nullptr);
    const KitVec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const unsigned short indices[] = {0, 1, 2, 0, 1, 2};
    const KitTriangleMeshDesc desc = ShortIndexTriangleDesc(points, 3, indices, 2, kKitMesh16BitIndices | kKitMeshFlipNormals);
    KitMemoryStream stream;
    ASSERT_TRUE(sdk->CookTriangleMesh(desc, stream));
    KitTriangleMesh* mesh = sdk->CreateTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    sdk->ReleaseTriangleMesh(*mesh);
    sdk->Release();
    RecordingKit::Uninstall();
    // The log is still readable after Uninstall. The strides follow from the types: three floats
    // are 12 bytes and three shorts are 6. Flags 0x3 combines 16-bit indices with flipped normals.
    EXPECT_TRUE(RecordingKit::Called("Cooking.CookTriangleMesh(vertices 3, triangles 2, point stride 12, triangle "
                                     "stride 6, flags 0x3, materials 0, axis 255, extent 0, pmap 0, convex edge 0.001)"));
    EXPECT_TRUE(RecordingKit::Called("SDK.CreateTriangleMesh(triangles 2)"));
    EXPECT_TRUE(RecordingKit::Called("SDK.ReleaseTriangleMesh"));
}

TEST_F(KitMeshTest, HeightFieldsKeepTheHeightBitsAndRefuseWhatDoesNotFit)
{
    // 2 rows x 3 columns; the high bits (materials, flag) are dropped, the low 16 bits are the height.
    const unsigned samples[6] = {0x00810005u, 0x00800000u | 0xFFFFu, 7, 8, 9, 10};
    KitHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 3;
    desc.samples = samples;
    KitHeightField* field = m_SDK->CreateHeightField(desc);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(5, field->GetHeight(0, 0));
    // The low half 0xFFFF is read as a signed 16-bit number, hence -1.
    EXPECT_EQ(-1, field->GetHeight(0, 1));
    // Samples are stored row by row, so row 1, column 1 is sample 1 * 3 + 1 = 4.
    EXPECT_EQ(9, field->GetHeight(1, 1));

    const unsigned block[2] = {100, 200}; // one row of two
    // The row of two starts at column 1 and covers columns 1 and 2, so 200 lands in the last one.
    // The 8 is the row's size in bytes, two unsigned values.
    EXPECT_TRUE(field->ModifySamples(1, 1, 1, 2, 8, block));
    EXPECT_EQ(200, field->GetHeight(1, 2));
    // Moved on by one, the same block runs past the edge of the field.
    EXPECT_FALSE(field->ModifySamples(1, 2, 1, 2, 8, block));
    EXPECT_FALSE(field->ModifySamples(-1, 0, 1, 1, 4, block));

    KitHeightFieldDesc bad = desc;
    bad.nbRows = 1;
    EXPECT_EQ(nullptr, m_SDK->CreateHeightField(bad));
    EXPECT_FALSE(field->LoadFromDesc(bad));
    // A refused load leaves the field as it was, still with two rows.
    EXPECT_EQ(2, field->GetRowCount());
    m_SDK->ReleaseHeightField(*field);
    // Four calls above fail, but one error is expected in total, so not every refusal is reported.
    EXPECT_EQ(1u, m_Output.m_Errors.size());
}

// A ball landing a centimetre from the edge between a flat mesh's two triangles stays where it lands
// (the triangle beyond the edge used to push it over), whether the mesh is its actor's one shape or
// sits off the actor's centre (Bullet then holds it in a compound), in a static or a kinematic actor.
TEST_F(KitMeshContactTest, ABallLandingByAMeshsInnerEdgeStaysWhereItLands)
{
    struct Ground
    {
        const char* what;
        float shapeOffset;
        bool kinematic;
    };
    const Ground grounds[] = {{"the actor's one shape", 0.0f, false},
                              {"a shape off a static actor's centre", 0.3f, false},
                              {"a shape off a kinematic actor's centre", 0.3f, true}};
    KitTriangleMesh* square = TwoTriangles();
    std::vector<KitActor*> balls;
    std::vector<KitVec3> starts;
    for (const Ground& ground : grounds)
    {
        // Ten metres between the grounds keep each ball from touching its neighbours' meshes.
        const float x = 10.0f * float(balls.size());
        KitShapeDesc shape;
        shape.type = kKitShapeTriangleMesh;
        shape.triangleMesh = square;
        shape.localPosition = KitVec3{ground.shapeOffset, 0, 0};
        KitBodyDesc kinematic;
        kinematic.flags = kKitBodyKinematic;
        KitActorDesc actor;
        actor.position = KitVec3{x, 0, 0};
        actor.shapes = &shape;
        actor.shapeCount = 1;
        actor.body = ground.kinematic ? &kinematic : nullptr;
        ASSERT_NE(m_Scene->CreateActor(actor), nullptr);
        // 1 cm across the diagonal x = z.
        starts.push_back(KitVec3{x + ground.shapeOffset + 0.00707f, 1, -0.00707f});
        balls.push_back(Ball(starts.back()));
    }
    // Three seconds: the half-metre fall takes about 0.32 s, and the rest is time in which a
    // sideways push would show.
    for (int i = 0; i < 150; ++i)
    {
        m_Scene->Simulate(0.02f);
        m_Scene->FetchResults();
    }
    for (size_t i = 0; i < balls.size(); ++i)
    {
        const KitVec3 end = balls[i]->GetGlobalPosition();
        // A ball of radius 0.5 resting on the flat mesh has its centre at y = 0.5.
        EXPECT_NEAR(end.y, 0.5f, 0.01f) << grounds[i].what;
        EXPECT_LT(std::hypot(end.x - starts[i].x, end.z - starts[i].z), 0.005f) << grounds[i].what;
    }
}
