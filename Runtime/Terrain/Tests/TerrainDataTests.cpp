// The terrain data: its users and the OnTerrainChanged messages they get, and its stored form (fields in
// order, a round trip through the native and the byte-swapped reader, the alignment after the byte and
// height arrays, the version-1 detail prototypes).

#include "Runtime/Animation/Tests/StreamByteSwapper.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// Checks a terrain data from two sides. For messages, listener components on the user game objects
// append what they receive to one static list that outlives a test, so a test clears it just
// before the call it measures. For storage, an object is written to bytes and its type tree
// generated; the bytes are then read back natively, byte-swapped or against that tree, or compared
// with offsets added up by hand. FillTerrainData supplies the same object to the round-trip and
// the damaged-word tests, so its values are tied to numbers expected in both.
enum
{
    CLASS_TerrainListener = 16 // an ID the player leaves free
};

// Records the OnTerrainChanged values its game object receives, and may act on each.
class TerrainListener : public Component
{
    REGISTER_DERIVED_CLASS(TerrainListener, Component)
public:
    TerrainListener(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The handler is registered for this class ID, which is what makes the cast from the
        // untyped receiver valid.
        GameObject::RegisterMessageHandler(
            ClassID(TerrainListener), kOnTerrainChanged,
            [](void* receiver, int, MessageData& data) {
                TerrainListener& listener = *static_cast<TerrainListener*>(receiver);
                // Recorded before the callback runs, so the list keeps the order of delivery
                // whatever the callback does to the users.
                Received().push_back({listener.GetGameObject().GetInstanceID(), data.GetInt()});
                if (listener.m_OnChanged)
                    listener.m_OnChanged();
            },
            kOnTerrainChanged.argumentType);
    }
    struct Message
    {
        int user;
        int flags;
        // Lets EXPECT_EQ compare whole message lists, so a missing, extra or reordered message
        // fails the test.
        bool operator==(const Message&) const = default;
    };
    static std::vector<Message>& Received()
    {
        static std::vector<Message> s_Received;
        return s_Received;
    }

    // Empty unless a test sets it, hence the check before the call: calling an empty std::function
    // throws. It runs for each message, also for kTerrainDataDestroyed when the terrain data is
    // deleted at the end of a test, so whatever it captures by reference must live until then.
    std::function<void()> m_OnChanged;

protected:
    ~TerrainListener() override = default;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(TerrainListener, &TerrainListener::InitializeClass, nullptr, nullptr)

namespace
{
void RecordTerrainTestClasses()
{
    RegisterClass_TerrainListener();
}
RECORD_TEST_CLASSES(RecordTerrainTestClasses);

typedef TerrainListener::Message Message;

// Steps along the child list from its start. The index is not checked, so it must be below the
// number of children.
TypeTree& Child(TypeTree& node, int index)
{
    return *std::next(node.m_Children.begin(), index);
}

class TerrainDataTest : public TerrainTest
{
protected:
    // The game object is made by m_Objects, which TearDown resets only after the test body has
    // ended and its ScopedObject has deleted the terrain data. The users therefore still exist
    // when the destruction message goes out.
    GameObject& MakeUser(const char* name)
    {
        GameObject& user = m_Objects->Make(name).GetGameObject();
        AddComponent(user, ClassID(TerrainListener));
        return user;
    }
};

TEST_F(TerrainDataTest, UsersAreASetOfInstanceIDs)
{
    ScopedObject object(NewTerrainData());
    TerrainData& data = static_cast<TerrainData&>(*object);
    GameObject& user = MakeUser("User");
    data.AddUser(&user);
    data.AddUser(&user);
    // A null user is not ignored: it is stored as the ID 0. With the repeated user counted once,
    // the set holds two entries.
    data.AddUser(nullptr);
    EXPECT_EQ((std::set<int>{0, user.GetInstanceID()}), data.GetUsers());
    EXPECT_TRUE(data.HasUser(nullptr));
    // This object was never added, so removing it must leave both entries in place.
    data.RemoveUser(&MakeUser("Stranger"));
    EXPECT_EQ(2u, data.GetUsers().size());
    data.RemoveUser(nullptr);
    EXPECT_EQ(std::set<int>{user.GetInstanceID()}, data.GetUsers());
}

TEST_F(TerrainDataTest, UsersHearOfChangesInIDOrderAndAGoneUserIsSkipped)
{
    ScopedObject object(NewTerrainData());
    TerrainData& data = static_cast<TerrainData&>(*object);
    GameObject& first = MakeUser("First");
    GameObject& gone = MakeUser("Gone");
    GameObject& last = MakeUser("Last");
    // Added in the reverse of the order they were made in, so the order of adding and the ID order
    // are not the same by construction.
    for (GameObject* user : {&last, &gone, &first})
        data.AddUser(user);
    // Read now, because the reference dangles once the object is destroyed.
    const int goneID = gone.GetInstanceID();
    DestroyObjectHighLevel(&gone);
    // A receiver that drops every user meanwhile changes nothing of this walk.
    first.GetComponent<TerrainListener>().m_OnChanged = [&] { data.RemoveUser(&last); };
    // Sorted here rather than assuming that later objects get higher IDs. If the first user has
    // the lower ID, it removes the last one before that one's turn, and the last must still get
    // its message.
    std::vector<int> ids = {first.GetInstanceID(), last.GetInstanceID()};
    std::sort(ids.begin(), ids.end());

    TerrainListener::Received().clear();
    data.UpdateUsers(kTreesChanged);
    EXPECT_EQ((std::vector<Message>{{ids[0], kTreesChanged}, {ids[1], kTreesChanged}}), TerrainListener::Received());
    // Skipping a destroyed user does not remove it: its ID stays in the set after the walk.
    EXPECT_TRUE(data.GetUsers().count(goneID) == 1);
}

TEST_F(TerrainDataTest, WakingSendsDataReloadedTwiceAndDestructionSendsDestroyedFirst)
{
    // Held by a plain pointer, not a ScopedObject, because the test deletes the object itself
    // further down and a scope would delete it a second time.
    TerrainData* data = NewTerrainData();
    GameObject& user = MakeUser("User");
    data->AddUser(&user);
    const int id = user.GetInstanceID();
    TerrainListener::Received().clear();
    data->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<Message>{{id, kDataReloaded}, {id, kDataReloaded}}), TerrainListener::Received());

    // The message comes while the members are whole: the receiver still reads the heightmap.
    int widthSeen = 0;
    user.GetComponent<TerrainListener>().m_OnChanged = [&] { widthSeen = data->GetHeightmap().GetWidth(); };
    TerrainListener::Received().clear();
    DeleteObjectInternal(data);
    EXPECT_EQ((std::vector<Message>{{id, kTerrainDataDestroyed}}), TerrainListener::Received());
    // NewTerrainData's default resolution of 0 gives 33 samples a side. widthSeen started at 0, so
    // 33 also proves that the callback ran.
    EXPECT_EQ(33, widthSeen);
}

// A terrain data with every stored field away from its default.
void FillTerrainData(TerrainData& data, GameObject& prefab, Texture2D& texture)
{
    data.SetName("Ground");
    std::vector<SplatPrototype> splats(2);
    splats[0].texture = splats[1].texture = &texture;
    splats[1].tileOffset = Vector2f(0.25f, -3.0f);
    // Both resolutions are 16, and the damaged-word test recognises their words by that value.
    // Changing either here means changing the comparison there.
    data.GetSplatDatabase().SetBaseMapResolution(16);
    data.GetSplatDatabase().SetAlphamapResolution(16);
    data.GetSplatDatabase().SetSplatPrototypes(splats);

    DetailDatabase& details = data.GetDetailDatabase();
    details.GetPatches().resize(1);
    DetailPatch& patch = details.GetPatches()[0];
    patch.bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    // Five and two bytes are deliberately no multiples of four, so the stored patch contains
    // padding after both arrays.
    patch.layerIndices = {1, 2, 3, 4, 5};
    patch.numberOfObjects = {9, 8};
    details.GetDetailPrototypes().resize(1);
    details.GetDetailPrototypes()[0].prototype = &prefab;
    details.GetDetailPrototypes()[0].usePrototypeMesh = 1;
    details.GetDetailPrototypes()[0].dryColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);

    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().push_back({&prefab, 0.75f});
    TreeInstance tree;
    // Powers of two are exact in a float, so the value read back can be compared with EXPECT_EQ.
    tree.position = Vector3f(0.5f, 0.25f, 0.125f);
    // Four different bytes: a reader that took the colour for one 32-bit word and swapped it would
    // turn 1, 2, 3, 4 into 4, 3, 2, 1, and the later check for a blue of 3 would fail.
    tree.color = ColorRGBA32(1, 2, 3, 4);
    tree.index = 0;
    trees.GetInstances().push_back(tree);

    Heightmap& heightmap = data.GetHeightmap();
    const float raised[3] = {0.25f, 0.5f, 1.0f};
    // Sets the samples (4, 7), (5, 7) and (6, 7); the last, 1.0, is the full height that the round
    // trip reads back as 20.
    heightmap.SetHeights(4, 7, 3, 1, raised, false);
    // 33 samples span 32 steps, so the scale becomes 64 / 32 = 2 in x and 96 / 32 = 3 in z, while
    // y keeps the full height of 20.
    heightmap.SetSize(Vector3f(64, 20, 96));
}

TEST_F(TerrainDataTest, StoredFieldsInOrder)
{
    ScopedObject data(NewTerrainData());
    TypeTree tree;
    GenerateTypeTree(*data, tree);
    auto childNames = [](const TypeTree& node) {
        std::vector<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.push_back(child.m_Name + ":" + child.m_Type);
        return names;
    };
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "m_SplatDatabase:SplatDatabase",
                                        "m_DetailDatabase:DetailDatabase", "m_Heightmap:Heightmap"}),
              childNames(tree));
    EXPECT_EQ((std::vector<std::string>{"m_Patches:vector", "m_DetailPrototypes:vector", "m_PatchCount:int",
                                        "m_PatchSamples:int", "m_RandomRotations:vector",
                                        "WavingGrassTint:ColorRGBA", "m_WavingGrassStrength:float",
                                        "m_WavingGrassAmount:float", "m_WavingGrassSpeed:float",
                                        "m_TreeInstances:vector", "m_TreePrototypes:vector",
                                        "m_PreloadTextureAtlasData:vector"}),
              childNames(Child(tree, 2)));
    EXPECT_EQ((std::vector<std::string>{"m_Heights:vector", "m_PrecomputedError:vector",
                                        "m_MinMaxPatchHeights:vector", "m_DefaultPhysicMaterial:PPtr<PhysicMaterial>",
                                        "m_Width:int", "m_Height:int", "m_Levels:int", "m_Scale:Vector3f"}),
              childNames(Child(tree, 3)));
    // 33 x 33 samples of two bytes are 2178 bytes, two short of a multiple of four. The flag on
    // the array is how the tree records that padding follows.
    EXPECT_NE(0, Child(Child(tree, 3), 0).m_MetaFlag & kMetaAlignBytes);
}

TEST_F(TerrainDataTest, AFullTerrainDataRoundTripsInBothByteOrders)
{
    GameObject& prefab = m_Objects->Make("Prefab").GetGameObject();
    ScopedObject texture(Object::Produce(ClassID(Texture2D)));
    ScopedObject written(NewTerrainData());
    FillTerrainData(static_cast<TerrainData&>(*written), prefab, static_cast<Texture2D&>(*texture));
    TypeTree tree;
    // The swapper needs the tree because the bytes alone do not show where a two- or four-byte
    // value begins and where single bytes must stay in place.
    GenerateTypeTree(*written, tree);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*written, &bytes);

    ScopedObject native(Object::Produce(ClassID(TerrainData)));
    ReadObjectFromVector(native.get(), bytes);
    ScopedObject swapped(Object::Produce(ClassID(TerrainData)));
    ReadSwappedObject(*swapped, swaptest::SwappedByTree(tree, bytes));
    for (Object* read : {native.get(), swapped.get()})
    {
        dynamic_array<UInt8> again(kMemDynamicArray);
        WriteObjectToVector(*read, &again);
        // Writing the read object again compares the stored form as a whole. The values below are
        // checked separately, since a mistake made alike in writing and reading would leave the
        // bytes equal.
        EXPECT_EQ(StreamBytes(bytes), StreamBytes(again));
        TerrainData& data = static_cast<TerrainData&>(*read);
        EXPECT_EQ(texture->GetInstanceID(), data.GetSplatDatabase().GetSplatPrototypes()[1].texture.GetInstanceID());
        EXPECT_EQ(prefab.GetInstanceID(), data.GetTreeDatabase().GetTreePrototypes()[0].prefab.GetInstanceID());
        EXPECT_EQ(0.125f, data.GetTreeDatabase().GetInstances()[0].position.z);
        EXPECT_EQ(3, data.GetTreeDatabase().GetInstances()[0].color.b);
        EXPECT_EQ(Vector3f(2, 20, 3), data.GetHeightmap().GetScale());
        EXPECT_FLOAT_EQ(20.0f, data.GetHeightmap().GetHeight(6, 7));
    }
}

TEST_F(TerrainDataTest, ByteArraysAndOddHeightCountsArePaddedToFourBytes)
{
    // 5 layer indices take 3 bytes of padding, 2 object counts 2 bytes; 33 x 33 heights 2 bytes.
    ScopedObject object(NewTerrainData());
    TerrainData& data = static_cast<TerrainData&>(*object);
    data.GetDetailDatabase().GetPatches().resize(1);
    data.GetDetailDatabase().GetPatches()[0].layerIndices = {1, 2, 3, 4, 5};
    data.GetDetailDatabase().GetPatches()[0].numberOfObjects = {7, 7};
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(data, &bytes);

    const size_t name = 4;                   // an empty name
    const size_t splats = 4 + 4 + 4 + 4;     // two empty lists, two resolutions
    // In order: the list's count, the bounds, the layer count, 5 bytes and 3 of padding, the
    // object count, 2 bytes and 2 of padding, 48 in all. The list starts at 4 + 16 = 20, so the
    // detail prototypes' count is at 68.
    const size_t patch = 4 + 24 + 4 + 5 + 3 + 4 + 2 + 2;
    const size_t patchStart = name + splats; // the patch list's count
    EXPECT_EQ(1, ReadWord<SInt32>(bytes, patchStart));
    EXPECT_EQ(5, ReadWord<SInt32>(bytes, patchStart + 4 + 24));
    EXPECT_EQ(0, bytes[patchStart + 4 + 24 + 4 + 5] | bytes[patchStart + 4 + 24 + 4 + 6] | bytes[patchStart + 4 + 24 + 4 + 7]);
    EXPECT_EQ(2, ReadWord<SInt32>(bytes, patchStart + 4 + 24 + 12));
    EXPECT_EQ(0, ReadWord<SInt32>(bytes, patchStart + patch)); // no detail prototypes after the padding

    const size_t heightsCount = 33 * 33;
    // From the end: scale 12, levels, height, width 12, material 8, bounds 4 + 2N * 4, errors 4 + N * 4.
    const size_t patches = 5; // one level above the finest: 1 + 4
    const size_t tail = 12 + 12 + 8 + (4 + 2 * patches * 4) + (4 + patches * 4);
    // Counted from the end, which avoids adding up the detail database's remaining lists. The tail
    // is 32 + 44 + 24 = 100 bytes and the heights take 4 + 2178 + 2 = 2184, so they start 2284
    // bytes before the end.
    const size_t heightsStart = bytes.size() - tail - (4 + heightsCount * 2 + 2);
    EXPECT_EQ(SInt32(heightsCount), ReadWord<SInt32>(bytes, heightsStart));
    EXPECT_EQ(0, ReadWord<UInt16>(bytes, heightsStart + 4 + heightsCount * 2));
    EXPECT_EQ(SInt32(patches), ReadWord<SInt32>(bytes, heightsStart + 4 + heightsCount * 2 + 2));
}

TEST_F(TerrainDataTest, AVersionOneDetailPrototypeUsesItsMeshWhenItHasAPrototype)
{
    GameObject& prefab = m_Objects->Make("Prefab").GetGameObject();
    for (bool withPrefab : {true, false})
    {
        SCOPED_TRACE(withPrefab);
        ScopedObject written(NewTerrainData());
        DetailPrototype prototype;
        if (withPrefab)
            prototype.prototype = &prefab;
        prototype.usePrototypeMesh = withPrefab ? 0 : 1; // the stored value is not what counts
        static_cast<TerrainData&>(*written).GetDetailDatabase().GetDetailPrototypes().push_back(prototype);
        TypeTree tree;
        GenerateTypeTree(*written, tree);
        // The path runs from the detail database to its m_DetailPrototypes, that vector's array
        // and the array's element node. The indices follow the stored field order, and the
        // assertion below stops the test if that order shifts.
        TypeTree& stored = Child(Child(Child(Child(tree, 2), 1), 0), 1);
        ASSERT_EQ("DetailPrototype", stored.m_Type);
        // Only the tree claims version 1; the bytes are still written in the current layout. The
        // version takes effect because SafeReadObject reads against this tree.
        stored.m_Version = 1;
        dynamic_array<UInt8> bytes(kMemDynamicArray);
        WriteObjectToVector(*written, &bytes);

        ScopedObject read(Object::Produce(ClassID(TerrainData)));
        SafeReadObject(*read, tree, bytes, 0);
        // The stored value is the opposite of the result in both passes: 0 becomes 1 with a
        // prefab, and 1 becomes 0 without one.
        EXPECT_EQ(withPrefab ? 1 : 0,
                  static_cast<TerrainData&>(*read).GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh);
    }
}
} // namespace

namespace
{
// Every word of a stored terrain data replaced by a hostile count or size, read and woken: a refused or emptied terrain at worst, never a crash, and its patches still build.
TEST_F(TerrainDataTest, HostileWordsInAStoredTerrainDataAreSurvived)
{
    GameObject& prefab = m_Objects->Make("Prefab").GetGameObject();
    ScopedObject texture(Object::Produce(ClassID(Texture2D)));
    static_cast<Texture2D&>(*texture).InitTexture(1, 1, kTexFormatRGBA32, 0);
    ScopedObject written(NewTerrainData());
    FillTerrainData(static_cast<TerrainData&>(*written), prefab, static_cast<Texture2D&>(*texture));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*written, &bytes);
    TypeTree tree;
    GenerateTypeTree(*written, tree);
    // The height samples themselves are harmless values: their words are skipped.
    const size_t heightsAt = bytes.size() - (12 + 12 + 8 + (4 + 10 * 4) + (4 + 5 * 4)) - (4 + 33 * 33 * 2 + 2);
    // Ten min-max floats and five errors make the same 100-byte tail as in the padding test. If
    // the stored form changes, this stops the test before the loop skips the wrong words.
    ASSERT_EQ(33 * 33, ReadWord<SInt32>(bytes, heightsAt));
    ScopedObject meshObject(Object::Produce(ClassID(Mesh)));
    ScopedLogCatcher log;
    // The two values are all bits set and the largest signed integer; in a float field either is a
    // NaN. The heights' count is damaged like other words, and only then does the offset jump 2184
    // bytes past the samples.
    for (SInt32 hostile : {SInt32(-1), SInt32(0x7FFFFFFF)})
        for (size_t offset = 0; offset + 4 <= bytes.size(); offset += offset == heightsAt ? 4 + 33 * 33 * 2 + 2 : 4)
        {
            // A huge stored resolution is clamped to 2048 (a 2048² base map to blend): -1 covers the
            // clamp of the two resolution words (both 16) more cheaply.
            if (hostile > 0 && ReadWord<SInt32>(bytes, offset) == 16)
                continue;
            // A fresh copy each time, so exactly one word differs from the valid data.
            dynamic_array<UInt8> damaged(bytes);
            std::memcpy(damaged.data() + offset, &hostile, 4);
            ScopedObject read(Object::Produce(ClassID(TerrainData)));
            // Both readers: the streamed one for a huge value, the one against the type tree for -1.
            if (hostile > 0)
                ReadObjectFromVector(read.get(), damaged);
            else
                SafeReadObject(*read, tree, damaged, 0);
            read->AwakeFromLoad(kDidLoadFromDisk);
            TerrainData& data = static_cast<TerrainData&>(*read);
            const Heightmap& heightmap = data.GetHeightmap();
            // A terrain emptied by the damage has no patch to build. Otherwise patch (0, 0) of the
            // highest level is the root, which covers the whole terrain.
            if (heightmap.HasGrid())
                heightmap.UpdatePatchMesh(static_cast<Mesh&>(*meshObject), 0, 0, heightmap.GetLevels(), nullptr);
            data.GetSplatDatabase().SetSplatPrototypes({});
        }
}
} // namespace
