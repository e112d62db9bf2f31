// The terrain collider over the kit height field (Bullet): rays meet the heightmap's own surface at the
// game object's position, unrotated and unscaled; edits move it at once; the terrain data's destruction
// drops the shape; trees get upright capsules; the heightmap drives the kit as the recording kit logs.

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
class TerrainColliderTest : public PhysicsObjectsTest
{
protected:
    void TearDown() override
    {
        m_Objects.reset();
        if (m_Data != nullptr)
            DeleteObjectInternal(m_Data);
        PhysicsObjectsTest::TearDown();
    }

    // A terrain data of random heights, 64 x 20 x 48, and its collider on a rotated, scaled game object.
    TerrainCollider& MakeTerrain(const Vector3f& position)
    {
        m_Data = Object::Produce<TerrainData>();
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(0);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> height(0.0f, 1.0f);
        std::vector<float> heights(33 * 33);
        for (float& h : heights)
            h = height(random);
        heightmap.SetHeights(0, 0, 33, 33, heights.data(), false);
        heightmap.SetSize(Vector3f(64, 20, 48));
        Transform& transform = m_Objects->Make("Terrain");
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.8f, 0.1f)));
        transform.SetLocalScale(Vector3f(2, 3, 0.5f));
        TerrainCollider& collider =
            *static_cast<TerrainCollider*>(AddComponent(transform.GetGameObject(), ClassID(TerrainCollider)));
        m_Data->AddUser(&transform.GetGameObject());
        collider.SetTerrainData(m_Data);
        return collider;
    }

    // A new terrain data of `side` x `side` samples, whose sample at (row, column) is height(row, column).
    Heightmap& MakeSquareData(int side, const Vector3f& size, const std::function<float(int, int)>& height)
    {
        if (m_Data != nullptr)
            DeleteObjectInternal(m_Data);
        m_Data = Object::Produce<TerrainData>();
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(side - 1);
        std::vector<float> heights(size_t(side) * size_t(side));
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                heights[size_t(row) * size_t(side) + size_t(column)] = height(row, column);
        heightmap.SetHeights(0, 0, side, side, heights.data(), false);
        heightmap.SetSize(size);
        return heightmap;
    }

    // The sample game's ground material.
    static PhysicMaterial* MakeRubber()
    {
        PhysicMaterial* rubber = Object::Produce<PhysicMaterial>();
        rubber->SetDynamicFriction(0.8f);
        rubber->SetStaticFriction(0.9f);
        rubber->SetBounciness(0.2f);
        return rubber;
    }

    // A game object at `position` whose terrain collider of `rubber` stands on the fixture's data.
    void PlaceRubberTerrain(const Vector3f& position, PhysicMaterial* rubber)
    {
        Transform& terrain = m_Objects->Make("Terrain");
        terrain.SetPosition(position);
        TerrainCollider& collider =
            *static_cast<TerrainCollider*>(AddComponent(terrain.GetGameObject(), ClassID(TerrainCollider)));
        collider.SetMaterial(PPtr<PhysicMaterial>(rubber));
        m_Data->AddUser(&terrain.GetGameObject());
        collider.SetTerrainData(m_Data);
    }

    // Where a ray straight down meets the ground at world (x, z); NaN for no hit.
    float GroundAt(float x, float z)
    {
        RaycastHit hit;
        if (!Manager().Raycast(Ray(Vector3f(x, 100, z), Vector3f(0, -1, 0)), 200, hit, -1))
            return std::numeric_limits<float>::quiet_NaN();
        return hit.point.y;
    }

    TerrainData* m_Data = nullptr;
};

TEST_F(TerrainColliderTest, RaysMeetTheInterpolatedHeightAtTheObjectsPositionUnrotated)
{
    const Vector3f position(10, 5, -3);
    TerrainCollider& collider = MakeTerrain(position);
    ASSERT_NE(nullptr, collider.GetShapeIfExists());
    const Heightmap& heightmap = m_Data->GetHeightmap();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.001f, 0.999f);
    for (int i = 0; i < 200; ++i)
    {
        const float u = across(random), v = across(random);
        const float expected = heightmap.GetInterpolatedHeight(u, v) + position.y;
        EXPECT_NEAR(expected, GroundAt(position.x + u * 64, position.z + v * 48), 1e-3f) << u << " " << v;
    }
    // Edits move the surface at once.
    const float raised[4] = {1, 1, 1, 1};
    m_Data->GetHeightmap().SetHeights(16, 16, 2, 2, raised, false);
    EXPECT_NEAR(25.0f, GroundAt(position.x + 16.5f * 2, position.z + 16.5f * 1.5f), 1e-3f);
    // Moving the game object moves the shape, still unrotated.
    collider.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 0, 0));
    EXPECT_NEAR(20.0f, GroundAt(16.5f * 2, 16.5f * 1.5f), 1e-3f);
}

// A short ray, as a particle's step asks, meets the surface when it ends just below it (the field's
// triangles lie a few centimetres lower), straight down or slanting, and misses it when it ends above it.
TEST_F(TerrainColliderTest, ShortRaysThatEndJustBelowTheSurfaceMeetIt)
{
    const Vector3f position(10, 5, -3);
    MakeTerrain(position);
    const float u = 0.3f, v = 0.6f;
    const float surface = m_Data->GetHeightmap().GetInterpolatedHeight(u, v) + position.y;
    const Vector3f above(position.x + u * 64, surface + 0.05f, position.z + v * 48);
    const struct { Vector3f direction; float beyond; bool meets; } cases[] = {
        {Vector3f(0, -1, 0), 0.01f, true},
        {Vector3f(0, -1, 0), 0.001f, true},
        {Vector3f(0, -1, 0), -0.01f, false},
        {Normalize(Vector3f(1, -1, 0.5f)), 0.01f, true},
        {Normalize(Vector3f(1, -1, 0.5f)), -0.01f, false},
    };
    for (const auto& c : cases)
    {
        // The length along the ray to the surface, found by a long ray.
        RaycastHit far;
        ASSERT_TRUE(Manager().Raycast(Ray(above, c.direction), 10, far, -1));
        RaycastHit hit;
        const bool met = Manager().Raycast(Ray(above, c.direction), far.distance + c.beyond, hit, -1);
        EXPECT_EQ(c.meets, met) << c.direction.x << " " << c.beyond;
        if (met)
        {
            EXPECT_NEAR(far.distance, hit.distance, 1e-4f);
            EXPECT_NEAR(far.point.y, hit.point.y, 1e-4f);
        }
    }
}

TEST_F(TerrainColliderTest, OnlyTheTerrainDatasDestructionDropsTheShape)
{
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0));
    for (TerrainChangedFlags flags :
         {kHeightsChanged, kTreesChanged, kHeightsChangedLodPending, kDataReloaded, kDetailsChanged})
    {
        m_Data->UpdateUsers(flags);
        EXPECT_NE(nullptr, collider.GetShapeIfExists()) << flags;
    }
    DeleteObjectInternal(m_Data);
    m_Data = nullptr;
    EXPECT_EQ(nullptr, collider.GetShapeIfExists());
    EXPECT_TRUE(std::isnan(GroundAt(10, 10)));
}

TEST_F(TerrainColliderTest, StoredFieldsFollowTheCollidersAndRoundTripInBothByteOrders)
{
    TerrainCollider& written = MakeTerrain(Vector3f(0, 0, 0));
    written.SetCreateTreeColliders(false);
    TypeTree tree;
    GenerateTypeTree(written, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name + ":" + child.m_Type);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Material:PPtr<PhysicMaterial>",
                                        "m_IsTrigger:bool", "m_Enabled:bool",
                                        "m_TerrainData:PPtr<TerrainData>", "m_CreateTreeColliders:bool"}),
              names);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(written, &bytes);
    for (bool swap : {false, true})
    {
        Transform& transform = m_Objects->Make("Read");
        Object& read = *AddComponent(transform.GetGameObject(), ClassID(TerrainCollider));
        if (swap)
            ReadSwappedObject(read, WriteSwappedObject(written));
        else
            ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(m_Data, static_cast<TerrainCollider&>(read).GetTerrainData()) << swap;
        EXPECT_FALSE(static_cast<TerrainCollider&>(read).GetCreateTreeColliders()) << swap;
    }
}

TEST_F(TerrainColliderTest, AColliderThatIsNoUserLosesItsShapeWithTheTerrainData)
{
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0));
    m_Data->RemoveUser(&collider.GetGameObject());
    ASSERT_NE(nullptr, collider.GetShapeIfExists());
    DeleteObjectInternal(m_Data);
    m_Data = nullptr;
    // Its shape read the released field's heights.
    EXPECT_EQ(nullptr, collider.GetShapeIfExists());
    EXPECT_TRUE(std::isnan(GroundAt(10, 10)));
}

TEST_F(TerrainColliderTest, TreesStandAsUprightCapsulesOfTheirScaledPrototype)
{
    Transform& prefab = m_Objects->Make("Tree");
    CapsuleCollider& capsule =
        *static_cast<CapsuleCollider*>(AddComponent(prefab.GetGameObject(), ClassID(CapsuleCollider)));
    capsule.SetHeight(2);
    capsule.SetRadius(0.5f);
    capsule.SetCenter(Vector3f(0.25f, 1, 0.5f));
    TerrainCollider& collider = MakeTerrain(Vector3f(100, 0, 0));
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    trees.GetTreePrototypes().push_back({&prefab.GetGameObject(), 1});
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.5f, 0.25f);
    tree.widthScale = -2;
    tree.heightScale = 1.5f;
    trees.GetInstances().push_back(tree);
    tree.index = 3; // no such prototype
    trees.GetInstances().push_back(tree);

    ScopedLogCatcher log;
    collider.Create(nullptr);
    EXPECT_TRUE(log.Contains("Prototype for tree missing."));
    ASSERT_EQ(1u, collider.GetTreeColliders().size());
    KitShape& shape = *collider.GetTreeColliders()[0];
    EXPECT_EQ(kKitShapeCapsule, shape.GetType());
    EXPECT_EQ(&collider, shape.GetUserData());
    // Height 2 * 1.5 = 3, radius 0.5 * 2 = 1: the caps' centres 1 apart. The centre's x and z mirror.
    const KitVec3 at = shape.GetActor().GetGlobalPosition();
    EXPECT_FLOAT_EQ(100 + 32 - 0.5f, at.x);
    EXPECT_FLOAT_EQ(10 + 1.5f, at.y);
    EXPECT_FLOAT_EQ(12 - 1.0f, at.z);
    KitVec3 minimum, maximum;
    shape.GetWorldBounds(minimum, maximum);
    EXPECT_NEAR(3.0f, maximum.y - minimum.y, 1e-3f);
    EXPECT_NEAR(2.0f, maximum.x - minimum.x, 1e-3f);
}

TEST_F(TerrainColliderTest, TheHeightmapDrivesTheKitHeightField)
{
    RestartOnRecordingKit();
    MakeTerrain(Vector3f(0, 0, 0));
    EXPECT_TRUE(
        RecordingKit::Called("SDK.CreateHeightField(rows 33, columns 33, format 1, stride 4, extent 0, "
                             "thickness 0, convex edge 4, flags 0x0)"));
    EXPECT_TRUE(RecordingKit::Called("Shape.HeightField(33x33, height scale 0.000610389, row scale 2, column "
                                     "scale 1.5, high material bits 0, hole material 1, mesh flags 1)"));
    RecordingKit::Calls().clear();
    const float values[6] = {};
    m_Data->GetHeightmap().SetHeights(4, 5, 2, 3, values, false);
    EXPECT_TRUE(RecordingKit::Called("HeightField.ModifySamples(4, 5, 2, 3, 12)"));
    // The collider's shape is made again over the changed field.
    const std::vector<std::string> remade = {RecordingKit::Calls().begin() + 1, RecordingKit::Calls().end()};
    EXPECT_EQ(3u, remade.size());
    EXPECT_NE(std::string::npos, remade.back().find("Shape.HeightField(33x33"));
    RecordingKit::Calls().clear();
    m_Data->GetHeightmap().SetResolution(65);
    EXPECT_TRUE(RecordingKit::Called("HeightField.LoadFromDesc(rows 65, columns 65"));
    DeleteObjectInternal(m_Data);
    m_Data = nullptr;
    EXPECT_TRUE(RecordingKit::Called("SDK.ReleaseHeightField"));
}
} // namespace

namespace
{
// A rubber crate dropped from 8 m on a terrain 20 m square, 2 m high and of 33 x 33 samples (flat at
// 0.25 m, then a plane rising along both axes) comes to sleep on the surface within a bounded number
// of steps.
TEST_F(TerrainColliderTest, ACrateDroppedOnTheTerrainSleepsOnItsSurface)
{
    const int kSide = 33;
    const float kCell = 20.0f / float(kSide - 1);
    for (float rise : {0.0f, 0.006f})
    {
        SCOPED_TRACE(rise == 0.0f ? "flat" : "sloped");
        m_Objects = std::make_unique<ScopedGameObjects>();
        MakeSquareData(kSide, Vector3f(20, 2, 20),
                       [&](int row, int column) { return 0.125f + rise * float(row + column); });
        PhysicMaterial* rubber = MakeRubber();
        PlaceRubberTerrain(Vector3f(-10, 0.005f, -10), rubber);

        Transform& crate = m_Objects->Make("Crate");
        crate.SetPosition(Vector3f(0, 8, 0));
        Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(crate.GetGameObject(), ClassID(Rigidbody)));
        BoxCollider& box =
            *static_cast<BoxCollider*>(AddComponent(crate.GetGameObject(), ClassID(BoxCollider)));
        box.SetMaterial(PPtr<PhysicMaterial>(rubber));
        int steps = 0;
        for (; steps < 500 && !body.IsSleeping(); ++steps)
            Manager().FixedUpdate();
        EXPECT_TRUE(body.IsSleeping()) << "height " << crate.GetPosition().y;
        const Vector3f at = crate.GetPosition();
        const float slope = 2.0f * rise / kCell; // metres up per metre along each axis
        const float surface = 0.005f + 0.25f + slope * (at.x + 10.0f + at.z + 10.0f);
        EXPECT_NEAR(at.y, surface + 0.5f * std::sqrt(1.0f + 2.0f * slope * slope), 0.02f)
            << "at " << at.x << ", " << at.z << " after " << steps << " steps";
        m_Objects.reset();
        DeleteObjectInternal(rubber);
    }
}
} // namespace

namespace
{
// The sample game's terrain: 129 x 129 samples over 6 m by 20 m at (4, 0, -10); its front 9.5 m a gentle
// slope of 2 cm a metre rising along x and against z, behind it the rise along x easing out over 3 m, with
// a flat-topped plateau 8 cm high (level within 0.8 m of (5, -1), easing into the slope over 0.5 m), beside
// the rubber ground box whose top is at height 0. The sample's crate, dropped from 8 m over (5, -1), comes
// to sleep flat on the plateau: with Bullet's bare triangles (no margin) contacts on the many small
// triangles under it jolted it for good.
TEST_F(TerrainColliderTest, TheSampleGamesCrateSleepsFlatOnItsPlateau)
{
    const int kSide = 129;
    const Vector3f size(6, 0.5f, 20), origin(4, 0, -10);
    const float kSlope = 0.02f, kSloped = 9.5f, kLevelling = 3.0f, kTop = 0.08f, kRadius = 0.8f, kEase = 0.5f;
    const Heightmap& heightmap = MakeSquareData(
        kSide, size,
        [&](int row, int column)
        {
            const float x = size.x * float(column) / float(kSide - 1);
            const float z = size.z * float(row) / float(kSide - 1);
            const float level = std::min(1.0f, std::max(0.0f, z - kSloped) / kLevelling);
            const float slope = z <= kSloped ? kSlope * (x + kSloped - z)
                                             : kSlope * x * (1.0f - level * level * (3.0f - 2.0f * level));
            const float distance = std::hypot(x - 1.0f, z - 9.0f);
            float rise = std::clamp((kRadius + kEase - distance) / kEase, 0.0f, 1.0f);
            rise = rise * rise * (3.0f - 2.0f * rise);
            return (slope + (kTop - slope) * rise) / size.y;
        });
    PhysicMaterial* rubber = MakeRubber();
    PlaceRubberTerrain(origin, rubber);
    Transform& ground = m_Objects->Make("Ground");
    ground.SetPosition(Vector3f(-3, -0.5f, 0));
    ground.SetLocalScale(Vector3f(14, 1, 20));
    static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
        ->SetMaterial(PPtr<PhysicMaterial>(rubber));

    Transform& crate = m_Objects->Make("Crate");
    crate.SetPosition(Vector3f(5, 8, -1));
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(crate.GetGameObject(), ClassID(Rigidbody)));
    AddComponent(crate.GetGameObject(), ClassID(BoxCollider));
    int steps = 0;
    float fastestTurn = 0.0f;
    for (; steps < 500 && !body.IsSleeping(); ++steps)
    {
        Manager().FixedUpdate();
        fastestTurn = std::max(fastestTurn, Magnitude(body.GetAngularVelocity()));
    }
    const Vector3f at = crate.GetPosition();
    EXPECT_TRUE(body.IsSleeping()) << "at " << at.x << ", " << at.y << ", " << at.z;
    // Landing flat on the plateau, it is not thrown sideways into a spin (the step that meets the field
    // takes it 19 cm deep).
    EXPECT_LT(fastestTurn, 2.0f);
    EXPECT_GT(RotateVectorByQuaternion(crate.GetRotation(), Vector3f(0, 0, 1)).z, std::cos(0.1f));
    // Level on the level top, its centre half its size over it.
    EXPECT_GT(RotateVectorByQuaternion(crate.GetRotation(), Vector3f(0, 1, 0)).y, std::cos(0.01f));
    const float surface =
        origin.y + heightmap.GetInterpolatedHeight((at.x - origin.x) / size.x, (at.z - origin.z) / size.z);
    EXPECT_NEAR(surface, origin.y + kTop, 0.001f);
    EXPECT_NEAR(at.y, surface + 0.5f, 0.02f)
        << "at " << at.x << ", " << at.z << " after " << steps << " steps";
    m_Objects.reset();
    DeleteObjectInternal(rubber);
}
} // namespace

namespace
{
// A crate landing at 12 m/s moves 24 cm a step, so the step that meets the ground takes it up to that
// deep, on a ground box as on a terrain. On a flat terrain it must come out as from the box: Bullet's
// contacts with the small triangles under the crate spun it (7 rad/s) or let it fall through.
TEST_F(TerrainColliderTest, ACrateLandingDeepInAFlatTerrainComesOutAsFromAGroundBox)
{
    MakeSquareData(65, Vector3f(6, 0.5f, 9.5f), [](int, int) { return 0.0f; });
    PhysicMaterial* rubber = MakeRubber();
    // How deep the crate dropped from `height` went, its fastest turn and where it came to rest.
    struct Landing
    {
        float lowest = 0, fastestTurn = 0, rest = 0;
        bool slept = false;
    };
    // The crate made before the ground meets it with the two in the other order.
    auto land = [&](bool onTerrain, float height, bool crateFirst)
    {
        m_Objects = std::make_unique<ScopedGameObjects>();
        Transform& crate = m_Objects->Make("Crate");
        crate.SetPosition(Vector3f(7, height, -1));
        Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(crate.GetGameObject(), ClassID(Rigidbody)));
        if (crateFirst)
            AddComponent(crate.GetGameObject(), ClassID(BoxCollider));
        if (onTerrain)
            PlaceRubberTerrain(Vector3f(6, 0, -10), rubber);
        else
        {
            Transform& ground = m_Objects->Make("Ground");
            ground.SetPosition(Vector3f(9, -0.5f, -5.25f));
            ground.SetLocalScale(Vector3f(6, 1, 9.5f));
            static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
                ->SetMaterial(PPtr<PhysicMaterial>(rubber));
        }
        if (!crateFirst)
            AddComponent(crate.GetGameObject(), ClassID(BoxCollider));
        Landing landing;
        for (int step = 0; step < 400 && !body.IsSleeping(); ++step)
        {
            Manager().FixedUpdate();
            landing.lowest = std::min(landing.lowest, crate.GetPosition().y - 0.5f);
            landing.fastestTurn = std::max(landing.fastestTurn, Magnitude(body.GetAngularVelocity()));
        }
        landing.rest = crate.GetPosition().y - 0.5f;
        landing.slept = body.IsSleeping();
        m_Objects.reset();
        return landing;
    };
    // Each height meets the ground at another point of a step.
    for (bool crateFirst : {false, true})
        for (float height : {8.0f, 8.05f, 8.1f, 8.15f, 8.2f})
        {
            SCOPED_TRACE(testing::Message()
                         << "dropped from " << height << (crateFirst ? ", made first" : ""));
            const Landing box = land(false, height, crateFirst), terrain = land(true, height, crateFirst);
            EXPECT_NEAR(box.lowest, terrain.lowest, 0.01f);
            EXPECT_LT(terrain.fastestTurn, 0.5f);
            EXPECT_TRUE(terrain.slept);
            EXPECT_NEAR(0.0f, terrain.rest, 0.01f);
        }
    DeleteObjectInternal(rubber);
}
} // namespace
