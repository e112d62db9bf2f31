// Physics in the running player, on the sample game: the crate of level 0 falls through the real
// player loop and comes to rest on the terrain, and hangs while time is stopped; loading level 1 gives
// a fresh scene with its ground and the walker's steps.
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerLoop.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
SAMPLE_GAME_TEST(SampleGamePhysics, EveryColliderOfTheLevelHasItsShape)
{
    const GameObject* player = FindGameObject("Player");
    const GameObject* hat = FindGameObject("Player Hat");
    ASSERT_NE(nullptr, player);
    ASSERT_NE(nullptr, hat);
    ASSERT_NE(nullptr, player->QueryComponent<CapsuleCollider>());
    ASSERT_NE(nullptr, hat->QueryComponent<SphereCollider>());
    EXPECT_NE(nullptr, player->QueryComponent<CapsuleCollider>()->GetShapeIfExists());
    EXPECT_NE(nullptr, hat->QueryComponent<SphereCollider>()->GetShapeIfExists());
    // The ground's two terrains, the right one's three trees' capsules, player, hat and the navigation
    // walker's block stand alone (the box under the blob shadow has no collider); the crate's box is its
    // body's.
    EXPECT_EQ(8, GetPhysicsScene()->GetStaticShapeCount());
    EXPECT_EQ(9, GetPhysicsScene()->GetActorCount());
}

SAMPLE_GAME_TEST(SampleGamePhysics, CrateFallsAndRestsOnTheGround)
{
    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(nullptr, crate);
    ASSERT_NE(nullptr, crate->QueryComponent<Rigidbody>());
    // Frames of exactly 1/50 s of game time: six seconds.
    GetTimeManager().SetCaptureFramerate(50);
    const float start = crate->GetComponent<Transform>().GetPosition().y;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(PlayerLoop(true));
    // It lands on the flat top of the terrain's plateau: its centre half its size over the surface under it.
    const GameObject* terrain = FindGameObject("Terrain");
    ASSERT_NE(nullptr, terrain);
    const TerrainData* data = terrain->QueryComponent<TerrainCollider>()->GetTerrainData();
    ASSERT_NE(nullptr, data);
    const Vector3f corner = terrain->GetComponent<Transform>().GetPosition();
    const Vector3f at = crate->GetComponent<Transform>().GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    const float surface = corner.y + data->GetHeightmap().GetInterpolatedHeight((at.x - corner.x) / size.x,
                                                                                (at.z - corner.z) / size.z);
    EXPECT_LT(std::fabs(at.y - 0.5f - surface), 0.01f) << "fell from " << start << " onto " << surface;
    EXPECT_TRUE(crate->QueryComponent<Rigidbody>()->IsSleeping());
}

// Time scale 0: frames go on but no fixed step runs (only the paused refresh), so the crate hangs
// where it is until time runs again.
SAMPLE_GAME_TEST(SampleGamePhysics, TimeScaleZeroHoldsTheCrateInTheAir)
{
    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(nullptr, crate);
    GetTimeManager().SetCaptureFramerate(50);
    // The time manager's first fixed step after the level's reset runs whatever the scale.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PlayerLoop(true));
    GetTimeManager().SetTimeScale(0.0f);
    const float start = crate->GetComponent<Transform>().GetPosition().y;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PlayerLoop(true));
    EXPECT_EQ(crate->GetComponent<Transform>().GetPosition().y, start);
    GetTimeManager().SetTimeScale(1.0f);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(PlayerLoop(true));
    EXPECT_LT(crate->GetComponent<Transform>().GetPosition().y, start - 0.1f);
}

SAMPLE_GAME_TEST(SampleGamePhysics, SecondLevelGetsAFreshSceneWithItsGround)
{
    // A mark in the first level's scene only (the manager's own matrix lets layers 30 and 31 collide).
    GetPhysicsScene()->SetGroupCollisionFlag(30, 31, false);
    ASSERT_TRUE(LoadLevelAndWait(1));
    ASSERT_EQ(1, GetLoadedLevelIndex());
    EXPECT_TRUE(GetPhysicsScene()->GetGroupCollisionFlag(30, 31));
    // The ground, the walker's four steps, the flag's pole and the crate under the drape.
    EXPECT_EQ(7, GetPhysicsScene()->GetStaticShapeCount());
    const GameObject* ground = FindGameObject("Second Level Ground");
    ASSERT_NE(nullptr, ground);
    EXPECT_NE(nullptr, ground->QueryComponent<BoxCollider>()->GetShapeIfExists());
}

} // namespace
