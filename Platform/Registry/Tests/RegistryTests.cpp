/*
 * Exercises the registry functions against real files, each test in a fresh folder that the
 * fixture names through XDG_CONFIG_HOME. Results are checked from several sides: values read back,
 * the files beside registry.dat (".tmp", ".corrupt") and the captured log. Tests that need a
 * killed process, a read-only mount or a second writer fork a child. The child must leave through
 * _exit, or it would go on running the parent's remaining tests and teardown, and its exit code
 * carries the outcome back.
 */
#include "Platform/Registry/Registry.h"

#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Company "Acme" and product "Rocket" must match the folders spelled out in ProductFile().
const char* const kProductKey = "Software\\Acme\\Rocket";

// Every test gets its own empty configuration folder.
class RegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer.
        std::string pattern = testing::TempDir() + "/registryXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Config = pattern;
        // The folder differs from test to test, so this relies on the registry looking the
        // variable up anew rather than remembering the first folder.
        setenv("XDG_CONFIG_HOME", m_Config.c_str(), 1);
    }
    void TearDown() override
    {
        // The hook is process-wide: left set, it would fire in the saves of later tests.
        SetRegistryBeforeReplaceHook(nullptr);
        std::filesystem::remove_all(m_Config);
    }

    std::string ProductFile() const { return m_Config + "/Acme/Rocket/registry.dat"; }

    static bool WriteDWORD(const char* key, const char* name, UInt32 value)
    {
        return RegistryWriteValue(kRegistryCurrentUser, key, name, kRegistryDWORD, &value, 4);
    }
    // Checks the size but not the type, and leaves out untouched on failure, so callers that go on
    // to compare it set it beforehand.
    static bool ReadDWORD(const char* key, const char* name, UInt32& out)
    {
        RegistryValue value;
        if (!RegistryReadValue(kRegistryCurrentUser, key, name, value) || value.data.size() != 4)
            return false;
        memcpy(&out, value.data.data(), 4);
        return true;
    }

    std::string m_Config;
};

// Counts entries, not occurrences: a text found twice within one entry counts once.
size_t CountEntries(LogListenerCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Bypasses the registry to plant damaged bytes. The folder must already exist. A failed ASSERT
// leaves only this function, not the calling test.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::vector<UInt8> Bytes(const RegistryValue& value)
{
    return std::vector<UInt8>(value.data.begin(), value.data.end());
}

TEST_F(RegistryTest, EveryValueTypeRoundTripsWithItsTypeAndBytes)
{
    const UInt32 dword = 0xDEADBEEF;
    const double widenedFloat = 1.5; // float preferences: an 8-byte double stored as a DWORD
    // Sizes include the terminating zero: here 1 + 2 + 3 + 1 = 7 bytes, the accented letter taking
    // two.
    const char text[] = "h\xC3\xA9llo";
    // Zeros at the start and in the middle would cut the data short if it were handled as text.
    const UInt8 binary[] = {0, 1, 0xFF, 0, 7};
    struct Case
    {
        const char* name;
        RegistryValueType type;
        const void* data;
        size_t size;
    } cases[] = {
        {"dword", kRegistryDWORD, &dword, 4},
        {"float", kRegistryDWORD, &widenedFloat, 8},
        {"string", kRegistryString, text, sizeof(text)},
        {"expand", kRegistryExpandString, "%HOME%/x", 9},
        {"binary", kRegistryBinary, binary, sizeof(binary)},
        {"empty", kRegistryBinary, nullptr, 0},
        {"", kRegistryString, "default value", 14},
    };
    // Everything is written before anything is read, so each rewrite of the file also has to carry
    // over the values stored before it.
    for (const Case& c : cases)
        ASSERT_TRUE(RegistryWriteValue(kRegistryCurrentUser, kProductKey, c.name, c.type, c.data, c.size))
            << c.name;
    for (const Case& c : cases)
    {
        RegistryValue value;
        ASSERT_TRUE(RegistryReadValue(kRegistryCurrentUser, kProductKey, c.name, value)) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        // Null for the "empty" case; with size 0 both ends of the range are null, which gives an
        // empty vector.
        const UInt8* expected = static_cast<const UInt8*>(c.data);
        EXPECT_EQ(Bytes(value), std::vector<UInt8>(expected, expected + c.size)) << c.name;
    }
    struct stat status;
    ASSERT_EQ(stat(ProductFile().c_str(), &status), 0);
    // Only the owner may read or write the file; the mask drops the file type bits.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Company and product are folder names and keep their case; names inside a file ignore it.
TEST_F(RegistryTest, OverwriteReplacesTypeAndSizeAndNamesIgnoreCase)
{
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Rocket\\Sub", "Screenmanager Resolution Width", 640));
    // Differs from the first write in type and in size (2 bytes after 4), so any remnant of the
    // old value would show.
    ASSERT_TRUE(RegistryWriteValue(kRegistryCurrentUser, "SOFTWARE\\Acme\\Rocket\\sUB",
                                   "SCREENMANAGER RESOLUTION WIDTH", kRegistryString, "x", 2));
    RegistryValue value;
    ASSERT_TRUE(RegistryReadValue(kRegistryCurrentUser, "Software\\Acme\\Rocket\\sub",
                                  "Screenmanager Resolution Width", value));
    EXPECT_EQ(value.type, kRegistryString);
    EXPECT_EQ(value.data.size(), 2u);
}

TEST_F(RegistryTest, KeysAreSeparateAndOtherRootsAreNeverStored)
{
    // The same value name under four keys, each with its own number, so a wrong answer tells which
    // key was read instead.
    ASSERT_TRUE(WriteDWORD(kProductKey, "v", 1));
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Rocket\\Sub", "v", 2));
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Other", "v", 3));
    ASSERT_TRUE(WriteDWORD("Software\\Acme", "v", 4));
    UInt32 out = 0;
    const std::pair<const char*, UInt32> expected[] = {{kProductKey, 1},
                                                       {"Software\\Acme\\Rocket\\Sub", 2},
                                                       {"Software\\Acme\\Other", 3},
                                                       {"Software\\Acme", 4}};
    for (const auto& [key, number] : expected)
    {
        ASSERT_TRUE(ReadDWORD(key, "v", out)) << key;
        EXPECT_EQ(out, number) << key;
    }
    // Values directly under the company sit in a file next to the product folders, not inside one
    // of them.
    EXPECT_TRUE(std::filesystem::exists(m_Config + "/Acme/registry.dat"));
    EXPECT_TRUE(std::filesystem::exists(m_Config + "/Acme/Other/registry.dat"));

    RegistryValue value;
    EXPECT_FALSE(RegistryReadValue(kRegistryLocalMachine, kProductKey, "v", value));
    EXPECT_FALSE(RegistryReadValue(kRegistryCurrentUser, "Control Panel\\Desktop", "FontSmoothing", value));
    EXPECT_FALSE(RegistryReadValue(kRegistryCurrentUser, kProductKey, "missing", value));
    EXPECT_FALSE(RegistryReadValue(kRegistryCurrentUser, "Software\\Nobody\\Nothing", "v", value));

    LogListenerCapture log;
    EXPECT_FALSE(RegistryWriteValue(kRegistryLocalMachine, kProductKey, "v", kRegistryDWORD, &out, 4));
    // "Software" alone names no company, so there is no folder the value could go to.
    EXPECT_FALSE(RegistryWriteValue(kRegistryCurrentUser, "Software", "v", kRegistryDWORD, &out, 4));
    EXPECT_TRUE(log.Contains("Registry: cannot store values under 'Software'"));
}

TEST_F(RegistryTest, DeleteValueAndKeyTree)
{
    ASSERT_TRUE(WriteDWORD(kProductKey, "a", 1));
    ASSERT_TRUE(WriteDWORD(kProductKey, "b", 2));
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Rocket\\Input", "k", 3));
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Rocket\\Input\\Deeper", "k", 4));
    ASSERT_TRUE(WriteDWORD("Software\\Acme\\Rocket\\InputOther", "k", 5));

    // Stored as "a" and removed as "A"; the second call then finds nothing, which counts as false
    // and not as success.
    EXPECT_TRUE(RegistryDeleteValue(kRegistryCurrentUser, kProductKey, "A"));
    EXPECT_FALSE(RegistryDeleteValue(kRegistryCurrentUser, kProductKey, "a"));
    UInt32 out;
    EXPECT_FALSE(ReadDWORD(kProductKey, "a", out));
    EXPECT_TRUE(ReadDWORD(kProductKey, "b", out));

    // A sub-key goes with everything below it, but not with a sibling that shares its prefix.
    EXPECT_TRUE(RegistryDeleteKeyTree(kRegistryCurrentUser, "Software\\Acme\\Rocket\\input"));
    EXPECT_FALSE(ReadDWORD("Software\\Acme\\Rocket\\Input", "k", out));
    EXPECT_FALSE(ReadDWORD("Software\\Acme\\Rocket\\Input\\Deeper", "k", out));
    EXPECT_TRUE(ReadDWORD("Software\\Acme\\Rocket\\InputOther", "k", out));
    EXPECT_FALSE(RegistryDeleteKeyTree(kRegistryCurrentUser, "Software\\Acme\\Rocket\\Input"));

    // The product key takes its file and folder with it.
    EXPECT_TRUE(RegistryDeleteKeyTree(kRegistryCurrentUser, kProductKey));
    EXPECT_FALSE(ReadDWORD(kProductKey, "b", out));
    // This sibling survived the sub-key's deletion above, but it shares the product's file and
    // goes with it.
    EXPECT_FALSE(ReadDWORD("Software\\Acme\\Rocket\\InputOther", "k", out));
    EXPECT_FALSE(std::filesystem::exists(m_Config + "/Acme/Rocket"));
    EXPECT_FALSE(RegistryDeleteKeyTree(kRegistryCurrentUser, kProductKey));

    LogListenerCapture log;
    // A company key is refused with an error, unlike a missing product key, which just returns
    // false.
    EXPECT_FALSE(RegistryDeleteKeyTree(kRegistryCurrentUser, "Software\\Acme"));
    EXPECT_TRUE(log.Contains("only product keys and keys below them can be deleted"));
}

TEST_F(RegistryTest, CrashBetweenTemporaryFileAndRenameLeavesTheOldFile)
{
    ASSERT_TRUE(WriteDWORD(kProductKey, "v", 1));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // _exit ends the process at once, without destructors or cleanup, much as a kill would.
        // Code 42 proves that the save got as far as the hook; 0 would mean the hook never ran.
        SetRegistryBeforeReplaceHook([](const char*) { _exit(42); });
        WriteDWORD(kProductKey, "v", 2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42); // the hook ran: the new file was complete when it "crashed"
    // Has to be checked before the read below, because that read already removes the file.
    EXPECT_TRUE(std::filesystem::exists(ProductFile() + ".tmp"));

    UInt32 out = 0;
    ASSERT_TRUE(ReadDWORD(kProductKey, "v", out));
    EXPECT_EQ(out, 1u);
    // The next open of the store removes what the killed save left behind.
    EXPECT_FALSE(std::filesystem::exists(ProductFile() + ".tmp"));
    // Left behind again, it does not stand in the way of the next change either.
    std::filesystem::copy_file(ProductFile(), ProductFile() + ".tmp");
    // Must replace the stale temporary file and then rename its own, so that none is left at the
    // end.
    ASSERT_TRUE(WriteDWORD(kProductKey, "v", 3));
    ASSERT_TRUE(ReadDWORD(kProductKey, "v", out));
    EXPECT_EQ(out, 3u);
    EXPECT_FALSE(std::filesystem::exists(ProductFile() + ".tmp"));
}

TEST_F(RegistryTest, CorruptFileIsReportedReadAsEmptyAndKeptAsideByTheNextChange)
{
    ASSERT_TRUE(WriteDWORD(kProductKey, "keep", 7));
    const std::string good = ReadWholeFile(ProductFile());
    // Guards the offsets used below: byte 16, the cuts at 4 and 8, and the positions counted from
    // the end.
    ASSERT_GT(good.size(), 20u);

    std::string flipped = good;
    // One bit changes and the length stays right, so only the contents can give the damage away.
    flipped[flipped.size() - 2] ^= 0x10;
    std::string badCount = good;
    badCount[16] = '\xFF'; // key count with a valid CRC would still be checked; here the CRC catches it
    const std::string damaged[] = {
        "",                                                // empty file
        "garbage that is not a registry",                  // wrong magic
        good.substr(0, good.size() - 3),                   // torn write
        flipped,                                           // flipped bit
        badCount,                                          // absurd count
        good.substr(0, 4) + "\x02\0\0\0" + good.substr(8), // unknown version
    };
    // No save happens inside the loop, so each round simply overwrites the previous damage and
    // only the last variant is on disk afterwards.
    for (const std::string& bytes : damaged)
    {
        FILE* file = fopen(ProductFile().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);

        // A new capture per round, so a message from an earlier variant cannot satisfy the check.
        LogListenerCapture log;
        UInt32 out;
        EXPECT_FALSE(ReadDWORD(kProductKey, "keep", out));
        EXPECT_TRUE(log.Contains("is corrupt; its contents are ignored")) << bytes.size();
    }

    // The damaged file is kept aside, whole, before the first save replaces it; later saves keep it.
    LogListenerCapture log;
    ASSERT_TRUE(WriteDWORD(kProductKey, "fresh", 9));
    EXPECT_TRUE(log.Contains("is kept as"));
    ASSERT_TRUE(WriteDWORD(kProductKey, "fresh", 10));
    // By the second save the file being replaced was sound again. Finding the loop's last variant
    // here shows that this save did not overwrite the copy set aside by the first.
    EXPECT_EQ(ReadWholeFile(ProductFile() + ".corrupt"), damaged[std::size(damaged) - 1]);
    UInt32 out = 0;
    EXPECT_TRUE(ReadDWORD(kProductKey, "fresh", out));
    EXPECT_EQ(out, 10u);
    // The save started from an empty registry: nothing is salvaged from the damaged file.
    EXPECT_FALSE(ReadDWORD(kProductKey, "keep", out));
}

// A game reads its preferences again and again: a damaged file is said once, not at every read, until a
// save replaces it; damaged again after that, it is said again.
TEST_F(RegistryTest, ACorruptFileIsReportedOnceUntilASaveReplacesIt)
{
    // Also creates the product folder, which WriteFile does not do.
    ASSERT_TRUE(WriteDWORD(kProductKey, "keep", 7));
    const std::string garbage = "garbage that is not a registry";
    WriteFile(ProductFile(), garbage);
    {
        LogListenerCapture log;
        UInt32 out;
        for (int read = 0; read < 11; ++read)
            EXPECT_FALSE(ReadDWORD(kProductKey, "keep", out));
        EXPECT_EQ(1u, CountEntries(log, "is corrupt; its contents are ignored"));
        WriteFile(ProductFile(), garbage + "!"); // other damage is news
        EXPECT_FALSE(ReadDWORD(kProductKey, "keep", out));
        // The capture still holds the first report, so two means exactly one more for the changed
        // bytes.
        EXPECT_EQ(2u, CountEntries(log, "is corrupt; its contents are ignored"));
    }
    // Once this save has replaced the damage, the very same garbage counts as new again.
    ASSERT_TRUE(WriteDWORD(kProductKey, "fresh", 9));
    WriteFile(ProductFile(), garbage);
    LogListenerCapture log;
    UInt32 out;
    EXPECT_FALSE(ReadDWORD(kProductKey, "fresh", out));
    EXPECT_FALSE(ReadDWORD(kProductKey, "fresh", out));
    EXPECT_EQ(1u, CountEntries(log, "is corrupt; its contents are ignored"));
}

// Saves that cannot replace the file (here a folder stands where the temporary file goes, which can be
// neither removed nor written) fail every time, and say each reason once, until a save succeeds again.
TEST_F(RegistryTest, ASaveThatKeepsFailingSaysWhyOnce)
{
    ASSERT_TRUE(WriteDWORD(kProductKey, "v", 1));
    const std::string temporary = ProductFile() + ".tmp";
    // The second round shows that the successful save at the end of the first made the registry
    // forget what it had reported.
    for (int round = 0; round < 2; ++round)
    {
        // The inner folder keeps the outer one from being empty, so a plain remove fails on it as
        // well.
        std::filesystem::create_directories(temporary + "/inside");
        LogListenerCapture log;
        for (int save = 0; save < 89; ++save)
            EXPECT_FALSE(WriteDWORD(kProductKey, "v", UInt32(save)));
        EXPECT_EQ(1u, CountEntries(log, "cannot remove")) << round;
        EXPECT_EQ(1u, CountEntries(log, "cannot write")) << round;
        std::filesystem::remove_all(temporary);
        ASSERT_TRUE(WriteDWORD(kProductKey, "v", 2)); // the faults are over: said again when they return
    }
}

// On a read-only file system there is no temporary file to remove: a save says only that it cannot
// write, once. The product folder is mounted read-only in a child process of its own mount namespace
// (skipped where the test may not mount).
TEST_F(RegistryTest, OnAReadOnlyFileSystemASaveSaysOnceThatItCannotWrite)
{
    ASSERT_TRUE(WriteDWORD(kProductKey, "v", 1));
    const std::string folder = m_Config + "/Acme/Rocket";
    // Differs from 1, the result the test wants, so a refused mount cannot pass for success.
    const int kCannotMount = 77;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The order matters. The process first gets its own mount namespace, then "/" is made
        // private so that nothing spreads back to the parent's. Binding the folder onto itself
        // turns it into a mount point, which can then be remounted read-only on its own.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(kCannotMount);
        // The child's log entries exist only in its own memory, so it counts them itself and
        // returns the counts as an exit code.
        LogListenerCapture log;
        bool anySaved = false;
        for (int save = 0; save < 89; ++save)
            anySaved |= WriteDWORD(kProductKey, "v", UInt32(save));
        UInt32 out = 0;
        const bool kept = ReadDWORD(kProductKey, "v", out) && out == 1;
        // One "cannot write" and nothing else gives 0 * 10 + 1 + 0 = 1; a "cannot remove" as well
        // gives 11, and a lost value adds 50. An exit status keeps only the low 8 bits: a report
        // of both kinds at all 89 saves makes 979, seen as 211, which still fails.
        _exit(int(CountEntries(log, "cannot remove")) * 10 + int(CountEntries(log, "cannot write")) +
              (anySaved || !kept ? 50 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Skipping has to happen in the parent, since the child has no way to report to the test
    // framework.
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "cannot mount a read-only folder here";
    // No "cannot remove" (tens), one "cannot write" (ones), no save succeeded and the value is kept.
    EXPECT_EQ(1, WEXITSTATUS(status));
}

TEST_F(RegistryTest, ConcurrentWritersFromTwoProcessesLoseNothing)
{
    const int kValuesEach = 40;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // From here both processes run the same loop on the same file. The prefixes keep their names
    // apart, so any value missing later was lost by a save and not overwritten by the other
    // writer.
    const char* prefix = child == 0 ? "child" : "parent";
    bool allWritten = true;
    // Each save rewrites the whole file; without a lock held from reading to renaming, one process
    // would write back a state lacking the other's latest value.
    for (int i = 0; i < kValuesEach; ++i)
        allWritten &= WriteDWORD(kProductKey, (std::string(prefix) + std::to_string(i)).c_str(), UInt32(i));
    if (child == 0)
        _exit(allWritten ? 0 : 1);
    int status = 0;
    // Waits for the child's last save before the values of both are read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(allWritten);
    for (const char* who : {"child", "parent"})
    {
        for (int i = 0; i < kValuesEach; ++i)
        {
            UInt32 out = 0;
            EXPECT_TRUE(ReadDWORD(kProductKey, (std::string(who) + std::to_string(i)).c_str(), out));
            EXPECT_EQ(out, UInt32(i));
        }
    }
}

TEST_F(RegistryTest, CompanyAndProductNamesCannotLeaveTheConfigurationFolder)
{
    // Split at the backslashes, the company is ".." and the product "../escape". They become "__"
    // and "___escape": two underscores for the dots and one for the slash.
    ASSERT_TRUE(WriteDWORD("Software\\..\\../escape", "v", 1));
    EXPECT_TRUE(std::filesystem::exists(m_Config + "/__/___escape/registry.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_Config + "/../escape"));
}

TEST(MakeSafeStorageName, ReplacesSeparatorsParentReferencesAndControlCharacters)
{
    // Pairs of dots are replaced from the left, so "..." keeps its third dot, and a single dot
    // within a longer name stays. Bytes above 0x7F, as in UTF-8 letters, must pass unchanged even
    // where char is signed and they compare below a space.
    const std::pair<const char*, const char*> cases[] = {
        {"My Company", "My Company"},
        {"a/b", "a_b"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"a..b", "a__b"},
        {"...", "__."},
        {"tab\tnl\n", "tab_nl_"},
        {"back\\slash", "back_slash"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {".hidden", ".hidden"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(std::string(MakeSafeStorageName(name).c_str()), expected) << name;
}
} // namespace
