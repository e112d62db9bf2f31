/*
 * Checks the path helpers: joining, splitting off extensions and parents, testing for a folder
 * prefix and converting to Windows form. They work on the text alone, so the cases concentrate on
 * empty parts, doubled separators and component boundaries. The wide conversion also has to
 * respect a buffer size and reject bad UTF-8.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

TEST(PathNameUtilityTests, JoinPathPutsOneSeparatorAtTheSeam)
{
    // Only one separator is dropped at the seam, so "a//" + "/b" keeps a double slash; an empty
    // side adds no separator.
    struct Case
    {
        const char *a, *b, *joined;
    } cases[] = {{"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},        {"a", "", "a"},
                 {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"a//", "/b", "a//b"}, {"", "", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
    EXPECT_EQ(JoinPathWindows("a\\", "\\b"), "a\\b");
    EXPECT_EQ(JoinPathWindows("a", "b"), "a\\b");
    // Only the backslash counts as a separator here, so the slash stays.
    EXPECT_EQ(JoinPathWindows("a/", "b"), "a/\\b");
}

TEST(PathNameUtilityTests, ExtensionsBelongToTheLastComponent)
{
    // A dot in a folder name starts no extension. A trailing dot is stripped though the extension
    // is empty, and a leading dot makes the whole name an extension.
    struct Case
    {
        const char *path, *extension, *stripped;
    } cases[] = {{"dir.old/file", "", "dir.old/file"},
                 {"dir/file.txt", "txt", "dir/file"},
                 {"a.b.c", "c", "a.b"},
                 {"file.", "", "file"},
                 {".hidden", "hidden", ""},
                 {"", "", ""}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(StripPathExtension(c.path), c.stripped) << c.path;
    }
    EXPECT_EQ(AppendPathExtension("file", "txt"), "file.txt");
    EXPECT_EQ(AppendPathExtension("file", ""), "file");
}

TEST(PathNameUtilityTests, ParentAndLastComponent)
{
    EXPECT_EQ(GetParentPath("a/b/c"), "a/b");
    EXPECT_EQ(GetParentPath("c"), "");
    // The root slash is not kept: the parent is empty, as for a bare name.
    EXPECT_EQ(GetParentPath("/c"), "");
    EXPECT_EQ(GetLastPathComponent("a/b/c"), "c");
    EXPECT_EQ(GetLastPathComponent("c"), "c");
    EXPECT_EQ(GetLastPathComponent("a/"), "");
}

TEST(PathNameUtilityTests, IsPathPrefixEndsAtAComponentBoundary)
{
    // Case is ignored, and the match has to end at a separator or at the end of the path. An empty
    // folder is a prefix of any path.
    struct Case
    {
        const char *path, *folder;
        bool prefix;
    } cases[] = {{"Assets/Sub/x", "assets/sub", true},
                 {"Assets/Subx", "Assets/Sub", false},
                 {"Assets/Sub", "ASSETS/SUB", true},
                 {"Assets", "", true},
                 {"Ass", "Assets", false},
                 {"Other/Sub", "Assets", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPathPrefix(c.path, c.folder), c.prefix) << c.path << " / " << c.folder;
}

TEST(PathNameUtilityTests, WindowsSeparatorsAndWidePaths)
{
    EngineString path("a/b/c");
    ConvertSlashesToBackslashes(path);
    EXPECT_EQ(path, "a\\b\\c");

    UInt16 buffer[8];
    // The two bytes C3 A9 become the single unit 0xE9, so five units and a terminator are written.
    ASSERT_TRUE(ConvertToWindowsPathWide("d/\xC3\xA9/f", buffer, 8));
    const UInt16 expected[] = {'d', '\\', 0xE9, '\\', 'f', 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buffer[i], expected[i]) << i;

    // Seven units and the terminator fit into eight; eight units do not.
    EXPECT_TRUE(ConvertToWindowsPathWide("abcdefg", buffer, 8));
    EXPECT_FALSE(ConvertToWindowsPathWide("abcdefgh", buffer, 8));
    EXPECT_EQ(buffer[0], 0);
    // Put there so that the zero checked below must come from the failing call.
    buffer[0] = 'x';
    EXPECT_FALSE(ConvertToWindowsPathWide("a/\x80", buffer, 8)) << "ill-formed UTF-8";
    EXPECT_EQ(buffer[0], 0);
    buffer[0] = 'x';
    EXPECT_FALSE(ConvertToWindowsPathWide("a/\xE2\x82", buffer, 8)) << "incomplete last sequence";
    EXPECT_EQ(buffer[0], 0);
}
