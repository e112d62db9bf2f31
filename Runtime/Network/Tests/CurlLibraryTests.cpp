#include "Runtime/Network/WWW.h"

#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace
{
// In a process that cannot load libcurl: every request ends at once with the transfer error, and the
// reason is logged once, at the first request. Returns what went otherwise (empty when all held).
std::string RequestsWithoutCurl()
{
    LogListenerCapture log;
    std::string problems;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        WWW* request = WWW::Create("http://127.0.0.1:9/", nullptr, -1, WWWHeaders(), false, 0, 0);
        if (!request->IsDone() || request->GetProgress() != 1.0f)
            problems += "request " + std::to_string(attempt) + " is not done at once\n";
        const std::string error = request->GetError().c_str();
        if (error != "WWW: could not start the transfer")
            problems += "request " + std::to_string(attempt) + " ends with \"" + error + "\"\n";
        request->Release();
    }
    int loadErrors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.type == LogType_Error && entry.text.find("WWW: could not load libcurl.so.4: ") == 0)
            ++loadErrors;
    }
    if (loadErrors != 1)
        problems += "the load error is logged " + std::to_string(loadErrors) + " times\n";
    return problems;
}
} // namespace

// libcurl is opened at the first request; the folder put first on the library path holds a file of its
// name that is no library. The child process is started afresh, so the dynamic linker reads that path.
TEST(CurlLibraryTest, WithoutALoadableLibcurlRequestsEndWithTheTransferErrorAndTheReasonIsLogged)
{
    const char* saved = std::getenv("LD_LIBRARY_PATH");
    const std::string savedPath = saved != nullptr ? saved : "";
    const std::string path = std::string(UNLOADABLE_CURL_FOLDER) + (saved != nullptr ? ":" + savedPath : "");
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string problems = RequestsWithoutCurl();
            std::fputs(problems.c_str(), stderr);
            std::fflush(nullptr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    if (saved != nullptr)
        setenv("LD_LIBRARY_PATH", savedPath.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}
