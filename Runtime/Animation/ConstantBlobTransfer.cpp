/*
 * Logs, as errors tied to an asset's instance ID, why its constant blob could not be read or
 * failed its check.
 */
#include "Runtime/Animation/ConstantBlobTransfer.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void ReportUnreadConstantBlob(ConstantBlobResult result, const char* kind, const char* name, int instanceID)
{
    // Any result but out of memory is worded as disagreeing counts, so call this after a failed
    // transfer only.
    DebugStringToFile(Format("The %s '%s' could not be read (%s) and cannot be used.", kind, name,
                             result == kConstantBlobOutOfMemory ? "out of memory" : "array counts disagree"),
                      0, __FILE__, __LINE__, kError, instanceID);
}

void ReportInvalidConstantBlob(const char* kind, const char* name, const EngineString& problem, int instanceID)
{
    DebugStringToFile(Format("The %s '%s' has invalid data and cannot be used: %s.", kind, name, problem.c_str()), 0,
                      __FILE__, __LINE__, kError, instanceID);
}
