#pragma once
// The engine's labelled allocation entry points. Every engine allocation goes through these.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <new>

// Bit 0 of the options: the caller accepts a null result silently (no out-of-memory report).
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

enum
{
    kDefaultMemoryAlignment = 16 // enough for any scalar or SSE type on x86-64
};

void* malloc_internal(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
void* calloc_internal(size_t count, size_t size, int alignment, MemLabelId label, int options,
                      const char* file, int line);
void* realloc_internal(void* pointer, size_t size, int alignment, MemLabelId label, int options,
                       const char* file, int line);
void free_alloc_internal(void* pointer, MemLabelId label);

// Labelled operator new/delete. The bool is ignored; a failure is always reported.
void* operator new(size_t size, MemLabelId label, bool, const char* file, int line);
void operator delete(void* pointer, MemLabelId label, bool, const char* file, int line);

// Sets the memory manager up for the calling (main) thread, and tears it down at the very end.
void InitializeMemory();
void CleanupMemory();

#define ENGINE_MALLOC(label, size)                                                                           \
    malloc_internal(size, kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__)
#define ENGINE_MALLOC_ALIGNED(label, size, align) malloc_internal(size, align, label, 0, __FILE__, __LINE__)
#define ENGINE_MALLOC_NULL(label, size)                                                                      \
    malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,  \
                    __LINE__)
#define ENGINE_CALLOC(label, count, size)                                                                    \
    calloc_internal(count, size, kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__)
#define ENGINE_REALLOC(label, pointer, size)                                                                 \
    realloc_internal(pointer, size, kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__)
#define ENGINE_FREE(label, pointer) free_alloc_internal(pointer, label)

// ENGINE_NEW(Type, label)(constructor arguments); ENGINE_DELETE(pointer, label).
#define ENGINE_NEW(type, label) new (label, false, __FILE__, __LINE__) type
template <typename T> inline void DeleteWithLabel(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    free_alloc_internal(const_cast<void*>(static_cast<const void*>(object)), label);
}
#define ENGINE_DELETE(pointer, label)                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        DeleteWithLabel(pointer, label);                                                                     \
        pointer = nullptr;                                                                                   \
    } while (0)
