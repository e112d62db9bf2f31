/*
 * Keeps a counter under a mutex and lets waiters sleep on a condition variable while it is zero,
 * so a signal sent before anyone waits is kept for a later wait.
 */
#include "Runtime/Threads/Semaphore.h"

#include <ctime>

Semaphore::Semaphore() : m_Count(0)
{
    pthread_mutex_init(&m_Mutex, nullptr);
    // Timed waits run on the monotonic clock: a change of the wall clock neither ends nor stretches them.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_Condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Semaphore::~Semaphore()
{
    pthread_cond_destroy(&m_Condition);
    pthread_mutex_destroy(&m_Mutex);
}

void Semaphore::Signal()
{
    pthread_mutex_lock(&m_Mutex);
    if (m_Count < kMaximumCount)
    {
        ++m_Count;
        pthread_cond_signal(&m_Condition);
    }
    pthread_mutex_unlock(&m_Mutex);
}

void Semaphore::WaitForSignal()
{
    pthread_mutex_lock(&m_Mutex);
    while (m_Count == 0) // also absorbs spurious wake-ups
        pthread_cond_wait(&m_Condition, &m_Mutex);
    // Still under the mutex since the check, so two woken waiters cannot take the same count.
    --m_Count;
    pthread_mutex_unlock(&m_Mutex);
}

bool Semaphore::WaitForSignal(double seconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Zero or negative seconds just poll. With tv_nsec 700000000, 1.5 seconds gives 2200000000: 2
    // seconds carried, 200000000 left, as tv_nsec must stay below one billion.
    const long long nanoseconds =
        deadline.tv_nsec + static_cast<long long>((seconds > 0.0 ? seconds : 0.0) * 1e9);
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);

    pthread_mutex_lock(&m_Mutex);
    // The deadline is absolute, so repeated wake-ups do not lengthen the wait; a count that
    // arrives right at the timeout is still taken.
    while (m_Count == 0)
        if (pthread_cond_timedwait(&m_Condition, &m_Mutex, &deadline) != 0 && m_Count == 0)
        {
            pthread_mutex_unlock(&m_Mutex);
            return false;
        }
    --m_Count;
    pthread_mutex_unlock(&m_Mutex);
    return true;
}
