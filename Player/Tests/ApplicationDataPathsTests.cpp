/*
 * Checks how company and product names become folder names under a current and an earlier naming,
 * and which folder MakeUserFolder picks, creates or refuses. The name rules run from a table; the
 * folder tests each work in a temporary directory of their own, removed afterwards. Folders in the
 * earlier naming are made by hand first, to see when they win over the current one.
 */
#include "Player/ApplicationDataPaths.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ApplicationDataPaths, FolderNamesOfBothNamings)
{
    struct Case
    {
        const char* name;
        const char* current;
        const char* compatible;
    };
    // In the compatible column the underscore lands one place after the character that caused it:
    // "A.B" keeps its dot and loses the B. "..x" shows that the original text decides, as the
    // second dot is itself replaced and still costs the x.
    const Case cases[] = {
        {"My Game!", "My Game_", "My Game!"}, // a final character is never replaced
        {"A.B", "A_B", "A._"},
        {"..x", "__x", ".__"},
        {"Tab\tok", "Tab\tok", "Tab\tok"},
        {"", "", ""},
        {"\xC3\x9Cn\xC3\xAF", "__n__", "\xC3__\xC3_"}, // every byte of a multi-byte character counts
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToCurrentFolderName(c.name), c.current) << c.name;
        EXPECT_EQ(ToCompatibleFolderName(c.name), c.compatible) << c.name;
    }
}

class UserFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it made.
        char pattern[] = "/tmp/UserFolderTestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Base = pattern;
    }
    void TearDown() override { DeleteDirectoryRecursive(m_Base.c_str()); }
    EngineString m_Base;
};

TEST_F(UserFolderTest, CurrentNamingIsCreatedWithItsParents)
{
    // Neither "deep" nor "deep/er" exists yet, so four levels have to be created by the one call.
    const EngineString folder = MakeUserFolder(JoinPath(m_Base, "deep/er"), "A.B", "My Game!");
    EXPECT_EQ(folder, JoinPath(m_Base, "deep/er/A_B/My Game_"));
    EXPECT_TRUE(IsDirectoryCreated(folder.c_str()));
}

TEST_F(UserFolderTest, FolderOfAnEarlierVersionIsKept)
{
    // Both levels exist under the earlier names, so that path is expected back instead of "A_B/My
    // Game_".
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(m_Base, "A._").c_str()));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(m_Base, "A._/My Game!").c_str()));
    EXPECT_EQ(MakeUserFolder(m_Base, "A.B", "My Game!"), JoinPath(m_Base, "A._/My Game!"));
}

TEST_F(UserFolderTest, EarlierNamingThatLeavesTheBaseIsNotUsed)
{
    // ".." and "a/b" keep their dot and slash in the earlier naming; folders of those names exist.
    const EngineString base = JoinPath(m_Base, "base");
    ASSERT_TRUE(CreateDirectoryAtPath(base.c_str()));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(m_Base, "Product").c_str()));
    // The "Product" folder beside base is what "base/../Product" would reach; the expected result
    // stays below base.
    EXPECT_EQ(MakeUserFolder(base, "..", "Product"), JoinPath(base, "__/Product"));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(base, "a").c_str()));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(base, "a/_").c_str()));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(base, "a/_/Product").c_str()));
    // The earlier naming turns "a/b" into "a/_", two levels instead of one. That folder exists
    // complete with "Product", yet the current name must be chosen.
    EXPECT_EQ(MakeUserFolder(base, "a/b", "Product"), JoinPath(base, "a_b/Product"));
}

TEST_F(UserFolderTest, EmptyBaseOrUncreatableFolderGivesEmptyText)
{
    // An empty base must not turn into a path relative to the working directory or the root.
    EXPECT_EQ(MakeUserFolder("", "Company", "Product"), "");
    // A file where a parent folder should be.
    const EngineString blocker = JoinPath(m_Base, "file");
    ASSERT_TRUE(WriteBytesToFile("x", 1, blocker.c_str()));
    // No directory can be made below a regular file, so the failure shows as empty text instead of
    // a path that does not exist.
    EXPECT_EQ(MakeUserFolder(blocker, "Company", "Product"), "");
}
