// Bundles made from streamed web files in memory through the create request: members opened from the
// stream's archive, the bundle object found (or an empty one made), the same files refused while
// loaded, and bundles whose scripts do not match rejected.
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace
{
// Makes LookUpScriptHash answer 78 instead of the 77 the test bundles are built against, which
// forces a script mismatch.
bool s_ScriptHashDiffers = false;
bool LookUpScriptHash(const std::string& className, const std::string& nameSpace, const std::string&,
                      UInt32& hash)
{
    // The hash is written for unknown classes too; only the return value tells whether the class
    // was found.
    hash = s_ScriptHashDiffers ? 78 : 77;
    return className == "Spinner" && nameSpace == "Game";
}

class AssetBundleCreationTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void SetUp() override
    {
        m_Persistent = std::make_unique<TestPersistentManager>();
        SetScriptSerializationHashLookup(LookUpScriptHash);
        // The flag is shared by the whole file and outlives a test, so a test that set it must not
        // affect the next one.
        s_ScriptHashDiffers = false;
    }
    void TearDown() override
    {
        // Queued operations finish first, while the hash lookup, the file objects and the
        // persistent manager are still in place.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        SetScriptSerializationHashLookup(nullptr);
        DeleteFileObjects();
        m_Persistent.reset();
    }

    // Each call rewrites the same scratch file. The bytes are returned by value, so an earlier
    // result stays valid.
    std::vector<UInt8> MemberFile(bool withBundleObject)
    {
        return BuildBundleMemberFile(m_Folder.File("member"), withBundleObject);
    }
    std::vector<UInt8> BundleFile(const std::string& memberName, bool compressed,
                                  bool withBundleObject = true)
    {
        const std::vector<UInt8> archive = BuildWebArchive({{memberName, MemberFile(withBundleObject)}});
        // The archive's own size is passed in both cases, because the length of the compressed
        // data no longer tells it.
        return BuildWebStreamFile(compressed ? CompressLzmaAlone(archive) : archive, UInt32(archive.size()),
                                  compressed);
    }
    // Runs a create request to its end; the bundle it made, or null.
    AssetBundle* Create(const std::vector<UInt8>& file)
    {
        // The request gets a pointer into the caller's bytes. They outlive its work, since the
        // wait below ends before Create returns.
        AssetBundleCreateRequest* request = new AssetBundleCreateRequest(file.data(), file.size());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetProgress(), 1.0f);
        // The bundle is looked up through the request's instance ID, so this comes before the
        // request is released. After a refusal the ID leads to no bundle and the result is null.
        AssetBundle* bundle =
            dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(request->GetAssetBundleInstanceID()));
        request->Release();
        return bundle;
    }

    std::string WriteBundleFile(const char* name, const std::vector<UInt8>& bytes)
    {
        const std::string path = m_Folder.File(name);
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }

    ScratchFolder m_Folder;
    // Made in SetUp and reset in TearDown instead of living as long as the fixture, so the file
    // objects are deleted while it still exists.
    std::unique_ptr<TestPersistentManager> m_Persistent;
};

TEST_F(AssetBundleCreationTest, StoredAndCompressedBundlesGiveTheirAssets)
{
    for (bool compressed : {false, true})
    {
        AssetBundle* bundle = Create(BundleFile("CAB-hero", compressed));
        ASSERT_NE(bundle, nullptr) << compressed;
        // The bundle stores the key as "hero"; asking for "Hero" also covers the lookup's
        // indifference to case.
        AssetBundle::Range hero = bundle->GetPathRange("Hero");
        ASSERT_NE(hero.first, hero.second);
        Object* texture = hero.first->second.asset;
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), "hero");
        EXPECT_EQ(texture->GetClassID(), ClassID(Texture2D));
        // Both rounds use the member name "CAB-hero", and files already loaded are refused, so the
        // first bundle must be unloaded before the second is made.
        UnloadAssetBundleFile(bundle, true);
    }
}

TEST_F(AssetBundleCreationTest, RefusedBundlesLogWhyAndGiveNone)
{
    LogListenerCapture log;
    // Two kinds of damage give two messages: a real bundle cut to 20 bytes is incomplete, while 64
    // bytes of 'x' cannot be parsed.
    std::vector<UInt8> truncated = BundleFile("CAB-hero", false);
    truncated.resize(20);
    EXPECT_EQ(Create(truncated), nullptr);
    EXPECT_TRUE(log.Contains("Asset bundle is incomplete"));
    EXPECT_EQ(Create(std::vector<UInt8>(64, 'x')), nullptr);
    EXPECT_TRUE(log.Contains("Error parsing asset bundle"));

    // The content is the same as that of an accepted bundle. Only the member name differs, and one
    // letter before "CAB-" is enough for a refusal.
    EXPECT_EQ(Create(BundleFile("XCAB-hero", false)), nullptr);
    EXPECT_TRUE(log.Contains("The zelta3d file is not a valid asset bundle."));

    // The lookup now gives 78, which is 4e in hexadecimal, while the bundle carries 77, which is
    // 4d. These are the two numbers in the message.
    s_ScriptHashDiffers = true;
    EXPECT_EQ(Create(BundleFile("CAB-scripts", false)), nullptr);
    EXPECT_TRUE(
        log.Contains("AssetBundle loading failed because the Game.Spinner script serialization hash does "
                     "not match. Supported: 0000004e, loading: 0000004d"));
    EXPECT_TRUE(
        log.Contains("The asset bundle '<unknown>' couldn't be loaded because it references scripts"));
    // The rejected bundle's files were closed again.
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-scripts"));
}

TEST_F(AssetBundleCreationTest, TheSameFilesLoadOnceAndABundleWithoutItsObjectIsEmpty)
{
    // The first bundle is compressed and the second stored, so their bytes differ. The refusal
    // therefore has to go by the member files, not by comparing the data.
    AssetBundle* first = Create(BundleFile("CAB-twice", true));
    ASSERT_NE(first, nullptr);
    LogListenerCapture log;
    EXPECT_EQ(Create(BundleFile("CAB-twice", false)), nullptr);
    EXPECT_TRUE(log.Contains("another asset bundle with the same files are already loaded"));
    // The refused attempt must leave the bundle loaded before it usable.
    EXPECT_NE(first->GetPathRange("hero").first->second.asset.operator->(), nullptr);

    // The stream gives the bundle it made when asked again.
    ThreadedWebStream* stream = static_cast<ThreadedWebStream*>(first->GetWebStream());
    EXPECT_EQ(CreateAssetBundleFromStream(stream, "again"), first);
    UnloadAssetBundleFile(first, true);

    // The member holds the texture but no AssetBundle object, so a bundle object is made for it.
    // Nothing lists the texture there, hence no entries. The name also shows a second accepted
    // form besides "CAB-".
    AssetBundle* empty = Create(BundleFile("CustomAssetBundle-empty", false, false));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetAll().empty());
    UnloadAssetBundleFile(empty, true);
}
TEST_F(AssetBundleCreationTest, StoredBundleFilesOpenTheirMembersInPlace)
{
    // Creation from a file returns the bundle directly, with no request to wait for, and takes
    // only stored bundles; the compressed one below is refused.
    const std::string path = WriteBundleFile("stored.zelta3d", BundleFile("CAB-file", false));
    AssetBundle* bundle = CreateAssetBundleFromFile(path);
    ASSERT_NE(bundle, nullptr);
    Object* hero = bundle->GetPathRange("hero").first->second.asset;
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetName(), "hero");
    UnloadAssetBundleFile(bundle, true);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-file"));

    LogListenerCapture log;
    // A missing file gives null without a log entry. This is checked first, while the capture is
    // still empty.
    EXPECT_EQ(CreateAssetBundleFromFile(m_Folder.File("missing")), nullptr);
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(CreateAssetBundleFromFile(WriteBundleFile("web.zelta3d", BundleFile("CAB-web", true))),
              nullptr);
    EXPECT_TRUE(
        log.Contains("This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                     "'ZeltaRaw', got 'ZeltaWeb'"));
    EXPECT_EQ(CreateAssetBundleFromFile(WriteBundleFile("short.zelta3d", std::vector<UInt8>(40, 'Z'))),
              nullptr);
    EXPECT_TRUE(log.Contains("Error while reading asset bundle header!"));
    // Unlike the 40 bytes of 'Z', these 70 begin as a real bundle does, so the failure is reported
    // with a different message.
    std::vector<UInt8> cut = BundleFile("CAB-cut", false);
    cut.resize(70);
    EXPECT_EQ(CreateAssetBundleFromFile(WriteBundleFile("cut.zelta3d", cut)), nullptr);
    EXPECT_TRUE(log.Contains("Failed to parsed asset bundle header"));

    // A member that cannot be opened closes those opened before it.
    const std::vector<UInt8> member = MemberFile(true);
    // The broken member is the first 40 bytes of the good one. It comes second so that a file is
    // already open when it fails.
    const std::vector<UInt8> archive = BuildWebArchive(
        {{"CAB-good", member}, {"CAB-broken", std::vector<UInt8>(member.begin(), member.begin() + 40)}});
    EXPECT_EQ(CreateAssetBundleFromFile(WriteBundleFile(
                  "broken.zelta3d", BuildWebStreamFile(archive, UInt32(archive.size()), false))),
              nullptr);
    EXPECT_TRUE(
        log.Contains("can't be loaded because it was not built with the right version or build target."));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-good"));
}
} // namespace
