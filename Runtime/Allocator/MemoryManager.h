#pragma once
// The process's one memory manager: maps each label to an allocator and routes every allocation,
// reallocation and release through it.

class MemoryManager
{
public:
    // Called by every engine thread at its start and end (and for the main thread by
    // InitializeMemory/CleanupMemory).
    void AttachThread();
    void DetachThread();
};

MemoryManager& GetMemoryManager();
