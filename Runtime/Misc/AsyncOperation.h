#pragma once
// AsyncOperation: a reference-counted handle on loading work that completes later (a level load, an
// asset load out of a bundle, a bundle creation, an unloading of unused assets). Scripts hold one
// reference through the managed wrapper; a waiting coroutine registers a completion callback.
//
// PreloadManagerOperation: an operation the preload manager runs: Perform on the loading thread,
// then IntegrateMainThread on the main thread.
//
// Completion is published by writing progress 1.0, a full fence, then is-done, so a reader that sees
// is-done also sees the final progress.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>

class Object;

class AsyncOperation
{
public:
    typedef void DelayedCallback(Object* object, void* userData);
    typedef void CleanupCallback(void* userData);

    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // ---- virtual operations, in slot order ------------------------------------------------------------
    // The destructor is protected: the last Release deletes.
    virtual bool IsDone() const { return m_IsDone.load(std::memory_order_acquire); }
    virtual float GetProgress() const { return m_Progress.load(std::memory_order_acquire); }
    virtual int GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    virtual void SetPriority(int priority) { m_Priority.store(priority, std::memory_order_relaxed); }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Interlocked; either thread may hold and drop references.
    void Retain();
    // The call that brings the count to 0 deletes the operation.
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The behaviour running the waiting coroutine is kept by instance ID (0 for none).
    void SetCoroutineCallback(DelayedCallback* callback, Object* object, void* userData,
                              CleanupCallback* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Runs the callback when its object still resolves; the cleanup always runs; the callback is cleared.
    void InvokeCoroutineCallback();
    // The cleanup runs, the callback does not.
    void ClearCoroutineCallback();

protected:
    virtual ~AsyncOperation();

    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    // Progress 1.0, a full fence, then is-done.
    void MarkDone();

private:
    std::atomic<int> m_RefCount;
    DelayedCallback* m_CoroutineCallback;
    CleanupCallback* m_CoroutineCleanup;
    void* m_CoroutineData;
    int m_CoroutineObject; // instance ID of the behaviour; 0 for none
    std::atomic<int> m_Priority;
    std::atomic<bool> m_IsDone;
    std::atomic<float> m_Progress;
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    // ---- virtual operations added, in slot order ------------------------------------------------------
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, after Perform, once GetAllowSceneActivation allows it.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() { return true; }
    virtual bool MustCompleteNextFrame() { return false; }
    // Main thread, from a blocking wait only (nothing else runs there meanwhile), possibly while Perform
    // still runs: the part of the main-thread step that may go ahead of it. Nothing by default.
    virtual void IntegrateAheadOfPerform() {}

protected:
    ~PreloadManagerOperation() override = default;
};
