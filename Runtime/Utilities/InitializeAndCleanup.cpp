// Temporary table until start-up registration lands.
#include "Runtime/Utilities/InitializeAndCleanup.h"

void RegisterInitializeCleanupPair(RegisterRuntimeInitializeAndCleanupCallback,
                                   RegisterRuntimeInitializeAndCleanupCallback)
{
}
void CallInitializeCallbacks()
{
}
void CallCleanupCallbacks()
{
}
