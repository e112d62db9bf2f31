// The C run time's heap as the engine's start-up leaves it: memory freed stays for reuse rather than going
// back to the kernel, whatever the process freed before, until the engine gives it back.
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/Tests/SystemHeapTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>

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

// Drivers and the windowing layer free textures and buffers on threads of their own; a level switch's
// return of free memory must reach what they freed too.
TEST(SystemHeap, MemoryFreedOnAnotherThreadGoesBackWhenReturned)
{
    std::vector<char*> blocks;
    std::thread driver([&] { blocks = AllocateTouchAndFreeBlocks(); });
    driver.join();
    ASSERT_FALSE(blocks.empty());

    LowLevelAllocator::ReturnFreedMemoryToSystem();

    const size_t resident = ResidentPagesOfFreedBlocks(blocks);
    EXPECT_LT(resident, PagesOfFreedBlocks() / 20) << resident << " freed pages are still resident";
}
#endif
