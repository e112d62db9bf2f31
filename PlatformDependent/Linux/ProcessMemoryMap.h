#pragma once
// The process's own memory map (/proc/self/maps), read without allocating so that the crash handler
// can list the loaded modules and find the crashing thread's stack.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

struct MemoryMapping
{
    uintptr_t start;
    uintptr_t end;
    char permissions[5]; // "r-xp" and so on
    UInt64 offset;       // offset in the mapped file
    const char* path;    // the mapped file or a pseudo name such as "[stack]"; empty for anonymous memory
};

// A loaded ELF image: every consecutive mapping of one file, starting at the one of file offset 0.
struct LoadedModule
{
    uintptr_t base;
    uintptr_t end;
    const char* path; // valid only during the callback
};

// The callbacks return false to stop. Both return false when the map cannot be read.
typedef bool (*MemoryMappingCallback)(const MemoryMapping& mapping, void* userData);
typedef bool (*LoadedModuleCallback)(const LoadedModule& module, void* userData);
bool ForEachMemoryMapping(MemoryMappingCallback callback, void* userData);
bool ForEachLoadedModule(LoadedModuleCallback callback, void* userData);

// The mapping holding address; false when none does.
bool FindMemoryMapping(const void* address, uintptr_t& start, uintptr_t& end);
