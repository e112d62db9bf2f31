#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> ToVector(const FilePathSet& paths)
{
    std::vector<std::string> result;
    for (const EngineString& path : paths)
        result.emplace_back(path.c_str());
    return result;
}

TEST(ListDirectoryContents, SkipsHiddenVersionControlBackupAndTemporaryEntries)
{
    TemporaryTestFolder folder;
    for (const char* name : {"a.txt", "CVS", "b.TMP", "c~", ".hidden", "x.tmp"})
        folder.WriteFile(name, "");
    std::filesystem::create_directory(folder / ".git");
    std::filesystem::create_directory(folder / "d");
    folder.WriteFile("d/inside", ""); // no recursion

    FilePathSet paths;
    paths.insert(EngineString((folder / "a.txt").c_str())); // already there: duplicates collapse
    ASSERT_TRUE(ListDirectoryContents(folder.Path().c_str(), paths));
    EXPECT_EQ(ToVector(paths), (std::vector<std::string>{folder / "a.txt", folder / "d"}));

    // A trailing separator gives the same paths.
    FilePathSet again;
    ASSERT_TRUE(ListDirectoryContents((folder.Path() + "/").c_str(), again));
    EXPECT_EQ(ToVector(again), ToVector(paths));

    EXPECT_FALSE(ListDirectoryContents("", again));
    EXPECT_FALSE(ListDirectoryContents((folder / "missing").c_str(), again));
}

// On this system '\\' is an ordinary character of a file name, and names need not be UTF-8; engine paths
// read '\\' as a separator and must be UTF-8. A listed path has to open the very entry it came from, so
// names that no engine path reaches are left out (with a warning), never turned into another path.
TEST(ListDirectoryContents, ListsOnlyPathsThatOpenTheEntryTheyCameFrom)
{
    TemporaryTestFolder folder;
    folder.WriteFile("plain", "plain");
    folder.WriteFile("back\\slash", "entry");
    std::filesystem::create_directory(folder / "back");
    folder.WriteFile("back/slash", "another file"); // where the '\\' read as a separator leads
    folder.WriteFile("bad\xFF", "not UTF-8");
    folder.WriteFile("caf\xC3\xA9", "UTF-8");

    LogListenerCapture log;
    FilePathSet paths;
    ASSERT_TRUE(ListDirectoryContents(folder.Path().c_str(), paths));
    EXPECT_EQ(ToVector(paths),
              (std::vector<std::string>{folder / "back", folder / "caf\xC3\xA9", folder / "plain"}));
    EXPECT_TRUE(log.Contains("Entries of '" + folder.Path() +
                             "' whose names hold a '\\' or are not UTF-8 were left out"));
}

// A name read from the disk is never read as a path: "..\\victim.txt" is a file of the folder, not a way
// out of it, and a name that is not UTF-8 is deleted like any other.
TEST(DeleteDirectoryRecursive, EntryNamesNeverLeaveTheFolder)
{
    TemporaryTestFolder folder;
    std::string root = folder / "root";
    std::filesystem::create_directories(root + "/..\\sibling");
    std::string victim = folder.WriteFile("victim.txt", "keep");
    std::filesystem::create_directory(folder / "sibling");
    std::string sibling = folder.WriteFile("sibling/kept", "keep");
    folder.WriteFile("root/..\\victim.txt", "x");
    folder.WriteFile("root/..\\sibling/kept", "x");
    folder.WriteFile("root/bad\xFF", "x");

    EXPECT_TRUE(DeleteDirectoryRecursive(root.c_str()));
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::exists(sibling));
}

TEST(DeleteDirectoryRecursive, RemovesEverythingIncludingReadOnlyFilesButNotThroughLinks)
{
    TemporaryTestFolder folder;
    TemporaryTestFolder outside;
    std::string kept = outside.WriteFile("kept", "x");
    std::string root = folder / "root";
    std::filesystem::create_directories(root + "/sub/deeper");
    std::string readOnly = folder.WriteFile("root/sub/read-only", "x");
    chmod(readOnly.c_str(), 0444);
    folder.WriteFile("root/.hidden", "x");
    folder.WriteFile("root/sub/deeper/file", "x");
    std::filesystem::create_directory_symlink(outside.Path(), root + "/link");

    EXPECT_TRUE(DeleteDirectoryRecursive(root.c_str()));
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_TRUE(std::filesystem::exists(kept));

    EXPECT_FALSE(DeleteDirectoryRecursive((folder / "missing").c_str()));
    EXPECT_FALSE(DeleteDirectoryRecursive(""));
}

// Runs as root in CI, where permissions stop nothing: a file that another File holds open for writing
// is what cannot be deleted, as the writing modes share nothing, deletion included.
TEST(DeleteDirectoryRecursive, AFileOpenForWritingFailsTheDeletionButTheRestIsDeleted)
{
    TemporaryTestFolder folder;
    std::string root = folder / "root";
    std::filesystem::create_directories(root + "/sub");
    folder.WriteFile("root/a", "x");
    folder.WriteFile("root/sub/b", "x");
    std::string busy = folder.WriteFile("root/sub/busy", "x");
    std::string reading = folder.WriteFile("root/reading", "x");

    File writer, reader;
    ASSERT_TRUE(writer.Open(busy.c_str(), kReadWritePermission));
    ASSERT_TRUE(reader.Open(reading.c_str(), kReadPermission)); // readers share deletion
    EXPECT_FALSE(DeleteDirectoryRecursive(root.c_str()));
    EXPECT_FALSE(std::filesystem::exists(root + "/a"));
    EXPECT_FALSE(std::filesystem::exists(root + "/sub/b"));
    EXPECT_FALSE(std::filesystem::exists(reading));
    EXPECT_TRUE(std::filesystem::exists(busy));
    EXPECT_FALSE(DeleteFileOrDirectory(busy.c_str()));
    writer.Close();
    reader.Close();

    EXPECT_TRUE(DeleteFileOrDirectory(busy.c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(root.c_str()));
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(DeleteFileOrDirectory, ALinkToAFolderIsRemovedNotEmptied)
{
    TemporaryTestFolder folder;
    std::string target = folder.WriteFile("target-file", "x");
    std::filesystem::create_directory(folder / "target");
    folder.WriteFile("target/inside", "x");
    std::filesystem::create_directory_symlink(folder / "target", folder / "link");
    EXPECT_TRUE(DeleteFileOrDirectory((folder / "link").c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder / "target/inside"));
    EXPECT_TRUE(DeleteFileOrDirectory(target.c_str()));
    EXPECT_FALSE(DeleteFileOrDirectory(target.c_str()));
}

TEST(IsFileOrDirectoryInUse, FilesOpenAnywhereInTheTree)
{
    TemporaryTestFolder folder;
    std::filesystem::create_directories(folder / "tree/sub");
    std::string file = folder.WriteFile("tree/sub/file", "x");
    std::string hidden = folder.WriteFile("tree/.hidden", "x");

    EXPECT_FALSE(IsFileOrDirectoryInUse((folder / "tree").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryInUse(file.c_str()));
    EXPECT_FALSE(IsFileOrDirectoryInUse((folder / "missing").c_str()));
    for (int permission : {kReadPermission, kWritePermission})
    {
        File open;
        ASSERT_TRUE(open.Open(file.c_str(), permission));
        EXPECT_TRUE(IsFileOrDirectoryInUse(file.c_str())) << permission;
        EXPECT_TRUE(IsFileOrDirectoryInUse((folder / "tree").c_str())) << permission;
        open.Close();
    }
    // Entries the listing skips are not looked at.
    File open;
    ASSERT_TRUE(open.Open(hidden.c_str(), kWritePermission));
    EXPECT_FALSE(IsFileOrDirectoryInUse((folder / "tree").c_str()));
    open.Close();
}

TEST(CreateDirectoryAtPath, CreatesOneLevelAndReportsFailures)
{
    TemporaryTestFolder folder;
    std::string nested = folder / "a/b";
    {
        StdoutCapture output;
        EXPECT_FALSE(CreateDirectoryAtPath(nested.c_str()));
        std::string printed = output.Stop();
        EXPECT_NE(printed.find("CreateDirectory '" + nested + "' failed: "), std::string::npos) << printed;
    }
    std::string single = folder / "a";
    std::string file = folder.WriteFile("file", "x");
    StdoutCapture output;
    EXPECT_TRUE(CreateDirectoryAtPath(single.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(single.c_str()));
    EXPECT_TRUE(CreateDirectoryAtPath(single.c_str())); // exists already
    EXPECT_FALSE(CreateDirectoryAtPath(file.c_str()));  // a file of that name
    EXPECT_EQ(output.Stop(), "");
    EXPECT_TRUE(CreateDirectoryAtPath(nested.c_str()));
}

TEST(SetFileFlags, ChangesNothingAndSucceedsForExistingPaths)
{
    TemporaryTestFolder folder;
    std::string file = folder.WriteFile("file", "x");
    EXPECT_TRUE(SetFileFlags(folder.Path().c_str(), kFileFlagTemporary, kFileFlagTemporary));
    EXPECT_TRUE(SetFileFlags(file.c_str(), kFileFlagTemporary | kFileFlagDontIndex, kFileFlagDontIndex));
    EXPECT_FALSE(SetFileFlags((folder / "missing").c_str(), kFileFlagTemporary, 0));
    EXPECT_TRUE(IsFileCreated(file.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(file.c_str()));
    EXPECT_FALSE(IsFileCreated(folder.Path().c_str()));
}
} // namespace
