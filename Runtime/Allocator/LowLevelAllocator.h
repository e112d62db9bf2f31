#pragma once
// The one place where the allocators take memory from the system (the C run time's malloc/free).
// Each block carries its requested size in front so the process-wide counter can be kept.

#include <cstddef>

namespace LowLevelAllocator
{
void* Malloc(size_t size);
void Free(void* pointer);
// Bytes currently requested through Malloc (requests that failed included; informational only).
size_t GetRequestedBytes();
// Fixes the C run time's heap thresholds once, at start-up (see the definition).
void KeepFreedMemoryForReuse();
} // namespace LowLevelAllocator
