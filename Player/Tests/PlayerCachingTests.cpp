#include "Player/PlayerCaching.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PlayerCaching, CacheNameOfTheCompanyAndProductInEitherNaming)
{
    char pattern[] = "/tmp/PlayerCachingXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const EngineString root = pattern;
    EXPECT_EQ(DefaultCacheName(root, "Zelta Samples", "Sample Game"), "Zelta Samples_Sample Game");
    EXPECT_EQ(DefaultCacheName(root, "A.B", "Game!"), "A_B_Game_");
    // A cache of the earlier naming is kept: "A.B" once became "A._".
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(root, "A.__Game!").c_str()));
    EXPECT_EQ(DefaultCacheName(root, "A.B", "Game!"), "A.__Game!");
    // The earlier naming keeps a '/': "a/b" became "a/_", a folder inside another.
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(root, "a").c_str()));
    ASSERT_TRUE(CreateDirectoryAtPath(JoinPath(root, "a/__P").c_str()));
    EXPECT_EQ(DefaultCacheName(root, "a/b", "P"), "a_b_P");
    EXPECT_EQ(DefaultCacheName("", "A.B", "Game!"), "A_B_Game_");
    DeleteDirectoryRecursive(root.c_str());
}
