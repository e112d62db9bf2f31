// The program's main thread when Wine starts it: the Winelib player's level data is allocated and freed
// there, and a level switch's return of free memory must reach it.
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/Tests/SystemHeapTestSupport.h"

#include <gtest/gtest.h>

TEST(WinelibProgramThread, MemoryFreedOnItGoesBackWhenReturned)
{
    const std::vector<char*> blocks = AllocateTouchAndFreeBlocks();
    ASSERT_FALSE(blocks.empty());

    LowLevelAllocator::ReturnFreedMemoryToSystem();

    const size_t resident = ResidentPagesOfFreedBlocks(blocks);
    EXPECT_LT(resident, PagesOfFreedBlocks() / 20) << resident << " freed pages are still resident";
}
