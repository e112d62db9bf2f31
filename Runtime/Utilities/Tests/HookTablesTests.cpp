#include "Runtime/Utilities/HookTables.h"

#include <gtest/gtest.h>

// Names of this test's own: the registry is shared by the whole process.
TEST(HookTablesTest, NamesEveryTableNotInstalledInTheOrderAsked)
{
    RecordHookTableInstalled("HookTablesTest.Installed", true);
    RecordHookTableInstalled("HookTablesTest.Removed", true);
    RecordHookTableInstalled("HookTablesTest.Removed", false);
    const char* const names[] = {"HookTablesTest.Never", "HookTablesTest.Installed",
                                 "HookTablesTest.Removed"};

    EXPECT_TRUE(IsHookTableInstalled("HookTablesTest.Installed"));
    EXPECT_FALSE(IsHookTableInstalled("HookTablesTest.Never"));
    EXPECT_EQ(ListHookTablesNotInstalled(names, 3), "HookTablesTest.Never, HookTablesTest.Removed");
    EXPECT_EQ(ListHookTablesNotInstalled(names + 1, 1), "");
}

// The same name recorded from another copy of the literal is the same table.
TEST(HookTablesTest, ReinstallingByAnEqualNameInstallsTheSameTable)
{
    char name[] = "HookTablesTest.Copied";
    RecordHookTableInstalled("HookTablesTest.Copied", false);
    const char* const asked[] = {name};
    EXPECT_EQ(ListHookTablesNotInstalled(asked, 1), "HookTablesTest.Copied");
    RecordHookTableInstalled("HookTablesTest.Copied", true);
    EXPECT_EQ(ListHookTablesNotInstalled(asked, 1), "");
}
