// The asset bundle object read from a member file: names looked up in lower case, preload ranges read
// before an asset (a damaged range refused), asynchronous loads, and unloading the bundle's files.
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The bundle at 1; assets 2 to 5: two "hero"s, the main asset "rock" needing 4 and 5 first.
TestBytes BundleBytes(SInt32 heroPreloadIndex)
{
    // Values are written one after another without names, so their order has to match the order in
    // which AssetBundle reads its fields.
    TestBytes bytes;
    bytes.String("bundle");
    // Entries refer to this table by a start index and a count, from 0: index 0 is asset 2 and
    // index 3 is asset 5.
    bytes.Int(4).Ref(2).Ref(3).Ref(4).Ref(5); // preload table
    bytes.Int(3);                             // container, in key order
    // Only this first "hero" takes the index from the caller. With a count of 1, indices 0 to 3
    // fit the table and 4 is already outside.
    bytes.String("hero").Int(heroPreloadIndex).Int(1).Ref(2);
    bytes.String("hero").Int(1).Int(1).Ref(3);
    // Start 2 and count 2 cover indices 2 and 3, which are assets 4 and 5.
    bytes.String("rock").Int(2).Int(2).Ref(4);
    bytes.Int(2).Int(2).Ref(4); // main asset
    bytes.Int(1).String("Spinner").String("").String("Assembly-CSharp.dll").Int(77);
    bytes.Int(1).Int(ClassID(Texture2D)).Int(1234);
    return bytes;
}

class AssetBundleTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void SetUp() override { m_Persistent = std::make_unique<TestPersistentManager>(); }
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        DeleteFileObjects();
        m_Persistent.reset();
    }
    // Writes the member file and reads object 1 directly, without the creation path, so the bundle
    // has no member list until a test sets one. Null when the file could not be written.
    AssetBundle* ReadBundle(SInt32 heroPreloadIndex = 0)
    {
        m_Path = m_Folder.File("CAB-bundle");
        if (!WriteAssetFile(m_Path,
                            {{2, ClassID(Texture2D), "hero"},
                             {3, ClassID(AudioClip), "hero"},
                             {4, ClassID(Texture2D), "rock"},
                             {5, ClassID(Texture2D), "rock normals"}},
                            {{1, ClassID(AssetBundle), BundleBytes(heroPreloadIndex).Bytes()}}))
            return nullptr;
        return dynamic_pptr_cast<AssetBundle>(ReadObjectFromPersistentManager(IDOf(1)));
    }
    // The answer depends on the current path mapping: once the file has been unloaded, the same
    // local identifier gets a new instance ID.
    int IDOf(int localIdentifier)
    {
        return m_Persistent->GetInstanceIDFromPathAndFileID(m_Path, localIdentifier);
    }
    // Looks only in memory and does not read the object, so a test can tell which assets a call
    // brought in.
    bool Loaded(int localIdentifier) { return Object::IDToPointer(IDOf(localIdentifier)) != nullptr; }

    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Persistent;
    std::string m_Path;
};

TEST_F(AssetBundleTest, NamesAreLookedUpInLowerCaseAndTheMainAssetPreloadsItsRange)
{
    AssetBundle* bundle = ReadBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    AssetBundle::Range range = bundle->GetPathRange("Hero");
    std::vector<int> ids;
    // Takes the ID without following the pointer, which would defeat the later check that asset 2
    // was not loaded.
    for (auto i = range.first; i != range.second; ++i)
        ids.push_back(i->second.asset.GetInstanceID());
    // A name may occur more than once; the range holds both entries, in the order they were
    // stored.
    EXPECT_EQ(ids, (std::vector<int>{IDOf(2), IDOf(3)}));
    // The beginning of a stored name is not a match: the range for "her" is empty although "hero"
    // exists.
    range = bundle->GetPathRange("her");
    EXPECT_EQ(range.first, range.second);
    ASSERT_EQ(bundle->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(bundle->m_ScriptCompatibility[0].assemblyName, "Assembly-CSharp.dll");
    EXPECT_EQ(bundle->m_ScriptCompatibility[0].hash, 77u);
    EXPECT_EQ(bundle->m_ClassCompatibility,
              (std::vector<std::pair<int, UInt32>>{{ClassID(Texture2D), 1234u}}));

    EXPECT_FALSE(Loaded(5));
    // The main asset's range covers assets 4 and 5, so asking for 4 brings in 5 as well, while 2
    // lies outside the range and stays unread.
    Object* main = bundle->GetMainAsset();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetInstanceID(), IDOf(4));
    EXPECT_TRUE(Loaded(5)); // read first, through the preload range
    EXPECT_FALSE(Loaded(2));
}

TEST_F(AssetBundleTest, APreloadRangeOutsideTheTableIsRefusedAndReadAsEmpty)
{
    LogListenerCapture log;
    // The table's valid indices are 0 to 3. Index 4 with a count of 1 gives the range 4 to 5 named
    // in the message.
    AssetBundle* bundle = ReadBundle(4);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(
        log.Contains("The asset bundle's entry \"hero\" names preload entries 4 to 5 of a table of 4"));
    const AssetInfo& hero = bundle->GetPathRange("hero").first->second;
    // The bad range is replaced by an empty one and the entry itself stays, so the preload below
    // has nothing to read.
    EXPECT_EQ(hero.preloadIndex, 0);
    EXPECT_EQ(hero.preloadSize, 0);
    bundle->PreloadAsset("hero");
    EXPECT_FALSE(Loaded(2));
}

TEST_F(AssetBundleTest, ARangeEndingPastTheLargestIntIsRefusedWithItsTrueEnd)
{
    LogListenerCapture log;
    // 2147483647 plus a count of 1 does not fit in a 32-bit int. The end has to be worked out in a
    // wider type, or it would wrap to a negative number and seem to lie inside the table.
    AssetBundle* bundle = ReadBundle(2147483647);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(log.Contains(
        "The asset bundle's entry \"hero\" names preload entries 2147483647 to 2147483648 of a table of 4"));
    EXPECT_EQ(bundle->GetPathRange("hero").first->second.preloadSize, 0);
}

TEST_F(AssetBundleTest, LoadAsyncCompletesAtOnceOrReadsTheRangeOnTheLoadingThread)
{
    AssetBundle* bundle = ReadBundle();
    ASSERT_NE(bundle, nullptr);
    // An unknown name gives a finished operation, not null, and the caller still has a reference
    // to release.
    PreloadLevelOperation* operation = bundle->LoadAsync("missing");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();

    // The empty name stands for the main asset, so its range, assets 4 and 5, is in memory after
    // the wait.
    operation = bundle->LoadAsync("");
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(Loaded(4) && Loaded(5));
    operation->Release();

    // The asset is in memory now: nothing is queued.
    operation = bundle->LoadAsync("ROCK");
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(AssetBundleTest, UnloadingKeepsOrDeletesTheLoadedAssets)
{
    for (bool unloadAll : {false, true})
    {
        AssetBundle* bundle = ReadBundle();
        ASSERT_NE(bundle, nullptr);
        const int bundleID = bundle->GetInstanceID();
        Object* rock = bundle->GetMainAsset();
        ASSERT_NE(rock, nullptr);
        const int rockID = rock->GetInstanceID();

        LogListenerCapture log;
        UnloadAssetBundleFile(bundle, false); // no member list: nothing happens
        EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
        ASSERT_EQ(Object::IDToPointer(bundleID), bundle);

        // Once the file is listed as a member, the call that did nothing above takes effect.
        auto members = std::make_unique<std::vector<AssetBundleMember>>();
        members->push_back(AssetBundleMember{m_Path, 0, 0});
        bundle->SetMembers(std::move(members));
        UnloadAssetBundleFile(bundle, unloadAll);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr) << unloadAll;
        // Checked through the ID, because the rock pointer is dangling once the assets have been
        // deleted.
        EXPECT_EQ(Object::IDToPointer(rockID) != nullptr, !unloadAll) << unloadAll;
        // The file's identifiers are forgotten: reading it again gives new ones.
        EXPECT_NE(IDOf(4), rockID) << unloadAll;
        // In the round that keeps assets, the texture survives the unloading and is deleted here;
        // in the other round the lookup gives null.
        if (Object* kept = Object::IDToPointer(rockID))
            DeleteObjectInternal(kept);
    }
}
} // namespace
