/*
 * Checks the ordering of initialize/cleanup pairs in two ways. The first half registers pairs in
 * the engine's own table during static construction and later reads the trace they left when the
 * test main initialized that table. The second half builds local tables and calls the callbacks
 * itself, recording each call in s_Calls.
 */
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <string>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------------
// The engine's table, filled by start-up constructors and initialized by the test main
// ---------------------------------------------------------------------------------------------------

namespace
{
// Plain data: written by callbacks that may run before any dynamic initializer of this file.
char s_StartupCalls[16];
int s_StartupCallCount = 0;
// Drops calls beyond 15 characters rather than writing past the buffer, and the count tells the
// reader how many are valid.
void RecordStartupCall(char c)
{
    if (s_StartupCallCount < int(sizeof(s_StartupCalls)) - 1)
        s_StartupCalls[s_StartupCallCount++] = c;
}
void InitializeFirst()
{
    RecordStartupCall('1');
}
void InitializeSecond()
{
    RecordStartupCall('2');
}
void InitializeThird()
{
    RecordStartupCall('3');
}
void CleanupNothing() {}

// Registered in the opposite order of their places: the place decides.
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupOrderLatest + 3, InitializeThird, nullptr);
// A pair with no initialize function sits between the second and third places; start-up has to
// step over it.
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupOrderLatest + 2, nullptr, CleanupNothing);
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupOrderLatest + 1, InitializeSecond, nullptr);
// Registered last in this file but placed before the earliest regular order, so it must be the
// first to record.
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupOrderEarliest - 1, InitializeFirst, nullptr);
} // namespace

TEST(InitializeAndCleanupTests, StartupPairsWereInitializedOnceInStartupOrder)
{
    // A repeated initialization would show as extra digits, so the exact string proves both order
    // and count.
    EXPECT_EQ(std::string(s_StartupCalls, s_StartupCallCount), "123");
}

// ---------------------------------------------------------------------------------------------------
// A table of its own
// ---------------------------------------------------------------------------------------------------

namespace
{
// Needs its constructor to have run, unlike the plain buffer above; that is fine because it is
// used only while tests run.
std::string s_Calls;
void Count()
{
    s_Calls += ".";
}
} // namespace

TEST(InitializeAndCleanupTests, InitializeInOrderCleanupInReverseSkippingNullFunctions)
{
    // The empty braces zero the table, so registration starts from a count of 0.
    InitializeCleanupTable table = {};
    EXPECT_TRUE(RegisterInitializeCleanupPair(
        table, [] { s_Calls += "+A"; }, [] { s_Calls += "-A"; }));
    // Like the LZMA block's pair: nothing to initialize, still something to clean up.
    EXPECT_TRUE(RegisterInitializeCleanupPair(table, nullptr, [] { s_Calls += "-B"; }));
    EXPECT_TRUE(RegisterInitializeCleanupPair(
        table, [] { s_Calls += "+C"; }, [] { s_Calls += "-C"; }));
    EXPECT_TRUE(RegisterInitializeCleanupPair(
        table, [] { s_Calls += "+D"; }, nullptr));

    s_Calls.clear();
    CallInitializeCallbacks(table);
    // B has no initialize function and leaves no trace here.
    EXPECT_EQ(s_Calls, "+A+C+D");
    s_Calls.clear();
    CallCleanupCallbacks(table);
    // Reverse order of registration; D has no cleanup function and is passed over.
    EXPECT_EQ(s_Calls, "-C-B-A");
}

TEST(InitializeAndCleanupTests, PairBeyondFortyIsRefusedWithAnError)
{
    LogListenerCapture log;
    InitializeCleanupTable table = {};
    // Fills the table to its limit; the fortieth pair must still be accepted without a message.
    for (int i = 0; i < InitializeCleanupTable::kMaxPairs; ++i)
        EXPECT_TRUE(RegisterInitializeCleanupPair(table, Count, Count));
    EXPECT_TRUE(log.GetEntries().empty());

    // Uses callbacks that write letters, so that the refused pair would be visible in s_Calls if
    // it had been stored after all.
    EXPECT_FALSE(RegisterInitializeCleanupPair(
        table, [] { s_Calls += "+A"; }, [] { s_Calls += "-A"; }));
    EXPECT_EQ(table.count, 40);
    std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType_Error);
    EXPECT_NE(entries[0].text.find("initialize/cleanup pairs"), std::string::npos);

    s_Calls.clear();
    CallInitializeCallbacks(table);
    CallCleanupCallbacks(table);
    // Forty initialize calls and forty cleanup calls add one dot each.
    EXPECT_EQ(s_Calls, std::string(80, '.'));
}
