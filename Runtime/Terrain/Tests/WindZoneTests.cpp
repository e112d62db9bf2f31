// Wind zones: the wind each blows on a box (directional, spherical, the pulse) and the manager's sum, the
// stored fields in both byte orders, and trees taking the wind into their mesh renderer's property block.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

#include <cmath>

namespace
{
// The manager's wind is at the level's time: a fresh time manager's, 0.
class WindZoneTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        TerrainTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
    }

    WindZone& MakeZone(int mode, const Vector3f& position)
    {
        Transform& transform = m_Objects->Make("Wind");
        transform.SetPosition(position);
        WindZone& zone = *static_cast<WindZone*>(AddComponent(transform.GetGameObject(), ClassID(WindZone)));
        zone.SetMode(mode);
        return zone;
    }

    Object* m_Time = nullptr;
};

void ExpectWind(const Vector4f& wind, float x, float y, float z, float w)
{
    EXPECT_NEAR(wind.x, x, 1e-5f);
    EXPECT_NEAR(wind.y, y, 1e-5f);
    EXPECT_NEAR(wind.z, z, 1e-5f);
    EXPECT_NEAR(wind.w, w, 1e-5f);
}

const AABB kUnitBoxAtOrigin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST_F(WindZoneTest, DirectionalWindFollowsTheForwardAxisWithThePulse)
{
    EXPECT_TRUE(WindManager::Get().GetZones().empty());
    ExpectWind(WindManager::Get().ComputeWindForce(kUnitBoxAtOrigin), 0, 0, 0, 0);

    WindZone& zone = MakeZone(0, Vector3f(50, 7, -3));
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(0.5f);
    // At time 0 on a box at the origin the three waves are all at their crest: 0.999 of the magnitude.
    const float pulse = 1.0f + 0.999f * 0.5f;
    ExpectWind(zone.ComputeWindForce(kUnitBoxAtOrigin, 0.0f), 0, 0, 2.0f * pulse, 0.5f * pulse);

    // Turned to face +x, at a time and place where the phase is 2: p = 0.01 * 50 * pi + 0.1 * (x + z).
    zone.GetGameObject().GetComponent<Transform>().SetRotation(
        Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    const float time = 40.0f / 3.14159265f;
    const AABB box(Vector3f(10, 4, 5), Vector3f(1, 2, 1));
    const float p = 0.01f * (time * 3.14159265f) + 0.1f * 10.0f + 0.1f * 5.0f;
    const float q = (std::cos(p) + std::cos(0.375f * p) + std::cos(0.05f * p)) * 0.333f;
    const float turned = 1.0f + q * 0.5f;
    ExpectWind(zone.ComputeWindForce(box, time), 2.0f * turned, 0, 0, 0.5f * turned);

    // The manager adds the zones up; a disabled zone is out of it.
    WindZone& second = MakeZone(0, Vector3f(0, 0, 0));
    second.SetWindPulseMagnitude(0.0f);
    zone.SetWindPulseMagnitude(0.0f);
    ExpectWind(WindManager::Get().ComputeWindForce(box), 2.0f, 0, 1.0f, 1.5f);
    zone.SetEnabled(false);
    ExpectWind(WindManager::Get().ComputeWindForce(box), 0, 0, 1.0f, 1.0f);
}

TEST_F(WindZoneTest, SphericalWindFadesToNothingAtTheRadius)
{
    WindZone& zone = MakeZone(1, Vector3f(0, 0, 0));
    zone.SetRadius(4.0f);
    zone.SetWindPulseMagnitude(0.0f);
    // A box touching the radius: nothing.
    ExpectWind(zone.ComputeWindForce(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), 3.0f), 0, 0, 0, 0);
    // Halfway in (squared distance 4 of 16): three quarters, outward from the zone through the sample
    // point, which stands half the box's half height above its centre.
    const Vector4f half = zone.ComputeWindForce(AABB(Vector3f(3, -2, 0), Vector3f(1, 4, 1)), 3.0f);
    ExpectWind(half, 0.75f, 0, 0, 0.75f);
    // A box holding the zone's position gets the whole pulse.
    const Vector4f inside = zone.ComputeWindForce(AABB(Vector3f(0, 1, 3), Vector3f(1, 2, 4)), 3.0f);
    ExpectWind(inside, 0, 2.0f / std::sqrt(13.0f), 3.0f / std::sqrt(13.0f), 1.0f);
    // A sample point on the zone's position blows nowhere, yet keeps the turbulence.
    ExpectWind(zone.ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)), 3.0f), 0, 0, 0, 1.0f);

    // Without a positive radius the zone reaches nothing, and no NaN gets into the sum.
    for (float radius : {0.0f, -1.0f})
    {
        zone.SetRadius(radius);
        ExpectWind(zone.ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0.0f), 0, 0, 0, 0);
    }
}

TEST_F(WindZoneTest, StoredFieldsRoundTripInBothByteOrders)
{
    WindZone& written = MakeZone(1, Vector3f(0, 0, 0));
    written.SetRadius(-1.0f);
    written.SetWindMain(2.5f);
    written.SetWindTurbulence(0.25f);
    written.SetWindPulseMagnitude(4.0f);
    written.SetWindPulseFrequency(0.125f);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(written, &bytes);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        WindZone& read = MakeZone(0, Vector3f(0, 0, 0));
        if (swapped)
            ReadSwappedObject(read, WriteSwappedObject(written));
        else
            ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(read.GetMode(), 1);
        EXPECT_EQ(read.GetRadius(), -1.0f);
        EXPECT_EQ(read.GetWindMain(), 2.5f);
        EXPECT_EQ(read.GetWindTurbulence(), 0.25f);
        EXPECT_EQ(read.GetWindPulseMagnitude(), 4.0f);
        EXPECT_EQ(read.GetWindPulseFrequency(), 0.125f);
    }
}

TEST_F(WindZoneTest, ATreeWritesOnlyTheWindIntoItsMeshRenderersBlock)
{
    const float stale[4] = {9, 9, 9, 9};
    // Without a mesh renderer (a skinned one only) nothing is touched.
    Transform& skinned = m_Objects->Make("Skinned Tree");
    auto& skin = *static_cast<Renderer*>(AddComponent(skinned.GetGameObject(), ClassID(SkinnedMeshRenderer)));
    skin.GetPropertyBlock().AddVector(MakeFastPropertyName("_Color"), stale);
    Component& skinnedTree = *AddComponent(skinned.GetGameObject(), ClassID(Tree));
    EXPECT_NE(skinned.GetGameObject().GetSupportedMessages() & 0x10, 0u);
    skinnedTree.SendMessage(kOnWillRenderObject);
    EXPECT_EQ(skin.GetPropertyBlock().GetProperties().size(), 1u);

    Transform& meshTree = m_Objects->Make("Mesh Tree");
    auto& renderer = *static_cast<Renderer*>(AddComponent(meshTree.GetGameObject(), ClassID(MeshRenderer)));
    renderer.GetPropertyBlock().AddVector(MakeFastPropertyName("_Color"), stale);
    Component& tree = *AddComponent(meshTree.GetGameObject(), ClassID(Tree));
    // With no zone the wind is zero; with a steady zone along +z it is (0, 0, 1, 1).
    for (bool windy : {false, true})
    {
        if (windy)
            MakeZone(0, Vector3f(0, 0, 0)).SetWindPulseMagnitude(0.0f);
        tree.SendMessage(kOnWillRenderObject);
        const MaterialPropertyBlock& block = renderer.GetPropertyBlock();
        ASSERT_EQ(block.GetProperties().size(), 1u);
        EXPECT_EQ(block.GetProperties()[0].name, MakeFastPropertyName("_Wind"));
        ASSERT_EQ(block.GetBuffer().size(), 4u);
        const float expected = windy ? 1.0f : 0.0f;
        EXPECT_EQ(block.GetBuffer()[0], 0.0f);
        EXPECT_EQ(block.GetBuffer()[1], 0.0f);
        EXPECT_EQ(block.GetBuffer()[2], expected);
        EXPECT_EQ(block.GetBuffer()[3], expected);
    }
}
} // namespace
