// The asset bundle, WWW and Caching bindings as scripts use them: a versioned request for a bundle by
// a file:// URL, served through the player's download cache, and a stored bundle file opened directly.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Misc/Tests/CacheHomeScope.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <fstream>

namespace
{
class BundleAndCachingBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SetWebStreamCreator(ThreadedWebStream::Create);
        SetWebStreamCacheSinkCreator(CreateWebStreamCacheSink);
    }
    void TearDown() override
    {
        SetWebStreamCreator(nullptr);
        SetWebStreamCacheSinkCreator(nullptr);
    }
    // A bundle of the test member ("hero" its only asset), compressed or stored.
    std::string WriteBundle(const char* name, bool compressed)
    {
        const std::vector<UInt8> archive = BuildWebArchive(
            {{std::string("CAB-") + name, BuildBundleMemberFile(m_Folder.File("member"), true)}});
        const std::vector<UInt8> body = compressed ? CompressLzmaAlone(archive) : archive;
        const std::vector<UInt8> file = BuildWebStreamFile(body, UInt32(archive.size()), compressed);
        std::ofstream(m_Folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), long(file.size()));
        return m_Folder.File(name);
    }

    ScratchFolder m_Folder;
    TestPersistentManager m_PersistentManager;
};

TEST_F(BundleAndCachingBindings, CachingAnswersForTheCurrentCache)
{
    CachingManagerScope cache("caching-bindings");
    LogListenerCapture log;
    EXPECT_EQ(
        Call("BundleAndCachingFixture", "ReadCaching", {ScriptingStringNew("http://127.0.0.1/a.zelta3d")}),
        "True True False -1 False | False 12960000");
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));

    // Other games' caches: one in use until 2033 holding an entry of 10 bytes, one expired (deleted).
    const EngineString root = GetCachingManager().GetCacheRoot();
    ASSERT_TRUE(MakeCacheFolders(JoinPath(root, "Other/entry").c_str()));
    ASSERT_TRUE(MakeCacheFolders(JoinPath(root, "Gone").c_str()));
    std::ofstream(JoinPath(root, "Other/__info").c_str()) << "2000000000\n1\n0\n";
    std::ofstream(JoinPath(root, "Other/entry/member").c_str()) << "0123456789";
    std::ofstream(JoinPath(root, "Gone/__info").c_str()) << "1\n1\n0\n";
    EXPECT_EQ(Call("BundleAndCachingFixture", "ListCaches"), "Other:10:2000000000 ");
    EXPECT_FALSE(IsDirectoryCreated(JoinPath(root, "Gone").c_str()));
}

TEST_F(BundleAndCachingBindings, AVersionedRequestGivesItsBundleToTheScript)
{
    CachingManagerScope cache("bundle-bindings");
    const std::string url = "file://" + WriteBundle("scripted.zelta3d", true);
    MonoObject* www = Invoke("BundleAndCachingFixture", "Request", {ScriptingStringNew(url.c_str())});
    ASSERT_NE(www, nullptr);
    for (int poll = 0; poll < 10000; ++poll)
    {
        UpdateAllWebStreams();
        GetPreloadManager().UpdatePreloading();
        MonoObject* done = Invoke("BundleAndCachingFixture", "IsDone", {www});
        if (done != nullptr && *static_cast<bool*>(mono_object_unbox(done)))
            break;
        Thread::Sleep(0.002);
    }
    {
        LogListenerCapture log;
        EXPECT_EQ(Call("BundleAndCachingFixture", "CachedData", {www}), "True 0");
        EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
    }
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadBundle", {www}),
              "no error True hero True hero | WWW class has already been disposed.");
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url.c_str(), 1));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

TEST_F(BundleAndCachingBindings, BytesInMemoryMakeABundleOnTheLoadingThread)
{
    const std::string path = WriteBundle("memory.zelta3d", true);
    MonoObject* request = Invoke("BundleAndCachingFixture", "FromMemory", {ScriptingStringNew(path.c_str())});
    ASSERT_NE(request, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadCreated", {request}), "True True 1 0 hero");
}

TEST_F(BundleAndCachingBindings, APlainDownloadGivesItsDataAndTakesAPriority)
{
    std::ofstream(m_Folder.File("plain.txt")) << "hello";
    const std::string url = "file://" + m_Folder.File("plain.txt");
    MonoObject* www = Invoke("BundleAndCachingFixture", "Plain", {ScriptingStringNew(url.c_str())});
    ASSERT_NE(www, nullptr);
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadPlain", {www}), "5 5 hello True Low hello");
}

TEST_F(BundleAndCachingBindings, ADownloadsMovieIsAMovieTextureBoundToIt)
{
    std::ofstream(m_Folder.File("notamovie.ogg")) << "hello";
    const std::string url = "file://" + m_Folder.File("notamovie.ogg");
    MonoObject* www = Invoke("BundleAndCachingFixture", "Plain", {ScriptingStringNew(url.c_str())});
    ASSERT_NE(www, nullptr);
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadMovie", {www}), "True MovieTexture False False");
}

TEST_F(BundleAndCachingBindings, AStoredBundleFileOpensFromItsPath)
{
    const std::string path = WriteBundle("stored.zelta3d", false);
    EXPECT_EQ(Call("BundleAndCachingFixture", "FromFile", {ScriptingStringNew(path.c_str())}),
              "True hero hero");
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    Invoke("BundleAndCachingFixture", "UnloadStored", {});
}
} // namespace
