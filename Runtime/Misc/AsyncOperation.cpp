/*
 * Keeps the reference count, the completion callback and the done state of an asynchronous
 * operation. The count and the completion fields are atomic, so threads may share references and
 * poll for completion, but the callback fields are plain, so calls that set, run or clear the
 * callback must not overlap.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/PPtr.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr), m_CoroutineData(nullptr),
      m_CoroutineObject(0), m_Priority(0), m_IsDone(false), m_Progress(0.0f)
{
}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Retain()
{
    // Relaxed is enough: the caller already holds a reference, so the count cannot reach 0
    // meanwhile.
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void AsyncOperation::Release()
{
    // acq_rel: whatever the other holders wrote happens before the deleting thread's destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(DelayedCallback* callback, Object* object, void* userData,
                                          CleanupCallback* cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineObject = object != nullptr ? object->GetInstanceID() : 0;
    m_CoroutineData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutineCallback()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // The behaviour may have been destroyed while the operation ran.
    Object* object = PPtrToObject(m_CoroutineObject);
    if (object != nullptr)
        m_CoroutineCallback(object, m_CoroutineData);
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineData);
    // Clearing the pointer turns a later Invoke or Clear call into a no-op, so the cleanup does
    // not run twice on the same data.
    m_CoroutineCallback = nullptr;
}

void AsyncOperation::ClearCoroutineCallback()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineData);
    m_CoroutineCallback = nullptr;
}

void AsyncOperation::MarkDone()
{
    m_Progress.store(1.0f, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_IsDone.store(true, std::memory_order_release);
}
