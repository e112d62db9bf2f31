#pragma once
// Hook tables: the functions a lower layer calls up through, which a higher layer installs at
// start-up. A lower layer that finds its table empty carries on without it, so a table nobody installs
// goes unnoticed until what it does is missed. Each table's setter records here whether it is installed,
// and the player's start-up asks for the ones it must have (Runtime/Registration/RequiredHookTables.h).

#include <string>

// Records whether the table of that name (a string literal: it is kept, not copied) is installed now.
// memberLeftNull (a string literal too) names a member of an installed table that is not set, which
// leaves the table not installed all the same.
void RecordHookTableInstalled(const char* name, bool installed, const char* memberLeftNull = nullptr);

bool IsHookTableInstalled(const char* name);

// The names among `names` whose tables are not installed, in that order, joined by ", "; a table with a
// member left null is named with it ("Table.member"). Empty when every one is installed.
std::string ListHookTablesNotInstalled(const char* const* names, int count);

// A member of a table that is a struct of function pointers: its name, whether a table has it set, and
// whether the table may go without it. Written with HOOK_TABLE_MEMBER, so the name is the member's own.
template <class Table> struct HookTableMember
{
    const char* name;
    bool (*isSet)(const Table& table);
    bool mayStayNull;
};
#define HOOK_TABLE_MEMBER(member)                                                                            \
    {                                                                                                        \
#member, [](const auto& table) { return table.member != nullptr; }, false                            \
    }
// One the table's users go without (the comment beside it says what they do then).
#define HOOK_TABLE_MEMBER_MAY_STAY_NULL(member)                                                              \
    {                                                                                                        \
#member, [](const auto& table) { return table.member != nullptr; }, true                             \
    }

// Records a struct of function pointers (null: not installed) as installed when every member is set
// but those that may stay null. members lists every member of the struct: a member added to the struct
// but not to its setter's list fails to compile.
template <class Table, int N>
void RecordHookTableMembers(const char* name, const Table* table, const HookTableMember<Table> (&members)[N])
{
    static_assert(sizeof(Table) == N * sizeof(void (*)()), "every member of the hook table is listed");
    const char* leftNull = nullptr;
    for (int i = 0; table != nullptr && leftNull == nullptr && i < N; ++i)
        if (!members[i].mayStayNull && !members[i].isSet(*table))
            leftNull = members[i].name;
    RecordHookTableInstalled(name, table != nullptr, leftNull);
}
