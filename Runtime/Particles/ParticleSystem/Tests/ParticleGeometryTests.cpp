// The quads of particles: corners, texture-sheet frames, the size limit and the colour byte order.
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/ParticleGeometry.h"

#include <cmath>
#include <vector>

namespace
{
struct QuadFixture
{
    QuadFixture(size_t n)
    {
        FillAged(buffer, n, 1.0f);
        sizes.assign(n, 2.0f);
        colors.assign(n, ColorRGBA32(10, 20, 30, 40));
        data.sizes = sizes.data();
        data.colors = colors.data();
        data.capacity = n;
        parameters.modelView.SetIdentity();
        parameters.viewToWorld.SetIdentity();
        parameters.sizeBias = 100.0f; // no limit
        vertices.resize(4 * n);
    }
    void Generate() { GenerateQuads(parameters, buffer, data, 0, buffer.Count(), vertices.data()); }

    ParticleBuffer buffer;
    std::vector<float> sizes;
    std::vector<ColorRGBA32> colors;
    std::vector<float> frames;
    ParticleRenderData data;
    ParticleQuadParameters parameters;
    std::vector<ParticleQuadVertex> vertices;
};

void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(ParticleGeometry, BillboardAtRotationZeroSpansItsSize)
{
    QuadFixture f(1);
    f.buffer.position[0] = Vector3f(1, 2, -5);
    f.Generate();
    ExpectNear(f.vertices[0].position, Vector3f(0, 3, -5)); // top left
    ExpectNear(f.vertices[1].position, Vector3f(2, 3, -5)); // top right
    ExpectNear(f.vertices[2].position, Vector3f(2, 1, -5)); // bottom right
    ExpectNear(f.vertices[3].position, Vector3f(0, 1, -5)); // bottom left
    EXPECT_EQ(f.vertices[2].color, ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(f.vertices[0].uv.x, 0.0f);
    EXPECT_EQ(f.vertices[0].uv.y, 1.0f);
    EXPECT_EQ(f.vertices[2].uv.x, 1.0f);
    EXPECT_EQ(f.vertices[2].uv.y, 0.0f);
    // Flat normals face the viewer; bent ones are unit vectors out to the corners.
    ExpectNear(f.vertices[1].normal, Vector3f(0, 0, 1));
    f.parameters.normalDirection = 0;
    f.Generate();
    ExpectNear(f.vertices[1].normal, Vector3f(0.70710677f, 0.70710677f, 0));

    // A quarter turn keeps the square; the size limit (depth × scale + bias) shrinks it.
    f.parameters.sizeBias = 1.0f;
    f.Generate();
    ExpectNear(f.vertices[0].position, Vector3f(0.5f, 2.5f, -5));
    f.parameters.sizeBias = 0.0f;
    f.Generate();
    ExpectNear(f.vertices[0].position, f.vertices[2].position);
}

TEST(ParticleGeometry, SheetFramesAndTheFollowingFrame)
{
    QuadFixture f(1);
    f.parameters.tilesX = 4;
    f.parameters.tilesY = 2;
    f.frames.assign(1, 0.99f);
    f.data.frames = f.frames.data();
    f.Generate();
    // 0.99 of 8 tiles is tile 7: the last column of the lower row, three-quarters blended.
    EXPECT_NEAR(f.vertices[3].uv.x, 0.75f, 1e-6f);
    EXPECT_NEAR(f.vertices[3].uv.y, 0.0f, 1e-6f);
    EXPECT_NEAR(f.vertices[1].uv.x, 1.0f, 1e-6f);
    EXPECT_NEAR(f.vertices[1].uv.y, 0.5f, 1e-6f);
    // Tile 8 lies below the sheet.
    EXPECT_NEAR(f.vertices[3].nextFrame.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.vertices[3].nextFrame.y, -0.5f, 1e-6f);
    EXPECT_NEAR(f.vertices[3].nextFrame.z, 0.92f, 1e-4f);
}

TEST(ParticleGeometry, AxisAlignedAndStretchedQuads)
{
    QuadFixture f(1);
    f.parameters.renderMode = kParticleRenderHorizontalBillboard;
    SetAxisAlignedAxes(f.parameters, Matrix4x4f::identity);
    f.Generate();
    // Corners on the axes at distance h = 1.
    ExpectNear(f.vertices[0].position, Vector3f(-1, 0, 0));
    ExpectNear(f.vertices[1].position, Vector3f(0, 0, 1));

    // Stretched: the tail lies back along the velocity by size × lengthScale / |v| × |v|.
    f.parameters.renderMode = kParticleRenderStretched;
    f.buffer.position[0] = Vector3f(0, 0, -5);
    f.buffer.velocity[0] = Vector3f(3, 0, 0);
    f.Generate();
    ExpectNear(f.vertices[1].position - f.vertices[0].position, Vector3f(-4, 0, 0));
    // At rest the quad has no length.
    f.buffer.velocity[0] = Vector3f(0, 0, 0);
    f.Generate();
    ExpectNear(f.vertices[0].position, f.vertices[1].position);
}
} // namespace
