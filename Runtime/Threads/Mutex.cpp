#include "Runtime/Threads/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// Marks the lock as wanted, then sleeps until the holder releases it; the state stays marked
// after taking it, as other sleepers may remain.
void Mutex::WaitForLock()
{
    while (m_State.exchange(kLockedWithSleepers, std::memory_order_acquire) != kFree)
        syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAIT_PRIVATE, int(kLockedWithSleepers),
                nullptr, nullptr, 0);
}

void Mutex::WakeOneSleeper()
{
    syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool Mutex::TryLock()
{
    const void* self = &t_MutexThreadToken;
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return true;
    }
    int expected = kFree;
    if (!m_State.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    return true;
}

bool Mutex::IsLocked()
{
    if (!TryLock())
        return true;
    Unlock();
    return false;
}
