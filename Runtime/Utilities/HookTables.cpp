/*
 * Keeps one record per hook table name in a fixed array and answers from it which tables are
 * usable. Setters write through RecordHookTableInstalled, and the queries search the array
 * linearly by name. Nothing here locks the array.
 */
#include "Runtime/Utilities/HookTables.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Plain data without a destructor: setters also run from the cleanup at exit, after the destructors of
// other statics may have run.
struct HookTableRecord
{
    // Both strings are kept as pointers, so they must outlive the record.
    const char* name;
    bool installed;
    const char* memberLeftNull;
};
constexpr int kMaxHookTables = 128;
HookTableRecord s_Records[kMaxHookTables];
int s_RecordCount = 0;

HookTableRecord* FindRecord(const char* name)
{
    for (int i = 0; i < s_RecordCount; ++i)
        if (std::strcmp(s_Records[i].name, name) == 0)
            return &s_Records[i];
    return nullptr;
}
} // namespace

void RecordHookTableInstalled(const char* name, bool installed, const char* memberLeftNull)
{
    // A known name is updated in place, even when the array is full, so a table can be uninstalled
    // and installed again.
    if (HookTableRecord* record = FindRecord(name))
    {
        record->installed = installed;
        record->memberLeftNull = memberLeftNull;
        return;
    }
    if (s_RecordCount == kMaxHookTables)
    {
        ErrorString(Format("More than %d hook tables: \"%s\" is not recorded", kMaxHookTables, name));
        return;
    }
    s_Records[s_RecordCount++] = HookTableRecord{name, installed, memberLeftNull};
}

bool IsHookTableInstalled(const char* name)
{
    const HookTableRecord* record = FindRecord(name);
    return record != nullptr && record->installed && record->memberLeftNull == nullptr;
}

std::string ListHookTablesNotInstalled(const char* const* names, int count)
{
    std::string missing;
    for (int i = 0; i < count; ++i)
    {
        if (IsHookTableInstalled(names[i]))
            continue;
        missing += (missing.empty() ? "" : ", ") + std::string(names[i]);
        const HookTableRecord* record = FindRecord(names[i]);
        // An installed table gets this far only when memberLeftNull is set, so the pointer
        // appended is not null.
        if (record != nullptr && record->installed)
            missing += std::string(".") + record->memberLeftNull;
    }
    return missing;
}
