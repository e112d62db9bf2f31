/*
 * Runs web requests against a python server on this machine and checks what they leave behind:
 * bytes, error text, headers, progress and callbacks. A test starts a request with Get or
 * WWW::Create, polls it with WaitUntil or WaitUntilDone, and compares the result with Pattern or
 * with text the server is known to send. The fixture's folder is shared state: WriteFile puts
 * files there, and the tests read them back through the server or through file URLs. Tests of web
 * files install a stream creator before the request starts, and those using ThreadedWebStream also
 * update the streams between polls.
 */
#include "Runtime/Network/Tests/WebFixtureServer.h"
#include "Runtime/Network/WWWTransfer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{
// Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17, up to 255 at index 36, then 6 at index 37. As
// 7 is odd, the sequence repeats only after 256 bytes, so a lost or doubled byte shifts the rest
// and shows up in a comparison. The server's numbered replies have to follow the same formula.
std::vector<UInt8> Pattern(size_t n)
{
    std::vector<UInt8> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = UInt8(i * 7 + 3);
    return bytes;
}

// Takes the length from GetSize and not from a terminating zero, so zero bytes in the body are
// kept. A request without data gives an empty string.
std::string TextOf(WWW& request)
{
    const UInt8* data = request.GetData();
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), request.GetSize())
                           : std::string();
}

std::vector<UInt8> BytesOf(WWW& request)
{
    const UInt8* data = request.GetData();
    return data != nullptr ? std::vector<UInt8>(data, data + request.GetSize()) : std::vector<UInt8>();
}

// Owns one reference of a request.
struct WWWHandle
{
    WWW* request;
    // Takes over the reference the caller got from Create, without a Retain, and the destructor
    // gives it back. The request may be deleted there, so pointers into its data or its stream
    // must not be used after the handle's scope.
    explicit WWWHandle(WWW* www) : request(www) {}
    ~WWWHandle() { request->Release(); }
    WWW* operator->() const { return request; }
    WWW& operator*() const { return *request; }
};

// Null data with length -1 means a request without a body; null data with a positive length is
// refused as an error. The last three arguments ask for no caching, version 0 and CRC 0.
WWW* Get(const std::string& url)
{
    return WWW::Create(url.c_str(), nullptr, -1, WWWHeaders(), false, 0, 0);
}

// Polls every 5 ms against the steady clock, which a change of the system time does not move. The
// condition is evaluated once more after the loop, so it must stand being called again after it
// was true; a condition that turns true during the last sleep still counts.
template <typename Condition> bool WaitUntil(Condition condition, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

// Only polls. A request feeding a ThreadedWebStream needs UpdateAllWebStreams between the polls,
// so those tests pass WaitUntil a condition of their own.
bool WaitUntilDone(WWW& request, double seconds = 20.0)
{
    return WaitUntil([&request] { return request.IsDone(); }, seconds);
}

// The blank line that ends the response headers is stored as "\r\n\r\n" after a line's own "\r\n".
bool ResponseHeadersEnded(WWW& request)
{
    const EngineString headers = request.GetResponseHeaders();
    return headers.ends_with("\r\n\r\n\r\n");
}

// One plain server serves the whole suite from one folder (starting python3 costs more than most
// tests); the proxy and TLS tests start servers of their own.
class WWWTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = testing::TempDir() + "/wwwXXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer. On failure the server pointer stays null, and SetUp then fails each test.
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        s_Folder = pattern;
        s_Server = new WebFixtureServer(s_Folder);
    }
    static void TearDownTestSuite()
    {
        // The server is stopped before its folder is removed, so no file disappears while it may
        // still be serving it.
        delete s_Server;
        s_Server = nullptr;
        std::filesystem::remove_all(s_Folder);
    }

    void SetUp() override
    {
        ASSERT_NE(s_Server, nullptr);
        // The port is 0 when the server process did not print one. A failed assertion here keeps
        // the test body from running against a URL that leads nowhere.
        ASSERT_NE(s_Server->GetPort(), 0);
        // The tests talk to 127.0.0.1 only; a proxy of the machine must not stand in between.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
                                 "all_proxy", "ZELTA_PROXYSERVER"})
            unsetenv(name);
    }
    void TearDown() override
    {
        // Both settings outlast the request they were made for. Resetting them here also covers
        // tests that leave early at a failed ASSERT.
        SetWWWCertificateAuthorityFile("");
        SetWebStreamCreator(nullptr);
    }

    // The name is relative to the suite's folder and may contain subfolders, which have to exist
    // already. The returned path serves for file URLs, and the server offers the same file under
    // "/file/" and the name.
    static std::string WriteFile(const char* name, const std::vector<UInt8>& bytes)
    {
        const std::string path = s_Folder + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // request started right after the call finds the whole file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }

    static inline std::string s_Folder;
    static inline WebFixtureServer* s_Server = nullptr;
    const WebFixtureServer& m_Server = *s_Server;
};
} // namespace

TEST_F(WWWTest, DownloadsAreByteExactAndAKnownLengthIsAllocatedOnce)
{
    WWWHandle known(Get(m_Server.Url("/bytes/300000")));
    WWWHandle unknown(Get(m_Server.Url("/nolength/70001")));
    ASSERT_TRUE(WaitUntilDone(*known) && WaitUntilDone(*unknown));
    EXPECT_EQ(known->GetError(), "");
    EXPECT_EQ(BytesOf(*known), Pattern(300000));
    // The capacity equals the announced length exactly, which shows that the buffer was sized from
    // the header and not grown piece by piece.
    EXPECT_EQ(static_cast<WWWTransfer*>(known.request)->GetCapacity(), 300000u);
    EXPECT_EQ(known->GetProgress(), 1.0f);
    EXPECT_EQ(known->GetETA(), 0.0);
    // With no announced length the buffer has to grow as bytes arrive, so only the content is
    // checked and not the capacity.
    EXPECT_EQ(BytesOf(*unknown), Pattern(70001));
}

TEST_F(WWWTest, ErrorStatusEndsWithItsTextWhichDataAccessorsLog)
{
    WWWHandle request(Get(m_Server.Url("/status/404")));
    ASSERT_TRUE(WaitUntilDone(*request));
    EXPECT_EQ(request->GetProgress(), 1.0f);
    // The error is the status line after the protocol version, up to the line feed. The carriage
    // return before it stays in the text, and therefore in the logged message too.
    EXPECT_EQ(request->GetError(), "404 Not Found\r");
    LogListenerCapture log;
    // HasDownloadedOrMayBlock looks for an error before it asks whether the request is done, so a
    // finished but failed request logs its error and returns false.
    EXPECT_FALSE(request->HasDownloadedOrMayBlock());
    EXPECT_TRUE(
        log.Contains("You are trying to load data from a www stream which had the following error when "
                     "downloading.\n404 Not Found\r"));
}

// Each response of a redirect chain has its own status line; the last response's status decides.
TEST_F(WWWTest, ARedirectEndingInAnErrorStatusEndsWithThatError)
{
    struct Case
    {
        const char* target;
        const char* error;
    };
    // The last case ends in success: the redirect's own status must leave no error behind, and the
    // data must count as available.
    const Case cases[] = {
        {"/status/404", "404 Not Found\r"}, {"/status/500", "500 Internal Server Error\r"}, {"/bytes/3", ""}};
    for (const Case& c : cases)
    {
        WWWHandle request(Get(m_Server.Url("/redirect?to=" + m_Server.Url(c.target))));
        ASSERT_TRUE(WaitUntilDone(*request));
        EXPECT_EQ(request->GetError(), c.error) << c.target;
        EXPECT_EQ(request->HasDownloadedOrMayBlock(), c.error[0] == 0) << c.target;
    }
}

// A line break would end the header early and make the rest of the value further request headers.
TEST_F(WWWTest, HeadersWithLineBreaksAreRefusedWithoutSendingAnything)
{
    // The cases cover both characters together, each one alone, and a break in the name instead of
    // the value.
    const std::pair<const char*, const char*> cases[] = {{"X-Note", "a\r\nX-Injected: 1"},
                                                         {"X-Note", "a\nX-Injected: 1"},
                                                         {"X-Note", "a\rb"},
                                                         {"X-Injected: 1\r\nX-Note", "a"}};
    for (const auto& [name, value] : cases)
    {
        WWWHeaders headers;
        // A harmless header goes along to show that one bad entry refuses the whole request and is
        // not merely dropped from it.
        headers["X-Fine"] = "yes";
        headers[name] = value;
        WWWHandle request(WWW::Create(m_Server.Url("/echo").c_str(), nullptr, -1, headers, false, 0, 0));
        // Asked straight after Create with no wait: the refusal must already be there when the
        // request is returned.
        EXPECT_TRUE(request->IsDownloadingDone());
        EXPECT_EQ(request->GetError(),
                  "Error when creating request. A header name or value contains a line break.");
        EXPECT_EQ(request->GetSize(), 0u);
    }
}

TEST_F(WWWTest, PostSendsItsBodyAndHeadersOnePerNameInByteOrder)
{
    WWWHeaders headers;
    // The names are inserted out of order. In byte order capitals come before small letters, so
    // X-A, X-B, x-a is expected, and names that differ only in case stay separate headers.
    headers["x-a"] = "3";
    headers["X-B"] = "2";
    headers["X-A"] = "1";
    const char body[] = "hello=world";
    // The length 11 leaves out the terminating zero of the array, which is 12 bytes long.
    WWWHandle request(WWW::Create(m_Server.Url("/echo").c_str(), body, 11, headers, false, 0, 0));
    ASSERT_TRUE(WaitUntilDone(*request));
    const std::string echo = TextOf(*request);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(echo.rfind("POST /echo", 0), 0u) << echo;
    EXPECT_NE(echo.find("Content-Length: 11\n"), std::string::npos) << echo;
    const size_t a = echo.find("X-A: 1\n"), b = echo.find("X-B: 2\n"), lower = echo.find("x-a: 3\n");
    // This one check is enough for all three headers. A missing name gives npos, the largest
    // value, so the two comparisons below would fail for a missing X-A or X-B.
    ASSERT_NE(lower, std::string::npos) << echo;
    EXPECT_LT(a, b);
    EXPECT_LT(b, lower);
    EXPECT_EQ(echo.substr(echo.size() - 11), "hello=world");
    EXPECT_EQ(request->GetUploadProgress(), 1.0f);
}

TEST_F(WWWTest, EveryStoredResponseLineGetsAnExtraLineEnd)
{
    WWWHandle request(Get(m_Server.Url("/bytes/10")));
    ASSERT_TRUE(WaitUntilDone(*request));
    const EngineString headers = request->GetResponseHeaders();
    EXPECT_EQ(headers.rfind("HTTP/1.0 200 OK\r\n\r\n", 0), 0u) << headers;
    // The line arrives as "Content-Length: 10\r\n" and is stored with a second "\r\n" behind it,
    // so code that walks the stored headers meets an empty line after each entry.
    EXPECT_NE(headers.find("Content-Length: 10\r\n\r\n"), EngineString::npos) << headers;
    // The blank line that ends the headers is stored too.
    EXPECT_EQ(headers.substr(headers.size() - 6), "\r\n\r\n\r\n");
}

TEST_F(WWWTest, EstimateIsInfiniteBeforeBytesAndZeroWhenDoneAndCancelSetsItsText)
{
    // The server announces 60 bytes and sends none until the request goes away: no byte can arrive
    // before an estimate is read, and the transfer cannot end on its own.
    WWWHandle stalled(Get(m_Server.Url("/stall")));
    EXPECT_TRUE(std::isinf(stalled->GetETA()));
    // Waiting for IsDone as well ends the wait at once if the connection fails, instead of after
    // 20 seconds. The error check below then tells the two outcomes apart.
    ASSERT_TRUE(WaitUntil([&] { return ResponseHeadersEnded(*stalled) || stalled->IsDone(); }));
    // A connection that failed is not a transfer in progress.
    ASSERT_EQ(stalled->GetError(), "");
    EXPECT_FALSE(stalled->IsDone());
    EXPECT_TRUE(std::isinf(stalled->GetETA()));
    stalled->Cancel();
    // The server would hold the connection open, so finishing within five seconds shows that
    // Cancel itself ends the transfer.
    ASSERT_TRUE(WaitUntilDone(*stalled, 5.0));
    EXPECT_EQ(stalled->GetError(), "WWW request was cancelled");
    EXPECT_EQ(stalled->GetETA(), 0.0);

    WWWHandle finished(Get(m_Server.Url("/bytes/5")));
    ASSERT_TRUE(WaitUntilDone(*finished));
    EXPECT_EQ(finished->GetError(), "");
    // Cancelling a finished request stops nothing, but it still replaces the empty error with the
    // cancel text. Code that reads the error after Cancel cannot tell whether the download had
    // succeeded.
    finished->Cancel();
    EXPECT_EQ(finished->GetError(), "WWW request was cancelled");
}

TEST_F(WWWTest, BadCreationArgumentsAreDoneAtOnceWithoutAThread)
{
    struct Case
    {
        const char* body;
        int length;
        const char* error;
    };
    // The two mismatches of data and length: a length without data, and data without a length.
    // Each has its own message.
    const Case cases[] = {
        {nullptr, 5, "Internal error when creating request. Post data is NULL but length is larger than 0"},
        {"x", 0,
         "Error when creating request. POST request with a zero-sized post buffer is not supported."}};
    for (const Case& c : cases)
    {
        // The address belongs to none of the fixture servers. The exact error texts show that the
        // arguments were rejected, not that a connection failed.
        WWWHandle request(WWW::Create("http://127.0.0.1:9/", c.body, c.length, WWWHeaders(), false, 0, 0));
        EXPECT_TRUE(request->IsDownloadingDone());
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetProgress(), 1.0f);
        EXPECT_EQ(request->GetError(), c.error);
        EXPECT_EQ(request->GetSize(), 0u);
    }
}

TEST_F(WWWTest, FileUrlsBlockUntilReadAndOnlyWebSchemesAndTwentyRedirectsAreFollowed)
{
    const std::string path = WriteFile("local.bin", Pattern(5000));
    WWWHandle local(Get("file://" + path));
    LogListenerCapture log;
    // There is no wait before this call. A file URL returns true even while it is still being
    // read, and the data accessors used by BytesOf then block until the bytes are there. The log
    // must stay empty because the message about an unfinished download is meant for other URLs.
    EXPECT_TRUE(local->HasDownloadedOrMayBlock());
    EXPECT_EQ(BytesOf(*local), Pattern(5000));
    EXPECT_TRUE(log.GetEntries().empty());

    WWWHandle toFile(Get(m_Server.Url("/redirect?to=file://" + path)));
    WWWHandle toWeb(Get(m_Server.Url("/redirect?to=" + m_Server.Url("/bytes/7"))));
    ASSERT_TRUE(WaitUntilDone(*toFile) && WaitUntilDone(*toWeb));
    // A web server must not be able to point a request at a local file. Besides the error, the
    // file's bytes must not turn up as the result.
    EXPECT_NE(toFile->GetError(), "");
    EXPECT_NE(BytesOf(*toFile), Pattern(5000));
    EXPECT_EQ(BytesOf(*toWeb), Pattern(7));

    // The two chains sit on either side of the limit: 20 redirects still reach the final text, one
    // more ends in an error.
    WWWHandle twenty(Get(m_Server.Url("/chain/20")));
    WWWHandle twentyOne(Get(m_Server.Url("/chain/21")));
    ASSERT_TRUE(WaitUntilDone(*twenty) && WaitUntilDone(*twentyOne));
    EXPECT_EQ(TextOf(*twenty), "end");
    EXPECT_NE(twentyOne->GetError(), "");

    // A scheme libcurl could speak to this server is refused all the same.
    WWWHandle otherScheme(Get(m_Server.Url("/bytes/7", "gopher")));
    ASSERT_TRUE(WaitUntilDone(*otherScheme));
    EXPECT_NE(otherScheme->GetError(), "");
    EXPECT_EQ(otherScheme->GetSize(), 0u);
}

// A game installed under "My Games" builds its URL as "file://" + Application.dataPath: the path's
// spaces, non-ASCII letters and URL punctuation are the file's name, not URL syntax.
TEST_F(WWWTest, FileUrlsOfPathsWithSpacesAndNonAsciiLettersAreRead)
{
    // The two escapes are the UTF-8 bytes of one accented letter. A hex escape runs on as long as
    // hex digits follow, and it ends here because "l" is not one. The "#" matters because in URL
    // syntax it would start a fragment and cut the path short.
    std::filesystem::create_directories(s_Folder + "/My Games/Spi\xC3\xA9l #1");
    const std::string path = WriteFile("My Games/Spi\xC3\xA9l #1/data 1.bin", Pattern(3000));
    // The scheme is matched without regard to case, so both spellings have to read the same file.
    for (const std::string& url : {"file://" + path, "FILE://" + path})
    {
        WWWHandle local(Get(url));
        ASSERT_TRUE(WaitUntilDone(*local)) << url;
        EXPECT_EQ(local->GetError(), "") << url;
        EXPECT_EQ(BytesOf(*local), Pattern(3000)) << url;
    }
    // A URL already escaped keeps its escapes.
    WWWHandle escaped(Get("file://" + s_Folder + "/My%20Games/Spi%C3%A9l%20%231/data%201.bin"));
    ASSERT_TRUE(WaitUntilDone(*escaped));
    EXPECT_EQ(BytesOf(*escaped), Pattern(3000));
}

// A '%' or a '\\' in an installed game's path is part of a folder's name: a URL whose path names a file
// as written reads that file; one whose path names none reads its escapes, as a game wrote them.
TEST_F(WWWTest, FileUrlsReadTheLiteralPathWhenItExistsElseTheirEscapes)
{
    // Each case has a size of its own, so the number of bytes read tells which file was opened.
    const struct
    {
        const char* folder;  // made under the suite's folder, holding data.bin
        const char* request; // the path after the suite's folder in the URL
        size_t size;         // the bytes read
    } cases[] = {
        {"100% sure/x%41y", "/100% sure/x%41y/data.bin", 1001},
        {"50%off", "/50%off/data.bin", 1002},
        {"a\\b", "/a\\b/data.bin", 1003},
        {"C# Games/a?b;c", "/C# Games/a?b;c/data.bin", 1004},
        // No folder "x%41z": "%41" reads as the escape it is, "A".
        {"xAz", "/x%41z/data.bin", 1005},
        // Both exist: the path as written wins.
        {"p%41q", "/p%41q/data.bin", 1006},
        {"pAq", "/pAq/data.bin", 1007},
    };
    // All folders are made before the first request. With a single loop, "p%41q" would be read
    // before its rival "pAq" existed, and the rule that the literal path wins would go untested.
    for (const auto& entry : cases)
    {
        std::filesystem::create_directories(s_Folder + "/" + entry.folder);
        WriteFile((std::string(entry.folder) + "/data.bin").c_str(), Pattern(entry.size));
    }
    for (const auto& entry : cases)
    {
        const std::string url = "file://" + s_Folder + entry.request;
        WWWHandle local(Get(url));
        ASSERT_TRUE(WaitUntilDone(*local)) << url;
        EXPECT_EQ(local->GetError(), "") << url;
        // If "p%41q" were unescaped first, the request would read 1007 bytes from "pAq" instead of
        // 1006.
        EXPECT_EQ(local->GetSize(), entry.size) << url;
    }
}

TEST_F(WWWTest, FalseLengthsEndInAnErrorAndAHugeOneIsNotAllocated)
{
    WWWHandle shortBody(Get(m_Server.Url("/falselength/100/200")));
    WWWHandle huge(Get(m_Server.Url("/falselength/100/4000000000")));
    ASSERT_TRUE(WaitUntilDone(*shortBody) && WaitUntilDone(*huge));
    EXPECT_NE(shortBody->GetError(), "");
    // Bytes that arrived before the error stay readable: the server announces 200 and sends 100,
    // and those 100 are kept.
    EXPECT_EQ(BytesOf(*shortBody), Pattern(100));
    EXPECT_NE(huge->GetError(), "");
    EXPECT_EQ(BytesOf(*huge), Pattern(100));
    // The announced length is 4000000000, yet the buffer stays below 1 MiB (1048576 bytes). A
    // length from a header alone must not decide how much memory is taken.
    EXPECT_LT(static_cast<WWWTransfer*>(huge.request)->GetCapacity(), size_t(1) << 20);
}

TEST_F(WWWTest, ProxyVariableRoutesThroughTheProxyAndItsCredentialsAreMasked)
{
    WebFixtureServer proxy(s_Folder, {"--proxy"});
    const std::string address = "127.0.0.1:" + std::to_string(proxy.GetPort());
    setenv("ZELTA_PROXYSERVER", ("http://user:secret@" + address).c_str(), 1);
    // The capture has to start before the request is created, because the proxy message is printed
    // while the request is being set up or run.
    StdoutCapture output;
    // Names under "invalid" are reserved and never resolve, so an answer can only have come
    // through the proxy.
    WWWHandle request(Get("http://far-away.invalid/page"));
    ASSERT_TRUE(WaitUntilDone(*request));
    const std::string printed = output.Stop();
    // SetUp removes the variable as well, which covers the case where the ASSERT above ends the
    // test early.
    unsetenv("ZELTA_PROXYSERVER");
    EXPECT_EQ(TextOf(*request), "proxied http://far-away.invalid/page");
    EXPECT_NE(printed.find("Setting up proxyserver from ZELTA_PROXYSERVER environment variable. Setting to: "
                           "http://****@" +
                           address),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("secret"), std::string::npos);
}

TEST_F(WWWTest, ServerCertificatesAreVerifiedAgainstTheConfiguredAuthorities)
{
    ASSERT_TRUE(MakeTestCertificates(s_Folder));
    WebFixtureServer tls(s_Folder, {"--tls", s_Folder + "/server.pem", s_Folder + "/server.key"});
    // Without this check a server that failed to start would also make the first request fail, and
    // the refusal below would prove nothing about certificates.
    ASSERT_NE(tls.GetPort(), 0);
    WWWHandle refused(Get(tls.Url("/bytes/10", "https")));
    ASSERT_TRUE(WaitUntilDone(*refused));
    EXPECT_NE(refused->GetError(), "");

    SetWWWCertificateAuthorityFile((s_Folder + "/ca.pem").c_str());
    WWWHandle accepted(Get(tls.Url("/bytes/10", "https")));
    ASSERT_TRUE(WaitUntilDone(*accepted));
    EXPECT_EQ(accepted->GetError(), "");
    EXPECT_EQ(BytesOf(*accepted), Pattern(10));
}

// ---- Streamed web files -------------------------------------------------------------------------

namespace
{
// Records what a download feeds it; done once the final feed arrived.
class RecordingWebStream : public WebStream
{
public:
    // The creator is a plain function without user data, so this static is how a test reaches the
    // stream the request made. It holds no reference: use it only while the request is alive.
    static RecordingWebStream* s_Last;
    static WebStream* Create(const char*, int, UInt32)
    {
        s_Last = new RecordingWebStream();
        return s_Last;
    }

    void FeedData(const UInt8* data, size_t count, bool final) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Bytes.insert(m_Bytes.end(), data, data + count);
        ++m_Feeds;
        // A final feed is not counted here, even when it carries bytes, so the count shows how
        // much streaming happened before the end.
        if (!final)
            ++m_FeedsBeforeFinal;
        m_Final = m_Final || final;
    }
    bool IsDone() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Final;
    }
    // The remaining overrides describe a stream that never fails and has no cache entry. The
    // request's IsDone therefore depends on the final feed, or on an error of the download itself.
    void WaitAndUpdate() override {}
    void AbortAndWait() override {}
    bool IsHeaderRead() override { return false; }
    UInt64 GetExpectedSize() override { return 0; }
    bool HasFailed() override { return false; }
    EngineString GetError() override { return EngineString(); }
    EngineString GetCacheURL() override { return EngineString(); }
    void SetThreadPriority(ThreadPriority priority) override { m_Priority = priority; }

    std::vector<UInt8> Bytes()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy made under the lock, so the caller can compare it while further feeds may
        // arrive.
        return m_Bytes;
    }
    int FeedsBeforeFinal()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_FeedsBeforeFinal;
    }
    std::atomic<ThreadPriority> m_Priority{kNormalPriority};

private:
    std::mutex m_Mutex;
    std::vector<UInt8> m_Bytes;
    int m_Feeds = 0;
    int m_FeedsBeforeFinal = 0;
    bool m_Final = false;
};
RecordingWebStream* RecordingWebStream::s_Last = nullptr;
} // namespace

TEST_F(WWWTest, StreamedWebFileReachesTheStreamOverSeveralFeeds)
{
    SetWebStreamCreator(RecordingWebStream::Create);
    RecordingWebStream::s_Last = nullptr;
    const std::vector<UInt8> file = BuildRawWebStreamFile(40000);
    WriteFile("bundle.raw", file);
    WriteFile("plain.bin", Pattern(40000));
    WWWHandle plain(Get(m_Server.Url("/file/plain.bin")));
    ASSERT_TRUE(WaitUntilDone(*plain));
    // The pattern does not start with a web file header, so the request stays a plain download
    // even though a creator is installed.
    EXPECT_EQ(plain->GetWebStream(), nullptr);

    WWWHandle request(Get(m_Server.Url("/file/bundle.raw?chunk=8000&delay=30")));
    ASSERT_TRUE(WaitUntilDone(*request));
    ASSERT_NE(RecordingWebStream::s_Last, nullptr);
    RecordingWebStream& stream = *RecordingWebStream::s_Last;
    EXPECT_EQ(request->GetWebStream(), &stream);
    // Two is a loose minimum: the network may join several of the server's chunks into one read.
    EXPECT_GE(stream.FeedsBeforeFinal(), 2);
    // The stream receives the file from its first byte, header included, with nothing repeated or
    // skipped between feeds.
    EXPECT_EQ(stream.Bytes(), file);
    request->SetThreadPriority(kLowPriority);
    EXPECT_EQ(stream.m_Priority, kLowPriority);
}

TEST_F(WWWTest, ThrottledCompressedDownloadDecompressesIntoItsMembers)
{
    SetWebStreamCreator(ThreadedWebStream::Create);
    const WebArchiveMembers members = {{"CAB-bundle", Pattern(150000)},
                                       {"CAB-bundle.resource", Pattern(90000)}};
    const std::vector<UInt8> archive = BuildWebArchive(members);
    const std::vector<UInt8> body = CompressLzmaAlone(archive);
    WriteFile("bundle.web", BuildWebStreamFile(body, UInt32(archive.size()), true));
    std::vector<UInt8> corrupt = body;
    // The first 13 bytes of this LZMA format are its header. Starting at byte 40 leaves that
    // intact, so decoding begins normally and fails inside the data. XOR with a nonzero value
    // changes each of the 100 bytes.
    for (size_t i = 40; i < 140; ++i)
        corrupt[i] ^= 0xA5;
    WriteFile("corrupt.web", BuildWebStreamFile(corrupt, UInt32(archive.size()), true));

    // Readiness is counted by the frame's update of the streams.
    auto doneAfterUpdates = [](WWW& request)
    {
        return WaitUntil(
            [&request]
            {
                UpdateAllWebStreams();
                return request.IsDone();
            });
    };
    WWWHandle request(Get(m_Server.Url("/file/bundle.web?chunk=16384&delay=2")));
    ASSERT_TRUE(doneAfterUpdates(*request));
    EXPECT_EQ(request->GetError(), "");
    // The cast holds because the test installed ThreadedWebStream::Create as the creator.
    ThreadedWebStream* stream = static_cast<ThreadedWebStream*>(request->GetWebStream());
    ASSERT_NE(stream, nullptr);
    stream->WaitAndUpdate();
    const std::vector<WebArchiveEntry> entries = stream->GetSink()->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    const WebArchiveBlocks& blocks = static_cast<LzmaMemorySink*>(stream->GetSink())->GetBlocks();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // An entry is a range of the unpacked archive from start up to but not including end, so
        // the difference is the member's size. Entries come in the order the members were given,
        // which is why the index serves both lists.
        std::vector<UInt8> bytes(entries[i].end - entries[i].start);
        MemoryCacherRead(blocks.GetBlockList(), UInt32(archive.size()))
            .DirectRead(bytes.data(), entries[i].start, UInt32(bytes.size()));
        EXPECT_TRUE(bytes == members[i].second) << entries[i].name;
    }

    WWWHandle broken(Get(m_Server.Url("/file/corrupt.web")));
    ASSERT_TRUE(doneAfterUpdates(*broken));
    // The download itself arrives complete; the error comes from unpacking. The message goes on
    // with the URL, so only its fixed part is searched for.
    EXPECT_NE(broken->GetError().find("Invalid Zelta Web File (Decompression Failure). URL: "),
              EngineString::npos)
        << broken->GetError();
}

TEST_F(WWWTest, ADownloadedBundleGivesItsAssetsAndTheSameBundleWhenAskedAgain)
{
    InitializeObjectModelForTests();
    SetWebStreamCreator(ThreadedWebStream::Create);
    TestPersistentManager persistentManager;
    ScratchFolder folder;
    const std::vector<UInt8> archive =
        BuildWebArchive({{"CAB-downloaded", BuildBundleMemberFile(folder.File("m"), true)}});
    WriteFile("downloaded.web", BuildWebStreamFile(CompressLzmaAlone(archive), UInt32(archive.size()), true));

    const std::string url = m_Server.Url("/file/downloaded.web?chunk=4096&delay=1");
    WWWHandle request(Get(url));
    ASSERT_TRUE(WaitUntil(
        [&request]
        {
            UpdateAllWebStreams();
            return request->IsDone();
        }));
    request->BlockUntilDone();
    ThreadedWebStream* stream = static_cast<ThreadedWebStream*>(request->GetWebStream());
    AssetBundle* bundle = CreateAssetBundleFromStream(stream, url);
    ASSERT_NE(bundle, nullptr);
    // Asking again for the same stream must return the existing bundle, not load a second one.
    EXPECT_EQ(CreateAssetBundleFromStream(stream, url), bundle);
    // The range is a pair of iterators, and its first entry is read directly, so the built bundle
    // has to contain an asset under the path "hero".
    Object* hero = bundle->GetPathRange("hero").first->second.asset;
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetName(), "hero");
    // The bundle is unloaded and pending operations are finished while the request, its stream and
    // the persistent manager still exist; these locals are destroyed only at the end of the test.
    UnloadAssetBundleFile(bundle, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// ---- Calling back when done ---------------------------------------------------------------------

namespace
{
// The test's clock: time stands still at 0.0 and only the frame number advances, by hand, so the
// delayed call depends on frames alone.
int s_WWWFrame = 0;
double WWWTestTime()
{
    return 0.0;
}
int WWWTestFrame()
{
    return s_WWWFrame;
}

struct DoneRecord
{
    int calls = 0;
    int cleanups = 0;
    bool onMainThread = false;
};

void RecordDone(Object*, void* userData)
{
    DoneRecord* record = static_cast<DoneRecord*>(userData);
    ++record->calls;
    record->onMainThread = Thread::EqualsCurrentThreadID(Thread::mainThreadId);
}

void RecordDoneCleanup(void* userData)
{
    ++static_cast<DoneRecord*>(userData)->cleanups;
}
} // namespace

TEST_F(WWWTest, CallWhenDoneCallsBackOnceOnTheMainThread)
{
    InitializeObjectModelForTests();
    SetDelayedCallClock({&WWWTestTime, &WWWTestFrame});
    // CallWhenDone queues its check with the manager registered in the context, so this has to be
    // in place before it is called.
    DelayedCallManager* manager = Object::Produce<DelayedCallManager>();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);

    WriteFile("slow.bin", Pattern(100));
    // A call whose object is gone is dropped: the waiting coroutine's object owns the check.
    ScopedGameObjects objects;
    Object* owner = &objects.Make("owner").GetGameObject();
    DoneRecord record;
    {
        WWWHandle request(Get(m_Server.Url("/file/slow.bin?chunk=10&delay=50")));
        request->CallWhenDone(RecordDone, owner, &record, RecordDoneCleanup);
        // Waits for the clean-up and not for the call, because the clean-up comes last. The limit
        // of 2000 frames of 5 ms gives the download at least 10 seconds.
        for (int frame = 0; frame < 2000 && record.cleanups == 0; ++frame)
        {
            // The check is queued to wait for the next frame, so the frame number has to move on
            // before each update.
            ++s_WWWFrame;
            manager->Update(DelayedCallManager::kRunDynamicFrameRate);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(request->IsDone());
    }
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_TRUE(record.onMainThread);

    DeleteObjectInternal(manager);
    SetDelayedCallClock({nullptr, nullptr});
}
