#include "PlatformDependent/Linux/MonoFunctions.h"

#define MONO_DEFINE_FUNCTION(returnType, name, parameters) returnType(*name) parameters = nullptr;
MONO_FUNCTION_LIST(MONO_DEFINE_FUNCTION)
#undef MONO_DEFINE_FUNCTION

namespace
{
// Function and data pointers share one representation on this platform (POSIX dlsym relies on it).
#define MONO_FUNCTION_ENTRY(returnType, name, parameters) {#name, reinterpret_cast<void**>(&name)},
const MonoFunctionEntry kMonoFunctionEntries[] = {MONO_FUNCTION_LIST(MONO_FUNCTION_ENTRY)};
#undef MONO_FUNCTION_ENTRY
} // namespace

const MonoFunctionEntry* GetMonoFunctionEntries(int& count)
{
    count = int(sizeof(kMonoFunctionEntries) / sizeof(kMonoFunctionEntries[0]));
    return kMonoFunctionEntries;
}

void ClearMonoFunctions()
{
    for (const MonoFunctionEntry& entry : kMonoFunctionEntries)
        *entry.pointer = nullptr;
}
