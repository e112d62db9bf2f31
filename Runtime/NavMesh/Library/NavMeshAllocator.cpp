#include "Runtime/NavMesh/Library/NavMeshAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// The library's own tables hold pointers, so blocks are aligned for any type, not only for the
// 4-byte fields of tile blobs.
void* DefaultNavMeshAllocate(size_t size, int, int)
{
    return malloc_internal(size, kDefaultMemoryAlignment, kMemNavigation,
                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void DefaultNavMeshFree(void* block)
{
    if (block != nullptr)
        free_alloc_internal(block, kMemNavigation);
}

NavMeshAllocateFunction s_NavMeshAllocate = DefaultNavMeshAllocate;
NavMeshFreeFunction s_NavMeshFree = DefaultNavMeshFree;
} // namespace

void SetNavMeshAllocator(NavMeshAllocateFunction allocate, NavMeshFreeFunction free)
{
    s_NavMeshAllocate = allocate != nullptr ? allocate : DefaultNavMeshAllocate;
    s_NavMeshFree = free != nullptr ? free : DefaultNavMeshFree;
}

void* NavMeshAllocate(size_t size)
{
    return s_NavMeshAllocate(size, 0, 0);
}

void NavMeshFree(void* block)
{
    if (block != nullptr)
        s_NavMeshFree(block);
}
