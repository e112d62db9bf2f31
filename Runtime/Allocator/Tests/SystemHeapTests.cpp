// The C run time's heap as the engine's start-up leaves it: memory freed stays for reuse rather than going
// back to the kernel, whatever the process freed before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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
#endif
