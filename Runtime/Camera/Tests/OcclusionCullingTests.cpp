// Occlusion culling end to end: scene settings read from their serialized form with occlusion data hand
// it to the renderer scene, and a camera's cull keeps the static renderers its cell sees, the dynamic
// ones its frustum sees, and everything in its frustum when it stands outside the data.

#include "Platform/OcclusionKit/Tests/PackedStreamWriter.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Two cells split at x = 0 over the box from (-10, -10, -10) to (10, 10, 30): the low cell sees data
// object 1, the high cell object 0. Object 2 is in no column and names an entry past the renderer list.
std::vector<unsigned char> TwoRoomData()
{
    occlusiontest::StreamDescription rooms;
    rooms.objectToColumn = {1, 0, -1};
    rooms.objectIndexMap = {0, 1, 9};
    const float bounds[6] = {-10, -10, -10, 10, 10, 30};
    std::copy(bounds, bounds + 6, rooms.bounds);
    rooms.split = 0.0f;
    return occlusiontest::Stream(rooms);
}

void PutWord(std::vector<UInt8>& bytes, UInt32 word)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(&word);
    bytes.insert(bytes.end(), p, p + 4);
}

// The settings' serialized form: the data, the query mode, the renderers and no portals.
dynamic_array<UInt8> SettingsStream(const std::vector<unsigned char>& data, UInt32 queryMode,
                                    const std::vector<int>& rendererIDs)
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
    PutWord(bytes, 0);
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
    SceneSettings& settings = static_cast<SceneSettings&>(*object);
    ReadObjectFromVector(&settings, SettingsStream(TwoRoomData(), 1, {east.GetInstanceID(), west.GetInstanceID()}));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(settings.GetOcclusionData(), nullptr);
    GetRendererScene().ApplyPendingChanges();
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
