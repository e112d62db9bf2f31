/*
 * Runs versioned bundle requests against a local web server and a scratch cache. A request first
 * looks for the entry of its file name and version; on a miss or a damaged entry it downloads the
 * file, stores the unpacked member and loads the bundle from the cache. The tests tell these paths
 * apart by the lines printed and by taking the server away. A loaded bundle keeps its member
 * "CAB-cached" open, so each test unloads one bundle before it loads the next.
 */
#include "Runtime/Network/WWWCached.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CacheLoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Misc/Tests/CacheHomeScope.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Network/Tests/WebFixtureServer.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <fstream>
#include <memory>

namespace
{
// A versioned request for the bundle at url, driven the way frames drive it until done.
struct CachedRequestRun
{
    std::string printed;
    EngineString error;
    AssetBundle* bundle = nullptr;
};

// Creates the request, polls it and collects its result. The bundle outlives the request, so the
// caller has to unload it with UnloadAssetBundleFile.
CachedRequestRun RunCachedRequest(const std::string& url, int version, UInt32 crc)
{
    CachedRequestRun run;
    // Capturing starts before Create, so lines printed while the request is being set up are kept
    // as well.
    StdoutCapture output;
    WWW* request = WWW::Create(url.c_str(), nullptr, -1, WWWHeaders(), true, version, crc);
    // 10000 polls with a 2 ms sleep give a request at least 20 s before the loop gives up.
    for (int poll = 0; poll < 10000 && !request->IsDone(); ++poll)
    {
        // A request needs both updates: the web streams carry the download, the preload manager
        // the load from the cache. With only one of them it could wait until the polls run out.
        UpdateAllWebStreams();
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.002);
    }
    EXPECT_EQ(request->GetType(), WWW::kWWWTypeCached);
    run.error = request->GetError();
    // The cast relies on the type checked above. Taking the bundle here, before Release, keeps it
    // loaded; a request cancelled before this step unloads its bundle.
    run.bundle = static_cast<WWWCached*>(request)->GetAssetBundle();
    request->Release();
    run.printed = output.Stop();
    return run;
}

bool OffersHero(AssetBundle* bundle)
{
    // An empty range means that the bundle has no asset under this path.
    if (bundle == nullptr || bundle->GetPathRange("hero").first == bundle->GetPathRange("hero").second)
        return false;
    Object* hero = bundle->GetPathRange("hero").first->second.asset;
    return hero != nullptr && std::string(hero->GetName()) == "hero";
}

bool Printed(const CachedRequestRun& run, const std::string& text)
{
    return run.printed.find(text) != std::string::npos;
}

int CountPrinted(const CachedRequestRun& run, const std::string& text)
{
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches would count too.
    for (size_t at = run.printed.find(text); at != std::string::npos; at = run.printed.find(text, at + 1))
        ++count;
    return count;
}

class WWWCachedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A proxy from the environment would take the requests away from the local server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy", "ZELTA_PROXYSERVER"})
            unsetenv(name);
        InitializeObjectModelForTests();
        // These creators are global hooks, which is why TearDown sets them back to null for the
        // tests that follow.
        SetWebStreamCreator(ThreadedWebStream::Create);
        SetWebStreamCacheSinkCreator(CreateWebStreamCacheSink);
        // Builds from the inside out: the member file, an archive holding it as "CAB-cached", then
        // the compressed web file with the archive's unpacked size. The plain member is kept to
        // compare with what the cache stores.
        m_Member = BuildBundleMemberFile(m_Folder.File("member"), true);
        const std::vector<UInt8> archive = BuildWebArchive({{"CAB-cached", m_Member}});
        m_File = BuildWebStreamFile(CompressLzmaAlone(archive), UInt32(archive.size()), true);
        WriteServed("cached.web", m_File);
        StartServer();
    }
    void TearDown() override
    {
        SetWebStreamCreator(nullptr);
        SetWebStreamCacheSinkCreator(nullptr);
    }
    void StartServer()
    {
        m_Server = std::make_unique<WebFixtureServer>(m_Folder.Path());
        ASSERT_NE(m_Server->GetPort(), 0);
        // The entry's name comes from the file name alone: every server's URL finds the same entry.
        m_URL = m_Server->Url("/file/cached.web?chunk=4096&delay=1");
    }
    void WriteServed(const char* name, const std::vector<UInt8>& bytes)
    {
        // Opening truncates, so a second call replaces the file under the same URL. The temporary
        // stream closes at the end of the statement, before any request can ask for the file.
        std::ofstream(m_Folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    EngineString MemberPath(int version)
    {
        // The version is part of the entry's name, so versions 1 and 2 of one URL live in separate
        // folders.
        return JoinPath(GetCachingManager().GetCachePath(BuildCacheEntryName(m_URL.c_str(), version), false),
                        "CAB-cached");
    }

    // Members are destroyed in reverse order: the server stops before the folder it serves goes,
    // and the persistent manager goes before the cache.
    ScratchFolder m_Folder;
    CachingManagerScope m_Cache{"www-cached"};
    TestPersistentManager m_PersistentManager;
    std::vector<UInt8> m_Member;
    std::vector<UInt8> m_File; // the compressed bundle served as "cached.web"
    std::unique_ptr<WebFixtureServer> m_Server;
    std::string m_URL;
};
} // namespace

TEST_F(WWWCachedTest, TheFirstRequestFillsTheCacheAndTheNextIsServedFromItWithoutTheServer)
{
    CachedRequestRun first = RunCachedRequest(m_URL, 1, 0);
    EXPECT_EQ(first.error, "");
    EXPECT_TRUE(Printed(first, "starting www download: " + m_URL)) << first.printed;
    EXPECT_TRUE(Printed(first, " cached to ")) << first.printed;
    // Even the first request loads from the cache: the download fills the entry and the bundle is
    // then opened from there.
    EXPECT_TRUE(Printed(first, "loading from cache: " + m_URL)) << first.printed;
    EXPECT_TRUE(OffersHero(first.bundle));
    EXPECT_TRUE(GetCachingManager().IsVersionCached(m_URL.c_str(), 1));
    UnloadAssetBundleFile(first.bundle, true);

    // With the server gone, a bundle can only come from the cache.
    m_Server.reset();
    CachedRequestRun second = RunCachedRequest(m_URL, 1, 0);
    EXPECT_EQ(second.error, "");
    EXPECT_FALSE(Printed(second, "starting www download")) << second.printed;
    EXPECT_TRUE(OffersHero(second.bundle));

    // Its member is open while that bundle is loaded: a second cached load of it fails, without a
    // download.
    CachedRequestRun clash = RunCachedRequest(m_URL, 1, 0);
    EXPECT_EQ(clash.error, "Cannot load cached AssetBundle. A file of the same name is already loaded from "
                           "another AssetBundle.");
    EXPECT_EQ(clash.bundle, nullptr);
    EXPECT_FALSE(Printed(clash, "starting www download")) << clash.printed;
    UnloadAssetBundleFile(second.bundle, true);

    // Cancelled before the script took it, the bundle is unloaded with its member.
    WWW* cancelled = WWW::Create(m_URL.c_str(), nullptr, -1, WWWHeaders(), true, 1, 0);
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-cached"));
    cancelled->Release();

    // Another version is not in the cache: it is downloaded, which fails with the server gone.
    CachedRequestRun missing = RunCachedRequest(m_URL, 2, 0);
    EXPECT_TRUE(Printed(missing, "starting www download: " + m_URL)) << missing.printed;
    EXPECT_NE(missing.error, "");
    EXPECT_EQ(missing.bundle, nullptr);
    EXPECT_FALSE(GetCachingManager().IsVersionCached(m_URL.c_str(), 2));
    // Finishes pending loads before the fixture takes down the managers they use.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

TEST_F(WWWCachedTest, ACorruptEntryIsRefusedAndDownloadedAgainAsIsAnotherVersion)
{
    CachedRequestRun first = RunCachedRequest(m_URL, 1, 0);
    ASSERT_EQ(first.error, "") << first.printed;
    ASSERT_TRUE(GetCachingManager().IsVersionCached(m_URL.c_str(), 1)) << first.printed;
    // The member must be closed before its file is overwritten below and loaded again.
    UnloadAssetBundleFile(first.bundle, true);
    // The checksum covers the unpacked member, not the compressed file that is served.
    const UInt32 crc = CRCDone(CRCFeed(CRCBegin(), m_Member.data(), m_Member.size()));
    std::vector<UInt8> corrupt = m_Member;
    // XOR with a nonzero value always changes the byte, while the length stays the same, so only
    // the checksum can tell.
    corrupt[corrupt.size() / 2] ^= 0x5A;
    ASSERT_TRUE(WriteBytesToFile(corrupt.data(), corrupt.size(), MemberPath(1).c_str()));

    // Asks the cache directly, because a full request would hide the refusal behind its new
    // download.
    CacheLoadOperation* refused = GetCachingManager().LoadCachedBundle(m_URL.c_str(), 1, crc);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(refused->GetError().find("CRC Mismatch. Expected"), 0u) << refused->GetError();
    EXPECT_EQ(refused->GetAssetBundleInstanceID(), 0);
    // A refused member left registered would make the next request fail with the name clash
    // instead of loading.
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-cached"));
    refused->Release();

    CachedRequestRun again = RunCachedRequest(m_URL, 1, crc);
    EXPECT_EQ(again.error, "");
    EXPECT_TRUE(Printed(again, "starting www download: " + m_URL)) << again.printed;
    EXPECT_TRUE(OffersHero(again.bundle));
    UnloadAssetBundleFile(again.bundle, true);
    EngineString stored;
    // Reads the entry from disk: the new download must have replaced the damaged bytes, not just
    // delivered a working bundle.
    ASSERT_TRUE(ReadStringFromFile(&stored, MemberPath(1).c_str()));
    EXPECT_TRUE(std::vector<UInt8>(stored.begin(), stored.end()) == m_Member);

    CachedRequestRun other = RunCachedRequest(m_URL, 2, 0);
    EXPECT_TRUE(Printed(other, "starting www download: " + m_URL)) << other.printed;
    EXPECT_TRUE(OffersHero(other.bundle));
    EXPECT_TRUE(GetCachingManager().IsVersionCached(m_URL.c_str(), 2));
    UnloadAssetBundleFile(other.bundle, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

TEST_F(WWWCachedTest, WithCachingOffTheBundleComesFromTheDownloadAndNothingIsCached)
{
    GetCachingManager().SetEnabled(false);
    CachedRequestRun run = RunCachedRequest(m_URL, 1, 0);
    // Back on before IsVersionCached is asked, so its answer does not depend on the switch.
    GetCachingManager().SetEnabled(true);
    EXPECT_TRUE(Printed(run, "starting www download: " + m_URL)) << run.printed;
    EXPECT_FALSE(Printed(run, "loading from cache")) << run.printed;
    EXPECT_TRUE(OffersHero(run.bundle));
    EXPECT_FALSE(GetCachingManager().IsVersionCached(m_URL.c_str(), 1));
    UnloadAssetBundleFile(run.bundle, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// A download cut short is no entry: its stream fails after its one download, and neither the entry, a
// temporary folder nor the index is left changed; served whole, the next request caches it.
TEST_F(WWWCachedTest, ACutDownloadIsNotCachedAndTheWholeFileIsAfterIt)
{
    // Half of the file keeps the header whole and cuts the data. "cut.web" has an entry name of
    // its own, apart from "cached.web".
    WriteServed("cut.web", std::vector<UInt8>(m_File.begin(), m_File.begin() + m_File.size() / 2));
    const std::string url = m_Server->Url("/file/cut.web");
    // Taken before the request, so the check below shows that the failed download added nothing to
    // the cache's size.
    const SInt64 used = GetCachingManager().GetCurrentCache()->GetBytesUsed();
    CachedRequestRun cut = RunCachedRequest(url, 1, 0);
    EXPECT_EQ(cut.error.c_str(), "Bad file length. URL: " + url);
    // Exactly one download: the failure must not start another attempt.
    EXPECT_EQ(CountPrinted(cut, "starting www download"), 1) << cut.printed;
    EXPECT_EQ(cut.bundle, nullptr);
    EXPECT_FALSE(Printed(cut, " cached to ")) << cut.printed;
    EXPECT_FALSE(GetCachingManager().IsVersionCached(url.c_str(), 1));
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetBytesUsed(), used);
    EXPECT_EQ(CountCacheTempFolders(), 0u);

    // Same name and URL as the cut file, so this also shows that the failure does not block the
    // entry.
    WriteServed("cut.web", m_File);
    CachedRequestRun whole = RunCachedRequest(url, 1, 0);
    EXPECT_EQ(whole.error, "");
    EXPECT_TRUE(Printed(whole, url + " cached to ")) << whole.printed;
    EXPECT_TRUE(OffersHero(whole.bundle));
    UnloadAssetBundleFile(whole.bundle, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// A body that holds no bundle fails after its one download, saying what it was: a streamed web file
// cut inside its header, or anything else. The cache is not asked for what was never written into it.
TEST_F(WWWCachedTest, ABodyWithoutABundleFailsAfterOneDownload)
{
    // Twenty bytes end inside the header, so parsing fails before any archive data is reached.
    WriteServed("header.web", std::vector<UInt8>(m_File.begin(), m_File.begin() + 20));
    const std::string text = "plain text, no bundle";
    WriteServed("text.web", std::vector<UInt8>(text.begin(), text.end()));
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {{"header.web", "Invalid Zelta Web File (Can't parse header)."},
                 {"text.web", "The zelta3d file is not a valid asset bundle."}};
    for (const auto& body : cases)
    {
        const std::string url = m_Server->Url(std::string("/file/") + body.name);
        CachedRequestRun run = RunCachedRequest(url, 1, 0);
        // The request appends its URL to the error, so the expected text is put together for each
        // case.
        EXPECT_EQ(run.error.c_str(), std::string(body.error) + " URL: " + url);
        EXPECT_EQ(run.bundle, nullptr);
        EXPECT_EQ(CountPrinted(run, "starting www download"), 1) << run.printed;
        EXPECT_FALSE(Printed(run, "loading from cache")) << run.printed;
        EXPECT_FALSE(GetCachingManager().IsVersionCached(url.c_str(), 1));
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}
