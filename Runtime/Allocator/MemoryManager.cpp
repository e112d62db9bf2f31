// Temporary C run time pass-through until the labelled memory manager lands.
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdlib>
#include <cstring>

void* malloc_internal(size_t size, int alignment, MemLabelId, int, const char*, int)
{
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    return aligned_alloc(align, (size + align - 1) / align * align);
}
void* calloc_internal(size_t count, size_t size, int alignment, MemLabelId label, int options, const char* file,
                      int line)
{
    void* p = malloc_internal(count * size, alignment, label, options, file, line);
    if (p)
        memset(p, 0, count * size);
    return p;
}
void* realloc_internal(void* pointer, size_t size, int, MemLabelId, int, const char*, int)
{
    return realloc(pointer, size);
}
void free_alloc_internal(void* pointer, MemLabelId)
{
    free(pointer);
}
void* operator new(size_t size, MemLabelId label, bool, const char* file, int line)
{
    return malloc_internal(size, 16, label, 0, file, line);
}
void operator delete(void* pointer, MemLabelId label, bool, const char*, int)
{
    free_alloc_internal(pointer, label);
}
void InitializeMemory()
{
}
void CleanupMemory()
{
}
const char* GetMemoryLabelName(MemLabelId)
{
    return "Custom";
}
#include "Runtime/Allocator/MemoryManager.h"
void MemoryManager::AttachThread()
{
}
void MemoryManager::DetachThread()
{
}
MemoryManager& GetMemoryManager()
{
    static MemoryManager s_Manager;
    return s_Manager;
}
