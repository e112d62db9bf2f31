/*
 * Keeps callback pairs in a fixed table and runs them forwards for initialization and backwards
 * for cleanup. The overloads without a table argument work on the one static table. Running
 * callbacks does not remove them, so a second call runs them again.
 */
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Zero-initialized before any constructor runs, so registrations from any start-up constructor land.
InitializeCleanupTable s_InitializeCleanupTable;
} // namespace

bool RegisterInitializeCleanupPair(InitializeCleanupTable& table,
                                   RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup)
{
    if (table.count >= InitializeCleanupTable::kMaxPairs)
    {
        ErrorString("Too many initialize/cleanup pairs registered (at most 40); this pair is ignored");
        return false;
    }
    // A null function still takes its slot, which keeps both arrays in step by index.
    table.initialize[table.count] = initialize;
    table.cleanup[table.count] = cleanup;
    ++table.count;
    return true;
}

void CallInitializeCallbacks(const InitializeCleanupTable& table)
{
    // The count is read again on each pass, so a pair that a callback appends to this table is
    // initialized in the same run.
    for (int i = 0; i < table.count; ++i)
    {
        if (table.initialize[i] != nullptr)
            table.initialize[i]();
    }
}

void CallCleanupCallbacks(const InitializeCleanupTable& table)
{
    for (int i = table.count - 1; i >= 0; --i)
    {
        if (table.cleanup[i] != nullptr)
            table.cleanup[i]();
    }
}

void RegisterInitializeCleanupPair(RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup)
{
    RegisterInitializeCleanupPair(s_InitializeCleanupTable, initialize, cleanup);
}

void CallInitializeCallbacks()
{
    CallInitializeCallbacks(s_InitializeCleanupTable);
}

void CallCleanupCallbacks()
{
    CallCleanupCallbacks(s_InitializeCleanupTable);
}
