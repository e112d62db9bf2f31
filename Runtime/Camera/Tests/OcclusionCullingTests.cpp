// Occlusion culling end to end: scene settings read from their serialized form with occlusion data hand
// it to the renderer scene, and a camera's cull keeps the static renderers its cell sees, the dynamic
// ones its frustum sees, and everything in its frustum when it stands outside the data.

#include "Platform/OcclusionKit/Tests/OcclusionTestBlocks.h"
#include "Platform/OcclusionKit/Tests/WalledRoomsFixture.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Two rooms split by a wall at x = 0 over the box from (-10, -10, -10) to (10, 10, 30), baked by our
// writer: the west room sees data object 1, the east room object 0. Object 2, in the west room, names an
// entry past the renderer list.
std::vector<unsigned char> TwoRoomData(bool grid = false)
{
    OcclusionWriterScene rooms;
    if (grid)
    {
        rooms.compressed = true;
        rooms.gridCounts[0] = 4; // voxels 5 wide along x: the east one lies in the east room alone
        rooms.gridCounts[1] = rooms.gridCounts[2] = 1;
    }
    rooms.rooms = {{{-10, -10, -10}, {0, 10, 30}}, {{0, -10, -10}, {10, 10, 30}}};
    rooms.objects = {{{4.5f, -0.5f, 19.5f}, {5.5f, 0.5f, 20.5f}},
                     {{-5.5f, -0.5f, 19.5f}, {-4.5f, 0.5f, 20.5f}},
                     {{-3, -1, 1}, {-2, 1, 2}}};
    rooms.objectUserIndices = {0, 1, 9};
    std::string error;
    std::vector<unsigned char> data = WriteOcclusionData(rooms, error);
    EXPECT_FALSE(data.empty()) << error;
    return data;
}

void PutWord(std::vector<UInt8>& bytes, UInt32 word)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(&word);
    bytes.insert(bytes.end(), p, p + 4);
}

// The settings' serialized form: the data, the query mode, the renderers and the portals.
dynamic_array<UInt8> SettingsStream(const std::vector<unsigned char>& data, UInt32 queryMode,
                                    const std::vector<int>& rendererIDs, const std::vector<int>& portalIDs = {})
{
    std::vector<UInt8> bytes;
    PutWord(bytes, UInt32(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    PutWord(bytes, queryMode);
    PutWord(bytes, UInt32(rendererIDs.size()));
    for (int id : rendererIDs)
    {
        PutWord(bytes, UInt32(id));
        PutWord(bytes, 0);
    }
    PutWord(bytes, UInt32(portalIDs.size()));
    for (int id : portalIDs)
    {
        PutWord(bytes, UInt32(id));
        PutWord(bytes, 0);
    }
    dynamic_array<UInt8> stream(kMemDynamicArray);
    stream.assign(bytes.data(), bytes.data() + bytes.size());
    return stream;
}

class OcclusionCullingTest : public ::testing::Test
{
protected:
    void TearDown() override { GetRendererScene().SetOcclusionDatabase(nullptr, 1); }

    // The names of the renderers the camera sees from the position, sorted.
    std::vector<std::string> SeenFrom(Camera& camera, const Vector3f& position)
    {
        camera.GetGameObject().GetComponent<Transform>().SetPosition(position);
        camera.Cull();
        std::vector<std::string> names;
        for (const VisibleNode& node : camera.GetVisibleNodes())
            names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject().GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Settings read with the data and the renderers, loaded, and the scene's static part rebuilt.
    static SceneSettings& LoadSettings(ScopedObject& object, const std::vector<unsigned char>& data,
                                       const std::vector<int>& rendererIDs, UInt32 queryMode = 1)
    {
        SceneSettings& settings = static_cast<SceneSettings&>(*object);
        ReadObjectFromVector(&settings, SettingsStream(data, queryMode, rendererIDs));
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        GetRendererScene().ApplyPendingChanges();
        return settings;
    }

    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};
} // namespace

TEST_F(OcclusionCullingTest, ACameraSeesWhatItsCellSeesAndItsFrustumTheRest)
{
    TestRenderer& east = MakeSceneRenderer(m_Objects, "East", Vector3f(5, 0, 20));
    TestRenderer& west = MakeSceneRenderer(m_Objects, "West", Vector3f(-5, 0, 20));
    MakeSceneRenderer(m_Objects, "Dynamic", Vector3f(0, 0, 20));
    Camera& camera = MakeCamera(m_Objects, "Camera");

    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& settings = LoadSettings(object, TwoRoomData(), {east.GetInstanceID(), west.GetInstanceID()});
    ASSERT_NE(settings.GetOcclusionData(), nullptr);
    ASSERT_TRUE(GetRendererScene().HasOcclusionQuery());
    EXPECT_EQ(GetRendererScene().GetStaticNodeCount(), 3); // the third names no renderer: an empty slot

    using Names = std::vector<std::string>;
    EXPECT_EQ(SeenFrom(camera, Vector3f(-1, 0, 0)), (Names{"Dynamic", "West"}));
    EXPECT_EQ(SeenFrom(camera, Vector3f(1, 0, 0)), (Names{"Dynamic", "East"}));
    // Outside the data the query lists every object: the frustum alone decides.
    EXPECT_EQ(SeenFrom(camera, Vector3f(0, 0, -40)), (Names{"Dynamic", "East", "West"}));
    // A camera without occlusion culling ignores the data.
    camera.SetUseOcclusionCulling(false);
    EXPECT_EQ(SeenFrom(camera, Vector3f(-1, 0, 0)), (Names{"Dynamic", "East", "West"}));
    camera.SetUseOcclusionCulling(true);

    // Unreadable data leaves frustum culling.
    std::vector<unsigned char> cut = TwoRoomData();
    cut.resize(cut.size() / 2);
    ReadObjectFromVector(&settings, SettingsStream(cut, 1, {east.GetInstanceID(), west.GetInstanceID()}));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    GetRendererScene().ApplyPendingChanges();
    EXPECT_FALSE(GetRendererScene().HasOcclusionQuery());
    EXPECT_EQ(SeenFrom(camera, Vector3f(-1, 0, 0)), (Names{"Dynamic", "East", "West"}));
}

// With a visible-space grid in the data, dynamic renderers in a room the camera's room does not reach
// are culled too; the camera outside the data sees its whole frustum.
TEST_F(OcclusionCullingTest, TheGridCullsDynamicRenderersInUnreachedRooms)
{
    TestRenderer& east = MakeSceneRenderer(m_Objects, "East", Vector3f(5, 0, 20));
    TestRenderer& west = MakeSceneRenderer(m_Objects, "West", Vector3f(-5, 0, 20));
    MakeSceneRenderer(m_Objects, "DynamicEast", Vector3f(7.5f, 0, 20));
    Camera& camera = MakeCamera(m_Objects, "Camera");
    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    LoadSettings(object, TwoRoomData(true), {east.GetInstanceID(), west.GetInstanceID()});
    using Names = std::vector<std::string>;
    EXPECT_EQ(SeenFrom(camera, Vector3f(-1, 0, 0)), (Names{"West"}));
    EXPECT_EQ(SeenFrom(camera, Vector3f(1, 0, 0)), (Names{"DynamicEast", "East"}));
    EXPECT_EQ(SeenFrom(camera, Vector3f(0, 0, -40)), (Names{"DynamicEast", "East", "West"}));
}

// A level's renderers reach the scene through the frame's renderer update, which comes after the
// frame's first rebuild of the static part (the first level is woken without one in between): the
// listed cube must still take its static slot, so that its cell's row culls it. As a dynamic renderer
// only a grid or the portal walk's depth would hide it. The walled rooms in each bake, the camera looking
// along +x from the west room, then from the east room, then from the west again.
TEST_F(OcclusionCullingTest, ALevelsStaticRenderersAreCulledByTheirCellsRows)
{
    for (const occlusiontest::WalledRoomsBake& bake : occlusiontest::kWalledRoomsBakes)
    {
        std::string error;
        const std::vector<unsigned char> data = occlusiontest::BakeWalledRooms(bake, error);
        ASSERT_FALSE(data.empty()) << error;

        ScopedGameObjects objects;
        TestRenderer& cube = MakeRenderer(objects, "Cube"); // woken, waiting for the renderer update
        cube.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(15, 2, 5));
        Camera& camera = MakeCamera(objects, "Camera");
        camera.GetGameObject().GetComponent<Transform>().SetRotation(
            EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
        ScopedObject object(Object::Produce(ClassID(SceneSettings)));
        LoadSettings(object, data, {cube.GetInstanceID()}, bake.queryMode); // the frame's rebuild
        UpdateAllRenderers();                                               // the frame's renderer update

        using Names = std::vector<std::string>;
        EXPECT_EQ(SeenFrom(camera, Vector3f(2, 2, 5)), Names{}) << bake.keywords << "mode " << bake.queryMode;
        EXPECT_EQ(SeenFrom(camera, Vector3f(12, 2, 5)), Names{"Cube"})
            << bake.keywords << "mode " << bake.queryMode;
        EXPECT_EQ(SeenFrom(camera, Vector3f(2, 2, 5)), Names{}) << bake.keywords << "mode " << bake.queryMode;
    }
}

// Two rooms joined by a door (the settings' first portal) on the wall at x = 0, which lies on the cell
// tree's midpoint, baked with portal data and queried by the portal walk: a closed door hides the east
// room's static renderer and, through the depth buffer the walk leaves, its dynamic one; opening the
// door shows both.
TEST_F(OcclusionCullingTest, AClosedDoorHidesTheRoomBehindItUntilItOpens)
{
    OcclusionWriterScene rooms;
    std::string error;
    ASSERT_TRUE(ReadOcclusionWriterScene("portals yes\nbounds yes\n"
                                         "room -16 -10 -10 0 10 30\nroom 0 -10 -10 16 10 30\n"
                                         "doorway 0 1 door 2\n" // the entry after the two renderers
                                         "object 0 4.5 -0.5 9.5 5.5 0.5 10.5\nobject 1 -5.5 -0.5 9.5 -4.5 0.5 10.5\n",
                                         rooms, error))
        << error;
    const std::vector<unsigned char> data = WriteOcclusionData(rooms, error);
    ASSERT_FALSE(data.empty()) << error;

    TestRenderer& east = MakeSceneRenderer(m_Objects, "East", Vector3f(5, 0, 10));
    TestRenderer& west = MakeSceneRenderer(m_Objects, "West", Vector3f(-5, 0, 10));
    MakeSceneRenderer(m_Objects, "DynamicEast", Vector3f(8, 0, 10));
    OcclusionPortal& door = *static_cast<OcclusionPortal*>(
        AddComponent(m_Objects.Make("Door").GetGameObject(), ClassID(OcclusionPortal)));
    door.SetOpen(false);
    // Facing the door along +x from the west room: the west room's depth ends at the wall.
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& settings = static_cast<SceneSettings&>(*object);
    ReadObjectFromVector(&settings, SettingsStream(data, 2, {east.GetInstanceID(), west.GetInstanceID()},
                                                   {door.GetInstanceID()}));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    GetRendererScene().ApplyPendingChanges();
    ASSERT_TRUE(GetRendererScene().HasOcclusionQuery());

    using Names = std::vector<std::string>;
    EXPECT_EQ(SeenFrom(camera, Vector3f(-12, 0, 10)), (Names{"West"}));
    door.SetOpen(true);
    EXPECT_EQ(SeenFrom(camera, Vector3f(-12, 0, 10)), (Names{"DynamicEast", "East", "West"}));
}

// The culling matrix is the camera's own, whose clip depth runs from -w to w: what lies just past the near
// plane (here 2 to 4 units ahead) is as visible through the rooms' data as further away.
TEST_F(OcclusionCullingTest, WhatLiesJustPastTheNearPlaneIsSeen)
{
    OcclusionWriterScene rooms;
    std::string error;
    ASSERT_TRUE(ReadOcclusionWriterScene("portals yes\nbounds yes\n"
                                         "room -16 -10 -10 0 10 30\nroom 0 -10 -10 16 10 30\n"
                                         "doorway 0 1\n"
                                         "object 0 -9.5 -0.5 9.5 -8.5 0.5 10.5\n",
                                         rooms, error))
        << error;
    const std::vector<unsigned char> data = WriteOcclusionData(rooms, error);
    ASSERT_FALSE(data.empty()) << error;
    TestRenderer& near = MakeSceneRenderer(m_Objects, "NearStatic", Vector3f(-9, 0, 10));
    MakeSceneRenderer(m_Objects, "NearDynamic", Vector3f(-9, 1.5f, 10));
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetNear(2.0f);
    camera.GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& settings = static_cast<SceneSettings&>(*object);
    ReadObjectFromVector(&settings, SettingsStream(data, 2, {near.GetInstanceID()}));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    GetRendererScene().ApplyPendingChanges();
    ASSERT_TRUE(GetRendererScene().HasOcclusionQuery());
    EXPECT_EQ(SeenFrom(camera, Vector3f(-12, 0, 10)), (std::vector<std::string>{"NearDynamic", "NearStatic"}));
}

// Settings that go away take their data out of the renderer scene.
TEST_F(OcclusionCullingTest, DestroyedSettingsLeaveTheSceneWithoutData)
{
    TestRenderer& east = MakeSceneRenderer(m_Objects, "East", Vector3f(5, 0, 20));
    {
        ScopedObject object(Object::Produce(ClassID(SceneSettings)));
        SceneSettings& settings = static_cast<SceneSettings&>(*object);
        ReadObjectFromVector(&settings, SettingsStream(TwoRoomData(), 1, {east.GetInstanceID()}));
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        GetRendererScene().ApplyPendingChanges();
        EXPECT_TRUE(GetRendererScene().HasOcclusionQuery());
    }
    GetRendererScene().ApplyPendingChanges();
    EXPECT_FALSE(GetRendererScene().HasOcclusionQuery());
    EXPECT_EQ(GetRendererScene().GetStaticNodeCount(), 0);
}

// Portals of the data learn their index when the scene sets the data up and tell it their state for
// culling from then on: an inactive portal counts as open, and waking up active tells the scene its flag.
TEST_F(OcclusionCullingTest, PortalsTellTheSceneTheirStateForCulling)
{
    // The test block's portals name entries 10 and 11, that is portal entries 0 and 1 after ten renderers.
    OcclusionPortal& front = *static_cast<OcclusionPortal*>(
        AddComponent(m_Objects.Make("Front").GetGameObject(), ClassID(OcclusionPortal)));
    OcclusionPortal& back = *static_cast<OcclusionPortal*>(
        AddComponent(m_Objects.Make("Back").GetGameObject(), ClassID(OcclusionPortal)));
    OcclusionPortal& loose = *static_cast<OcclusionPortal*>(
        AddComponent(m_Objects.Make("Loose").GetGameObject(), ClassID(OcclusionPortal)));
    back.SetOpen(false);
    EXPECT_EQ(back.GetPortalIndex(), -1);

    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& settings = static_cast<SceneSettings&>(*object);
    ReadObjectFromVector(&settings, SettingsStream(occlusiontest::BlockBuilder().Bytes(), 1, std::vector<int>(10, 0),
                                                   {front.GetInstanceID(), back.GetInstanceID()}));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingChanges();
    EXPECT_EQ(front.GetPortalIndex(), 0);
    EXPECT_EQ(back.GetPortalIndex(), 1);
    EXPECT_TRUE(scene.IsPortalOpen(0));
    EXPECT_FALSE(scene.IsPortalOpen(1));

    back.SetOpen(true);
    EXPECT_TRUE(scene.IsPortalOpen(1));
    // Closing an inactive portal stores the flag but leaves the scene's portal open until it wakes up.
    front.GetGameObject().Deactivate();
    EXPECT_TRUE(scene.IsPortalOpen(0));
    front.SetOpen(false);
    EXPECT_FALSE(front.GetOpen());
    EXPECT_TRUE(scene.IsPortalOpen(0));
    front.GetGameObject().Activate();
    EXPECT_FALSE(scene.IsPortalOpen(0));
    // A portal outside the data only stores its flag.
    loose.SetOpen(false);
    EXPECT_FALSE(loose.GetOpen());
    EXPECT_TRUE(scene.IsPortalOpen(1));
}

// The area's stream in both byte orders, and data that names its resolution by the older name.
TEST_F(OcclusionCullingTest, AreasRoundTripAndReadTheirOlderResolutionName)
{
    ScopedObject object(Object::Produce(ClassID(OcclusionArea)));
    OcclusionArea& area = static_cast<OcclusionArea&>(*object);
    EXPECT_TRUE(area.IsViewVolume() && area.IsTargetVolume());
    EXPECT_EQ(area.GetSize(), Vector3f(1, 1, 1));
    area.SetCenter(Vector3f(1, 2, 3));
    area.SetSize(Vector3f(4, 5, 6));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(area, &bytes);
    // The game object handle, two vectors, two flags aligned to four, the resolution.
    EXPECT_EQ(bytes.size(), 8u + 24u + 4u + 4u);

    ScopedObject swappedObject(Object::Produce(ClassID(OcclusionArea)));
    OcclusionArea& fromSwapped = static_cast<OcclusionArea&>(*swappedObject);
    ReadSwappedObject(fromSwapped, WriteSwappedObject(area));
    dynamic_array<UInt8> rewritten(kMemDynamicArray);
    WriteObjectToVector(fromSwapped, &rewritten);
    EXPECT_EQ(StreamBytes(rewritten), StreamBytes(bytes));

    TypeTree tree;
    GenerateTypeTree(area, tree);
    FindByPath(tree, "m_TargetResolution")->m_Name = "m_Resolution";
    std::memcpy(&bytes[bytes.size() - 4], "\x07\0\0\0", 4);
    ScopedObject oldObject(Object::Produce(ClassID(OcclusionArea)));
    OcclusionArea& old = static_cast<OcclusionArea&>(*oldObject);
    SafeReadObject(old, tree, bytes, 0);
    EXPECT_EQ(old.GetTargetResolution(), 7);
    EXPECT_EQ(old.GetCenter(), Vector3f(1, 2, 3));
}

// A portal's stream: its flag aligned to four, then centre and size, in both byte orders.
TEST_F(OcclusionCullingTest, PortalsRoundTripInBothByteOrders)
{
    ScopedObject object(Object::Produce(ClassID(OcclusionPortal)));
    OcclusionPortal& portal = static_cast<OcclusionPortal&>(*object);
    EXPECT_TRUE(portal.GetOpen());
    EXPECT_EQ(portal.GetSize(), Vector3f(1, 1, 1));
    portal.SetOpen(false);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(portal, &bytes);
    ASSERT_EQ(bytes.size(), 8u + 4u + 24u);
    EXPECT_EQ(bytes[8], 0);

    ScopedObject swappedObject(Object::Produce(ClassID(OcclusionPortal)));
    OcclusionPortal& fromSwapped = static_cast<OcclusionPortal&>(*swappedObject);
    ReadSwappedObject(fromSwapped, WriteSwappedObject(portal));
    EXPECT_FALSE(fromSwapped.GetOpen());
    dynamic_array<UInt8> rewritten(kMemDynamicArray);
    WriteObjectToVector(fromSwapped, &rewritten);
    EXPECT_EQ(StreamBytes(rewritten), StreamBytes(bytes));
}
