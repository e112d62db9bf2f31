#pragma once
// Initialize/cleanup callback pairs: registered by start-up constructors, called by the player at
// controlled points of start-up (in registration order) and shutdown (in reverse order).

typedef void (*RegisterRuntimeInitializeAndCleanupCallback)();

// The table of pairs; plain data so that it is usable (zero) before any constructor has run.
struct InitializeCleanupTable
{
    enum
    {
        kMaxPairs = 40
    };
    RegisterRuntimeInitializeAndCleanupCallback initialize[kMaxPairs]; // either function may be null
    RegisterRuntimeInitializeAndCleanupCallback cleanup[kMaxPairs];
    int count;
};

// Appends one pair; a pair beyond the table's 40 is refused with an error and false.
bool RegisterInitializeCleanupPair(InitializeCleanupTable& table,
                                   RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup);
// Every non-null initialize function, first registered first.
void CallInitializeCallbacks(const InitializeCleanupTable& table);
// Every non-null cleanup function, last registered first.
void CallCleanupCallbacks(const InitializeCleanupTable& table);

// The same on the engine's one table.
void RegisterInitializeCleanupPair(RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup);
void CallInitializeCallbacks();
void CallCleanupCallbacks();
