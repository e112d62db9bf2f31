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

namespace
{
struct TestHooks
{
    void (*first)() = nullptr;
    int (*second)(int) = nullptr;
    void (*optional)() = nullptr; // its users go without it
};
void RecordTestHooks(const TestHooks* hooks)
{
    RecordHookTableMembers(
        "HookTablesTest.Members", hooks,
        {HOOK_TABLE_MEMBER(first), HOOK_TABLE_MEMBER(second), HOOK_TABLE_MEMBER_MAY_STAY_NULL(optional)});
}
void Nothing() {}
int Same(int value)
{
    return value;
}
} // namespace

// A table of function pointers is installed only with every member set, but those that may stay null;
// one left null is named with its table.
TEST(HookTablesTest, ATableWithAMemberLeftNullIsNamedWithTheMember)
{
    const char* const asked[] = {"HookTablesTest.Members"};
    const struct
    {
        bool installed;
        TestHooks hooks;
        const char* listed;
    } cases[] = {
        {false, {}, "HookTablesTest.Members"},
        {true, {}, "HookTablesTest.Members.first"},
        {true, {Nothing, nullptr, Nothing}, "HookTablesTest.Members.second"},
        {true, {Nothing, Same, nullptr}, ""},
        {true, {Nothing, Same, Nothing}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.listed);
        RecordTestHooks(c.installed ? &c.hooks : nullptr);
        EXPECT_EQ(ListHookTablesNotInstalled(asked, 1), c.listed);
        EXPECT_EQ(IsHookTableInstalled(asked[0]), *c.listed == '\0');
    }
}
