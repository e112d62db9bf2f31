#pragma once
// GfxDisplayList: a recorded run of device calls that can be played again (EndRecording hands one out).
// Reference counted with interlocked operations: the count starts at 1 (the caller's reference) and the
// last Release deletes the list; a pending threaded play holds a reference of its own.

#include "Runtime/Allocator/MemoryMacros.h"

#include <atomic>

class GfxDisplayList
{
public:
    GfxDisplayList() : m_RefCount(1) {}
    virtual ~GfxDisplayList() {}
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    // Plays the recorded calls on the device that recorded them.
    virtual void Call() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The thread that drops the last reference deletes the list (allocated with kMemGfxThread).
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            GfxDisplayList* self = this;
            ENGINE_DELETE(self, kMemGfxThread);
        }
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_RefCount;
};
