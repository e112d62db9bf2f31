/*
 * Checks how engine paths become system paths: relative ones join the engine's own current
 * directory, a backslash separates folders except within the executable's folder, and names that
 * are too long or not UTF-8 are refused. The current directory and the executable path are state
 * of the whole process, so the tests reset them when done. The known folders are kept after their
 * first use, which makes the order of calls in the last test matter.
 */
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
// Gives a standard string, which compares with the expected texts and prints readably when a check
// fails.
std::string Str(const EngineString& text)
{
    return std::string(text.c_str());
}

// Restores the engine's current directory when a test ends.
struct CurrentDirectoryScope
{
    explicit CurrentDirectoryScope(const std::string& path) { SetCurrentDirectoryPath(path.c_str()); }
    // Clears the directory instead of bringing back an earlier one, so these scopes are not meant
    // to be nested.
    ~CurrentDirectoryScope() { ClearCurrentDirectoryPath(); }
};

TEST(FilePaths, AbsolutePathsStayAndRelativeOnesJoinTheCurrentDirectory)
{
    CurrentDirectoryScope scope("/data\\folder");
    EXPECT_EQ(Str(GetCurrentDirectoryPath()), "/data/folder");
    // A leading separator of either kind makes a path absolute, and such a path is returned
    // unchanged, backslash included. An empty path gives the current directory itself, with no
    // separator added.
    const std::pair<const char*, const char*> cases[] = {
        {"/x", "/x"},
        {"\\x", "\\x"},
        {"x/y", "/data/folder/x/y"},
        {"", "/data/folder"},
        {"c", "/data/folder/c"},
        {"C:/x", "/data/folder/C:/x"}, // no drive letters: a colon is part of a name
        {"a:b", "/data/folder/a:b"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Str(PathToAbsolutePath(path)), expected) << path;
    EXPECT_FALSE(IsAbsoluteFilePath(""));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x:"));

    // Without a current directory there is nothing to join, so a relative path comes back as it
    // was. The scope's destructor then clears again, which changes nothing.
    ClearCurrentDirectoryPath();
    EXPECT_EQ(Str(PathToAbsolutePath("x/y")), "x/y");
}

TEST(FilePaths, FileOperationsResolveAgainstTheDataFolderAndReadBackslashesAsSeparators)
{
    TemporaryTestFolder folder;
    folder.WriteFile("level0", "scene");
    std::filesystem::create_directory(folder / "sub");
    folder.WriteFile("sub/asset", "mesh");
    // Declared after the folder, so the current directory is cleared before the folder object is
    // destroyed.
    CurrentDirectoryScope scope(folder.Path());

    EngineString text;
    ASSERT_TRUE(ReadStringFromFile(&text, "level0"));
    EXPECT_EQ(Str(text), "scene");
    ASSERT_TRUE(ReadStringFromFile(&text, "sub\\asset"));
    EXPECT_EQ(Str(text), "mesh");
    folder.WriteFile("a:b", "colon");
    ASSERT_TRUE(ReadStringFromFile(&text, "a:b"));
    EXPECT_EQ(Str(text), "colon");
    File file;
    EXPECT_TRUE(file.Open("sub/asset", kReadPermission));
    file.Close();
    EXPECT_TRUE(IsDirectoryCreated("sub"));
    EXPECT_TRUE(IsFileCreated("sub/asset"));
}

// A game installed under a folder named "a\\b": the executable's folder keeps its '\\'; after it a '\\'
// still separates.
TEST(FilePaths, ABackslashInTheExecutablesFolderIsPartOfItsName)
{
    TemporaryTestFolder folder;
    const std::string installed = folder.Path() + "/a\\b";
    std::filesystem::create_directories(installed + "/Game_Data/sub");
    folder.WriteFile("a\\b/Game_Data/sub/asset", "mesh");
    // From here the prefix up to "a\\b" counts as the executable's folder and keeps its backslash,
    // while the one in "sub\\asset" still separates.
    SetExecutablePath((installed + "/Game").c_str());
    {
        CurrentDirectoryScope scope(installed + "/Game_Data");
        EngineString text;
        EXPECT_TRUE(ReadStringFromFile(&text, "sub\\asset"));
        EXPECT_EQ(Str(text), "mesh");
        EXPECT_TRUE(IsFileCreated((installed + "/Game_Data/sub\\asset").c_str()));
    }
    // For any other executable the folder's name reads as two folders.
    SetExecutablePath("");
    EXPECT_FALSE(IsFileCreated((installed + "/Game_Data/sub/asset").c_str()));
}

TEST(FilePaths, PathsBeyondTheLimitOrNotUTF8FailAsMissingFiles)
{
    TemporaryTestFolder folder;
    EngineString systemPath;
    // With the leading '/' this is 1039 characters, the longest path accepted here; one more 'a'
    // makes 1040 and fails, leaving the output empty.
    std::string fits = "/" + std::string(1038, 'a');
    EXPECT_TRUE(ToSystemPath(fits.c_str(), systemPath));
    std::string tooLong = "/" + std::string(1039, 'a');
    EXPECT_FALSE(ToSystemPath(tooLong.c_str(), systemPath));
    EXPECT_TRUE(systemPath.empty());
    // Two bytes of UTF-8, one UTF-16 unit each: the limit counts units, not bytes.
    std::string wide = "/";
    for (int i = 0; i < 1038; ++i)
        wide += "\xC3\xA9";
    // The path is 1 + 1038 = 1039 units and passes, though it takes 1 + 2 * 1038 = 2077 bytes.
    EXPECT_TRUE(ToSystemPath(wide.c_str(), systemPath));

    // The file really exists on disk, so the failures below come from its name and not from its
    // absence.
    std::string invalid = folder.WriteFile("bad\xFF", "x");
    EXPECT_FALSE(IsFileCreated(invalid.c_str()));
    File file;
    EXPECT_FALSE(file.Open(invalid.c_str(), kReadPermission));
}

TEST(FilePaths, ExecutableAndKnownFolders)
{
    char self[4096] = {};
    // readlink writes no terminating null; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    EXPECT_EQ(Str(GetExecutablePath()), self);
    EXPECT_EQ(Str(GetExecutableFolder()), std::filesystem::path(self).parent_path().string());

    // Each folder is computed once and kept: later changes of the environment do not move it.
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("TMPDIR", "/var/tmp-for-test", 1);
    // This relies on being the first request for the folder in this process, as a value kept from
    // before would ignore the variables just set. The temporary folder gains a trailing '/', the
    // data folder does not.
    EXPECT_EQ(Str(GetUserAppDataFolder()), "/xdg/data");
    EXPECT_EQ(Str(GetTemporaryFolder()), "/var/tmp-for-test/");
    setenv("XDG_DATA_HOME", "/elsewhere", 1);
    unsetenv("TMPDIR");
    EXPECT_EQ(Str(GetUserAppDataFolder()), "/xdg/data");
    EXPECT_EQ(Str(GetTemporaryFolder()), "/var/tmp-for-test/");
}
} // namespace
