#pragma once
// Include in exactly one source file of each executable that starts the managed runtime.
//
// The runtime keeps what it allocated until the process ends (it can never start again once shut
// down), so what it holds at exit is not a leak of ours.

#if defined(ENGINE_SANITIZE)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}
#endif
