#pragma once
// Initialize/cleanup callback pairs: registered by start-up constructors, called by the player at
// controlled points of start-up (in registration order) and shutdown (in reverse order).

typedef void (*RegisterRuntimeInitializeAndCleanupCallback)();

void RegisterInitializeCleanupPair(RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup);
void CallInitializeCallbacks();
void CallCleanupCallbacks();
