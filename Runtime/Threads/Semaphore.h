#pragma once
// A counting semaphore: starts at 0 and never counts above 256.

#include <pthread.h>

class Semaphore
{
public:
    enum
    {
        kMaximumCount = 256
    };

    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds one; a signal at the maximum count is lost.
    void Signal();
    // Waits without time limit until it can take one.
    void WaitForSignal();
    // Waits at most `seconds` to take one; false when the time ran out first.
    bool WaitForSignal(double seconds);

private:
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;
    int m_Count; // 0 .. kMaximumCount, guarded by m_Mutex
};
