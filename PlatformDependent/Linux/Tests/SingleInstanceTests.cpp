#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/SingleInstance.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Threads/Thread.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace
{
const char* const kHelperVariable = "SINGLE_INSTANCE_SECOND_INSTANCE";
const char* const kInstanceName = "tests-Zelta-Player-x86-64";

TEST(MakeSingleInstanceName, KeepsTheLast30CharactersAsLettersDigitsAndDashes)
{
    EXPECT_STREQ(MakeSingleInstanceName("C:/Games/My Game!/game.exe").c_str(), "C--Games-My-Game--game-exe");
    EXPECT_STREQ(MakeSingleInstanceName("/opt/games/a-very-long-folder-name/Player_x86_64").c_str(),
                 "long-folder-name-Player-x86-64");
    EXPECT_STREQ(MakeSingleInstanceName("").c_str(), "");
}

// The second instance, run by the hand-over test in a process of its own (this executable again):
// what the player does with "single-instance" when another copy runs. Exits 0 after the hand-over.
TEST(SingleInstanceSecondInstance, HandsOverAndQuits)
{
    if (getenv(kHelperVariable) == nullptr)
        GTEST_SKIP() << "run by SingleInstance.SecondInstanceHandsItsMessageToTheFirstAndExitsZero";
    SingleInstance instance(kInstanceName);
    if (!instance.CheckForOtherInstance())
        _exit(2);
    // A few tries: on a loaded test machine the first may miss one 200 ms window.
    bool found = false;
    for (int attempt = 0; attempt < 10 && !found; ++attempt)
        found = instance.FindOtherInstanceWindow();
    if (!found)
        _exit(3);
    // Likewise the answer may miss its 1 s window while the first is starved of processor time: asked again,
    // the first sees the text once more.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (instance.ActivateOtherInstance("dummy") == 1)
            _exit(0);
    _exit(4);
}

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1); }
    TemporaryTestFolder m_Runtime;
};

TEST_F(SingleInstanceTest, SecondInstanceHandsItsMessageToTheFirstAndExitsZero)
{
    SingleInstance first(kInstanceName);
    ASSERT_FALSE(first.CheckForOtherInstance());
    EXPECT_EQ(first.GetLockFilePath().find(m_Runtime.Path() + "/" + kInstanceName + "-SingleInstanceMutex-" +
                                           std::to_string(getuid())),
              0u);
    for (const EngineString& path : {first.GetSocketPath(), first.GetLockFilePath()})
    {
        struct stat file;
        ASSERT_EQ(stat(path.c_str(), &file), 0) << path.c_str();
        EXPECT_EQ(file.st_mode & 0777, 0600u) << path.c_str();
    }

    std::string self = GetExecutablePath().c_str();
    std::string filter = "--gtest_filter=SingleInstanceSecondInstance.HandsOverAndQuits";
    char* arguments[] = {self.data(), filter.data(), nullptr};
    setenv(kHelperVariable, "1", 1);
    pid_t child = 0;
    int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environ);
    unsetenv(kHelperVariable);
    ASSERT_EQ(spawned, 0);

    // The first instance's message loop: service the socket until the second has gone.
    EngineStringArray texts;
    int status = 0;
    pid_t ended = 0;
    for (int round = 0; round < 3000 && ended == 0; ++round) // a guard against a hang, not a timing
    {
        first.ServiceOtherInstances(texts);
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0)
            Thread::Sleep(0.005);
    }
    ASSERT_EQ(ended, child);
    first.ServiceOtherInstances(texts); // what the second sent just before it went
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GE(texts.size(), 1u);
    for (const EngineString& text : texts)
        EXPECT_STREQ(text.c_str(), "dummy");
}

TEST_F(SingleInstanceTest, AHungFirstInstanceIsNotFoundAndAnEndedOneFreesTheName)
{
    std::unique_ptr<SingleInstance> first(new SingleInstance(kInstanceName));
    ASSERT_FALSE(first->CheckForOtherInstance());

    // The lock belongs to the open file description, so a second object of this process meets it
    // as another process would. The first never services its socket: no answer within 200 ms.
    SingleInstance second(kInstanceName);
    EXPECT_TRUE(second.CheckForOtherInstance());
    EXPECT_FALSE(second.FindOtherInstanceWindow());
    EXPECT_EQ(second.ActivateOtherInstance("dummy"), 0);

    // A different name is a different game.
    SingleInstance other("another-game");
    EXPECT_FALSE(other.CheckForOtherInstance());

    first.reset();
    SingleInstance third(kInstanceName);
    EXPECT_FALSE(third.CheckForOtherInstance());
    SingleInstance fourth(kInstanceName);
    EXPECT_TRUE(fourth.CheckForOtherInstance());
    EXPECT_FALSE(fourth.FindOtherInstanceWindow());
}

// A first instance that never accepts lets its connection queue fill up: later starts still give up
// (each within its 200 ms) instead of waiting on the full queue for ever.
TEST_F(SingleInstanceTest, LaterStartsGiveUpOnAHungFirstInstanceWhateverItsQueueHolds)
{
    SingleInstance first(kInstanceName);
    ASSERT_FALSE(first.CheckForOtherInstance());
    // Shared: on a hang the thread is left behind, still holding it.
    auto allGaveUp = std::make_shared<std::promise<void>>();
    std::future<void> done = allGaveUp->get_future();
    std::thread starts(
        [allGaveUp]
        {
            std::vector<std::unique_ptr<SingleInstance>> later; // their connections stay queued
            for (int start = 0; start < 12; ++start)
            {
                later.emplace_back(new SingleInstance(kInstanceName));
                EXPECT_TRUE(later.back()->CheckForOtherInstance());
                EXPECT_FALSE(later.back()->FindOtherInstanceWindow());
            }
            allGaveUp->set_value();
        });
    // A guard against the hang, not a timing: the starts take about two seconds.
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "a later start waits on the hung first instance";
        starts.detach();
        return;
    }
    starts.join();
}

TEST_F(SingleInstanceTest, ALockFileOfAnotherOwnerIsNotTrusted)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    SingleInstance probe(kInstanceName);
    std::string lockPath = probe.GetLockFilePath().c_str();
    m_Runtime.WriteFile(std::filesystem::path(lockPath).filename(), "");
    ASSERT_EQ(chown(lockPath.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(probe.CheckForOtherInstance()); // runs as the only instance, with a warning
    EXPECT_TRUE(access(probe.GetSocketPath().c_str(), F_OK) != 0);
}
} // namespace
