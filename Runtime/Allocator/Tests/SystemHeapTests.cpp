// The C run time's heap as the engine's start-up leaves it: memory freed stays for reuse rather than going
// back to the kernel, whatever the process freed before, until the engine gives it back.
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if !defined(ENGINE_SANITIZE)
TEST(SystemHeap, LargeBlockIsTakenFromTheHeapAndKeptThereWhenFreed)
{
    // Larger than anything the earlier tests free, so that glibc's own dynamic thresholds would not
    // have risen to it.
    const size_t kBlockBytes = size_t(24) << 20;
    const struct mallinfo2 before = mallinfo2();
    void* block = malloc(kBlockBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlockBytes);
    EXPECT_LT(mallinfo2().hblkhd - before.hblkhd, kBlockBytes) << "the block was mapped on its own";
    free(block);
    EXPECT_GE(mallinfo2().fordblks, kBlockBytes) << "the freed block went back to the kernel";
}

namespace
{
// Pages of [begin, begin + bytes) still in memory; pages no longer mapped count as given back.
size_t ResidentPages(const char* begin, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t resident = 0;
    for (size_t offset = 0; offset < bytes; offset += page)
    {
        unsigned char inMemory = 0;
        char* pageStart = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(begin + offset) & ~(page - 1));
        if (mincore(pageStart, page, &inMemory) == 0 && (inMemory & 1) != 0)
            ++resident;
    }
    return resident;
}
} // namespace

// Drivers and the windowing layer free textures and buffers on threads of their own; a level switch's
// return of free memory must reach what they freed too.
TEST(SystemHeap, MemoryFreedOnAnotherThreadGoesBackWhenReturned)
{
    const size_t kBlockBytes = size_t(1) << 20;
    const int kBlockCount = 40; // below the trim threshold together, so only the return gives them back
    std::vector<char*> blocks;
    std::thread driver(
        [&]
        {
            for (int i = 0; i < kBlockCount; ++i)
            {
                char* block = static_cast<char*>(malloc(kBlockBytes));
                ASSERT_NE(block, nullptr);
                std::memset(block, 1, kBlockBytes);
                blocks.push_back(block);
            }
            for (char* block : blocks)
                free(block);
        });
    driver.join();
    ASSERT_EQ(blocks.size(), size_t(kBlockCount));

    LowLevelAllocator::ReturnFreedMemoryToSystem();

    size_t pages = 0, resident = 0;
    for (char* block : blocks)
    {
        pages += kBlockBytes / size_t(sysconf(_SC_PAGESIZE));
        resident += ResidentPages(block, kBlockBytes);
    }
    EXPECT_LT(resident, pages / 20) << resident << " of the " << pages << " freed pages are still resident";
}
#endif
