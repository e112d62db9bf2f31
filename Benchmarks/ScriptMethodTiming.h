#pragma once

// Timing a static method of the MonoTests' game assembly ("TestGame.dll", namespace TestGame) from a
// benchmark, once the script runtime has started.

#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"

#include <chrono>

// Seconds that TestGame.<className>.<method>(arguments) takes.
inline double TimeScriptMethod(const char* className, const char* method, void** arguments, int argumentCount)
{
    const auto start = std::chrono::steady_clock::now();
    InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", className, method, arguments, argumentCount);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
