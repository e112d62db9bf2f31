/*
 * Checks the text form of a GUID and that Init produces distinct, valid values.
 */
#include "Runtime/Utilities/EngineGUID.h"

#include <gtest/gtest.h>

TEST(EngineGUIDTests, TextHasEachWordLeastSignificantDigitFirst)
{
    // Words 1 and 2 are left unset and must print as zeros, so this relies on the default
    // constructor clearing the data.
    EngineGUID guid;
    guid.data[0] = 0x12345678;
    guid.data[3] = 0xABCDEF01;
    EXPECT_EQ(GUIDToString(guid), "87654321"
                                  "00000000"
                                  "00000000"
                                  "10fedcba");
}

TEST(EngineGUIDTests, InitGivesNewIdentifiers)
{
    EngineGUID a, b;
    EXPECT_FALSE(a.IsValid());
    ASSERT_TRUE(a.Init());
    ASSERT_TRUE(b.Init());
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(a == b);
    EXPECT_EQ(GUIDToString(a).size(), 32u);
}
