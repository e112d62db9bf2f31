// The particle collision query over colliders in the main scene: the nearest hit of each segment,
// numbered by its position in the batch, layers and static colliders selected, and segments that miss
// every collider's box or did not move, and the 256 colliders a batch tests at most.

#include "Runtime/Dynamics/ParticleCollisionQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <vector>

namespace
{
class ParticleCollisionQueryTest : public PhysicsObjectsTest
{
protected:
    std::vector<ParticleCollisionResult> Collide(const std::vector<ParticleCollisionSegment>& segments,
                                                 UInt32 layers = 0xFFFFFFFFu, bool staticOnly = false)
    {
        ParticleCollisionQuery* query = GetParticleCollisionQuery();
        EXPECT_NE(query, nullptr);
        std::vector<ParticleCollisionResult> results(segments.size());
        const int written = query->CollideParticles(segments.data(), segments.size(), results.data(), layers,
                                                    staticOnly);
        results.resize(size_t(written));
        return results;
    }
};

// A particle falling from y = 10 to y = -10 at x.
ParticleCollisionSegment FallAt(int particle, float x)
{
    return ParticleCollisionSegment{particle, Vector3f(x, 10, 0), Vector3f(x, -10, 0)};
}
} // namespace

TEST_F(ParticleCollisionQueryTest, EachSegmentGetsItsNearestHitNumberedByPosition)
{
    AddBox(Vector3f(0, 0, 0));
    AddBox(Vector3f(0, 3, 0)); // the upper of two stacked boxes is met first
    const std::vector<ParticleCollisionSegment> segments = {
        FallAt(100, 20),                                                   // far from every collider
        {101, Vector3f(0, 0.2f, 0), Vector3f(0, 0.2f + 1e-7f, 0)},         // did not move, inside a box
        FallAt(102, 0),
        {103, Vector3f(0.2f, 5, 0), Vector3f(0.2f, 4, 0)},                 // stops above the boxes
    };
    const std::vector<ParticleCollisionResult> results = Collide(segments);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].segment, 2);
    EXPECT_NEAR(results[0].point.y, 3.5f, 1e-4f);
    EXPECT_NEAR(results[0].normal.y, 1.0f, 1e-5f);
}

TEST_F(ParticleCollisionQueryTest, LayersAndStaticOnlySelectTheColliders)
{
    AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 8);
    BoxCollider& moving = AddBox(Vector3f(5, 0, 0));
    AddComponent(moving.GetGameObject(), ClassID(Rigidbody));
    struct Case
    {
        const char* label;
        float x;
        UInt32 layers;
        bool staticOnly;
        bool hits;
    } const cases[] = {
        {"static box, its layer", 0, 1u << 8, false, true},
        {"static box, static only", 0, 0xFFFFFFFFu, true, true},
        {"static box, other layers", 0, ~(1u << 8), false, false},
        {"rigid body", 5, 0xFFFFFFFFu, false, true},
        {"rigid body, static only", 5, 0xFFFFFFFFu, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collide({FallAt(0, c.x)}, c.layers, c.staticOnly).size(), c.hits ? 1u : 0u) << c.label;
}

TEST_F(ParticleCollisionQueryTest, AnEmptyBatchOrSceneFindsNothing)
{
    EXPECT_TRUE(Collide({FallAt(0, 0)}).empty());
    AddBox(Vector3f(0, 0, 0));
    EXPECT_TRUE(Collide({}).empty());
}

TEST_F(ParticleCollisionQueryTest, PhysicsStartUpPublishesTheQueryAndCleanUpTakesItDown)
{
    // Published before the SDK is made, so even a refused SDK leaves one.
    RestartOnRecordingKit(true);
    EXPECT_NE(GetParticleCollisionQuery(), nullptr);
    PhysicsManager::CleanupClass();
    EXPECT_EQ(GetParticleCollisionQuery(), nullptr);
    PhysicsManager::InitializeClass();
}

TEST_F(ParticleCollisionQueryTest, AtMost256CollidersAreTestedInOneBatch)
{
    // 300 boxes in a row, a particle falling onto each: the batch's box holds them all, 256 are tested.
    std::vector<ParticleCollisionSegment> segments;
    for (int i = 0; i < 300; ++i)
    {
        AddBox(Vector3f(2.0f * float(i), 0, 0));
        segments.push_back(FallAt(i, 2.0f * float(i)));
    }
    EXPECT_EQ(Collide(segments).size(), 256u);
}
