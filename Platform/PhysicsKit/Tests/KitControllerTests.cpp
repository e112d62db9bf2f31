// The capsule controller on Bullet: collision flags, sliding, steps, slopes, hit reports and
// motions that are not finite.

#include "Platform/PhysicsKit/KitCapsuleController.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Drives a KitCapsuleController through small static scenes and checks where it stops, which
// collision flags Move returns and which shapes it reports. The fixture lays a floor whose top is
// y = 0, a test adds boxes or a ramp, and MakeController then creates the capsule with m_Hits as
// its hit callback. Motion is given either as one long Move or as many short ones, and the
// expected positions are worked out from the capsule's radius, cylinder height and skin. The
// controller is made from the scene, so it has to go before the scene is torn down.
const float kRadius = 0.3f, kCylinder = 1.4f, kSkin = 0.08f;
// The centre of a capsule standing on y = 0, a skin's width above it.
const double kStandingY = kRadius + kCylinder * 0.5 + kSkin;

struct RecordedHits final : KitControllerHitReport
{
    // Stores a copy, so a test can examine the hit after Move has returned. Nothing clears the
    // list: hits add up over all the moves of a test.
    void OnShapeHit(KitCapsuleController&, const KitControllerShapeHit& hit) override { hits.push_back(hit); }
    std::vector<KitControllerShapeHit> hits;
};

class KitControllerTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        KitSceneTest::SetUp();
        m_Floor = Box(KitVec3{0, -0.5f, 0}, KitVec3{50, 0.5f, 50});
    }
    void TearDown() override
    {
        m_Controller.reset();
        KitSceneTest::TearDown();
    }
    KitActor* Box(KitVec3 position, KitVec3 halfExtents, KitQuat rotation = KitQuat())
    {
        return StaticBox(position, halfExtents, rotation);
    }
    // A ramp rising along +x at the angle (degrees), meeting the floor at x = 3.
    void Ramp(float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const KitVec3 half{5, 0.5f, 3};
        // The top face's lower edge, (-5, 0.5) turned by a, lands at (3, 0).
        const float cx = 3 - (-5 * std::cos(a) - 0.5f * std::sin(a));
        // At 30 degrees the turned edge lies at (-4.58, -2.07) from the centre, which puts the
        // centre at (7.58, 2.07).
        const float cy = -(-5 * std::sin(a) + 0.5f * std::cos(a));
        Box(KitVec3{cx, cy, 0}, half, KitQuat{0, 0, std::sin(a / 2), std::cos(a / 2)});
    }
    void MakeController(double x, double y, float slopeDegrees = 45.0f)
    {
        KitCapsuleControllerDesc desc;
        desc.position[0] = x;
        desc.position[1] = y;
        desc.radius = kRadius;
        desc.height = kCylinder;
        desc.skinWidth = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is the cosine of the steepest walkable angle, about 0.707 for 45 degrees. A 30
        // degree ramp has a normal with y = 0.866 and passes; a 60 degree one has 0.5 and does
        // not. Angles past 90 degrees are held at 0.
        desc.slopeLimit = std::max(0.0f, std::cos(slopeDegrees * 3.14159265f / 180.0f));
        desc.callback = &m_Hits;
        m_Controller = KitCapsuleController::Create(*m_Scene, desc);
        ASSERT_NE(m_Controller, nullptr);
    }
    unsigned Move(KitVec3 motion) { return m_Controller->Move(motion, ~0u, 0.0f); }
    double Position(int axis) const
    {
        double position[3];
        m_Controller->GetPosition(position);
        return position[axis];
    }
    // Walks along +x with a little gravity for the given distance.
    void Walk(float distance)
    {
        // The downward part of each move keeps the capsule on the ground, so it follows treads and
        // ramps instead of floating past them. Walk(3.5f) makes about 70 moves.
        for (float walked = 0; walked < distance; walked += 0.05f)
            Move(KitVec3{0.05f, -0.05f, 0});
    }

    KitActor* m_Floor = nullptr;
    RecordedHits m_Hits;
    // Declared after m_Hits, whose address it was given, so it is destroyed first.
    std::unique_ptr<KitCapsuleController> m_Controller;
};
} // namespace

TEST_F(KitControllerTest, FlagsNameTheFloorTheWallAndTheCeiling)
{
    Box(KitVec3{2, 5, 0}, KitVec3{0.5f, 3, 3});  // a wall whose face is at x = 1.5
    Box(KitVec3{-3, 9, 0}, KitVec3{1, 0.5f, 1}); // a ceiling whose underside is at y = 8.5
    MakeController(0, 5);
    // The whole flag word is compared, so a stray floor or ceiling bit fails the test too. The
    // capsule stops at x = 1.5 - 0.3 - 0.08 = 1.12.
    EXPECT_EQ(Move(KitVec3{3, 0, 0}), unsigned(kKitControllerCollisionSides));
    EXPECT_NEAR(Position(0), 1.5 - kRadius - kSkin, 0.01);
    // Puts the capsule under the ceiling, which spans x = -4 to -2, and clear of the wall.
    m_Controller->SetPosition(std::array<double, 3>{-3, 5, 0}.data());
    EXPECT_EQ(Move(KitVec3{0, 5, 0}), unsigned(kKitControllerCollisionUp));
    EXPECT_NEAR(Position(1), 8.5 - kRadius - kCylinder * 0.5 - kSkin, 0.01);
    EXPECT_EQ(Move(KitVec3{0, -10, 0}), unsigned(kKitControllerCollisionDown));
    EXPECT_NEAR(Position(1), kStandingY, 0.01);
}

TEST_F(KitControllerTest, SlidingAlongAWallKeepsTheMotionAlongIt)
{
    Box(KitVec3{2, 5, 0}, KitVec3{0.5f, 3, 3});
    MakeController(0, 5);
    Move(KitVec3{2, 0, 2});
    EXPECT_NEAR(Position(0), 1.5 - kRadius - kSkin, 0.02);
    // The wall reaches to z = 3, so the capsule is still beside it after sliding the full 2 m.
    EXPECT_NEAR(Position(2), 2.0, 0.01);
}

TEST_F(KitControllerTest, StepsBelowTheOffsetAreClimbedHigherOnesStop)
{
    struct Case
    {
        float height;
        bool climbed;
    } const cases[] = {{0.25f, true}, {0.4f, false}};
    for (const Case& c : cases)
    {
        // The step spans x = 2 to 4, so a walk of 3.5 m ends on its top rather than beyond it. The
        // two heights lie on either side of the 0.3 m step offset.
        KitActor* step = Box(KitVec3{3, c.height * 0.5f, 0}, KitVec3{1, c.height * 0.5f, 2});
        MakeController(0, kStandingY);
        Walk(3.5f);
        if (c.climbed)
        {
            EXPECT_NEAR(Position(1), kStandingY + c.height, 0.02) << c.height;
            EXPECT_GT(Position(0), 3.3) << c.height;
        }
        else
        {
            EXPECT_NEAR(Position(1), kStandingY, 0.02) << c.height;
            // Bullet's casts stop within a few centimetres of the skin.
            EXPECT_NEAR(Position(0), 2 - kRadius - kSkin, 0.04) << c.height;
        }
        // Both cases share one scene, so the controller and the step must go before the next step
        // is built in the same place.
        m_Controller.reset();
        m_Scene->ReleaseActor(*step);
    }
}

TEST_F(KitControllerTest, WalkableSlopesAreClimbedSteepOnesAreNot)
{
    struct Case
    {
        float degrees;
        bool climbed;
    } const cases[] = {{30.0f, true}, {60.0f, false}};
    for (const Case& c : cases)
    {
        // Rebuilds the scene so that the first ramp is gone before the second is laid. The calls
        // stay paired, because the framework's own SetUp came before and its TearDown follows.
        TearDown();
        SetUp();
        Ramp(c.degrees);
        MakeController(0, kStandingY);
        Walk(6.0f);
        if (c.climbed)
            EXPECT_GT(Position(1), kStandingY + 1.0) << c.degrees;
        else
        {
            // The steep ramp must stop the capsule at its foot, x = 3, without letting it creep
            // upwards.
            EXPECT_LT(Position(1), kStandingY + 0.05) << c.degrees;
            EXPECT_LT(Position(0), 3.0) << c.degrees;
        }
    }
}

TEST_F(KitControllerTest, EachTouchedShapeIsReportedOncePerMove)
{
    // The wall runs from y = -1 to 11, so a capsule on the floor can touch both in one diagonal
    // move.
    KitActor* wall = Box(KitVec3{2, 5, 0}, KitVec3{0.5f, 6, 3});
    MakeController(0, kStandingY);
    Move(KitVec3{3, -0.5f, 0.5f});
    // The total of two, together with one hit for each shape below, rules out both repeats and
    // hits on other shapes.
    ASSERT_EQ(m_Hits.hits.size(), 2u);
    int wallHits = 0, floorHits = 0;
    for (const KitControllerShapeHit& hit : m_Hits.hits)
    {
        wallHits += hit.shape == &wall->GetShape(0) ? 1 : 0;
        floorHits += hit.shape == &m_Floor->GetShape(0) ? 1 : 0;
    }
    EXPECT_EQ(wallHits, 1);
    EXPECT_EQ(floorHits, 1);
}

TEST_F(KitControllerTest, MotionsThatAreNotFiniteMoveNothing)
{
    MakeController(0, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Move(KitVec3{nan, 0, 0}), 0u);
    EXPECT_EQ(Move(KitVec3{0, std::numeric_limits<float>::infinity(), 0}), 0u);
    // Exact comparison is right here: a refused motion must leave the position untouched, not
    // merely close.
    EXPECT_EQ(Position(0), 0.0);
    EXPECT_EQ(Position(1), 5.0);
    EXPECT_TRUE(m_Hits.hits.empty());
}

// Small moves meet each riser at another distance; Bullet's contacts on the step edges lie a collision
// margin below the treads, which must still count as the ground beyond them.
TEST_F(KitControllerTest, AFlightOfStepsIsClimbedAtAWalkingPace)
{
    for (int i = 1; i <= 4; ++i)
    {
        // Risers stand at x = 1.0, 1.6, 2.2 and 2.8, each 0.25 m higher than the last. The top
        // tread is longer and reaches x = 6.6, so the walk of 300 * 0.0167 = 5.01 m ends on it.
        const float depth = i < 4 ? 0.6f : 3.8f;
        Box(KitVec3{1.0f + 0.6f * float(i - 1) + depth * 0.5f, 0.125f * float(i), 0},
            KitVec3{depth * 0.5f, 0.125f * float(i), 0.6f});
    }
    MakeController(0, kStandingY);
    for (int frame = 0; frame < 300; ++frame)
        Move(KitVec3{0.0167f, -0.05f, 0});
    EXPECT_GT(Position(0), 4.5);
    EXPECT_NEAR(Position(1), kStandingY + 1.0, 0.01);
}
