/*
 * Checks that keyword names map to stable indices in a registry the tests share, and that indices
 * up to 63 each own a bit of a ShaderKeywordSet. The initial names take 0 to 18 and later ones the
 * next free index, so the first test needs a registry to which no other name was added. Names past
 * the limit all get 64, which has no bit.
 */
#include "Runtime/GfxDevice/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShaderKeywords, InitialKeywordsHaveFixedIndices)
{
    EXPECT_EQ(0, GetShaderKeywordIndex("SPOT"));
    EXPECT_EQ(7, GetShaderKeywordIndex("SHADOWS_SCREEN"));
    EXPECT_EQ(18, GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON"));
    EXPECT_EQ(11, GetShaderKeywordIndex("SHADOWS_NATIVE"));
    // Case-sensitive: another name, the first beyond the initial list.
    EXPECT_EQ(19, GetShaderKeywordIndex("spot"));
}

TEST(ShaderKeywords, RecreatedRegistryStartsWithTheInitialKeywords)
{
    GetShaderKeywordIndex("SOME_KEYWORD");
    CleanupShaderKeywords();
    EXPECT_EQ(18, GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON"));
    EXPECT_EQ(19, GetShaderKeywordIndex("SOME_KEYWORD"));
}

TEST(ShaderKeywords, BeyondTheLimitNamesGetNoBit)
{
    int last = -1;
    // Runs until index 63 is handed out, however many names earlier tests left behind.
    for (int i = 0; last < kMaxShaderKeywords - 1; ++i)
        last = GetShaderKeywordIndex(("KEYWORD_" + std::to_string(i)).c_str());
    EXPECT_EQ(63, last);
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(64, GetShaderKeywordIndex("ANOTHER_TOO_MANY"));
    EXPECT_EQ(0, GetShaderKeywordIndex("SPOT"));

    // With only bit 5 clear, an index 64 that wrapped round to bit 0 would show when it is
    // disabled.
    ShaderKeywordSet set = ~ShaderKeywordSet(0) ^ ShaderKeywordBit(5);
    const ShaderKeywordSet before = set;
    EnableShaderKeyword(set, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(before, set);
    DisableShaderKeyword(set, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(before, set);
    EnableShaderKeyword(set, 63);
    EnableShaderKeyword(set, 5);
    EXPECT_EQ(~ShaderKeywordSet(0), set);
    EXPECT_FALSE(IsShaderKeywordEnabled(set, 64));
}
