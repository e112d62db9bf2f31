// Where the Shape module puts new particles and which way it sends them, from every shape and from a
// mesh, and the emission box it reports.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cmath>

namespace
{
const size_t kParticles = 100000;
const float kEps = 1e-4f;

// Particles at the origin moving along z at speed 2, as the Initial module leaves them.
void StartAtOrigin(ParticleBuffer& buffer, size_t count)
{
    FillAged(buffer, count, 1.0f, Vector3f(0, 0, 2));
}

// The fixed seed gives the same particles on every run.
ParticleSystemSettings SeededSettings()
{
    ParticleSystemSettings settings;
    settings.randomSeed = 321;
    return settings;
}

// What every particle of a shape satisfies: position p and unit direction d (speed kept).
struct ShapeCase
{
    int type;
    // A plain function pointer: the lambdas below convert to it only while they capture nothing,
    // so they read the dimensions from shape.
    bool (*holds)(const Vector3f& p, const Vector3f& d, const ShapeModule& shape);
};

float Planar(const Vector3f& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// The direction has to point straight away from the centre. Very close to the centre the position
// has no dependable direction and the division would blow up, so such particles pass.
bool AlongPosition(const Vector3f& p, const Vector3f& d)
{
    return Magnitude(p) < 1e-5f || Magnitude(d - p / Magnitude(p)) < kEps;
}

bool WithinCone(const Vector3f& d, float angleDegrees)
{
    // For a unit direction, z is the cosine of its angle to the z axis, and the cosine falls as
    // the angle grows. A cone of 30 degrees therefore needs z of at least about 0.866.
    return d.z >= std::cos(angleDegrees * kPI / 180.0f) - kEps;
}

const ShapeCase kShapeCases[] = {
    {kShapeSphere, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return Magnitude(p) <= s.radius + kEps && AlongPosition(p, d); }},
    {kShapeSphereShell, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return std::fabs(Magnitude(p) - s.radius) < kEps && AlongPosition(p, d); }},
    {kShapeHemisphere, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return p.z >= 0 && Magnitude(p) <= s.radius + kEps && AlongPosition(p, d); }},
    {kShapeHemisphereShell, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return p.z >= 0 && std::fabs(Magnitude(p) - s.radius) < kEps && AlongPosition(p, d); }},
    {kShapeCone, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return p.z == 0 && Planar(p) <= s.radius + kEps && WithinCone(d, s.angle); }},
    {kShapeBox, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     {
         // The box is centred on the origin, so a side of 1 reaches from -0.5 to 0.5. Directions
         // are left along z, hence the exact comparison.
         return std::fabs(p.x) <= s.boxX / 2 && std::fabs(p.y) <= s.boxY / 2 && std::fabs(p.z) <= s.boxZ / 2 &&
                d == Vector3f(0, 0, 1);
     }},
    {kShapeConeShell, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     { return p.z == 0 && std::fabs(Planar(p) - s.radius) < kEps && WithinCone(d, s.angle); }},
    {kShapeConeVolume, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     {
         // The cone widens with height h above its base. With radius 1.5 and 30 degrees the limit
         // is 1.5 at the base and about 1.5 + 0.577 * 2 = 2.65 at the top of length 2.
         const float h = p.z;
         const float rad = s.angle * kPI / 180.0f;
         return h >= 0 && h <= s.length + kEps && Magnitude(p) <= s.radius + s.length + kEps &&
                Planar(p) <= s.radius + std::tan(rad) * h + kEps && WithinCone(d, s.angle);
     }},
    {kShapeConeVolumeShell, [](const Vector3f& p, const Vector3f& d, const ShapeModule& s)
     {
         const float rad = s.angle * kPI / 180.0f;
         // On the shell the distance from the axis equals the cone's radius at that height, about
         // 2.08 at z = 1. It must match from both sides, with a wider tolerance than kEps.
         return p.z >= 0 && std::fabs(Planar(p) - (s.radius + std::tan(rad) * p.z)) < 1e-3f && WithinCone(d, s.angle);
     }},
};

TEST(ShapeModule, EveryShapePlacesAndAimsItsParticles)
{
    for (const ShapeCase& c : kShapeCases)
    {
        ShapeModule shape;
        shape.type = c.type;
        shape.radius = 1.5f;
        shape.angle = 30;
        shape.length = 2;
        shape.boxX = 1;
        shape.boxY = 2;
        shape.boxZ = 3;
        shape.AwakeFromLoad(nullptr, SeededSettings());
        ParticleBuffer buffer;
        // Has to come before the fill and Start; the unit length of the axes that Start writes is
        // checked below.
        buffer.EnableAxisOfRotation();
        StartAtOrigin(buffer, kParticles);
        ParticleSystemRuntimeState state;
        shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);

        // The bounds with the particles' travel distances hold where they get to.
        MinMaxAABB box(Vector3f(100, 100, 100), Vector3f(101, 101, 101)); // replaced, not merged
        // The last two arguments are the shortest and the longest distance a particle has
        // travelled.
        shape.GetBounds(box, Vector3f(1, 1, 1), 0.5f, 3.0f);
        // Start beyond any position reached here, so the first particle replaces both.
        Vector3f lowest(1e9f, 1e9f, 1e9f), highest(-1e9f, -1e9f, -1e9f);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const Vector3f p = buffer.position[i];
            // Particles start at speed 2, so halving leaves a unit direction as long as the shape
            // has kept the speed.
            const Vector3f d = buffer.velocity[i] / 2.0f;
            ASSERT_TRUE(c.holds(p, d, shape)) << c.type << " particle " << i << " at " << p.x << " " << p.y << " "
                                              << p.z << " to " << d.x << " " << d.y << " " << d.z;
            ASSERT_NEAR(Magnitude(buffer.axisOfRotation[i]), 1.0f, 1e-5f);
            // Checking both ends is enough: the path between them is straight, and a box that
            // holds both ends holds what lies between.
            for (float travel : {0.5f, 3.0f})
            {
                const Vector3f reached = p + d * travel;
                lowest = MinVector3f(lowest, reached);
                highest = MaxVector3f(highest, reached);
            }
        }
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_GE(lowest[a], box.GetMin()[a] - kEps) << c.type << " " << a;
            EXPECT_LE(highest[a], box.GetMax()[a] + kEps) << c.type << " " << a;
        }
        EXPECT_LT(box.GetMin().x, 50.0f);
    }
}

TEST(ShapeModule, ConeAnglesAndEmitterMatrix)
{
    ShapeModule shape;
    shape.AwakeFromLoad(nullptr, SeededSettings());
    // A cone of angle 0 has only one direction left, so the velocity must stay exactly along z.
    shape.angle = 0;
    ParticleBuffer buffer;
    StartAtOrigin(buffer, 100);
    ParticleSystemRuntimeState state;
    shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(buffer.velocity[i], Vector3f(0, 0, 2));

    shape.angle = 90;
    Matrix4x4f m;
    m.SetTR(Vector3f(10, 0, 0), Quaternionf::identity());
    StartAtOrigin(buffer, 100);
    // The particles wait at the emitter's position, where matrix m also puts the shape.
    for (size_t i = 0; i < 100; ++i)
        buffer.position[i] = Vector3f(10, 0, 0);
    // A scale of 2 doubles the radius within which the particles may lie around the emitter.
    state.emitterScale = Vector3f(2, 2, 2);
    shape.Start(SeededSettings(), state, buffer, m, 0, 0.0f);
    for (size_t i = 0; i < 100; ++i)
    {
        // At 90 degrees the velocity lies in the base plane; the cosine of a rounded 90 degrees is
        // not exactly 0, hence the tolerance.
        ASSERT_NEAR(buffer.velocity[i].z, 0.0f, 1e-6f);
        ASSERT_LE(Planar(buffer.position[i] - Vector3f(10, 0, 0)), 2 * shape.radius + kEps);
    }
}

// A mesh made in code, destroyed with the scope.
class ShapeMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Mesh = Object::Produce<Mesh>();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    // Runs after the test body, when the shapes that refer to the mesh are already gone.
    void TearDown() override { DestroyObjectHighLevel(m_Mesh, true); }

    // Two triangles of areas 1 and 3 in the z = 0 plane, normals up.
    void MakeTwoTriangles()
    {
        // The areas are 2 * 1 / 2 = 1 and 3 * 2 / 2 = 3. The large triangle starts at x = 10 and
        // the small one ends at x = 2, so x alone tells which one a particle is on.
        const Vector3f vertices[6] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {10, 0, 0}, {13, 0, 0}, {10, 2, 0}};
        const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        m_Mesh->SetVertices(vertices, 6);
        m_Mesh->SetNormals(normals, 6);
        const UInt32 indices[6] = {0, 1, 2, 3, 4, 5};
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    }

    // A mesh shape on the triangles of m_Mesh, awake.
    void AwakeOnTriangles(ShapeModule& shape)
    {
        // The mesh and the mode are set before AwakeFromLoad, which collects the triangles and
        // their areas.
        shape.type = kShapeMesh;
        shape.placementMode = kPlaceOnTriangles;
        shape.m_Mesh = m_Mesh;
        shape.AwakeFromLoad(nullptr, SeededSettings());
    }

    Mesh* m_Mesh = nullptr;
};

TEST_F(ShapeMeshTest, TrianglesAreChosenByArea)
{
    MakeTwoTriangles();
    // The same colour at all six vertices, so blending between corners gives this colour wherever
    // a particle lands.
    std::vector<ColorRGBA32> colors(6, ColorRGBA32(255, 128, 0, 255));
    m_Mesh->SetColors32(colors.data(), 6);
    ShapeModule shape;
    AwakeOnTriangles(shape);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 2u);
    // The triangle of area 3 is second in the mesh but has to come first here.
    EXPECT_FLOAT_EQ(shape.GetMeshTriangles()[0].area, 3.0f); // largest first
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 4.0f);

    ParticleBuffer buffer;
    StartAtOrigin(buffer, kParticles);
    ParticleSystemRuntimeState state;
    shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);
    size_t onLarge = 0;
    for (size_t i = 0; i < kParticles; ++i)
    {
        onLarge += buffer.position[i].x >= 10 ? 1 : 0;
        ASSERT_EQ(buffer.velocity[i], Vector3f(0, 0, 2));
        // The start colour (white) times the mesh's colour there.
        ASSERT_EQ(buffer.color[i], ColorRGBA32(255, 128, 0, 255));
    }
    // Area 3 out of 4 should draw three quarters of the particles. With 100000 of them the share
    // strays by about 0.0014, so 0.01 leaves ample room while an even split of 0.5 would fail.
    EXPECT_NEAR(double(onLarge) / kParticles, 0.75, 0.01);

    // Edge placement reaches all three edges of the small triangle.
    shape.placementMode = kPlaceOnEdges;
    StartAtOrigin(buffer, 3000);
    shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);
    int edges[3] = {0, 0, 0};
    for (size_t i = 0; i < 3000; ++i)
    {
        const Vector3f p = buffer.position[i];
        if (p.x >= 10)
            continue;
        // The edges of the small triangle are y = 0, x = 0 and the slanted x / 2 + y = 1 from (2,
        // 0) to (0, 1). A particle on a corner counts for two edges, which does no harm as only
        // their being reached is checked.
        edges[0] += p.y < 1e-5f ? 1 : 0;
        edges[1] += p.x < 1e-5f ? 1 : 0;
        edges[2] += std::fabs(p.x / 2 + p.y - 1) < 1e-5f ? 1 : 0;
    }
    EXPECT_GT(edges[0], 0);
    EXPECT_GT(edges[1], 0);
    EXPECT_GT(edges[2], 0);
}

TEST_F(ShapeMeshTest, NoUsableMeshLeavesParticlesAtTheEmitter)
{
    ShapeModule shape;
    shape.type = kShapeMesh;
    // No mesh is set at all; waking and starting must still work and leave position and velocity
    // as they were.
    shape.AwakeFromLoad(nullptr, SeededSettings());
    ParticleBuffer buffer;
    StartAtOrigin(buffer, 10);
    ParticleSystemRuntimeState state;
    shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);
    EXPECT_EQ(buffer.position[9], Vector3f(0, 0, 0));
    EXPECT_EQ(buffer.velocity[9], Vector3f(0, 0, 2));

    // Lines are no triangles: the module lets go of the mesh.
    const Vector3f vertices[2] = {{0, 0, 0}, {1, 0, 0}};
    m_Mesh->SetVertices(vertices, 2);
    const UInt32 line[2] = {0, 1};
    m_Mesh->SetIndices(line, 2, 0, kPrimitiveLines);
    shape.m_Mesh = m_Mesh;
    shape.AwakeFromLoad(nullptr, SeededSettings());
    EXPECT_TRUE(shape.GetMeshTriangles().empty());
    // The buffer is not refilled: the first Start changed nothing, so the particles still move
    // along z at speed 2.
    shape.Start(SeededSettings(), state, buffer, Matrix4x4f::identity, 0, 0.0f);
    EXPECT_EQ(buffer.velocity[9], Vector3f(0, 0, 2));
}

TEST_F(ShapeMeshTest, TrianglesBeyondTheVerticesAreLeftOut)
{
    MakeTwoTriangles();
    // The mesh refuses such indices when they are set; stored data may still hold them.
    const_cast<UInt16*>(m_Mesh->GetSubMeshIndices(0))[5] = 40;
    ShapeModule shape;
    AwakeOnTriangles(shape);
    // Entry 5 is the last corner of the large triangle. Index 40 lies beyond the six vertices, so
    // the whole triangle is dropped and only the small one's area of 1 remains.
    ASSERT_EQ(shape.GetMeshTriangles().size(), 1u);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 1.0f);
}
} // namespace
