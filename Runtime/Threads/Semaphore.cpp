#include "Runtime/Threads/Semaphore.h"

Semaphore::Semaphore() : m_Count(0)
{
    pthread_mutex_init(&m_Mutex, nullptr);
    pthread_cond_init(&m_Condition, nullptr);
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
    --m_Count;
    pthread_mutex_unlock(&m_Mutex);
}
