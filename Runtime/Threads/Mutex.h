#pragma once
// A recursive lock: a thread that holds it may take it again.
//
// Taking a free lock, taking it again and releasing it are a few instructions with no call into
// the C library (the allocators take their heap's lock for every block another thread releases,
// tens of thousands of times at a level switch); a thread that finds it held sleeps in the kernel
// until the holder releases it.

#include <atomic>

// The calling thread's identity for the locks: the address of a per-thread byte.
inline thread_local char t_MutexThreadToken;

class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        const void* self = &t_MutexThreadToken;
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        int expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            WaitForLock();
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Owner.store(nullptr, std::memory_order_relaxed);
        if (m_State.exchange(kFree, std::memory_order_release) == kLockedWithSleepers)
            WakeOneSleeper();
    }
    bool TryLock();
    // True when another thread holds the lock; the holder itself gets false.
    bool IsLocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    enum
    {
        kFree = 0,
        kLocked = 1,
        kLockedWithSleepers = 2 // the holder wakes one sleeper when it releases the lock
    };
    void WaitForLock();
    void WakeOneSleeper();

    std::atomic<int> m_State{kFree};
    std::atomic<const void*> m_Owner{nullptr}; // the holder's token; only the holder sets it to its own
    int m_Depth = 0;                           // read and written by the holder only
};
