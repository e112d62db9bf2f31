// The legacy particle renderer: quad corners of every mode at rotation 0 and at an angle against the
// formulas, an unrotated horizontal particle after a rotated one still a full square, a collapsed
// stretched quad at rest, the size limit, the texture sheet over a particle's life, the stable depth
// sort, and a renderer without an emitter.
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Renderer/Renderer.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
LegacyParticle Particle(const Vector3f& position, float size, float rotation = 0,
                        const Vector3f& velocity = Vector3f(0, 0, 0))
{
    LegacyParticle particle{};
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    particle.rotation = rotation;
    particle.energy = particle.startEnergy = 1;
    particle.color = ColorRGBA32(255, 0, 0, 255);
    return particle;
}

LegacyQuadParameters Parameters(int mode)
{
    LegacyQuadParameters q;
    q.view = Matrix4x4f::identity;
    q.cameraVelocity = Vector3f(0, 0, 0);
    q.right = Vector3f(1, 0, 0);
    q.up = Vector3f(0, 0, 1);
    q.sizeScale = 0;
    q.sizeBias = FLT_MAX;
    q.mode = mode;
    q.lengthScale = 2;
    q.velocityScale = 0;
    q.cameraVelocityScale = 0;
    q.frames = nullptr;
    q.frameCount = 0;
    q.cycles = 1;
    q.swapRedBlue = false;
    return q;
}

std::vector<LegacyParticleVertex> Build(const LegacyQuadParameters& q, const std::vector<LegacyParticle>& particles)
{
    std::vector<LegacyParticleVertex> vertices(4 * particles.size());
    BuildLegacyParticleQuads(q, particles.data(), particles.size(), vertices.data());
    return vertices;
}

void ExpectCorners(const std::vector<Vector3f>& expected, const LegacyParticleVertex* vertices, const char* what)
{
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(vertices[c].position.x, expected[size_t(c)].x, 1e-5f) << what << " corner " << c;
        EXPECT_NEAR(vertices[c].position.y, expected[size_t(c)].y, 1e-5f) << what << " corner " << c;
        EXPECT_NEAR(vertices[c].position.z, expected[size_t(c)].z, 1e-5f) << what << " corner " << c;
    }
}

TEST(LegacyParticleQuadsTest, BillboardCornersUnrotatedAndRotated)
{
    const Vector3f p(1, 2, -5);
    const float h = 0.5f, angle = 0.3f, s = std::sin(angle), c = std::cos(angle);
    for (int mode : {kLegacyBillboard, kLegacySortedBillboard})
    {
        const std::vector<LegacyParticleVertex> v =
            Build(Parameters(mode), {Particle(p, 1), Particle(p, 1, angle)});
        ExpectCorners({p + Vector3f(-h, h, 0), p + Vector3f(h, h, 0), p + Vector3f(h, -h, 0), p + Vector3f(-h, -h, 0)},
                      &v[0], "unrotated");
        ExpectCorners({p + Vector3f(-h * c + h * s, h * s + h * c, 0), p + Vector3f(h * c + h * s, -h * s + h * c, 0),
                       p + Vector3f(h * c - h * s, -h * s - h * c, 0), p + Vector3f(-h * c - h * s, h * s - h * c, 0)},
                      &v[4], "rotated");
        EXPECT_EQ(v[0].uv, Vector2f(0, 1));
        EXPECT_EQ(v[2].uv, Vector2f(1, 0));
        EXPECT_EQ(v[0].normal, Vector3f(0, 0, 1));
    }
}

TEST(LegacyParticleQuadsTest, HorizontalQuadsAreFullSquaresWhetherOrNotOneBeforeWasRotated)
{
    const Vector3f p(1, 2, -5);
    const float h = 0.5f, angle = 0.3f, s = std::sin(angle), c = std::cos(angle);
    const Vector3f r(h, 0, 0), u(0, 0, h);
    for (int mode : {kLegacyHorizontalBillboard, kLegacyVerticalBillboard})
    {
        const std::vector<LegacyParticleVertex> v = Build(Parameters(mode), {Particle(p, 1, angle), Particle(p, 1)});
        const Vector3f a = r * c + u * s, b = u * c - r * s;
        ExpectCorners({p + a, p + b, p - a, p - b}, &v[0], "rotated");
        ExpectCorners({p - r + u, p + r + u, p + r - u, p - r - u}, &v[4], "unrotated after a rotated one");
    }
}

TEST(LegacyParticleQuadsTest, StretchedQuadsFollowTheVelocityAndCollapseAtRest)
{
    const Vector3f p(1, 2, -5);
    // Speed 2, length scale 2, size 1: the head one unit of velocity ahead.
    std::vector<LegacyParticleVertex> v = Build(Parameters(kLegacyStretchedHead), {Particle(p, 1, 0.7f, Vector3f(2, 0, 0))});
    const Vector3f head = p + Vector3f(2, 0, 0);
    ExpectCorners({p + Vector3f(0, 0.5f, 0), head + Vector3f(0, 0.5f, 0), head - Vector3f(0, 0.5f, 0),
                   p - Vector3f(0, 0.5f, 0)},
                  &v[0], "head");
    v = Build(Parameters(kLegacyStretchedTail), {Particle(p, 1)});
    ExpectCorners({p, p, p, p}, &v[0], "tail at rest");
}

TEST(LegacyParticleQuadsTest, TheSizeLimitKeepsANearParticleWithinAQuarterOfTheView)
{
    // A 60-degree camera: the view is 2 × depth × tan 30° wide; a quarter of it at most.
    LegacyQuadParameters q = Parameters(kLegacyBillboard);
    const float viewWidthPerDepth = 2 * std::tan(30.0f * 3.14159265f / 180.0f);
    q.sizeScale = viewWidthPerDepth * 0.25f;
    q.sizeBias = 0;
    const std::vector<LegacyParticleVertex> v = Build(q, {Particle(Vector3f(0, 0, -2), 100)});
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 0.25f * 2 * viewWidthPerDepth, 1e-4f);
}

class ParticleRendererTest : public LegacyParticleTest
{
};

TEST_F(ParticleRendererTest, FourByTwoTilesRunOverALife)
{
    ParticleRenderer& renderer = Add<ParticleRenderer>();
    renderer.SetUVAnimationXTile(0);
    EXPECT_EQ(renderer.GetUVAnimation().xTile, 1);
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationYTile(2);
    ASSERT_EQ(renderer.GetUVFrames().size(), 8u);
    LegacyQuadParameters q = Parameters(kLegacyBillboard);
    q.frames = renderer.GetUVFrames().data();
    q.frameCount = 8;
    std::vector<LegacyParticle> particles(3, Particle(Vector3f(0, 0, -1), 1));
    particles[1].energy = 0.5f;  // half its life
    particles[2].energy = 0.9f;  // 0.1 × 8 = 0.8: still frame 0
    const std::vector<LegacyParticleVertex> v = Build(q, particles);
    // Corner 3 holds the frame's (x, y): top-left tile first, then the first tile of the second row.
    EXPECT_EQ(v[3].uv, Vector2f(0, 0.5f));
    EXPECT_EQ(v[1].uv, Vector2f(0.25f, 1));
    EXPECT_EQ(v[4 + 3].uv, Vector2f(0, 0));
    EXPECT_EQ(v[8 + 3].uv, Vector2f(0, 0.5f));

    // Cycles and energies read from a file stay within the sheet: cycles that are negative, not a
    // number or beyond exact frame arithmetic show the first frame, an energy ratio that is not a
    // number the end of the life.
    for (float cycles : {-1.0f, std::nanf(""), 1e30f})
    {
        q.cycles = cycles;
        EXPECT_EQ(Build(q, particles)[4 + 3].uv, Vector2f(0, 0.5f)) << cycles;
    }
    q.cycles = 1;
    particles[0].startEnergy = std::nanf("");
    EXPECT_EQ(Build(q, particles)[3].uv, Vector2f(0, 0.5f));
}

TEST_F(ParticleRendererTest, ASheetOfTooManyTilesUsesTheWholeTexture)
{
    ParticleRenderer& renderer = Add<ParticleRenderer>();
    ScopedLogCatcher log;
    renderer.SetUVAnimationXTile(100000);
    renderer.SetUVAnimationYTile(100000);
    EXPECT_TRUE(log.Contains("A particle texture sheet of 100000 x 100000 tiles has more than 65536 frames"));
    EXPECT_TRUE(renderer.GetUVFrames().empty());
    renderer.SetUVAnimationYTile(2);
    EXPECT_TRUE(renderer.GetUVFrames().empty()) << "100000 x 2 is too many as well";
    renderer.SetUVAnimationXTile(256);
    renderer.SetUVAnimationYTile(256);
    EXPECT_EQ(renderer.GetUVFrames().size(), 65536u);
}

TEST_F(ParticleRendererTest, SortedBillboardsGoFarthestFirstKeepingEqualDepthsInOrder)
{
    std::vector<LegacyParticle> particles;
    for (float z : {-1.0f, -3.0f, -2.0f, -3.0f, -1.0f})
        particles.push_back(Particle(Vector3f(float(particles.size()), 0, z), 1));
    dynamic_array<float> depths(kMemParticles);
    SortLegacyParticles(Matrix4x4f::identity, particles.data(), particles.size(), depths);
    std::vector<float> order;
    for (const LegacyParticle& particle : particles)
        order.push_back(particle.position.x);
    EXPECT_EQ((std::vector<float>{1, 3, 2, 0, 4}), order);
}

TEST_F(ParticleRendererTest, WithoutAnEmitterNothingIsDrawnAndItLeavesTheUpdateList)
{
    ParticleRenderer& renderer = Add<ParticleRenderer>();
    renderer.SetInPendingUpdateList(true);
    UpdateAllRenderers();
    EXPECT_FALSE(renderer.IsInPendingUpdateList());
    EXPECT_FALSE(renderer.GetVisible());
    const AABB& bounds = renderer.GetWorldAABB();
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0, 0, 0));
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(ParticleRendererTest, TheEmittersParticlesMakeItVisibleWithinWidenedBounds)
{
    EllipsoidParticleEmitter& emitter = Add<EllipsoidParticleEmitter>();
    ParticleRenderer& renderer = Add<ParticleRenderer>();
    emitter.minEmission = emitter.maxEmission = 100;
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    Frame();
    UpdateAllRenderers();
    ASSERT_GT(emitter.GetParticleCount(), 0);
    EXPECT_TRUE(renderer.GetVisible());
    // All at the origin: the box is half the diagonal of the largest particle on each side.
    EXPECT_NEAR(renderer.GetWorldAABB().GetExtent().x, emitter.maxSize * 0.70710677f, 1e-6f);
}
} // namespace
