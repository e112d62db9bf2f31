/*
 * Checks that appending to an EngineString gives the joined text, and registers an initialize
 * callback that has no cleanup partner.
 */
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <gtest/gtest.h>

namespace
{
int s_InitializeCalls = 0;
void CountInitialize()
{
    ++s_InitializeCalls;
}
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupOrderLatest, CountInitialize, nullptr);
} // namespace

TEST(EngineStringTests, HoldsText)
{
    EngineString text("engine");
    text += " string";
    EXPECT_EQ(text, "engine string");
}
