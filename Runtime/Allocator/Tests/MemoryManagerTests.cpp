/*
 * Drives the allocation entry points for allocating, reallocating and releasing, then asks the
 * memory manager which heap holds a block and what that heap has counted. The tests share one
 * process-wide manager, so most counts are taken before a step and compared as differences
 * afterwards. Two routes recur: the main thread allocates from heaps of its own, while attached
 * workers allocate from a shared heap, and blocks cross between them on release. Temporary labels
 * go to a stack belonging to the calling thread. The last test mixes all of this in long random
 * runs on three threads and then checks the heaps' structure.
 */
#include "Runtime/Allocator/AllocatorSanitizer.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PerThreadAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(ENGINE_SANITIZE)
// Failing huge requests must come back as null here, as they do without the sanitizer.
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime calls this hook while it starts up, so the option already holds when
    // static initializers allocate. By default it would abort the process on a request above its
    // size limit, and the out-of-memory tests could not go on.
    return "allocator_may_return_null=1";
}
#endif

namespace
{
// Allocated by a static initializer, before InitializeMemory.
void* s_AllocatedBeforeInitialize = malloc_internal(40, 16, kMemDefault, 0, "", __LINE__);

// 2^46 is 70,368,744,177,664 bytes, and the out-of-memory report test spells that number out as
// text, so the two have to change together.
constexpr size_t kImpossibleSize = size_t(1) << 46;

// Runs `body` on a thread attached to the memory manager, as Thread::Run does.
template <typename Body> void RunOnAttachedThread(Body body)
{
    // Capturing by reference works because the join below comes before the return. The join also
    // makes whatever the body wrote visible to the caller, so tests can read results from plain
    // locals.
    std::thread worker(
        [&]
        {
            // Without attaching, the thread has no temp stack and temporary labels fall back to
            // the default allocator, so a body that uses them would test something else.
            GetMemoryManager().AttachThread();
            body();
            GetMemoryManager().DetachThread();
        });
    worker.join();
}

// The header is poisoned in sanitizer builds.
ENGINE_NO_SANITIZE_ADDRESS UInt16 MagicWordOf(const void* p)
{
    // The two bytes just before the block hold 0xDFA0 with the base-2 logarithm of the alignment
    // in the low bits: alignment 16 gives 0xDFA4. Copying them out avoids reading the header
    // through a pointer of another type.
    UInt16 magic;
    memcpy(&magic, static_cast<const char*>(p) - 2, 2);
    return magic;
}

// Resolves to the heap of the calling thread, so the same label gives different heaps on the main
// thread and inside RunOnAttachedThread. The cast is unchecked: the label must belong to a group
// served by a PerThreadAllocator, which rules out the temporary labels.
MemoryAllocator* ThreadHeapOf(MemLabelId label)
{
    return static_cast<PerThreadAllocator*>(GetMemoryManager().GetAllocator(label))->GetThreadAllocator();
}
} // namespace

TEST(MemoryManager, AllocationBeforeInitializeComesFromFallbackAndIsReleasedLater)
{
    // The pointer was filled in by a static initializer, so by now the manager has been set up
    // around a block that its normal heaps never made.
    MemoryManager& manager = GetMemoryManager();
    ASSERT_NE(s_AllocatedBeforeInitialize, nullptr);
    EXPECT_STREQ(manager.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    EXPECT_TRUE(manager.GetFallbackAllocator()->Contains(s_AllocatedBeforeInitialize));
    EXPECT_FALSE(manager.GetAllocator(kMemDefault)->Contains(s_AllocatedBeforeInitialize));
    // Contains answers for the pool's whole range, so the release shows in the live count.
    int live = manager.GetFallbackAllocator()->GetNumberOfAllocations();
    // The label names the default allocator, which does not contain the block, so the count below
    // drops only if the release looks up the real owner.
    free_alloc_internal(s_AllocatedBeforeInitialize, kMemDefault);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetNumberOfAllocations(), live - 1);
}

TEST(MemoryManager, LabelsReachTheirGroups)
{
    MemoryManager& manager = GetMemoryManager();
    // One or two labels for each group. The separator id is included because it marks a boundary:
    // it already counts as temporary, although it is not itself a usual label.
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemString, "ALLOC_DEFAULT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemFile, "ALLOC_CACHEOBJECTS"},
        {kMemSerialization, "ALLOC_CACHEOBJECTS"},
        {kMemTypeTree, "ALLOC_TYPETREE"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemThread, "ALLOC_DEFAULT_THREAD"},
        {kMemGfxThread, "ALLOC_GFX_THREAD"},
        {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemTextureTemp, "ALLOC_TEMP_THREAD"},
        {MemLabelId(kMemLabelSeparatorId), "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(manager.GetAllocator(c.label)->GetName(), c.allocator) << c.label.label;
    // The group's name is that of the per-thread front. Behind it, the main thread has a heap with
    // a name of its own, which out-of-memory output or a debugger may show instead.
    EXPECT_STREQ(ThreadHeapOf(kMemTexture)->GetName(), "ALLOC_GFX_MAIN");
}

TEST(MemoryManager, CustomLabelsHaveNoAllocator)
{
    // 172 is the last id with a name of its own, so 173 is the first one past the table; -1 checks
    // the lower end. Each must give null instead of indexing outside the table.
    for (MemLabelIdentifier id : {173, 174, 1000, -1})
        EXPECT_EQ(GetMemoryManager().GetAllocator(MemLabelId(id)), nullptr) << id;
}

TEST(MemoryManager, AlignmentIsRoundedToMultipleOfFour)
{
    // Requests of 1, 2 and 3 are raised to 4 (logarithm 2), and 6 is raised to 8 (logarithm 3), so
    // the header is expected to hold 0xDFA2 and 0xDFA3. Values that are already suitable stay as
    // they are.
    struct Case
    {
        int requested;
        int log2Used;
    } cases[] = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {6, 3}, {8, 3}, {16, 4}, {64, 6}};
    for (const Case& c : cases)
    {
        void* p = malloc_internal(24, c.requested, kMemDefault, 0, "", __LINE__);
        EXPECT_EQ(MagicWordOf(p), 0xDFA0 | c.log2Used) << c.requested;
        // Checked against the alignment actually used, not the one requested: for a request of 6
        // the address must be a multiple of 8.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (1u << c.log2Used), 0u);
        free_alloc_internal(p, kMemDefault);
    }
}

TEST(MemoryManager, TempLabelWithoutTempStackUsesDefaultAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    // The contrast for the worker below: this thread has a temp stack, so the temporary label
    // resolves to it.
    EXPECT_EQ(manager.GetAllocator(kMemTextureTemp), manager.GetTempAllocator());
    MemoryAllocator* onUnattachedThread = nullptr;
    MemoryAllocator* defaultOnUnattachedThread = nullptr;
    // A bare thread, not RunOnAttachedThread: the case under test is a thread that never attached.
    // The results are carried out through locals and compared after the join.
    std::thread worker(
        [&]
        {
            onUnattachedThread = manager.GetAllocator(kMemTextureTemp);
            defaultOnUnattachedThread = manager.GetAllocator(kMemDefault);
            void* p = malloc_internal(100, 16, kMemTextureTemp, 0, "", __LINE__);
            EXPECT_TRUE(defaultOnUnattachedThread->Contains(p));
            // Released under the temporary label as well, so the fallback has to work in both
            // directions on such a thread.
            free_alloc_internal(p, kMemTextureTemp);
        });
    worker.join();
    EXPECT_EQ(onUnattachedThread, defaultOnUnattachedThread);
    EXPECT_STREQ(onUnattachedThread->GetName(), "ALLOC_DEFAULT");
}

TEST(MemoryManager, TempLabelsUseThisThreadsStack)
{
    void* a = malloc_internal(100, 16, kMemDefaultTemp, 0, "", __LINE__);
    void* b = malloc_internal(100, 16, kMemTextureTemp, 0, "", __LINE__);
    // Bumped: a's 100 bytes end at 112 (aligned), then b's 24-byte header padded to 32.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 144);
    // At least 200 and not exactly 200, since other temporary blocks may be live on the same
    // stack.
    EXPECT_GE(GetMemoryManager().GetTempAllocator()->GetAllocatedSize(), 200u);
    // Last in, first out: each release is then of the top block and gives its space back at once.
    free_alloc_internal(b, kMemTextureTemp);
    free_alloc_internal(a, kMemDefaultTemp);
}

#if defined(ENGINE_OVERRIDE_GLOBAL_NEW)
TEST(MemoryManager, GlobalNewOfZeroBytesGivesDistinctFourByteBlocks)
{
    // Called as functions and not through new expressions, which the language lets a compiler
    // leave out altogether. Two live results must differ even for zero bytes, hence the request
    // being raised to 4.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, b);
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemNewDelete)->GetAllocationSize(a), 4u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    ::operator delete(a);
    ::operator delete(b);

    // An alignment above the default for new makes the compiler choose the operator new overload
    // that takes an alignment. The Contains check below shows that this overload is routed to the
    // manager too.
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemNewDelete)->Contains(wide));
    delete wide;
}
#endif

TEST(MemoryManager, WorkerReleaseOfMainBlockIsDeferredUntilNextMainAllocation)
{
    // A large block, so that Contains (which answers for whole pools) shows its release.
    MemoryAllocator* mainHeap = ThreadHeapOf(kMemDefault);
    void* p = malloc_internal(2 * 1024 * 1024, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_TRUE(mainHeap->Contains(p));

    // The worker must not touch a heap that belongs to the main thread, so its release is only
    // queued; the block still being contained after the join shows that.
    RunOnAttachedThread([&] { free_alloc_internal(p, kMemDefault); });
    EXPECT_TRUE(mainHeap->Contains(p));

    void* temp = malloc_internal(16, 16, kMemDefaultTemp, 0, "", __LINE__); // temporary: no flush
    EXPECT_TRUE(mainHeap->Contains(p));
    free_alloc_internal(temp, kMemDefaultTemp);

    // A texture request is served by a different heap, yet it makes the default heap's queued
    // release happen. The flush is therefore tied to the main thread's next non-temporary
    // allocation and not to the heap being asked.
    void* q = malloc_internal(16, 16, kMemTexture, 0, "", __LINE__);
    EXPECT_FALSE(mainHeap->Contains(p));
    free_alloc_internal(q, kMemTexture);
}

// The main thread's released small blocks are reused from its cache: the statistics stay exact
// at every step, the reused blocks have their new size and guard, a block a worker releases
// comes back through the deferred list, and the block counts see cached blocks as free again.
TEST(MemoryManager, SmallBlockCacheKeepsStatisticsExact)
{
    // All figures below are differences from this starting point, since blocks from start-up and
    // from other tests may be live in the same heap.
    MemoryAllocator* heap = ThreadHeapOf(kMemDefault);
    UInt32 usedBefore[32] = {};
    heap->CountUsedBlocksBySize(usedBefore, 32);
    const size_t bytesBefore = heap->GetAllocatedSize();
    // Overhead is kept apart from the requested bytes so that a mistake in one cannot be hidden by
    // an opposite mistake in the other.
    const size_t overheadBefore = heap->GetAllocatedSizeWithOverhead() - bytesBefore;
    const int countBefore = heap->GetNumberOfAllocations();

    constexpr int kBlocks = 64;
    void* blocks[kBlocks];
    for (int round = 0; round < 3; ++round) // the later rounds are served by the cache
    {
        size_t bytes = 0;
        for (int b = 0; b < kBlocks; ++b)
        {
            // Sizes run from 1 to 512 and shift by 11 each round: slot 1 asks for 38 bytes, then
            // 49, then 60. A block taken from the cache therefore often had another size before,
            // and a stale header would show in the size check below.
            size_t size = 1 + size_t(b * 37 + round * 11) % 512;
            blocks[b] = malloc_internal(size, 16, kMemDefault, 0, "", __LINE__);
            ASSERT_NE(blocks[b], nullptr);
            memset(blocks[b], 0x77, size);
            bytes += size;
            EXPECT_EQ(heap->GetAllocationSize(blocks[b]), size);
            EXPECT_EQ(MagicWordOf(blocks[b]), 0xDFA4);
        }
        EXPECT_EQ(heap->GetAllocatedSize(), bytesBefore + bytes);
        // Each block aligned to 16 is booked with 27 bytes of overhead, so 64 blocks add 1,728,
        // whether they were newly made or came from the cache.
        EXPECT_EQ(heap->GetAllocatedSizeWithOverhead() - heap->GetAllocatedSize(),
                  overheadBefore + kBlocks * (16 + 11));
        EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore + kBlocks);
        // This block is now queued but still counted as live. The loop below starts at 1 because
        // releasing slot 0 again would be a double release.
        RunOnAttachedThread([&] { free_alloc_internal(blocks[0], kMemDefault); }); // deferred
        for (int b = 1; b < kBlocks; ++b)
            free_alloc_internal(blocks[b], kMemDefault);
        // The figures below are exact only after this request, which carries out the worker's
        // queued release. It is released itself before they are read.
        void* flush = malloc_internal(600, 16, kMemDefault, 0, "", __LINE__); // not cached: flushes
        free_alloc_internal(flush, kMemDefault);
        EXPECT_EQ(heap->GetAllocatedSize(), bytesBefore);
        EXPECT_EQ(heap->GetAllocatedSizeWithOverhead() - heap->GetAllocatedSize(), overheadBefore);
        EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);
    }
    UInt32 usedAfter[32] = {};
    heap->CountUsedBlocksBySize(usedAfter, 32);
    for (int bucket = 0; bucket < 32; ++bucket)
        EXPECT_EQ(usedAfter[bucket], usedBefore[bucket]) << bucket;
    EXPECT_TRUE(heap->CheckIntegrity());
}

TEST(MemoryManager, WorkerAllocatesFromSharedHeapAndMainCanReleaseIt)
{
    void* p = nullptr;
    std::string heapName;
    RunOnAttachedThread(
        [&]
        {
            p = malloc_internal(64, 16, kMemDefault, 0, "", __LINE__);
            // Has to be asked on the worker: the same call on the main thread would name the main
            // thread's heap.
            heapName = ThreadHeapOf(kMemDefault)->GetName();
            void* temp = malloc_internal(64, 16, kMemDefaultTemp, 0, "", __LINE__);
            EXPECT_STREQ(GetMemoryManager().GetAllocator(kMemDefaultTemp)->GetName(), "ALLOC_TEMP_THREAD");
            free_alloc_internal(temp, kMemDefaultTemp);
        });
    EXPECT_EQ(heapName, "ALLOC_DEFAULT_THREAD");
    // The thread that made the block has ended, but the block lives on in the shared heap. The
    // owner is searched for by address, since the main thread's own heap for this label is a
    // different one.
    MemoryAllocator* owner = GetMemoryManager().FindAllocatorContaining(p);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_DEFAULT_THREAD");
    int live = owner->GetNumberOfAllocations();
    // Unlike a worker releasing a main-thread block, this direction is not deferred: the count
    // drops straight away.
    free_alloc_internal(p, kMemDefault);
    EXPECT_EQ(owner->GetNumberOfAllocations(), live - 1);
}

// Held releases of a worker's blocks stay allocated until the hold ends, then go back to its heap; a
// release outside a hold is made at once.
TEST(MemoryManager, ReleasesHeldOnTheMainThreadAreMadeWhenTheHoldEnds)
{
    std::vector<void*> workerBlocks;
    RunOnAttachedThread(
        [&]
        {
            for (int i = 0; i < 5000; ++i)
                workerBlocks.push_back(malloc_internal(48, 16, kMemDefault, 0, "", __LINE__));
        });
    MemoryAllocator* shared = GetMemoryManager().FindAllocatorContaining(workerBlocks[0]);
    ASSERT_NE(shared, nullptr);
    // Read after the worker has joined, so nothing else changes the count between here and the
    // comparisons.
    const int sharedLive = shared->GetNumberOfAllocations();

    GetMemoryManager().HoldSharedHeapReleases();
    for (void* block : workerBlocks)
        free_alloc_internal(block, kMemDefault);
    // The 5,000 releases have been accepted but none has reached the heap, so the count is
    // unchanged until the hold ends.
    EXPECT_EQ(shared->GetNumberOfAllocations(), sharedLive);
    GetMemoryManager().EndSharedHeapReleaseHold();
    EXPECT_EQ(shared->GetNumberOfAllocations(), sharedLive - 5000);

    void* later = nullptr;
    RunOnAttachedThread([&] { later = malloc_internal(48, 16, kMemDefault, 0, "", __LINE__); });
    // Taken after the worker's extra allocation so that it includes that block; the release below
    // must then lower it by exactly one without any flush.
    const int beforeLater = shared->GetNumberOfAllocations();
    free_alloc_internal(later, kMemDefault);
    EXPECT_EQ(shared->GetNumberOfAllocations(), beforeLater - 1);
}

// The main thread releases a worker's blocks in a row (a destroyed level) mixed with its own, small
// and large: each goes back to the heap that made it, whichever heap the release asks first.
TEST(MemoryManager, MainReleasesWorkerBlocksMixedWithItsOwnToTheirOwners)
{
    // The two lists are one step apart in this table, so each pair released together differs in
    // size: a worker's 24 goes with a main 200, and a worker's 5,000 with a main 24.
    const size_t kSizes[] = {24, 200, 1500, 5000};
    const int kCount = 400;
    std::vector<void*> workerBlocks;
    RunOnAttachedThread(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                workerBlocks.push_back(malloc_internal(kSizes[i % 4], 16, kMemDefault, 0, "", __LINE__));
        });
    std::vector<void*> mainBlocks;
    for (int i = 0; i < kCount; ++i)
        mainBlocks.push_back(malloc_internal(kSizes[(i + 1) % 4], 16, kMemDefault, 0, "", __LINE__));
    MemoryAllocator* shared = GetMemoryManager().FindAllocatorContaining(workerBlocks[0]);
    MemoryAllocator* own = ThreadHeapOf(kMemDefault);
    ASSERT_NE(nullptr, shared);
    // If both names led to one heap, the separate counts below would each see 800 releases and say
    // nothing about ownership.
    ASSERT_NE(shared, own);
    const int sharedLive = shared->GetNumberOfAllocations();
    const int ownLive = own->GetNumberOfAllocations();

    // The owner changes on every call, so a release that simply trusted the heap that owned the
    // previous block would be wrong each time.
    for (int i = 0; i < kCount; ++i)
    {
        free_alloc_internal(workerBlocks[i], kMemDefault);
        free_alloc_internal(mainBlocks[i], kMemDefault);
    }
    EXPECT_EQ(sharedLive - kCount, shared->GetNumberOfAllocations());
    EXPECT_EQ(ownLive - kCount, own->GetNumberOfAllocations());
    EXPECT_TRUE(shared->CheckIntegrity());
    EXPECT_TRUE(own->CheckIntegrity());
}

TEST(MemoryManager, ReleaseWithWrongLabelFindsOwner)
{
    void* p = malloc_internal(64, 16, kMemTexture, 0, "", __LINE__);
    MemoryAllocator* gfxHeap = ThreadHeapOf(kMemTexture);
    int live = gfxHeap->GetNumberOfAllocations();
    // A wrong label costs a search but must not misdirect the block: the count that drops is that
    // of the texture heap which made it.
    free_alloc_internal(p, kMemTypeTree);
    EXPECT_EQ(gfxHeap->GetNumberOfAllocations(), live - 1);
}

TEST(MemoryManager, FailedAllocationPrintsOutOfMemoryReport)
{
    testing::internal::CaptureStdout();
    // File and line are given by hand, so that the text expected in the report does not move when
    // this test is edited.
    void* p = malloc_internal(kImpossibleSize, 16, kMemTexture, 0, "SomeFile.cpp", 77);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p, nullptr);
    // The pieces are looked up one by one, so the figures and other heaps printed between them may
    // vary, but each piece must match letter for letter.
    for (const char* expected :
         {"DynamicHeapAllocator out of memory - Could not get memory for large allocation",
          "Could not allocate memory: System out of memory!\n",
          "Trying to allocate: 70368744177664B with 16 alignment. MemoryLabel: Texture\n",
          "Allocation happend at: Line:77 in SomeFile.cpp\n", "Memory overview\n\n",
          "\n[ ALLOC_TEMP_THREAD ] used: ", "\n[ ALLOC_GFX ] used: ", "\n[ ALLOC_PROFILER ] used: "})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin:\n" << out;

    testing::internal::CaptureStdout();
    // With this option a null result is an expected answer, so the full report must stay out of
    // the output. Only that report's text is checked for.
    EXPECT_EQ(
        malloc_internal(kImpossibleSize, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "", 0),
        nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Could not allocate memory"), std::string::npos);

    testing::internal::CaptureStdout();
    // 2^40 times 2^40 is 2^80, which wraps to 0 in a 64-bit size. An unchecked product would ask
    // for zero bytes and succeed, so null here proves that the overflow is caught.
    EXPECT_EQ(calloc_internal(size_t(1) << 40, size_t(1) << 40, 16, kMemDefault, 0, "", 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not allocate memory"), std::string::npos);
}

TEST(MemoryManager, LabelDisplayNames)
{
    // A temporary label's id is its plain label's id plus 87: 13 and 100 for the textures, 85 and
    // 172 for the last pair. Ids from 173 up share one name, so printing a report never fails on
    // an unknown label.
    struct Case
    {
        MemLabelIdentifier id;
        const char* name;
    } cases[] = {
        {0, "Default"},      {13, "Texture"},      {85, "PS3DelayedRelease"},      {86, "MemLabelSeperator"},
        {87, "DefaultTemp"}, {100, "TextureTemp"}, {172, "PS3DelayedReleaseTemp"}, {173, "Custom"},
        {5000, "Custom"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(MemLabelId(c.id)), c.name);
}

// A reallocation that cannot get its new block fails and leaves the old block live, unchanged
// and owned where it was: in its own allocator and when it would move to another one.
TEST(MemoryManager, FailedReallocateKeepsOldBlock)
{
    // The first target stays in the block's own allocator; the other two would move it to another
    // heap and to the temp stack, which are separate paths through the reallocation.
    for (MemLabelId target : {kMemDefault, kMemTexture, kMemDefaultTemp})
    {
        char* p = static_cast<char*>(malloc_internal(500, 16, kMemDefault, 0, "", __LINE__));
        memset(p, 0x6B, 500);
        MemoryAllocator* owner = GetMemoryManager().FindAllocatorContaining(p);
        testing::internal::CaptureStdout();
        EXPECT_EQ(realloc_internal(p, kImpossibleSize, 16, target, 0, "", __LINE__), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not allocate memory"),
                  std::string::npos);
        EXPECT_EQ(GetMemoryManager().FindAllocatorContaining(p), owner);
        EXPECT_EQ(owner->GetAllocationSize(p), 500u);
        EXPECT_EQ(p[499], 0x6B);
        // Released under its original label, whatever the target was, since the failed move left
        // it with its first owner.
        free_alloc_internal(p, kMemDefault);
    }
}

// Through the entry points: a smaller alignment keeps every block's bytes.
TEST(MemoryManager, ReallocateToSmallerAlignmentKeepsContents)
{
    constexpr int kBlocks = 200;
    char* blocks[kBlocks];
    for (int b = 0; b < kBlocks; ++b)
    {
        blocks[b] = static_cast<char*>(malloc_internal(200, 64, kMemDefault, 0, "", __LINE__));
        // There are fewer than 256 blocks, so each has its own byte value and bytes taken from a
        // neighbour would be noticed.
        memset(blocks[b], b, 200);
    }
    int corrupted = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        // The size is unchanged, so the only reason to move bytes is that alignment 4 needs less
        // padding in front than 64. The copy has to happen before the heap reuses any of the old
        // tail.
        blocks[b] = static_cast<char*>(realloc_internal(blocks[b], 200, 4, kMemDefault, 0, "", __LINE__));
        ASSERT_NE(blocks[b], nullptr);
        for (int i = 0; i < 200; ++i)
        {
            if (blocks[b][i] != char(b))
            {
                ++corrupted;
                // Leaves after the first bad byte, so the total counts damaged blocks and not
                // bytes.
                break;
            }
        }
    }
    EXPECT_EQ(corrupted, 0);
    for (char* block : blocks)
        free_alloc_internal(block, kMemDefault);
    EXPECT_TRUE(ThreadHeapOf(kMemDefault)->CheckIntegrity());
}

TEST(MemoryManager, ReallocateMovesBlocksBetweenAllocatorsAndFromTheCRunTime)
{
    char* p = static_cast<char*>(malloc_internal(300, 16, kMemTexture, 0, "", __LINE__));
    memset(p, 0x11, 300);
    MemoryAllocator* gfxHeap = ThreadHeapOf(kMemTexture);
    int live = gfxHeap->GetNumberOfAllocations();
    // The label changes, so the block cannot grow where it is: it is allocated anew, copied and
    // released from the texture heap, which the count below confirms.
    char* q = static_cast<char*>(realloc_internal(p, 600, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(q));
    EXPECT_EQ(gfxHeap->GetNumberOfAllocations(), live - 1);
    EXPECT_EQ(q[299], 0x11);
    free_alloc_internal(q, kMemDefault);

    char* c = static_cast<char*>(malloc(100)); // the C run time's: moved and passed to its free
    memset(c, 0x22, 100);
    char* moved = static_cast<char*>(realloc_internal(c, 1000, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[99], 0x22);
    free_alloc_internal(moved, kMemDefault);
}

TEST(MemoryManager, ExternalAllocationRegistry)
{
    // Only the address of this variable matters, as the key of the record; no memory is allocated
    // for it.
    int key = 0;
    size_t before = GetRegisteredAllocationTotal();
    RegisterAllocation(&key, 1000, nullptr);
    EXPECT_EQ(GetRegisteredAllocationTotal(), before + 1000);
    testing::internal::CaptureStdout();
    // The second size is ignored and not added: the total stays 1,000 above the start, not 1,005.
    // Removing the key once then takes off the full 1,000.
    RegisterAllocation(&key, 5, nullptr); // kept the first record, logged
    EXPECT_NE(testing::internal::GetCapturedStdout().find("allocation already registered?"),
              std::string::npos);
    EXPECT_EQ(GetRegisteredAllocationTotal(), before + 1000);
    UnregisterAllocation(&key);
    UnregisterAllocation(nullptr);
    EXPECT_EQ(GetRegisteredAllocationTotal(), before);
}

namespace
{
// What the random test believes about one block: all of its `size` bytes hold `fill`. Whoever
// changes the block must restore that before the next check.
struct LiveBlock
{
    unsigned char* pointer;
    size_t size;
    MemLabelId label;
    int alignment;
    unsigned char fill;
};

// Looks at no more than eight evenly spaced bytes and the last one, which keeps large blocks
// cheap. For 100 bytes the step is 13, so it reads 0, 13 and so on to 91, then 99. Blocks under 8
// bytes are read in full, and an empty block passes without being read.
bool Intact(const LiveBlock& block)
{
    for (size_t i = 0; i < block.size; i += 1 + block.size / 8)
        if (block.pointer[i] != block.fill)
            return false;
    return block.size == 0 || block.pointer[block.size - 1] == block.fill;
}

// Random allocate / reallocate / free with random sizes, alignments and labels; every block's
// contents are checked before it changes. Returns the number of faults seen.
int RandomOperations(unsigned seed, int steps, bool withTemp)
{
    // Each caller has its own generator with a fixed seed, so a thread makes the same choices on
    // every run; only the interleaving between threads differs.
    std::mt19937 random(seed);
    // The temporary label must stay last: without temporaries the draw is taken modulo 5, which
    // leaves out exactly that entry.
    const MemLabelId labels[] = {kMemDefault,  kMemTexture, kMemFile,
                                 kMemTypeTree, kMemString,  kMemDefaultTemp};
    const int alignments[] = {1, 4, 8, 16, 32, 64};
    std::vector<LiveBlock> live;
    int faults = 0;
    auto sizeOf = [&random]() -> size_t
    {
        unsigned r = random() % 1000;
        // About 90% of sizes are below 512, 9.5% below 20,000 and 0.5% from 200,000 to 699,999, so
        // small, medium and large paths are all taken. Zero is among the possible sizes.
        return r < 900 ? random() % 512 : r < 995 ? random() % 20000 : 200000 + random() % 500000;
    };
    for (int step = 0; step < steps; ++step)
    {
        // Of ten values, 0 to 3 allocate, 4 to 6 reallocate and 7 to 9 release. With nothing live,
        // each of them allocates.
        unsigned operation = random() % 10;
        if (operation < 4 || live.empty())
        {
            // Caps the number of live blocks, and with it the memory used; the step is spent
            // without doing anything.
            if (live.size() >= 3000)
                continue;
            LiveBlock block;
            block.label = labels[random() % (withTemp ? 6 : 5)];
            block.alignment = alignments[random() % 6];
            block.size = sizeOf();
            block.fill = static_cast<unsigned char>(random());
            block.pointer = static_cast<unsigned char*>(
                malloc_internal(block.size, block.alignment, block.label, 0, "", __LINE__));
            if (block.pointer == nullptr || reinterpret_cast<uintptr_t>(block.pointer) % block.alignment != 0)
                ++faults;
            memset(block.pointer, block.fill, block.size);
            live.push_back(block);
            continue;
        }
        size_t index = random() % live.size();
        // The reference stays valid because nothing is added to the vector on this path. The
        // release branch overwrites the entry it refers to, so the block must be freed before
        // that.
        LiveBlock& block = live[index];
        if (!Intact(block))
            ++faults;
        if (operation < 7)
        {
            size_t size = sizeOf();
            unsigned char* p = static_cast<unsigned char*>(
                realloc_internal(block.pointer, size, block.alignment, block.label, 0, "", __LINE__));
            if (p == nullptr)
            {
                ++faults;
                // The old block is still live and unchanged after a failure, so its record is kept
                // as it was and released later.
                continue;
            }
            block.pointer = p;
            // For the check, the size is first cut to the bytes that must have survived: 200 both
            // for 500 shrinking to 200 and for 200 growing to 500. The real size is set
            // afterwards, and the refill covers any new bytes.
            block.size = block.size < size ? block.size : size;
            if (!Intact(block))
                ++faults;
            block.size = size;
            memset(p, block.fill, size);
        }
        else
        {
            free_alloc_internal(block.pointer, block.label);
            // Fills the gap with the last entry instead of shifting the rest, as the order of the
            // list does not matter.
            live[index] = live.back();
            live.pop_back();
        }
    }
    // The remaining blocks go in list order, which the swaps above have shuffled, so temporary
    // ones are also released out of stack order.
    for (const LiveBlock& block : live)
    {
        if (!Intact(block))
            ++faults;
        free_alloc_internal(block.pointer, block.label);
    }
    return faults;
}
} // namespace

TEST(MemoryManager, MillionRandomOperationsKeepContentsAndHeapsIntact)
{
    // Each worker writes only its own slot, and the slots are read after the joins, so no lock is
    // needed. The index is captured by value because the loop variable moves on while the thread
    // runs.
    int workerFaults[2] = {};
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
    {
        workers[i] = std::thread(
            [&workerFaults, i]
            {
                GetMemoryManager().AttachThread();
                workerFaults[i] = RandomOperations(100 + i, 150000, true);
                GetMemoryManager().DetachThread();
            });
    }
    // Runs while both workers are still busy, so the main thread's heaps and the shared ones are
    // in use at the same time.
    EXPECT_EQ(RandomOperations(7, 1000000, true), 0);
    for (int i = 0; i < 2; ++i)
    {
        workers[i].join();
        EXPECT_EQ(workerFaults[i], 0);
    }
    // One label from each of the four groups used; strings share the default group and need no
    // check of their own. The workers have joined, so no other test thread changes a heap during
    // the walk.
    for (MemLabelId label : {kMemDefault, kMemTexture, kMemFile, kMemTypeTree})
        EXPECT_TRUE(ThreadHeapOf(label)->CheckIntegrity()) << label.label;
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemThread)->CheckIntegrity());
    // Zero is an absolute value here: it also requires earlier tests on this thread to have
    // released their temporary blocks.
    EXPECT_EQ(GetMemoryManager().GetTempAllocator()->GetAllocatedSize(), 0u);
}
