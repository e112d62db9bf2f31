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
// Sets the C run time's heap up at start-up, before threads other than the first one allocate (see the
// definition); calling it again changes nothing.
void SetUpSystemHeap();
// Gives the free pages of every heap of the C run time back to the system.
void ReturnFreedMemoryToSystem();
// Gives whole pages of a block taken through Malloc back to the system; they read as zeros when next
// touched. BEGIN and BYTES are multiples of the page size.
void ReturnPagesToSystem(void* begin, size_t bytes);
size_t GetPageSize();
} // namespace LowLevelAllocator
