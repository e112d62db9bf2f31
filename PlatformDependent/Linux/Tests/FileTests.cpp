/*
 * Checks the File class and the whole-file helpers against real files: where the position stands
 * after each success or failure, which open modes exclude each other, and how offsets beyond 2 GiB
 * behave. Sharing is tested both between objects of one process and against a forked child that
 * holds a lock. A failed positioned call leaves the position at -1, and the next positioned call
 * recovers from that.
 */
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
TEST(File, ShortReadReturnsWhatIsThereButShortReadAtFailsWithPositionMinusOne)
{
    TemporaryTestFolder folder;
    std::string path = folder.WriteFile("ten", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadPermission));
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(file.GetPosition(), 4);
    // Only 6 of the 20 bytes asked for are left, and Read returns those 6.
    EXPECT_EQ(file.Read(buffer, 20), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(file.GetPosition(), 10);

    // From offset 2 only 8 bytes remain, so asking for 20 fails as a whole and returns 0, not 8.
    EXPECT_EQ(file.ReadAt(2, buffer, 20), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    // The next positioned call always moves the file's place first.
    EXPECT_EQ(file.ReadAt(2, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file.GetPosition(), 5);
    // A negative offset fails in the same way and loses the position again.
    EXPECT_EQ(file.ReadAt(-5, buffer, 1), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    file.Close();
}

TEST(File, WriteAtAndAppendPositions)
{
    TemporaryTestFolder folder;
    std::string path = folder.WriteFile("ten", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_TRUE(file.Write("ab", 2));
    EXPECT_EQ(file.GetPosition(), 12);
    // Append mode only starts at the end; it does not force each write there. With O_APPEND, Linux
    // would put this byte at the end, but the contents checked below begin with 'X'.
    EXPECT_TRUE(file.WriteAt(0, "X", 1));
    EXPECT_EQ(file.GetPosition(), 1);
    EXPECT_FALSE(file.WriteAt(-1, "X", 1));
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_FALSE(file.WriteAt(-1, "X", 1)); // -1 is never taken for "already there"
    file.Close();
    EXPECT_EQ(ReadWholeFile(path), "X123456789ab");

    std::string missing = folder / "new";
    // Append mode creates a missing file, whose end is position 0.
    ASSERT_TRUE(file.Open(missing.c_str(), kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
    EXPECT_TRUE(IsFileCreated(missing.c_str()));

    // Write mode truncates; read-write mode keeps the contents.
    ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission));
    char buffer[4] = {};
    // All 4 bytes can be read because this mode did not truncate. The write-mode open below needs
    // no write to bring the length to 0.
    EXPECT_EQ(file.Read(buffer, 4), 4);
    file.Close();
    ASSERT_TRUE(file.Open(path.c_str(), kWritePermission));
    file.Close();
    EXPECT_EQ(GetFileLength(path.c_str()), 0u);
}

TEST(File, FailedOpensAndClosedFiles)
{
    TemporaryTestFolder folder;
    std::string missing = folder / "missing";
    File file;
    EXPECT_FALSE(file.Open(missing.c_str(), kReadPermission));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(std::string(file.GetPath().c_str()), missing);         // the path stays after a failed open
    EXPECT_FALSE(file.Open(folder.Path().c_str(), kReadPermission)); // a folder is not a file
    EXPECT_FALSE(file.Open(folder.WriteFile("f", "x").c_str(), 7));  // no such mode
    EXPECT_FALSE(IsFileCreated((folder / "7").c_str()));

    LogListenerCapture log;
    // Every open above failed, so the same object now serves as a closed file: reads return 0,
    // writes return false, and each kind logs its own message.
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 1), 0);
    EXPECT_EQ(file.ReadAt(0, buffer, 1), 0);
    EXPECT_FALSE(file.Write(buffer, 1));
    EXPECT_FALSE(file.WriteAt(0, buffer, 1));
    EXPECT_TRUE(log.Contains("Reading failed because the file was not opened"));
    EXPECT_TRUE(log.Contains("Writing failed because the file was not opened"));
    // Closing a file that is not open counts as success.
    EXPECT_TRUE(file.Close());
}

// The sharing rules of the modes, between two File objects of one process (the locks belong to the
// open descriptions, so they hold between objects as between processes).
TEST(File, ReadersShareAndWritersShareNothing)
{
    TemporaryTestFolder folder;
    std::string path = folder.WriteFile("shared", "contents");
    struct Case
    {
        // The first mode is held open while the second is tried on the same path.
        int first, second;
        bool secondOpens;
    } cases[] = {
        {kReadPermission, kReadPermission, true},       {kReadPermission, kWritePermission, false},
        {kReadPermission, kAppendPermission, false},    {kWritePermission, kReadPermission, false},
        {kReadWritePermission, kReadPermission, false}, {kAppendPermission, kReadWritePermission, false},
        {kWritePermission, kWritePermission, false},
    };
    // Both files are closed at the end of each pass, so no lock reaches the next case. The passes
    // that open for writing empty the file, which is why it is written anew after the loop.
    for (const Case& c : cases)
    {
        File first, second;
        ASSERT_TRUE(first.Open(path.c_str(), c.first));
        EXPECT_EQ(second.Open(path.c_str(), c.second), c.secondOpens) << c.first << " then " << c.second;
        second.Close();
        first.Close();
    }
    // A refused write open leaves the contents alone.
    folder.WriteFile("shared", "contents");
    File reader, writer;
    ASSERT_TRUE(reader.Open(path.c_str(), kReadPermission));
    EXPECT_FALSE(writer.Open(path.c_str(), kWritePermission));
    // All 8 bytes of "contents" remain, which holds only if the file is truncated after the lock
    // is won and not by the open itself.
    EXPECT_EQ(GetFileLength(path.c_str()), 8u);
    reader.Close();
}

// Lives outside the test because the hook is a lambda without captures.
int s_RetryWaits = 0;

TEST(File, RetriedOpenOfAFileLockedByAnotherProcessWaitsFourTimes)
{
    TemporaryTestFolder folder;
    std::string path = folder.WriteFile("locked", "x");
    // One pipe tells the parent that the lock is held, the other tells the child to let go, so the
    // test needs no timed waits.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        File holder;
        // The answer is sent after the open, so the parent cannot try the file before the lock
        // exists. An 'n' makes the parent stop at its check.
        char signal = holder.Open(path.c_str(), kReadWritePermission) ? 'y' : 'n';
        (void)!write(toParent[1], &signal, 1);
        (void)!read(toChild[0], &signal, 1); // hold the lock until the parent is done
        holder.Close();
        // Ends the child here, so it does not go on into the parent's half of the test or the
        // tests after it.
        _exit(0);
    }
    char signal = 0;
    ASSERT_EQ(read(toParent[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'y');

    s_RetryWaits = 0;
    // The hook is called once for each wait between attempts, which lets the test count them.
    SetFileOpenRetryHook([](int) { ++s_RetryWaits; });
    File file;
    EXPECT_FALSE(file.Open(path.c_str(), kReadPermission, kFileOpenRetry));
    EXPECT_EQ(s_RetryWaits, 4);
    s_RetryWaits = 0;
    // Without the retry flag the open fails at once and the hook is not called.
    EXPECT_FALSE(file.Open(path.c_str(), kReadPermission));
    EXPECT_EQ(s_RetryWaits, 0);
    EXPECT_FALSE(ReadFromFile(path.c_str(), &signal, 0, 1));
    // The hook applies beyond this File object, so it is removed before other code opens files.
    SetFileOpenRetryHook(nullptr);

    (void)!write(toChild[1], "q", 1);
    int status = 0;
    // Waiting for the child's end makes sure its lock is gone before the open below.
    waitpid(child, &status, 0);
    // Once the other process is gone, so is its lock.
    EXPECT_TRUE(file.Open(path.c_str(), kReadPermission, kFileOpenRetry));
    file.Close();
}

// Files of 2 GiB and more: positions above 2^31 are reached and read correctly. The file is sparse,
// so it costs no disk space.
TEST(File, ReadsAboveTwoGigabytesInASparseFile)
{
    TemporaryTestFolder folder;
    std::string path = folder / "large";
    // The operand is widened before the shift, as 3 << 30 does not fit in a 32-bit int. The mark
    // lies at 2147483648 + 12345 = 2147495993, above 2^31 and below the size of 3221225472.
    const SInt64 kSize = (SInt64(3) << 30);
    const SInt64 kMarkAt = (SInt64(1) << 31) + 12345;
    const char kMark[] = "above 2 GiB";
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    // sizeof counts the terminating null, so 12 bytes are written and what is read back can be
    // compared as a string.
    ASSERT_EQ(pwrite(fd, kMark, sizeof(kMark), kMarkAt), SInt64(sizeof(kMark)));
    close(fd);

    EXPECT_EQ(GetFileLength(path.c_str()), UInt64(kSize));
    char buffer[sizeof(kMark)] = {};
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadPermission));
    EXPECT_EQ(file.ReadAt(kMarkAt, buffer, sizeof(kMark)), SInt64(sizeof(kMark)));
    EXPECT_STREQ(buffer, kMark);
    EXPECT_EQ(file.GetPosition(), kMarkAt + SInt64(sizeof(kMark)));
    // Reading on from there, and past the end.
    EXPECT_EQ(file.ReadAt(kSize - 4, buffer, 8), 0);
    // Exactly 4 bytes are left before the end, so this read succeeds where the one for 8 bytes
    // failed, and the position ends at the file's size.
    EXPECT_EQ(file.ReadAt(kSize - 4, buffer, 4), 4);
    EXPECT_EQ(file.GetPosition(), kSize);
    file.Close();

    // Cleared so that the mark left by the earlier read cannot satisfy the comparison below.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_TRUE(ReadFromFile(path.c_str(), buffer, kMarkAt, sizeof(kMark)));
    EXPECT_STREQ(buffer, kMark);

    ASSERT_TRUE(file.Open(path.c_str(), kAppendPermission));
    // The end itself lies above 2^31, so this shows that append mode finds it without cutting the
    // offset to 32 bits.
    EXPECT_EQ(file.GetPosition(), kSize);
    file.Close();
}

TEST(FileUtilities, WholeFileOperations)
{
    TemporaryTestFolder folder;
    std::string path = folder / "whole";
    // The length is given because the text holds a null byte: 5 + 1 + 5 = 11 bytes. A length taken
    // from the C string would stop at 5.
    ASSERT_TRUE(WriteBytesToFile("hello\0world", 11, path.c_str()));
    EngineString text;
    ASSERT_TRUE(ReadStringFromFile(&text, path.c_str()));
    // Compared through data and size, as c_str alone would hide whatever follows the null.
    EXPECT_EQ(std::string(text.data(), text.size()), std::string("hello\0world", 11));
    EXPECT_EQ(GetFileLength(path.c_str()), 11u);

    char buffer[5] = {};
    // Offset 6 is just past "hello" and its null, and 6 + 5 = 11 reaches exactly the end. From
    // offset 8 the same length would need 13 bytes.
    EXPECT_TRUE(ReadFromFile(path.c_str(), buffer, 6, 5));
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_FALSE(ReadFromFile(path.c_str(), buffer, 8, 5));  // fewer than 5 bytes there
    EXPECT_FALSE(ReadFromFile(path.c_str(), buffer, 0, 12)); // larger than the file

    std::string missing = folder / "missing";
    text = "stale";
    EXPECT_FALSE(ReadStringFromFile(&text, missing.c_str()));
    // A missing file has length 0 just as an empty one does, so the length alone cannot tell them
    // apart.
    EXPECT_EQ(GetFileLength(missing.c_str()), 0u);
    // Folders missing from the path are not created; the write fails instead.
    EXPECT_FALSE(WriteBytesToFile("x", 1, (folder / "no/such/folder").c_str()));
    EXPECT_TRUE(WriteBytesToFile("x", 1, "/dev/null")); // devices are written, not truncated

    std::string empty = folder.WriteFile("empty", "");
    // Reading an empty file succeeds with an empty text, whereas reading a missing one returns
    // false.
    EXPECT_TRUE(ReadStringFromFile(&text, empty.c_str()));
    EXPECT_TRUE(text.empty());
}
} // namespace
