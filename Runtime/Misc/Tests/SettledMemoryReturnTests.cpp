// The free memory of an unloading goes back to the system once loading has settled, not at the switch:
// a freed block's pages stay resident through the unloading and the frames right after it, and leave
// after the settling time and frames; a further unloading starts the wait again.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/SettledMemoryReturn.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
// Pages of [begin, begin + bytes) in memory now, of the whole pages inside it.
size_t ResidentInnerPages(const void* begin, size_t bytes)
{
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(begin) + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (uintptr_t(begin) + bytes) & ~(pageSize - 1);
    std::vector<unsigned char> states((end - first) / pageSize);
    if (mincore(reinterpret_cast<void*>(first), end - first, states.data()) != 0)
        return size_t(-1);
    size_t resident = 0;
    for (unsigned char state : states)
        resident += state & 1;
    return resident;
}

class SettledMemoryReturnTest : public LoadingTest
{
};

TEST_F(SettledMemoryReturnTest, FreedPagesStayThroughTheSwitchAndLeaveOnceLoadingSettles)
{
    typedef std::chrono::steady_clock Clock;
    StartPersistentManager();
    // A level's worth of memory between two live blocks, so that its pool stays.
    const size_t kBytes = 400000;
    void* before = ENGINE_MALLOC(kMemDefault, 64);
    char* level = static_cast<char*>(ENGINE_MALLOC(kMemDefault, kBytes));
    void* after = ENGINE_MALLOC(kMemDefault, 64);
    std::memset(level, 0x5A, kBytes);
    ENGINE_FREE(kMemDefault, level);
    const size_t resident = ResidentInnerPages(level, kBytes - 64);
    ASSERT_GT(resident, 80u);

    testing::internal::CaptureStdout();
    UnloadUnusedAssets(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ResidentInnerPages(level, kBytes - 64), resident);

    const Clock::time_point start = Clock::now();
    // Frames soon after, however many, and a late frame before the tenth keep it.
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_FALSE(ReturnFreeMemoryOnceSettled(start + std::chrono::milliseconds(100 * frame / 20)));
    RequestSettledMemoryReturn(); // a second unloading starts the wait again
    for (int frame = 1; frame < kSettleFrames; ++frame)
        EXPECT_FALSE(ReturnFreeMemoryOnceSettled(start + std::chrono::seconds(5)));
    EXPECT_EQ(ResidentInnerPages(level, kBytes - 64), resident);

    EXPECT_TRUE(ReturnFreeMemoryOnceSettled(start + std::chrono::seconds(5)));
    EXPECT_LE(ResidentInnerPages(level, kBytes - 64), 2u);
    EXPECT_FALSE(ReturnFreeMemoryOnceSettled(start + std::chrono::seconds(10))); // nothing asked since
    ENGINE_FREE(kMemDefault, before);
    ENGINE_FREE(kMemDefault, after);
}
} // namespace
