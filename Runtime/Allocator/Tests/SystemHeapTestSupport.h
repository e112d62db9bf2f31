#pragma once
// Memory that a thread allocates from the C run time's heap, touches and frees: how much of it is still
// in memory after the engine gave its free memory back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// 40 blocks of 1 MB: below the trim threshold together, so only a return gives them back.
const size_t kFreedBlockBytes = size_t(1) << 20;
const int kFreedBlockCount = 40;

// Allocates, touches and frees the blocks on the calling thread; their addresses, or none when the heap
// refused one.
inline std::vector<char*> AllocateTouchAndFreeBlocks()
{
    std::vector<char*> blocks;
    for (int i = 0; i < kFreedBlockCount; ++i)
    {
        char* block = static_cast<char*>(malloc(kFreedBlockBytes));
        if (block == nullptr)
            break;
        std::memset(block, 1, kFreedBlockBytes);
        blocks.push_back(block);
    }
    for (char* block : blocks)
        free(block);
    if (blocks.size() != size_t(kFreedBlockCount))
        blocks.clear();
    return blocks;
}

// Of the blocks' pages, those still in memory (pages no longer mapped count as given back).
inline size_t ResidentPagesOfFreedBlocks(const std::vector<char*>& blocks)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t resident = 0;
    for (char* block : blocks)
        for (size_t offset = 0; offset < kFreedBlockBytes; offset += page)
        {
            unsigned char inMemory = 0;
            void* pageStart = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block + offset) & ~(page - 1));
            if (mincore(pageStart, page, &inMemory) == 0 && (inMemory & 1) != 0)
                ++resident;
        }
    return resident;
}

inline size_t PagesOfFreedBlocks()
{
    return kFreedBlockCount * kFreedBlockBytes / size_t(sysconf(_SC_PAGESIZE));
}
