#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// 64-bit: the size word is padded to 16 bytes so the block keeps malloc's 16-byte alignment.
constexpr size_t kLowLevelHeaderSize = 16;
// glibc's own ceilings for its dynamic thresholds on 64-bit: what they reach after the first large free.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 2 * kMmapThreshold;
std::atomic<size_t> s_RequestedBytes{0};
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    s_RequestedBytes.fetch_add(size, std::memory_order_relaxed);
    if (size > size_t(-1) - kLowLevelHeaderSize)
        return nullptr;
    char* block = static_cast<char*>(malloc(size + kLowLevelHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kLowLevelHeaderSize;
}

void LowLevelAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    char* block = static_cast<char*>(pointer) - kLowLevelHeaderSize;
    s_RequestedBytes.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
    free(block);
}

size_t LowLevelAllocator::GetRequestedBytes()
{
    return s_RequestedBytes.load(std::memory_order_relaxed);
}

// glibc moves its mmap and trim thresholds as large blocks are freed, so whether memory freed every frame
// (the GL driver's scratch of each draw, script arrays, level buffers) goes back to the kernel, to be
// faulted in again at the next frame, depends on what the process happened to free before. Fixed at the
// ceilings the dynamic thresholds would reach, freed memory stays in the heap for reuse from the start;
// it goes back to the system when unused assets are unloaded (ReturnFreedMemoryToSystem).
//
// Every thread shares the one heap: malloc_trim gives back the free top of the main heap only, not that
// of the per-thread heaps glibc otherwise makes, so up to a trim threshold of what the driver's and the
// windowing layer's threads freed (a level's textures and buffers) stayed resident after a return, more
// or less of it depending on how far those threads lagged. A thread that allocated before keeps a heap of
// its own.
void LowLevelAllocator::SetUpSystemHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_ARENA_MAX, 1);
#endif
}

void LowLevelAllocator::ReturnFreedMemoryToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void LowLevelAllocator::ReturnPagesToSystem(void* begin, size_t bytes)
{
    madvise(begin, bytes, MADV_DONTNEED);
}

size_t LowLevelAllocator::GetPageSize()
{
    static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    return pageSize;
}
