#pragma once
// Every block of the navigation library comes from these two replaceable hooks, so tests can count
// allocations and the engine can keep all navigation memory under one label.

#include <cstddef>

// Allocates size bytes; the two further arguments are reserved and passed as 0. Null on failure.
typedef void* (*NavMeshAllocateFunction)(size_t size, int reserved0, int reserved1);
// Frees a block of the allocate hook; null is ignored.
typedef void (*NavMeshFreeFunction)(void* block);

// Installs new hooks; null restores the default (the engine's allocator, navigation label).
void SetNavMeshAllocator(NavMeshAllocateFunction allocate, NavMeshFreeFunction free);

void* NavMeshAllocate(size_t size);
void NavMeshFree(void* block);
