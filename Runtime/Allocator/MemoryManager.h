#pragma once
// The process's one memory manager: maps each label to an allocator and routes every allocation,
// reallocation and release through it. It copes with memory released on another thread than the
// one that allocated it (the deferred-release list) and reports allocation failures.
//
// Threads: the label table and the groups are written only by the main thread, during
// InitializeMemory and CleanupMemory; lookups take no lock. Each thread allocates from its own
// heap (main thread) or the heap shared by the other threads, and from its own temporary stack.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstddef>

class MemoryAllocator;
class DynamicHeapAllocator;
class PerThreadAllocator;
class TempStackAllocator;

// Releases made on a worker thread of memory the worker cannot release itself (a block of a
// main-thread heap); the main thread releases them on its next non-temporary allocation.
class DeferredFreeList
{
public:
    DeferredFreeList() = default;
    ~DeferredFreeList();
    DeferredFreeList(const DeferredFreeList&) = delete;
    DeferredFreeList& operator=(const DeferredFreeList&) = delete;

    void Add(void* pointer, MemLabelId label);
    bool IsPending() const { return m_Pending.load(std::memory_order_acquire); }
    // Main thread only.
    void Flush();
    // Flushes, then frees the list's own storage.
    void Release();

private:
    struct Entry
    {
        void* pointer;
        MemLabelIdentifier label;
    };
    Entry* m_Entries = nullptr; // storage labelled kMemManager
    size_t m_Count = 0;
    size_t m_Capacity = 0;
    Mutex m_Mutex;
    std::atomic<bool> m_Pending{false}; // entries wait for the main thread
};

class MemoryManager
{
public:
    enum
    {
        kMaxAllocatorGroups = 16,
        kMaxTempStackAllocators = 128,
        kTempStackBlockSize = 64 * 1024
    };

    MemoryManager();
    ~MemoryManager() = delete; // lives in the static arena for the whole process
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, int alignment, MemLabelId label, int options,
                     const char* file, int line);
    void Deallocate(void* pointer, MemLabelId label);

    // The allocator serving the label on the calling thread; null for labels without one.
    MemoryAllocator* GetAllocator(MemLabelId label);
    MemoryAllocator* FindAllocatorContaining(const void* pointer);

    // Called by every engine thread at its start and end; for the main thread by
    // InitializeMemory (which creates the allocator groups) and CleanupMemory (which shuts down).
    void AttachThread();
    void DetachThread();

    // Releases every pending deferred entry and frees the list's storage (shutdown).
    void ReleaseDeferredFreeList();

    // Main thread. While held, its releases that miss its heap's cache (among them those of the blocks
    // the loading thread allocated, in the shared heap) are only gathered; ending the hold makes them.
    // A level destroyed while the loading thread reads the next one otherwise contends with it for the
    // shared heap at every block, and the new level's objects fill the holes of the old one's pools.
    void HoldSharedHeapReleases();
    void EndSharedHeapReleaseHold();

    // Main thread. Gives the free pages of the engine's heaps and of the C run time's back to the
    // system: once a level's objects are gone, what they held is not kept resident for the rest of
    // the run (the heaps otherwise keep every page they have touched).
    void ReturnFreeMemoryToSystem();

    size_t GetTotalAllocatedSize();
    size_t GetProfilerAllocatedSize();
    // The dispatcher of every temporary label (null before InitializeMemory).
    MemoryAllocator* GetTempAllocator() const;
    MemoryAllocator* GetFallbackAllocator() const;
    bool IsInitialized() const { return m_Initialized; }
    bool IsShutDown() const { return m_ShutDown; }

    // Appends the per-group overview of the report to the NUL-terminated text.
    void AppendMemoryOverview(char* text, size_t capacity);

private:
    struct AllocatorGroup
    {
        PerThreadAllocator* dispatcher;
        DynamicHeapAllocator* mainThreadHeap;  // null for the temporary group
        DynamicHeapAllocator* otherThreadHeap; // null for the temporary group
    };

    DynamicHeapAllocator* GetThreadHeapFast(MemLabelId label) const;
    // The main thread's heap of the label when its small-block cache may serve; null otherwise.
    DynamicHeapAllocator* GetMainThreadCacheHeap(MemLabelId label) const;
    void* AllocateCached(size_t size, int alignment, MemLabelId label) const;
    bool DeallocateCached(void* pointer, MemLabelId label) const;
    void* AllocateMissed(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    void DeallocateMissed(void* pointer, MemLabelId label);
    friend void* malloc_internal(size_t, int, MemLabelId, int, const char*, int);
    friend void free_alloc_internal(void*, MemLabelId);
    // The entry points' misses, out of line so that their cache hits take no stack frame.
    static void* MallocMissed(size_t size, int alignment, MemLabelId label, int options, const char* file,
                              int line);
    static void FreeMissed(void* pointer, MemLabelId label);
    // The entry points' hot paths (inline in MemoryManager.cpp) and what they fall back to.
    void* AllocateFast(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    void* AllocateSlow(DynamicHeapAllocator* heap, size_t size, int alignment, MemLabelId label, int options,
                       const char* file, int line);
    void DeallocateFast(void* pointer, MemLabelId label);
    void DeallocateSlow(DynamicHeapAllocator* heap, void* pointer, MemLabelId label);
    void DeallocateOnMainThread(DynamicHeapAllocator* heap, DynamicHeapAllocator* shared, void* pointer);
    // False when there is no room to gather it.
    bool GatherHeldRelease(void* pointer, MemLabelId label);
    void ReleaseToOwner(void* pointer);
    void InitializeAllocators();
    void Shutdown();
    void CreateTempStackForThisThread();
    void DestroyTempStackOfThisThread();
    int FindGroup(const MemoryAllocator* allocator) const;
    void FlushIfPending();
    void ReleaseUnowned(void* pointer);
    size_t GetUnownedBlockSize(const void* pointer) const;
    friend class DeferredFreeList;

    PerThreadAllocator* m_TempDispatcher;      // "ALLOC_TEMP_THREAD", group 0
    DynamicHeapAllocator* m_FallbackAllocator; // "ALLOC_FALLBACK": everything before InitializeMemory
    // One spare slot after the last group stays empty: "no group".
    AllocatorGroup m_Groups[kMaxAllocatorGroups + 1];
    int m_NumGroups;
    bool m_Initialized; // the groups exist
    bool m_ShutDown;    // the main thread has detached; unowned releases are ignored
    DeferredFreeList* m_DeferredFreeList;
    MemoryAllocator* m_AllocatorMap[kMemFirstCustomLabelId]; // identifiers 0 to 172
    // The main thread's heap of each label served by a heap group's dispatcher (the heap its slot
    // holds from InitializeAllocators to Shutdown), null for the other labels: the hot paths'
    // shortcut past the dispatcher.
    DynamicHeapAllocator* m_MainThreadHeaps[kMemFirstCustomLabelId];
    // The other threads' heap of the same group, for the same labels: where the main thread
    // releases what the loading thread read.
    DynamicHeapAllocator* m_SharedHeaps[kMemFirstCustomLabelId];
    // The main thread's gathered releases while they are held (storage from the low-level allocator).
    struct HeldRelease
    {
        void* pointer;
        MemLabelIdentifier label;
    };
    bool m_HoldingSharedReleases = false;
    HeldRelease* m_HeldReleases = nullptr;
    size_t m_HeldCount = 0;
    size_t m_HeldCapacity = 0;
    // Heaps that still held live blocks at shutdown: kept (their memory stays valid for those
    // blocks) and still searched, so late releases reach them.
    DynamicHeapAllocator* m_RetiredHeaps[2 * kMaxAllocatorGroups];
    int m_NumRetiredHeaps;
    // Temporary stacks of the attached threads. Threads attach and detach concurrently, so the
    // list has its own lock.
    TempStackAllocator* m_TempStackAllocators[kMaxTempStackAllocators];
    Mutex m_TempStackListMutex;
};

MemoryManager& GetMemoryManager();

// The report sent when an allocation fails (unless the caller accepts a silent null).
void ReportOutOfMemory(size_t size, int alignment, MemLabelId label, int line, const char* file);

// Memory owned elsewhere (graphics devices register texture and buffer memory). A null owner
// records the key itself as owner.
void RegisterAllocation(const void* key, size_t size, const void* owner);
void UnregisterAllocation(const void* key);
size_t GetRegisteredAllocationTotal();
