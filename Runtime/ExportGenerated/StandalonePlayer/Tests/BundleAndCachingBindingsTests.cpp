// The asset bundle, WWW and Caching bindings as scripts use them: a versioned request for a bundle by
// a file:// URL, served through the player's download cache, a stored bundle file opened directly, and
// images and sounds served on 127.0.0.1.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Tests/ImageTestFiles.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Misc/Tests/CacheHomeScope.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Network/Tests/WebFixtureServer.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <fstream>
#include <iterator>

namespace
{
class BundleAndCachingBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Both creators are set through free functions, so they stay in force until TearDown sets
        // them back to null.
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
        // The layers go from the inside out: the member file becomes the only entry, "CAB-" plus
        // the name, of an archive, the archive is compressed or kept as it is, and the result is
        // wrapped as a web stream file.
        const std::vector<UInt8> archive = BuildWebArchive(
            {{std::string("CAB-") + name, BuildBundleMemberFile(m_Folder.File("member"), true)}});
        const std::vector<UInt8> body = compressed ? CompressLzmaAlone(archive) : archive;
        // The size handed over is that of the archive before compression. For a stored bundle it
        // equals the body's size, for a compressed one it does not.
        const std::vector<UInt8> file = BuildWebStreamFile(body, UInt32(archive.size()), compressed);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller opens the path.
        std::ofstream(m_Folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), long(file.size()));
        return m_Folder.File(name);
    }
    void WriteFile(const char* name, const std::vector<UInt8>& bytes)
    {
        std::ofstream(m_Folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }

    // Declared before the persistent manager and so destroyed after it: the folder object outlives
    // the manager that may have used its files.
    ScratchFolder m_Folder;
    TestPersistentManager m_PersistentManager;
};

TEST_F(BundleAndCachingBindings, CachingAnswersForTheCurrentCache)
{
    CachingManagerScope cache("caching-bindings");
    LogListenerCapture log;
    // The closing 12960000 is the limit that the log message below names.
    EXPECT_EQ(
        Call("BundleAndCachingFixture", "ReadCaching", {ScriptingStringNew("http://127.0.0.1/a.zelta3d")}),
        "True True False -1 False | False 12960000");
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));

    // Other games' caches: one in use until 2033 holding an entry of 10 bytes, one expired (deleted).
    const EngineString root = GetCachingManager().GetCacheRoot();
    ASSERT_TRUE(MakeCacheFolders(JoinPath(root, "Other/entry").c_str()));
    ASSERT_TRUE(MakeCacheFolders(JoinPath(root, "Gone").c_str()));
    std::ofstream(JoinPath(root, "Other/__info").c_str()) << "2000000000\n1\n0\n";
    // These ten characters are the 10 in the listing below.
    std::ofstream(JoinPath(root, "Other/entry/member").c_str()) << "0123456789";
    // The first line of __info is a Unix time. 1 lies one second after the start of 1970, so this
    // cache has long expired, while the 2000000000 above comes back as the last field of the
    // listing.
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
    // The bound keeps a request that never finishes from hanging the run; the checks after the
    // loop fail instead.
    for (int poll = 0; poll < 10000; ++poll)
    {
        // Both calls are needed in each round: one moves the download on, the other the loading
        // that the preload manager does with it.
        UpdateAllWebStreams();
        GetPreloadManager().UpdatePreloading();
        // IsDone answers with a boxed bool, which has to be unboxed. A null answer counts as not
        // done.
        MonoObject* done = Invoke("BundleAndCachingFixture", "IsDone", {www});
        if (done != nullptr && *static_cast<bool*>(mono_object_unbox(done)))
            break;
        Thread::Sleep(0.002);
    }
    {
        // The capture has a block of its own, so it has ended before the bundle is read.
        LogListenerCapture log;
        EXPECT_EQ(Call("BundleAndCachingFixture", "CachedData", {www}), "True 0 True True True True");
        EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
    }
    // This must be the last use of the request: the text after the bar is the error of a WWW that
    // has been disposed.
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadBundle", {www}),
              "no error True hero True hero | WWW class has already been disposed.");
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url.c_str(), 1));
    // Operations still pending are finished while the cache scope and the fixture's persistent
    // manager exist.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// Served by a local http.server: a bundle cut short, a web file cut inside its header and a text are
// no bundles, each with its reason and none of them cached; the whole bundle then caches.
TEST_F(BundleAndCachingBindings, ABodyThatIsNoWholeBundleIsNotCached)
{
    CachingManagerScope cache("bundle-failure-bindings");
    std::ifstream in(WriteBundle("bundle.zelta3d", true), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<UInt8> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Opening the file for writing truncates it, so only the first half is left on disk. The full
    // bytes stay in memory and are written back for the last part of the test.
    WriteFile("bundle.zelta3d", std::vector<UInt8>(whole.begin(), whole.begin() + whole.size() / 2));
    WriteFile("header.zelta3d", std::vector<UInt8>(whole.begin(), whole.begin() + 20));
    WriteFile("text.zelta3d", {'n', 'o', ' ', 'b', 'u', 'n', 'd', 'l', 'e'});
    WebFixtureServer server(m_Folder.Path());
    // Port 0 means that the server did not start, and no URL built from it would work.
    ASSERT_NE(server.GetPort(), 0);
    // The request for the file, driven as frames drive it until done.
    const auto request = [&server](const char* name)
    {
        MonoObject* www =
            Invoke("BundleAndCachingFixture", "Request", {ScriptingStringNew(server.Url(name).c_str())});
        // A null request skips the loop and is returned, so that the caller's assertion reports
        // it.
        for (int poll = 0; www != nullptr && poll < 10000; ++poll)
        {
            UpdateAllWebStreams();
            GetPreloadManager().UpdatePreloading();
            MonoObject* done = Invoke("BundleAndCachingFixture", "IsDone", {www});
            if (done != nullptr && *static_cast<bool*>(mono_object_unbox(done)))
                break;
            Thread::Sleep(0.002);
        }
        return www;
    };
    // The three bodies fail at different stages: half a bundle has a readable header but too few
    // bytes, 20 bytes end before the header does, and the text is no bundle at all.
    const struct
    {
        const char* path;
        const char* error;
    } failures[] = {{"/file/bundle.zelta3d", "Bad file length."},
                    {"/file/header.zelta3d", "Invalid Zelta Web File (Can't parse header)."},
                    {"/file/text.zelta3d", "The zelta3d file is not a valid asset bundle."}};
    for (const auto& failure : failures)
    {
        const std::string url = server.Url(failure.path);
        MonoObject* www = request(failure.path);
        ASSERT_NE(www, nullptr);
        // For the first case the answer reads "Bad file length. URL: " followed by the URL and " |
        // True".
        EXPECT_EQ(Call("BundleAndCachingFixture", "ReadFailure", {www}),
                  std::string(failure.error) + " URL: " + url + " | True");
        EXPECT_FALSE(GetCachingManager().IsVersionCached(url.c_str(), 1)) << url;
    }
    // The failed downloads must not leave their temporary folders behind either.
    EXPECT_EQ(CountCacheTempFolders(), 0u);

    // The same URL that failed above now serves the whole file, which shows that the earlier
    // failure is not remembered against it.
    WriteFile("bundle.zelta3d", whole);
    MonoObject* www = request("/file/bundle.zelta3d");
    ASSERT_NE(www, nullptr);
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadBundle", {www}),
              "no error True hero True hero | WWW class has already been disposed.");
    EXPECT_TRUE(GetCachingManager().IsVersionCached(server.Url("/file/bundle.zelta3d").c_str(), 1));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

TEST_F(BundleAndCachingBindings, BytesInMemoryMakeABundleOnTheLoadingThread)
{
    const std::string path = WriteBundle("memory.zelta3d", true);
    MonoObject* request = Invoke("BundleAndCachingFixture", "FromMemory", {ScriptingStringNew(path.c_str())});
    ASSERT_NE(request, nullptr);
    // The request has to be complete before ReadCreated looks at its result.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadCreated", {request}), "True True 1 0 hero");
}

TEST_F(BundleAndCachingBindings, APlainDownloadGivesItsDataAndTakesAPriority)
{
    std::ofstream(m_Folder.File("plain.txt")) << "hello";
    const std::string url = "file://" + m_Folder.File("plain.txt");
    MonoObject* www = Invoke("BundleAndCachingFixture", "Plain", {ScriptingStringNew(url.c_str())});
    ASSERT_NE(www, nullptr);
    // No loop drives this request; the fixture reads it straight away. Both 5s match the five
    // bytes of "hello".
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadPlain", {www}), "5 5 hello True Low hello");
}

TEST_F(BundleAndCachingBindings, ADownloadsMovieIsAMovieTextureBoundToIt)
{
    // The content is plain text under a movie's extension. The script still gets a MovieTexture
    // object, so the binding does not depend on the data being playable.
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
    // The fixture class keeps the bundle between calls. Loading is finished first, then the bundle
    // is unloaded while its file still exists.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    Invoke("BundleAndCachingFixture", "UnloadStored", {});
}
TEST_F(BundleAndCachingBindings, ServedImagesBecomeTexturesAndABadBodyTheErrorImage)
{
    // A 2 x 1 PNG, red then green (its bottom row is its only row), and an 8 x 8 blue JPEG.
    WriteFile("tile.png", WriteTestPNG({2, 1, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0, 0, 255, 0}}}));
    std::vector<UInt8> blue;
    // 8 x 8 pixels of three bytes each make 192 bytes.
    for (int i = 0; i < 64; ++i)
        blue.insert(blue.end(), {0, 0, 255});
    WriteFile("tile.jpg", WriteTestJPEG(8, 8, 3, blue));
    WriteFile("junk.png", {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'});
    WebFixtureServer server(m_Folder.Path());
    ASSERT_NE(server.GetPort(), 0);
    LogListenerCapture log;
    // PNG is lossless and gives exactly 255,0,0, whereas JPEG is lossy and brings the blue of 255
    // back as 254. The junk body yields an 8 x 8 texture whose pixels cannot be read, hence the
    // exception text in place of a colour.
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadImages",
                   {ScriptingStringNew(server.Url("/file/tile.png").c_str()),
                    ScriptingStringNew(server.Url("/file/tile.jpg").c_str()),
                    ScriptingStringNew(server.Url("/file/junk.png").c_str())}),
              "2x1 ARGB32 255,0,0 | 8x8 RGB24 0,0,254 | 8x8 ZeltaException: Texture '' is not readable");
    EXPECT_TRUE(log.Contains("Could not load the image: the data is neither a PNG nor a JPEG file"));
}

TEST_F(BundleAndCachingBindings, ServedSoundsBecomeClipsAndABadBodyNone)
{
    // The Ogg file is encoded by this tool during the test, so without it the test is skipped, not
    // failed.
    if (!AudioKitTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc is needed (build.sh installs it)";
    // OpenAL Soft picks its backends from this variable, and a name that matches none keeps the
    // test off the machine's sound hardware. It must be set before the audio system starts.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    EnsureManager(ManagerContext::kAudioManager, ClassID(AudioManager));
    // The manager is made once for the executable, so its system is started only if that has not
    // happened yet.
    if (GetAudioManager().GetSystem() == nullptr)
        GetAudioManager().AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(GetAudioManager().GetSystem(), nullptr);
    // A tenth of a second of 1 kHz at 22,050 Hz in stereo, as WAV and as Ogg Vorbis.
    const std::vector<float> mono = AudioKitTest::Sine(1000.0, 0.1, 0.5, 22050);
    std::vector<float> stereo;
    // Each sample is written twice, left then right: 2205 mono samples become 4410 interleaved
    // values, still 2205 per channel.
    for (float sample : mono)
        stereo.insert(stereo.end(), {sample, sample});
    WriteFile("tone.wav", AudioKitTest::MakeWav(stereo, 2, 22050, 16));
    // The encoder reads tone.wav, which therefore has to be written first. The quotes keep a path
    // with spaces in one piece.
    ASSERT_EQ(std::system(("oggenc -Q -o '" + m_Folder.File("tone.ogg") + "' '" + m_Folder.File("tone.wav") + "'")
                              .c_str()),
              0);
    WriteFile("junk.png", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'});
    WebFixtureServer server(m_Folder.Path());
    ASSERT_NE(server.GetPort(), 0);
    LogListenerCapture log;
    // The length of 2205 for the Ogg clip is 0.1 seconds at 22050 Hz, counted per channel.
    EXPECT_EQ(Call("BundleAndCachingFixture", "ReadSounds",
                   {ScriptingStringNew(server.Url("/file/tone.wav").c_str()),
                    ScriptingStringNew(server.Url("/file/tone.ogg").c_str()),
                    ScriptingStringNew(server.Url("/file/junk.png").c_str())}),
              "True 22050 2 True | tone.ogg 22050 2205 | True True True");
    EXPECT_TRUE(log.Contains("Unable to determine the audio type from the URL"));
    EXPECT_TRUE(log.Contains("Requested loading zelta web file " + server.Url("/file/junk.png") +
                             ". This will only be loaded in the web player."));
}
} // namespace
