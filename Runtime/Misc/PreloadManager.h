#pragma once
// PreloadManager: runs queued loading operations one after another on its own thread,
// "ZeltaPreload", and hands each back to the main thread, which integrates what was read (a few
// objects per frame under a time budget) and then completes the operation.
//
// Threads: the loading thread takes the next operation (highest priority first, among equal
// priorities the earliest queued), holds the processing mutex while it performs and finishes it, and
// blocks on the semaphore while the main thread runs the operation's main-thread step. Queue,
// finished list, held work and current operation are guarded by the queue mutex. The main thread's per-frame
// step is UpdatePreloading.
//
// Lock order: processing mutex, then queue mutex; neither is held while an operation's Perform takes
// the persistent manager's locks except the processing mutex (which the main thread only try-locks).

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <vector>

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager(); // stops the thread first
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes one reference for the queue. Work queued on the main thread during an operation's
    // main-thread step (a level's teardown, its awakes, OnLevelWasLoaded) is held until the next frame's
    // UpdatePreloading: a load asked for by every load would otherwise keep a blocking wait going for good.
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame from the player loop (and from anything that must pump loading). Blocks until
    // everything is done when any queued or running operation must complete next frame.
    void UpdatePreloading();
    // Pumps on the main thread until nothing is queued, running or waiting.
    void WaitForAllAsyncOperationsToComplete();
    // Holds the loading thread off between operations (pumping while it is busy).
    void LockPreloading();
    void UnlockPreloading();

    // The loading thread's priority; it decides the per-frame integration budget.
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }

    // Signals the thread to quit, pumps until it has, and drops queued work without running it.
    void Stop();

    // The loading thread is inside an operation, or one is current or queued (the player's
    // is-loading-level query).
    bool IsLoadingOrQueued();

    // One main-thread step (see the .cpp).
    void UpdatePreloadingSingleStep(bool stopping);

    // Wakes a main thread blocked in WaitForAllAsyncOperationsToComplete (an operation has work for it).
    void WakeWaitingMainThread() { m_LoadingProgress.Signal(); }

    // Seconds of integration per frame for a loading-thread priority.
    static float GetIntegrationTimeBudget(ThreadPriority priority);

private:
    static void* LoadingThreadEntry(void* manager);
    void RunLoadingThread();
    // Under the queue mutex: index of the first operation whose priority is above all earlier ones.
    size_t ChooseNextOperation() const;
    void ProcessFinishedOperations();
    // Moves the work held since the last frame into the queue.
    void QueueHeldOperations();
    // The current operation's main-thread work that may go ahead of its Perform (a blocking wait's).
    void IntegrateCurrentAhead();

    Thread m_Thread;
    Semaphore m_IntegrationDone; // released once by the main thread after an operation's main-thread step
    // Wake-ups in place of fixed sleeps: the idle loading thread is woken by queued work, a waiting main
    // thread by an operation published for integration or finished. Both still look again at the end
    // of their old sleep.
    Semaphore m_WorkQueued;
    Semaphore m_LoadingProgress;
    Mutex m_QueueMutex;
    Mutex m_ProcessingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;                 // one reference each, in queue order
    std::vector<PreloadManagerOperation*> m_Finished;              // one reference each, awaiting callbacks
    std::vector<PreloadManagerOperation*> m_HeldUntilNextFrame;    // one reference each, queued next frame
    PreloadManagerOperation* m_Current;                            // under m_QueueMutex
    std::atomic<PreloadManagerOperation*> m_WaitingForIntegration; // written by the thread, taken by main
    bool m_Integrating = false;      // main thread: inside an operation's main-thread step
    int m_LocksWhileIntegrating = 0; // main thread: LockPreloading calls made inside that step
};

// What the loading thread does around its run: the script runtime attaches it (and detaches it at the
// end) when it is started. Null members do nothing.
struct LoadingThreadHooks
{
    void (*attach)();
    void (*detach)();
};
void SetLoadingThreadHooks(const LoadingThreadHooks& hooks);

// The procedural materials' part in loading: every level or bundle load opens a batch when its work
// starts, and the loading thread waits before the load ends until the batch's materials are linked and
// generated; meanwhile each main-thread step of the preload manager advances their work. The substance
// system installs them; null members do nothing.
struct ProgressInfo;
struct ProceduralLoadingHooks
{
    void (*beginBatch)();
    void (*waitForBatch)(ProgressInfo* progress);
    void (*updateWhileLoading)();
};
void SetProceduralLoadingHooks(const ProceduralLoadingHooks& hooks);
const ProceduralLoadingHooks& GetProceduralLoadingHooks();

// Created on first use (its thread starts with the first queued work).
PreloadManager& GetPreloadManager();
// No effect when the manager was never created.
void StopPreloadManager();
void DeletePreloadManager();

// An operation whose main-thread step unloads unused assets (the script's Resources request). The
// caller gets the creator's reference.
AsyncOperation* QueueUnloadUnusedAssets();
