// The memory manager, the labelled entry points and the replaced global operator new/delete.
//
// Index
//   [SECTION] Static arena and construction
//   [SECTION] Allocator groups: initialization and shutdown
//   [SECTION] Thread attachment
//   [SECTION] Routing: GetAllocator / Allocate / Deallocate / Reallocate
//   [SECTION] Deferred-release list
//   [SECTION] Statistics and the out-of-memory report
//   [SECTION] Entry points
//   [SECTION] Global operator new/delete
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AllocatorThreading.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PerThreadAllocator.h"
#include "Runtime/Allocator/TempStackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

// Serves labelled allocations from per-thread heaps and finds the owner of a block on release. A
// label indexes a table leading to a group's dispatcher or straight to a heap; the main thread
// first tries its heap's small-block cache, and a miss falls through the Missed, Fast and Slow
// stages. A block that another thread cannot place goes on a deferred list, which the main thread
// empties during later calls. The manager is built in a static arena on first use, and its
// fallback heap serves requests until InitializeMemory runs on the main thread and again after
// CleanupMemory.
#define ENGINE_ALLOCATOR_INLINE inline __attribute__((always_inline))

//-----------------------------------------------------------------------------
// [SECTION] Static arena and construction
//-----------------------------------------------------------------------------

namespace
{
// Rounds up to a multiple of 16: 40 becomes 55 & ~15 = 48, and 48 stays 48. With every size
// rounded, the next object placed in the arena also starts on a 16-byte boundary.
constexpr size_t RoundToArena(size_t size)
{
    return (size + 15) & ~size_t(15);
}

// Exactly the manager and the allocators it creates itself: the fallback heap, six dispatchers,
// two heaps for each of the five heap groups, and the deferred-release list. Never given back.
constexpr size_t kArenaSize =
    RoundToArena(sizeof(MemoryManager)) + 11 * RoundToArena(sizeof(DynamicHeapAllocator)) +
    6 * RoundToArena(sizeof(PerThreadAllocator)) + RoundToArena(sizeof(DeferredFreeList));
// Static storage, so the manager can be built before any heap exists and needs no allocation of
// its own.
alignas(16) char s_Arena[kArenaSize];
size_t s_ArenaUsed = 0;

// Null when the arena is exhausted.
template <typename T, typename... Args> T* ArenaNew(Args... args)
{
    size_t size = RoundToArena(sizeof(T));
    if (s_ArenaUsed + size > kArenaSize)
        return nullptr;
    void* memory = s_Arena + s_ArenaUsed;
    // The offset moves before the constructor runs, because the MemoryManager constructor calls
    // ArenaNew again for the fallback heap. Advanced afterwards, it would place that heap on top
    // of the manager.
    s_ArenaUsed += size;
    return new (memory) T(args...);
}

MemoryManager* s_MemoryManager = nullptr; // constant-initialized: usable by any static initializer

// Builds the manager on the first request, whichever static initializer makes it. The pointer is
// set after the constructor returns, so code run by that constructor must not come back through
// here, or a second manager would be built.
inline MemoryManager& GetMemoryManagerInline()
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        s_MemoryManager = ArenaNew<MemoryManager>();
    return *s_MemoryManager;
}

// One row per heap group: a dispatcher, a heap for the main thread and a heap shared by the other
// threads. Pool sizes are in bytes.
struct GroupDescription
{
    const char* dispatcherName;
    const char* mainHeapName;
    UInt32 mainPoolSize;
    const char* threadHeapName;
    UInt32 threadPoolSize;
    UInt32 splitLimit; // small-allocation threshold of both heaps
};

constexpr UInt32 kMB = 1024 * 1024;
// Row order matters: InitializeAllocators puts row i in m_Groups[i + 1], behind the temp group, so
// it must match the kGroup values. The third row, for instance, lands in slot 3,
// kGroupCacheObjects. A new row also needs room in kArenaSize, which counts 11 heaps and 6
// dispatchers, and in m_Groups.
const GroupDescription kHeapGroups[] = {
    {"ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", 4 * kMB, "ALLOC_DEFAULT_THREAD", 1 * kMB, 1024},
    {"ALLOC_GFX", "ALLOC_GFX_MAIN", 4 * kMB, "ALLOC_GFX_THREAD", 1 * kMB, 0},
    {"ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", 8 * kMB, "ALLOC_CACHEOBJECTS_THREAD", 2 * kMB, 0},
    {"ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", 4 * kMB, "ALLOC_TYPETREE_THREAD", 1 * kMB, 0},
    {"ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", 4 * kMB, "ALLOC_PROFILER_THREAD", 4 * kMB, 0},
};
// The temp group has to stay at 0: it has no heaps, so loops over heap groups start at 1 and
// GetProfilerAllocatedSize treats 0 as no heap group.
enum
{
    kGroupTemp = 0,
    kGroupDefault,
    kGroupGfx,
    kGroupCacheObjects,
    kGroupTypeTree,
    kGroupProfiler
};

// Moves one label out of the default group.
struct LabelAssignment
{
    MemLabelIdentifier label;
    int group;
};
// Applied after the default and temp ranges are filled in, so an entry here wins over both. A
// label that is not listed keeps what those ranges gave it.
const LabelAssignment kLabelAssignments[] = {
    {kMemDynamicGeometryId, kGroupGfx},
    {kMemVertexDataId, kGroupGfx},
    {kMemImmediateGeometryId, kGroupGfx},
    {kMemGeometryId, kGroupGfx},
    {kMemBatchedGeometryId, kGroupGfx},
    {kMemTextureId, kGroupGfx},
    {kMemProfilerId, kGroupProfiler},
    {kMemMemoryProfilerId, kGroupProfiler},
    {kMemMemoryProfilerStringId, kGroupProfiler},
    {kMemTypeTreeId, kGroupTypeTree},
    {kMemTextureCacheId, kGroupCacheObjects},
    {kMemSerializationId, kGroupCacheObjects},
    {kMemFileId, kGroupCacheObjects},
};
} // namespace

// Leaves the manager usable but without groups: the label map points at the fallback heap and the
// per-label heap tables are null, so the fast paths miss and requests are routed through
// GetAllocator.
MemoryManager::MemoryManager()
    : m_TempDispatcher(nullptr), m_FallbackAllocator(nullptr), m_Groups(), m_NumGroups(0),
      m_Initialized(false), m_ShutDown(false), m_DeferredFreeList(nullptr), m_AllocatorMap(),
      m_MainThreadHeaps(), m_SharedHeaps(), m_RetiredHeaps(), m_NumRetiredHeaps(0), m_TempStackAllocators()
{
    m_FallbackAllocator = ArenaNew<DynamicHeapAllocator>(UInt32(1 * kMB), size_t(0), true, "ALLOC_FALLBACK");
    for (MemoryAllocator*& allocator : m_AllocatorMap)
        allocator = m_FallbackAllocator;
}

MemoryManager& GetMemoryManager()
{
    return GetMemoryManagerInline();
}

// Null before the groups are created and again after Shutdown.
MemoryAllocator* MemoryManager::GetTempAllocator() const
{
    return m_TempDispatcher;
}

// Set in the constructor and left alone by Shutdown, so blocks made before initialization can
// still be released at exit.
MemoryAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

//-----------------------------------------------------------------------------
// [SECTION] Allocator groups: initialization and shutdown
//-----------------------------------------------------------------------------

void MemoryManager::InitializeAllocators()
{
    // The slots have to exist before AssignToCurrentThread is called further down. The main thread
    // meets this call a second time when it returns to AttachThread.
    PerThreadAllocator::CreateThreadSlots();

    // The temp group gets a dispatcher but no heaps. What a thread uses behind it is the
    // TempStackAllocator made by CreateTempStackForThisThread.
    m_TempDispatcher = ArenaNew<PerThreadAllocator>("ALLOC_TEMP_THREAD");
    m_Groups[kGroupTemp] = {m_TempDispatcher, nullptr, nullptr};
    m_NumGroups = 1;
    for (const GroupDescription& description : kHeapGroups)
    {
        AllocatorGroup& group = m_Groups[m_NumGroups++];
        // The third argument is false for the main thread's heap and true for the heaps used by
        // several threads: the group's shared one below and the fallback heap.
        group.mainThreadHeap = ArenaNew<DynamicHeapAllocator>(
            description.mainPoolSize, size_t(description.splitLimit), false, description.mainHeapName);
        group.otherThreadHeap = ArenaNew<DynamicHeapAllocator>(
            description.threadPoolSize, size_t(description.splitLimit), true, description.threadHeapName);
        group.dispatcher = ArenaNew<PerThreadAllocator>(description.dispatcherName);
    }

    // The map is filled from general to specific, later steps overwriting earlier ones: first the
    // default group, then the temp range, then the single labels. Changing the order would undo
    // the exceptions.
    for (int id = 0; id < kMemLabelCount; ++id)
        m_AllocatorMap[id] = m_Groups[kGroupDefault].dispatcher;
    for (int id = kMemLabelSeparatorId; id <= kMemLastBuiltinLabelId; ++id)
        m_AllocatorMap[id] = m_TempDispatcher;
    // Shutdown does not destroy the fallback heap, so blocks under this label stay valid after the
    // groups are gone.
    m_AllocatorMap[kMemStaticStringId] = m_FallbackAllocator;
    for (const LabelAssignment& assignment : kLabelAssignments)
        m_AllocatorMap[assignment.label] = m_Groups[assignment.group].dispatcher;
    // These two labels go straight to a shared heap, past the dispatcher, so a block has the same
    // home whichever thread asks. The temp stacks are allocated this way.
    m_AllocatorMap[kMemThreadId] = m_Groups[kGroupDefault].otherThreadHeap;
    m_AllocatorMap[kMemGfxThreadId] = m_Groups[kGroupGfx].otherThreadHeap;
    // Looks up each label's group once, so the hot paths need a single array read. Temp labels and
    // labels mapped straight to a heap get null in both tables, because slot 0 and the slot
    // FindGroup returns for no match hold no heaps.
    for (int id = 0; id < kMemFirstCustomLabelId; ++id)
    {
        const AllocatorGroup& group = m_Groups[FindGroup(m_AllocatorMap[id])];
        m_MainThreadHeaps[id] = group.mainThreadHeap;
        // Filled from the same group as the entry above. DeallocateSlow relies on this: it tests
        // the main-thread heap alone and then uses the shared one unchecked.
        m_SharedHeaps[id] = group.otherThreadHeap;
    }

    for (int g = 1; g < m_NumGroups; ++g)
        if (m_Groups[g].dispatcher)
            m_Groups[g].dispatcher->AssignToCurrentThread(m_Groups[g].mainThreadHeap);

    m_Initialized = true;
    // Until this is set, FlushIfPending and the release paths see a null list and skip it.
    m_DeferredFreeList = ArenaNew<DeferredFreeList>();
}

void MemoryManager::Shutdown()
{
    // The queued blocks must go back first, while the label map, the dispatchers and the heaps
    // they belong to still exist.
    ReleaseDeferredFreeList();
    if (m_DeferredFreeList)
    {
        // The object lies in the arena, so its destructor is called by hand and its memory is not
        // freed.
        m_DeferredFreeList->~DeferredFreeList();
        m_DeferredFreeList = nullptr;
    }
    // Needs the temp dispatcher to find the stack and the kMemThread route to free it, so it comes
    // before both are taken down.
    DestroyTempStackOfThisThread();

    // From here on, requests such as those of static destructors are served by the fallback heap.
    // The heap tables are cleared as well, or the fast paths would go on using heaps that are
    // about to be destroyed.
    for (MemoryAllocator*& allocator : m_AllocatorMap)
        allocator = m_FallbackAllocator;
    for (DynamicHeapAllocator*& heap : m_MainThreadHeaps)
        heap = nullptr;
    for (DynamicHeapAllocator*& heap : m_SharedHeaps)
        heap = nullptr;
    for (int g = 0; g < m_NumGroups; ++g)
    {
        AllocatorGroup& group = m_Groups[g];
        if (group.dispatcher)
        {
            group.dispatcher->ClearCurrentThread();
            group.dispatcher->~PerThreadAllocator();
        }
        // A heap that still holds live blocks (objects destroyed after this point, such as
        // static objects) keeps its pools: returning them would leave those blocks dangling.
        for (DynamicHeapAllocator* heap : {group.mainThreadHeap, group.otherThreadHeap})
        {
            if (heap == nullptr)
                continue;
            // Kept blocks go back to the heap before its allocation count decides between
            // destroying and retiring it.
            heap->ReturnCachedBlocks();
            // A retired heap stays in m_RetiredHeaps, where FindAllocatorContaining still finds
            // it, so a late release reaches the right heap.
            if (heap->GetNumberOfAllocations() == 0)
                heap->~DynamicHeapAllocator();
            else
                m_RetiredHeaps[m_NumRetiredHeaps++] = heap;
        }
        // With m_NumGroups at 0, FindGroup returns slot 0, and its callers index m_Groups without
        // a check. The slots must therefore be empty rather than point at destroyed heaps.
        group = AllocatorGroup();
    }
    m_NumGroups = 0;
    m_TempDispatcher = nullptr;
    m_Initialized = false;
    m_ShutDown = true;
}

// Compares dispatchers only, so a heap mapped directly to a label, or a null allocator, gives the
// slot past the end. Callers read that slot, so m_Groups needs one empty entry more than there are
// groups.
int MemoryManager::FindGroup(const MemoryAllocator* allocator) const
{
    for (int g = 0; g < m_NumGroups; ++g)
        if (m_Groups[g].dispatcher == allocator)
            return g;
    return m_NumGroups; // the empty slot after the last group
}

//-----------------------------------------------------------------------------
// [SECTION] Thread attachment
//-----------------------------------------------------------------------------

void MemoryManager::AttachThread()
{
    // Other threads are given what InitializeAllocators has already made. One that attaches
    // earlier finds no groups and no temp dispatcher, so the main thread has to come first.
    bool mainThread = AllocatorIsOnMainThread();
    // Shutdown is final: the arena holds no room for a second set of groups.
    if (mainThread && !m_Initialized && !m_ShutDown)
        InitializeAllocators();
    PerThreadAllocator::CreateThreadSlots();
    for (int g = 1; g < m_NumGroups; ++g)
        if (m_Groups[g].dispatcher)
            m_Groups[g].dispatcher->AssignToCurrentThread(m_Groups[g].otherThreadHeap);
    // A thread that already has a temp stack keeps it when it attaches again.
    if (m_TempDispatcher && !m_TempDispatcher->IsUsableOnThisThread())
        CreateTempStackForThisThread();
}

// On the main thread this shuts the whole manager down, once; a second call does nothing. On
// another thread it gives up just that thread's temp stack and slots.
void MemoryManager::DetachThread()
{
    if (AllocatorIsOnMainThread())
    {
        if (!m_ShutDown)
            Shutdown();
        return;
    }
    // The stack is looked up through the thread's slot, so it must be destroyed before the slots
    // are freed.
    DestroyTempStackOfThisThread();
    PerThreadAllocator::FreeThreadSlots();
}

// The stack object comes from kMemThread, not from a temp label, which would need the very stack
// being made. Until the assignment below, temp requests on this thread are routed to kMemDefault.
void MemoryManager::CreateTempStackForThisThread()
{
    TempStackAllocator* stack =
        ENGINE_NEW(TempStackAllocator, kMemThread)(kTempStackBlockSize, "ALLOC_TEMP_THREAD");
    if (stack == nullptr)
        return;
    m_TempDispatcher->AssignToCurrentThread(stack);
    Mutex::AutoLock lock(m_TempStackListMutex);
    // The list serves the statistics. A stack that finds no free entry still works for its thread
    // but is left out of GetTotalAllocatedSize.
    for (TempStackAllocator*& entry : m_TempStackAllocators)
    {
        if (entry == nullptr)
        {
            entry = stack;
            break;
        }
    }
}

void MemoryManager::DestroyTempStackOfThisThread()
{
    if (m_TempDispatcher == nullptr)
        return;
    // The cast holds because temp stacks are the only allocators assigned to this dispatcher: the
    // loops that assign heaps start at group 1, and GetAllocator returns before its own assignment
    // for temp labels.
    TempStackAllocator* stack = static_cast<TempStackAllocator*>(m_TempDispatcher->GetThreadAllocator());
    if (stack == nullptr)
        return;
    {
        // The stack is taken off the list under the lock before it is deleted.
        // GetTotalAllocatedSize reads the stacks under the same lock, so it cannot meet a
        // destroyed one.
        Mutex::AutoLock lock(m_TempStackListMutex);
        for (TempStackAllocator*& entry : m_TempStackAllocators)
            if (entry == stack)
                entry = nullptr;
    }
    // Unhooked before the delete, so the thread no longer routes temp requests to a stack that is
    // being destroyed.
    m_TempDispatcher->ClearCurrentThread();
    ENGINE_DELETE(stack, kMemThread);
}

//-----------------------------------------------------------------------------
// [SECTION] Routing: GetAllocator / Allocate / Deallocate / Reallocate
//-----------------------------------------------------------------------------

MemoryAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // Custom labels (173 and above) would come from a map that nothing fills: no allocator.
    if (__builtin_expect(UInt32(label.label) >= UInt32(kMemFirstCustomLabelId), 0))
        return nullptr;
    MemoryAllocator* allocator = m_AllocatorMap[label.label];
    if (allocator == m_TempDispatcher)
    {
        // A thread without a temp stack gets ordinary heap memory for temp labels. The test for
        // kMemDefaultId ends the recursion should kMemDefault itself be mapped to the temp
        // dispatcher.
        if (label.label != kMemDefaultId && !allocator->IsUsableOnThisThread())
            return GetAllocator(kMemDefault);
        return allocator;
    }
    if (__builtin_expect(allocator->IsUsableOnThisThread(), 1))
        return allocator;
    // A thread that never attached (an outside library's): give it the group's shared heap.
    allocator->AssignToCurrentThread(m_Groups[FindGroup(allocator)].otherThreadHeap);
    return allocator;
}

// The cheap flag test comes first, since this runs on most allocations and releases. Other threads
// leave the list alone because its blocks may belong to main-thread heaps. A flag seen late just
// puts the flush off to a later call.
ENGINE_ALLOCATOR_INLINE void MemoryManager::FlushIfPending()
{
    DeferredFreeList* list = m_DeferredFreeList;
    if (__builtin_expect(list != nullptr && list->IsPending(), 0) && AllocatorIsOnMainThread())
        list->Flush();
}

// Searches in order: the dispatchers usable on this thread, the groups' shared heaps (main thread)
// or main-thread heaps (other threads), the fallback heap, then the retired heaps. Null means the
// block is not the manager's. Off the main thread the result can be a main-thread heap; Reallocate
// then uses it to read the size and leaves the release to the deferred list.
MemoryAllocator* MemoryManager::FindAllocatorContaining(const void* pointer)
{
    for (int g = 0; g < m_NumGroups; ++g)
    {
        PerThreadAllocator* dispatcher = m_Groups[g].dispatcher;
        if (dispatcher && dispatcher->IsUsableOnThisThread() && dispatcher->Contains(pointer))
            return dispatcher;
    }
    bool mainThread = AllocatorIsOnMainThread();
    for (int g = 0; g < m_NumGroups; ++g)
    {
        DynamicHeapAllocator* heap = mainThread ? m_Groups[g].otherThreadHeap : m_Groups[g].mainThreadHeap;
        if (heap && heap->Contains(pointer))
            return heap;
    }
    if (m_FallbackAllocator && m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    for (int i = 0; i < m_NumRetiredHeaps; ++i)
        if (m_RetiredHeaps[i]->Contains(pointer))
            return m_RetiredHeaps[i];
    return nullptr;
}

// Memory no allocator owns came from the C run time. After shutdown it may also be memory of a
// heap that is gone, so it is left alone.
void MemoryManager::ReleaseUnowned(void* pointer)
{
    if (!m_ShutDown)
        free(pointer);
}

size_t MemoryManager::GetUnownedBlockSize(const void* pointer) const
{
    return malloc_usable_size(const_cast<void*>(pointer));
}

// The calling thread's heap when the label is served by a heap group's dispatcher (the common
// case), so the hot paths call it directly; null otherwise. The main thread's is in the table.
ENGINE_ALLOCATOR_INLINE DynamicHeapAllocator* MemoryManager::GetThreadHeapFast(MemLabelId label) const
{
    // The unsigned cast lets one comparison reject both ends: a label of -1 becomes 4294967295 and
    // fails like a custom label, so the table reads below stay in range.
    if (__builtin_expect(UInt32(label.label) >= UInt32(kMemFirstCustomLabelId), 0))
        return nullptr;
    if (AllocatorIsOnMainThread())
        return m_MainThreadHeaps[label.label];
    MemoryAllocator* allocator = m_AllocatorMap[label.label];
    // Labels mapped straight to a heap stop here. The kind test is also what makes the cast on the
    // next step valid.
    if (allocator->GetKind() != kAllocatorKindDispatcher)
        return nullptr;
    MemoryAllocator* assigned = static_cast<PerThreadAllocator*>(allocator)->GetThreadAllocator();
    // Null for a temp label, whose assigned allocator is a stack, and for a thread that has
    // nothing assigned yet. GetAllocator deals with both in the slow path.
    return assigned && assigned->GetKind() == kAllocatorKindHeap
               ? static_cast<DynamicHeapAllocator*>(assigned)
               : nullptr;
}

// The main thread's most common case, its own heap's small-block cache, is checked first and
// takes no stack frame: a miss jumps to the rest. Deferred releases waiting for the main thread
// also make it miss, so they are flushed first.
ENGINE_ALLOCATOR_INLINE DynamicHeapAllocator* MemoryManager::GetMainThreadCacheHeap(MemLabelId label) const
{
    ThreadID id = t_AllocatorThreadID; // 0 until the thread's first slow path reads it
    if (UInt32(label.label) >= UInt32(kMemFirstCustomLabelId) || id == 0 || id != Thread::mainThreadId)
        return nullptr;
    DeferredFreeList* list = m_DeferredFreeList;
    if (list != nullptr && list->IsPending())
        return nullptr;
    return m_MainThreadHeaps[label.label];
}

// Null means a miss, not a failure: the caller goes on to the full path. The heap's cache function
// takes no alignment, so a request for anything but exactly 16 bytes, even 8, goes the long way.
ENGINE_ALLOCATOR_INLINE void* MemoryManager::AllocateCached(size_t size, int alignment,
                                                            MemLabelId label) const
{
    DynamicHeapAllocator* heap = GetMainThreadCacheHeap(label);
    return heap != nullptr && alignment == kDefaultMemoryAlignment ? heap->AllocateCached(size) : nullptr;
}

// False means the block was not taken and still has to be released. The null test sits in
// DeallocateFast, after a miss, so a null pointer can reach the heap's cache function from here.
ENGINE_ALLOCATOR_INLINE bool MemoryManager::DeallocateCached(void* pointer, MemLabelId label) const
{
    DynamicHeapAllocator* heap = GetMainThreadCacheHeap(label);
    return heap != nullptr && heap->DeallocateCached(pointer);
}

// The same two steps as malloc_internal, for callers that already hold the manager. Failure is
// reported further down, in AllocateSlow.
void* MemoryManager::Allocate(size_t size, int alignment, MemLabelId label, int options, const char* file,
                              int line)
{
    if (void* pointer = AllocateCached(size, alignment, label))
        return pointer;
    return AllocateMissed(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* MemoryManager::AllocateMissed(size_t size, int alignment, MemLabelId label,
                                                              int options, const char* file, int line)
{
    return AllocateFast(size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* pointer, MemLabelId label)
{
    if (!DeallocateCached(pointer, label))
        DeallocateMissed(pointer, label);
}

__attribute__((noinline)) void MemoryManager::DeallocateMissed(void* pointer, MemLabelId label)
{
    DeallocateFast(pointer, label);
}

// Next inline: a kept block of the request's class, or a kept slot for the released block.
// Everything else takes the out-of-line paths.
ENGINE_ALLOCATOR_INLINE void* MemoryManager::AllocateFast(size_t size, int alignment, MemLabelId label,
                                                          int options, const char* file, int line)
{
    // Raises the alignment to at least 4 and to a multiple of 4: 0 and 1 become 4, 6 becomes (5 |
    // 3) + 1 = 8, and 16 stays 16.
    alignment = ((alignment < 1 ? 0 : alignment - 1) | 3) + 1;
    DynamicHeapAllocator* heap = GetThreadHeapFast(label);
    if (__builtin_expect(heap != nullptr, 1))
    {
        // Flushed before the heap is asked, so blocks waiting on the list can already serve this
        // request.
        FlushIfPending();
        if (void* pointer = heap->AllocateQuick(size, alignment))
            return pointer;
    }
    return AllocateSlow(heap, size, alignment, label, options, file, line);
}

// A null heap means that the label is not served by a heap of this thread: a temp label, one
// mapped straight to a heap, a custom label, or a thread not attached yet.
void* MemoryManager::AllocateSlow(DynamicHeapAllocator* heap, size_t size, int alignment, MemLabelId label,
                                  int options, const char* file, int line)
{
    void* pointer;
    if (heap)
    {
        pointer = heap->Allocate(size, alignment);
    }
    else
    {
        MemoryAllocator* allocator = GetAllocator(label);
        // With a heap, AllocateFast has already flushed. Temp requests leave the flush to the next
        // heap request.
        if (allocator != m_TempDispatcher)
            FlushIfPending();
        // A label without an allocator counts as a failed allocation and is reported like one.
        pointer = allocator ? allocator->Allocate(size, alignment) : nullptr;
    }
    if (pointer == nullptr && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return pointer;
}

ENGINE_ALLOCATOR_INLINE void MemoryManager::DeallocateFast(void* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    DynamicHeapAllocator* heap = GetThreadHeapFast(label);
    if (__builtin_expect(heap != nullptr, 1))
    {
        FlushIfPending();
        if (heap->DeallocateQuick(pointer))
            return;
    }
    DeallocateSlow(heap, pointer, label);
}

void MemoryManager::DeallocateSlow(DynamicHeapAllocator* heap, void* pointer, MemLabelId label)
{
    // Objects read on the loading thread are released here by the main thread, tens of thousands
    // at a level switch: a main-thread heap belongs to a heap group, so the group's shared heap is
    // asked too, with no routing through the dispatcher. It is asked first when the block lies in
    // the pool of its latest release, as the blocks of a destroyed level do one after the other:
    // a search of every pool of the main thread's heap, which fails, is saved for each of them.
    if (heap && AllocatorIsOnMainThread())
    {
        DynamicHeapAllocator* shared = m_SharedHeaps[label.label];
        // Between HoldSharedHeapReleases and EndSharedHeapReleaseHold, a block that missed the
        // quick path is queued here. If the queue cannot grow, the release goes ahead at once.
        if (m_HoldingSharedReleases && GatherHeldRelease(pointer, label))
            return;
        DeallocateOnMainThread(heap, shared, pointer);
        return;
    }
    if (heap && heap->TryDeallocate(pointer))
        return;
    // On a thread that never attached, this call also assigns the group's shared heap, so the
    // Contains test below has a heap to ask.
    MemoryAllocator* allocator = GetAllocator(label);
    if (allocator != m_TempDispatcher)
        FlushIfPending();
    // With a heap, the label's dispatcher would only ask that same heap again.
    if (heap == nullptr && allocator != nullptr && allocator->Contains(pointer))
    {
        allocator->Deallocate(pointer);
        return;
    }

    const AllocatorGroup& group = m_Groups[FindGroup(allocator)];
    if (AllocatorIsOnMainThread())
    {
        if (group.otherThreadHeap && group.otherThreadHeap->TryDeallocate(pointer))
            return;
    }
    else if (m_DeferredFreeList && !m_FallbackAllocator->Contains(pointer))
    {
        // None of the heaps this thread could ask holds the block, so it may belong to a
        // main-thread heap, and the main thread releases it at a later flush. Blocks of the
        // fallback heap are kept off the list and released directly below.
        m_DeferredFreeList->Add(pointer, label);
        return;
    }
    ReleaseToOwner(pointer);
}

// For blocks whose label no longer leads to their heap. One allocated by a static initializer, for
// example, lies in the fallback heap although its label was mapped to a group later.
void MemoryManager::ReleaseToOwner(void* pointer)
{
    if (MemoryAllocator* owner = FindAllocatorContaining(pointer))
        owner->Deallocate(pointer);
    else
        ReleaseUnowned(pointer);
}

// Resizes in place of the owner when the label's allocator or, on the main thread, the group's
// shared heap holds the block; otherwise allocates, copies and releases. A null pointer skips the
// search and goes straight to the allocator's Reallocate.
void* MemoryManager::Reallocate(void* pointer, size_t size, int alignment, MemLabelId label, int options,
                                const char* file, int line)
{
    MemoryAllocator* allocator = GetAllocator(label);
    if (allocator != m_TempDispatcher)
        FlushIfPending();
    alignment = ((alignment < 1 ? 0 : alignment - 1) | 3) + 1;

    if (pointer && (allocator == nullptr || !allocator->Contains(pointer)))
    {
        const AllocatorGroup& group = m_Groups[FindGroup(allocator)];
        bool mainThread = AllocatorIsOnMainThread();
        if (mainThread && group.otherThreadHeap && group.otherThreadHeap->Contains(pointer))
        {
            // The block stays in the shared heap and is resized there, which saves moving it to
            // the main thread's heap.
            allocator = group.otherThreadHeap;
        }
        else
        {
            // Move the block into the label's allocator. A block no allocator owns came from the
            // C run time (malloc_usable_size gives its size). When the new block cannot be had
            // the old one is kept as it is and still owned by the caller.
            MemoryAllocator* owner = FindAllocatorContaining(pointer);
            size_t oldSize = owner ? owner->GetAllocationSize(pointer) : GetUnownedBlockSize(pointer);
            // Allocate has already reported a failure according to the options, so the null return
            // below adds no second report.
            void* moved = Allocate(size, alignment, label, options, file, line);
            if (moved == nullptr)
                return nullptr;
            // Copies the smaller of the two sizes: going from 100 to 40 bytes copies 40, and going
            // from 40 to 100 copies 40 and leaves the rest unset.
            if (size != 0)
                memcpy(moved, pointer, oldSize < size ? oldSize : size);
            // The same rule as in DeallocateSlow: off the main thread the old block may lie in a
            // main-thread heap, so it is queued unless the fallback heap owns it.
            if (!mainThread && m_DeferredFreeList && !m_FallbackAllocator->Contains(pointer))
                m_DeferredFreeList->Add(pointer, label);
            else if (owner)
                owner->Deallocate(pointer);
            else
                ReleaseUnowned(pointer);
            return moved;
        }
    }

    void* result = allocator ? allocator->Reallocate(pointer, size, alignment) : nullptr;
    if (result == nullptr && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return result;
}

//-----------------------------------------------------------------------------
// [SECTION] Deferred-release list
//-----------------------------------------------------------------------------

DeferredFreeList::~DeferredFreeList()
{
    // Shutdown calls Release first, so the pointer is null by then and the free does nothing.
    free_alloc_internal(m_Entries, kMemManager);
}

void DeferredFreeList::Add(void* pointer, MemLabelId label)
{
    // Held while the array grows. Its callers are on threads other than the main one, where
    // FlushIfPending does not flush, so growing cannot run into Flush, which takes this same
    // mutex.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Count == m_Capacity)
    {
        // Starts at 64 entries and doubles: 64, 128, 256.
        size_t capacity = m_Capacity ? m_Capacity * 2 : 64;
        Entry* entries = static_cast<Entry*>(realloc_internal(m_Entries, capacity * sizeof(Entry),
                                                              alignof(Entry), kMemManager, 0, "", __LINE__));
        if (entries == nullptr)
            return; // the block leaks rather than being released on the wrong thread
        m_Entries = entries;
        m_Capacity = capacity;
    }
    m_Entries[m_Count++] = {pointer, label.label};
    // Set while the mutex is held. Flush clears the flag under the same mutex, so it cannot wipe
    // out the mark of an entry it has not seen.
    m_Pending.store(true, std::memory_order_release);
}

void DeferredFreeList::Flush()
{
    MemoryManager& manager = GetMemoryManagerInline();
    Mutex::AutoLock lock(m_Mutex);
    // Cleared before the releases, because Deallocate checks the flag itself: left set, it would
    // start another Flush from inside this one and turn the small-block cache away.
    m_Pending.store(false, std::memory_order_release);
    for (size_t i = 0; i < m_Count; ++i)
    {
        void* pointer = m_Entries[i].pointer;
        MemLabelId label(m_Entries[i].label);
        // A block the label's allocator holds takes the normal release path and its caches. Others
        // go to whichever allocator owns them, or to the C run time.
        MemoryAllocator* allocator = manager.GetAllocator(label);
        if (allocator && allocator->Contains(pointer))
            manager.Deallocate(pointer, label);
        else if (MemoryAllocator* owner = manager.FindAllocatorContaining(pointer))
            owner->Deallocate(pointer);
        else
            manager.ReleaseUnowned(pointer);
    }
    // The array is kept for later entries; just the count goes back to zero.
    m_Count = 0;
}

void DeferredFreeList::Release()
{
    Flush();
    Mutex::AutoLock lock(m_Mutex);
    // The members are reset before the array is freed, so the list is already consistent if that
    // release comes back to it. A later Add starts again at 64 entries.
    Entry* entries = m_Entries;
    m_Entries = nullptr;
    m_Capacity = 0;
    free_alloc_internal(entries, kMemManager);
}

void MemoryManager::ReleaseDeferredFreeList()
{
    if (m_DeferredFreeList)
        m_DeferredFreeList->Release();
}

//-----------------------------------------------------------------------------
// [SECTION] Statistics and the out-of-memory report
//-----------------------------------------------------------------------------

void MemoryManager::ReturnFreeMemoryToSystem()
{
    // The loop works on the main threads' heaps as well, so a call from another thread does
    // nothing.
    if (!AllocatorIsOnMainThread())
        return;
    for (int g = 1; g < m_NumGroups; ++g)
        for (DynamicHeapAllocator* heap : {m_Groups[g].mainThreadHeap, m_Groups[g].otherThreadHeap})
            if (heap != nullptr)
                heap->ReturnFreePagesToSystem();
    LowLevelAllocator::ReturnFreedMemoryToSystem();
}

size_t MemoryManager::GetTotalAllocatedSize()
{
    // The sum covers the heap groups and the listed temp stacks. The fallback heap and the retired
    // heaps are not in it.
    size_t total = 0;
    for (int g = 1; g < m_NumGroups; ++g)
        total += m_Groups[g].otherThreadHeap->GetAllocatedSize() + m_Groups[g].dispatcher->GetAllocatedSize();
    Mutex::AutoLock lock(m_TempStackListMutex);
    for (TempStackAllocator* stack : m_TempStackAllocators)
        if (stack)
            total += stack->GetAllocatedSize();
    return total;
}

size_t MemoryManager::GetProfilerAllocatedSize()
{
    // Goes through the label map, so it follows the profiler label if that is moved to another
    // group. Before initialization the label maps to the fallback heap, FindGroup returns 0 and
    // the result is 0.
    int g = FindGroup(m_AllocatorMap[kMemProfilerId]);
    if (g == 0 || g >= m_NumGroups)
        return 0;
    return m_Groups[g].otherThreadHeap->GetAllocatedSize() + m_Groups[g].dispatcher->GetAllocatedSize();
}

namespace
{
// Appends to a terminated string and cuts off what does not fit, so a long report loses its end
// and stays terminated. With a capacity of 8 and 7 characters present, 7 + 1 >= 8 and nothing is
// added. The attribute makes the compiler check the arguments against the format.
void AppendFormat(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendFormat(char* text, size_t capacity, const char* format, ...)
{
    size_t length = strlen(text);
    if (length + 1 >= capacity)
        return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text + length, capacity - length, format, arguments);
    va_end(arguments);
}

constexpr size_t kReportCapacity = 30720;
// A static buffer, so that building the report takes no heap memory at the moment there is none to
// be had.
char s_ReportText[kReportCapacity];
// The mutex is built in static storage, so making it needs no allocation either.
Mutex* GetReportMutex()
{
    alignas(Mutex) static char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex(); // never destroyed: reports may come at exit
    return mutex;
}
} // namespace

// Writes one line per group, the temp group included. Before initialization and after shutdown
// there are no groups and only the heading appears.
void MemoryManager::AppendMemoryOverview(char* text, size_t capacity)
{
    AppendFormat(text, capacity, "Memory overview\n\n");
    for (int g = 0; g < m_NumGroups; ++g)
    {
        const PerThreadAllocator* dispatcher = m_Groups[g].dispatcher;
        if (dispatcher == nullptr)
            continue;
        AppendFormat(text, capacity, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                     dispatcher->GetName(), dispatcher->GetAllocatedSize(),
                     dispatcher->GetPeakAllocatedSize(), dispatcher->GetReservedSize());
    }
}

void ReportOutOfMemory(size_t size, int alignment, MemLabelId label, int line, const char* file)
{
    // Reports from several threads share the one static buffer, so the lock is held until the text
    // has been written out.
    Mutex::AutoLock lock(*GetReportMutex());
    char* text = s_ReportText;
    text[0] = '\0';
    AppendFormat(text, kReportCapacity, "Could not allocate memory: System out of memory!\n");
    AppendFormat(text, kReportCapacity, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                 alignment, GetMemoryLabelName(label));
    AppendFormat(text, kReportCapacity, "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    GetMemoryManagerInline().AppendMemoryOverview(text, kReportCapacity);
    // Passed as an argument rather than as the format, so a percent sign in a file path is printed
    // as it is.
    ConsolePrintf("%s", text);
    DebugStringToFile(static_cast<const char*>(text), 0, __FILE__, __LINE__, kFatalError);
}

// Asks each of the two heaps at most once, in the order the latest-release test suggests, then
// searches the remaining allocators.
void MemoryManager::DeallocateOnMainThread(DynamicHeapAllocator* heap, DynamicHeapAllocator* shared,
                                           void* pointer)
{
    const bool sharedFirst = shared->MayHoldInLatestReleasePool(pointer);
    if (sharedFirst && shared->TryDeallocate(pointer))
        return;
    if (heap->TryDeallocate(pointer))
        return;
    // If the shared heap was asked first it has already refused, so it is not asked again.
    if (sharedFirst || !shared->TryDeallocate(pointer))
        ReleaseToOwner(pointer);
}

// Starts queueing the main thread's releases that miss the quick path; the memory is not reusable
// until EndSharedHeapReleaseHold. Holds do not nest: one end closes them, however often this was
// called. Calls from other threads are ignored, so the flag belongs to the main thread.
void MemoryManager::HoldSharedHeapReleases()
{
    if (AllocatorIsOnMainThread())
        m_HoldingSharedReleases = true;
}

// Queues one release and returns false if there is no room, in which case the caller must release
// the block itself. Entries queued before stay valid.
bool MemoryManager::GatherHeldRelease(void* pointer, MemLabelId label)
{
    if (m_HeldCount == m_HeldCapacity)
    {
        // Without room the release is made at once, as when nothing is held.
        const size_t capacity = m_HeldCapacity == 0 ? 4096 : m_HeldCapacity * 2;
        // Taken from the low-level allocator: freeing the old array through the engine's entry
        // points could lead back into this function while the array is being replaced.
        HeldRelease* grown =
            static_cast<HeldRelease*>(LowLevelAllocator::Malloc(sizeof(HeldRelease) * capacity));
        if (grown == nullptr)
            return false;
        if (m_HeldCount != 0)
            std::memcpy(grown, m_HeldReleases, sizeof(HeldRelease) * m_HeldCount);
        LowLevelAllocator::Free(m_HeldReleases);
        m_HeldReleases = grown;
        m_HeldCapacity = capacity;
    }
    m_HeldReleases[m_HeldCount++] = {pointer, label.label};
    return true;
}

// Makes the queued releases in the order they came in. It has to run before Shutdown, which sets
// the heap tables read here to null.
void MemoryManager::EndSharedHeapReleaseHold()
{
    if (!AllocatorIsOnMainThread() || !m_HoldingSharedReleases)
        return;
    // Cleared before the loop, so a release reaching DeallocateSlow from here on is made at once
    // and cannot grow the array being walked.
    m_HoldingSharedReleases = false;
    // A run of one label's releases takes its shared heap's lock once: the lock is recursive, so each
    // release below takes it again for free.
    DynamicHeapAllocator* locked = nullptr;
    for (size_t i = 0; i < m_HeldCount; ++i)
    {
        const HeldRelease& held = m_HeldReleases[i];
        DynamicHeapAllocator* shared = m_SharedHeaps[held.label];
        // Heaps are compared, not labels, so labels of one group share a run: a texture block
        // followed by a vertex data block stays under the one graphics heap lock. A block of
        // another group ends the run.
        if (shared != locked)
        {
            if (locked != nullptr)
                locked->UnlockAfterRun();
            locked = shared;
            locked->LockForRun();
        }
        DeallocateOnMainThread(m_MainThreadHeaps[held.label], shared, held.pointer);
    }
    // The loop unlocks when the heap changes, so the last run is still locked here. With nothing
    // queued there is no lock to give back.
    if (locked != nullptr)
        locked->UnlockAfterRun();
    // The array is given back as well, so the next hold starts again at 4096 entries.
    m_HeldCount = 0;
    LowLevelAllocator::Free(m_HeldReleases);
    m_HeldReleases = nullptr;
    m_HeldCapacity = 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

__attribute__((noinline)) void* MemoryManager::MallocMissed(size_t size, int alignment, MemLabelId label,
                                                            int options, const char* file, int line)
{
    // Reached without a manager when this is the process's first allocation, which builds it here.
    // The cache has already been tried, so the path continues at AllocateMissed.
    return GetMemoryManagerInline().AllocateMissed(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void MemoryManager::FreeMissed(void* pointer, MemLabelId label)
{
    GetMemoryManagerInline().DeallocateMissed(pointer, label);
}

// Reads the pointer directly instead of through GetMemoryManagerInline, which keeps building the
// manager out of the hot path.
void* malloc_internal(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    MemoryManager* manager = s_MemoryManager;
    if (manager != nullptr)
        if (void* pointer = manager->AllocateCached(size, alignment, label))
            return pointer;
    return MemoryManager::MallocMissed(size, alignment, label, options, file, line);
}

void* calloc_internal(size_t count, size_t size, int alignment, MemLabelId label, int options,
                      const char* file, int line)
{
    size_t total;
    // The product is checked before use: a wrapped total would give a block far smaller than the
    // caller expects. An overflow is reported as size_t(-1), the largest size, since the real one
    // cannot be expressed.
    if (__builtin_mul_overflow(count, size, &total))
    {
        if (!(options & kAllocateOptionReturnNullIfOutOfMemory))
            ReportOutOfMemory(size_t(-1), alignment, label, line, file);
        return nullptr;
    }
    void* pointer = GetMemoryManagerInline().Allocate(total, alignment, label, options, file, line);
    // Blocks are reused, so the zeroing has to be done here.
    if (pointer)
        memset(pointer, 0, total);
    return pointer;
}

void* realloc_internal(void* pointer, size_t size, int alignment, MemLabelId label, int options,
                       const char* file, int line)
{
    return GetMemoryManagerInline().Reallocate(pointer, size, alignment, label, options, file, line);
}

void free_alloc_internal(void* pointer, MemLabelId label)
{
    MemoryManager* manager = s_MemoryManager;
    // Without a manager the release still goes through FreeMissed, which builds one and lets it
    // look for the owner.
    if (manager == nullptr || !manager->DeallocateCached(pointer, label))
        MemoryManager::FreeMissed(pointer, label);
}

// 64-bit: objects may hold 16-byte types, so labelled new aligns like the platform's new (16).
void* operator new(size_t size, MemLabelId label, bool, const char* file, int line)
{
    return GetMemoryManagerInline().Allocate(size, kDefaultMemoryAlignment, label, 0, file, line);
}

// The counterpart that C++ calls when a constructor throws inside ENGINE_NEW. ENGINE_DELETE does
// not use it; it calls free_alloc_internal.
void operator delete(void* pointer, MemLabelId label, bool, const char*, int)
{
    GetMemoryManagerInline().Deallocate(pointer, label);
}

// Every program's start (player, tools, tests, benchmarks) sets the C run time's heap up here, so that each
// measures and runs with the same heap behaviour.
void InitializeMemory()
{
    // Comes before AttachThread, so the C run time's heap is set up by the time the groups are
    // made. Call this on the main thread: elsewhere AttachThread creates no groups.
    LowLevelAllocator::SetUpSystemHeap();
    GetMemoryManagerInline().AttachThread();
}

// Run on the main thread, this is the final shutdown. On another thread it would detach that
// thread alone.
void CleanupMemory()
{
    GetMemoryManagerInline().DetachThread();
}

//-----------------------------------------------------------------------------
// [SECTION] Global operator new/delete
//-----------------------------------------------------------------------------
// Every form is replaced so that no block crosses between this manager and the C run time's
// allocator. Failures return null after the report (the engine uses no exceptions).
// 64-bit: alignment 16, the platform's default new alignment.

#if defined(ENGINE_OVERRIDE_GLOBAL_NEW)
namespace
{
inline void* GlobalNew(size_t size, size_t alignment, const char* file)
{
    int align = alignment > kDefaultMemoryAlignment ? int(alignment) : int(kDefaultMemoryAlignment);
    return malloc_internal(size, align, kMemNewDelete, 0, file, 0);
}
// Shared by the delete forms below. The manager finds the block by its address, so they can drop
// the size and alignment they are given.
inline void GlobalDelete(void* pointer)
{
    free_alloc_internal(pointer, kMemNewDelete);
}
} // namespace

// C++ requires a non-null pointer even for zero bytes, so a request for 0 is made as one for 4.
void* operator new(size_t size)
{
    return GlobalNew(size ? size : 4, 0, "Overloaded New");
}
void* operator new[](size_t size)
{
    return GlobalNew(size ? size : 4, 0, "Overloaded New[]");
}
// Being noexcept, this form makes the compiler test the result for null before it runs the
// constructor. A failure is still reported, as the options are 0.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNew(size, 0, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNew(size, 0, "Overloaded New[]");
}
// Chosen by the compiler for types aligned beyond the default; alignas(64), for example, passes
// 64.
void* operator new(size_t size, std::align_val_t alignment)
{
    return GlobalNew(size ? size : 4, size_t(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return GlobalNew(size ? size : 4, size_t(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalNew(size, size_t(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalNew(size, size_t(alignment), "Overloaded New[]");
}

void operator delete(void* pointer) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer) noexcept
{
    GlobalDelete(pointer);
}
// The sized forms have to be replaced along with the plain ones, or a block from this manager
// could end up in the C run time's free.
void operator delete(void* pointer, size_t) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    GlobalDelete(pointer);
}
// Called by C++ when a constructor throws after the matching nothrow new.
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    GlobalDelete(pointer);
}
// Over-aligned blocks need no separate release path: they come from the same allocators and are
// found by address like the others.
void operator delete(void* pointer, std::align_val_t) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    GlobalDelete(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    GlobalDelete(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalDelete(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalDelete(pointer);
}
#endif
