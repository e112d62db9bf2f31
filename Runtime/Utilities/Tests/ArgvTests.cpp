/*
 * Checks how the process-wide command line is stored and queried. Each test first replaces the
 * stored arguments through SetArguments, so no test depends on what another left behind.
 */
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

namespace
{
void SetArguments(std::initializer_list<const char*> arguments)
{
    std::vector<const char*> vector(arguments);
    // The vector dies on return and ends without a null, yet a later test reads GetArgv()[2] as
    // null after passing two arguments, so SetupArgv must keep a terminated array of its own.
    SetupArgv(int(vector.size()), vector.data());
}
} // namespace

TEST(ArgvTest, OptionsMatchCaseFoldedWithExactlyOneDash)
{
    SetArguments({"/games/Game", "-BatchMode", "--nolog"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsHumanControllingUs());
    EXPECT_FALSE(HasCommandLineArgument("nolog"));
}

TEST(ArgvTest, ValuesRunUntilTheNextOption)
{
    SetArguments({"Game", "-screen-width", "-screen-height", "600", "700", "-logfile"});
    // Another option follows at once, so there is nothing to collect.
    EXPECT_TRUE(GetValuesForARGV("screen-width").empty());
    EXPECT_EQ(GetValuesForARGV("screen-height"), (std::vector<EngineString>{"600", "700"}));
    EXPECT_EQ(GetFirstValueForARGV("screen-height"), "600");
    EXPECT_EQ(GetFirstValueForARGV("logfile"), "");
    EXPECT_EQ(GetFirstValueForARGV("absent"), "");
    EXPECT_TRUE(IsHumanControllingUs());
}

TEST(ArgvTest, AutomatedOnlyLowersHumanControl)
{
    SetArguments({"Game", "-automated"});
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsHumanControllingUs());
    EXPECT_EQ(GetArgc(), 2);
    EXPECT_STREQ(GetArgv()[1], "-automated");
    EXPECT_EQ(GetArgv()[2], nullptr);
}
