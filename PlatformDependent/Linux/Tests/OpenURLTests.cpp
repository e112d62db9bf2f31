// OpenURL hands the URL, untouched, as the single argument of the opener found on PATH.

#include "PlatformDependent/Linux/OpenURL.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Waits (up to 10 seconds) until the file exists and contains text.
std::string WaitForFileContaining(const std::string& path, const std::string& text)
{
    std::string contents;
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        contents = ReadWholeFile(path);
        if (contents.find(text) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return contents;
}

class OpenURLTest : public testing::Test
{
protected:
    // The log goes to standard output here; the test points that at a file of its own. (The opener's
    // waiter may still be printing when the test ends: it then prints to the real output again.)
    void SetUp() override
    {
        const char* path = getenv("PATH");
        m_SavedPath = path != nullptr ? path : "";
        setenv("PATH", m_Bin.Path().c_str(), 1);
        ConsolePrintf("OpenURL test: output captured\n");
        fflush(stdout);
        m_SavedStdout = dup(STDOUT_FILENO);
        int log = open((m_Bin / "log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, STDOUT_FILENO);
        close(log);
    }
    void TearDown() override
    {
        fflush(stdout);
        dup2(m_SavedStdout, STDOUT_FILENO);
        close(m_SavedStdout);
        setenv("PATH", m_SavedPath.c_str(), 1);
    }

    // An opener that writes its argument count and each argument, one per line, then a marker file
    // (shell built-ins only: PATH holds nothing else).
    void InstallOpener(int exitStatus)
    {
        std::string script =
            "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
            (m_Bin / "arguments.txt") + "\"\n: > \"" + (m_Bin / "done") + "\"\nexit " +
            std::to_string(exitStatus) + "\n";
        std::string path = m_Bin.WriteFile("xdg-open", script);
        chmod(path.c_str(), 0755);
    }

    // The arguments the opener received, once it has finished writing them (waits up to 10 seconds).
    std::string WaitForOpenerArguments()
    {
        for (int attempt = 0; attempt < 1000 && !std::ifstream(m_Bin / "done").good(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadWholeFile(m_Bin / "arguments.txt");
    }

    TemporaryTestFolder m_Bin;
    std::string m_SavedPath;
    int m_SavedStdout = -1;
};
} // namespace

TEST_F(OpenURLTest, TheURLIsTheOpenersOnlyArgumentWithNothingInterpreted)
{
    InstallOpener(0);
    std::string url = "https://example.com/a b?x=\"1\"&y='2';$(touch pwned)`touch pwned2` | rm -rf *";
    OpenURL(url.c_str());
    std::string arguments = WaitForOpenerArguments();
    EXPECT_EQ(arguments, "1\n" + url + "\n");
    EXPECT_FALSE(std::ifstream(m_Bin / "pwned").good());
    EXPECT_FALSE(std::ifstream(m_Bin / "pwned2").good());
}

TEST_F(OpenURLTest, AnOpenerThatFailsIsLogged)
{
    InstallOpener(4);
    OpenURL("https://example.com/");
    std::string log = WaitForFileContaining(m_Bin / "log.txt", "OpenURL failed with error 4");
    EXPECT_NE(log.find("OpenURL failed with error 4"), std::string::npos) << log;
}

TEST_F(OpenURLTest, AMissingOpenerIsLogged)
{
    OpenURL("https://example.com/");
    std::string log = WaitForFileContaining(m_Bin / "log.txt", "OpenURL failed with error 2");
    EXPECT_NE(log.find("OpenURL failed with error 2"), std::string::npos) << log;
}

TEST_F(OpenURLTest, AURLThatLooksLikeAnOptionIsRefused)
{
    InstallOpener(0);
    OpenURL("--manual");
    std::string log = WaitForFileContaining(m_Bin / "log.txt", "OpenURL failed with error 22");
    EXPECT_NE(log.find("OpenURL failed with error 22"), std::string::npos) << log;
    EXPECT_FALSE(std::ifstream(m_Bin / "arguments.txt").good());
}
