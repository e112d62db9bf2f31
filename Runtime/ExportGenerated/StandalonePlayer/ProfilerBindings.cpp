// Bindings of ZeltaEngine.Profiler. The player carries no profiler: reads answer false, null or 0,
// samples do nothing, and a script that tries to turn it on hears why it stays off.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>

namespace
{
// Stands behind get_supported, get_enableBinaryLog and get_enabled alike, so a change here changes
// the answer of all three.
ScriptingBool Profiler_Off()
{
    return 0;
}

MonoString* Profiler_NoLogFile()
{
    return nullptr;
}

// Answers get_usedHeapSize, GetMonoHeapSize and GetMonoUsedSize. The per-object query needs a
// function of its own because it takes an argument.
UInt32 Profiler_NoMemory()
{
    return 0;
}

int Profiler_NoObjectMemory(MonoObject*)
{
    return 0;
}

// The path is not read; only the error is reported.
void Profiler_RefuseLogFile(MonoString*)
{
    ErrorString("Profiler is not supported in this build");
}

// Serves set_enableBinaryLog and set_enabled. The value is not looked at, so assigning false
// reports the error as well.
void Profiler_RefuseSwitch(ScriptingBool)
{
    ErrorString("Profiler is not supported in this build");
}

// Shared by AddFramesFromFile and BeginSampleOnly, which both pass one string.
void Profiler_IgnoreText(MonoString*) {}

// Stays silent, unlike the setters, so scripts can leave sample calls in code that runs often
// without filling the log.
void Profiler_IgnoreSample(MonoString*, MonoObject*) {}

void Profiler_EndSample() {}

const char* const kProfilerBindingNames[] = {
    "ZeltaEngine.Profiler::get_supported",
    "ZeltaEngine.Profiler::get_logFile",
    "ZeltaEngine.Profiler::set_logFile",
    "ZeltaEngine.Profiler::get_enableBinaryLog",
    "ZeltaEngine.Profiler::set_enableBinaryLog",
    "ZeltaEngine.Profiler::get_enabled",
    "ZeltaEngine.Profiler::set_enabled",
    "ZeltaEngine.Profiler::AddFramesFromFile",
    "ZeltaEngine.Profiler::BeginSample",
    "ZeltaEngine.Profiler::BeginSampleOnly",
    "ZeltaEngine.Profiler::EndSample",
    "ZeltaEngine.Profiler::get_usedHeapSize",
    "ZeltaEngine.Profiler::GetRuntimeMemorySize",
    "ZeltaEngine.Profiler::GetMonoHeapSize",
    "ZeltaEngine.Profiler::GetMonoUsedSize",
    nullptr,
};

// Entry i belongs to name i above. The entries are plain const void*, so the compiler cannot
// notice a function whose signature does not fit its name.
const void* const kProfilerBindingFunctions[] = {
    BINDING_FUNCTION(Profiler_Off),
    BINDING_FUNCTION(Profiler_NoLogFile),
    BINDING_FUNCTION(Profiler_RefuseLogFile),
    BINDING_FUNCTION(Profiler_Off),
    BINDING_FUNCTION(Profiler_RefuseSwitch),
    BINDING_FUNCTION(Profiler_Off),
    BINDING_FUNCTION(Profiler_RefuseSwitch),
    BINDING_FUNCTION(Profiler_IgnoreText),
    BINDING_FUNCTION(Profiler_IgnoreSample),
    BINDING_FUNCTION(Profiler_IgnoreText),
    BINDING_FUNCTION(Profiler_EndSample),
    BINDING_FUNCTION(Profiler_NoMemory),
    BINDING_FUNCTION(Profiler_NoObjectMemory),
    BINDING_FUNCTION(Profiler_NoMemory),
    BINDING_FUNCTION(Profiler_NoMemory),
    nullptr,
};
// Compares lengths only, here 16 and 16 with the closing nulls. Two swapped rows would still pass.
static_assert(std::size(kProfilerBindingNames) == std::size(kProfilerBindingFunctions));
} // namespace

void RegisterProfilerBindings()
{
    RegisterInternalCallTable(kProfilerBindingNames, kProfilerBindingFunctions);
}
