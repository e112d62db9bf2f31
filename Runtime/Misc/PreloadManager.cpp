#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/HookTables.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;

// The loading thread's stack; reading objects needs no deep recursion.
constexpr UInt32 kLoadingThreadStackSize = 524288;

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
    void IntegrateMainThread() override
    {
        UnloadUnusedAssets(true);
        MarkDone();
    }
};
} // namespace

PreloadManager::PreloadManager() : m_Current(nullptr), m_WaitingForIntegration(nullptr)
{
    m_Thread.SetName("ZeltaPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->Retain();
    if (m_Integrating && Thread::CurrentThreadIsMainThread())
    {
        m_HeldUntilNextFrame.push_back(operation);
        return;
    }
    m_Queue.push_back(operation);
    m_WorkQueued.Signal();
}

void PreloadManager::QueueHeldOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_HeldUntilNextFrame.empty())
        return;
    m_Queue.insert(m_Queue.end(), m_HeldUntilNextFrame.begin(), m_HeldUntilNextFrame.end());
    m_HeldUntilNextFrame.clear();
    m_WorkQueued.Signal();
}

size_t PreloadManager::ChooseNextOperation() const
{
    size_t chosen = 0;
    for (size_t i = 1; i < m_Queue.size(); ++i)
        if (m_Queue[i]->GetPriority() > m_Queue[chosen]->GetPriority())
            chosen = i;
    return chosen;
}

float PreloadManager::GetIntegrationTimeBudget(ThreadPriority priority)
{
    switch (priority)
    {
    case kLowPriority:
        return 0.002f;
    case kNormalPriority:
        return 0.010f;
    case kHighPriority:
        return 0.050f;
    default:
        return 0.004f;
    }
}

// ---- loading thread -----------------------------------------------------------------------------------

namespace
{
LoadingThreadHooks s_LoadingThreadHooks = {nullptr, nullptr};
ProceduralLoadingHooks s_ProceduralLoadingHooks = {nullptr, nullptr, nullptr};
} // namespace

void SetProceduralLoadingHooks(const ProceduralLoadingHooks& hooks)
{
    RecordHookTableMembers("ProceduralLoadingHooks", &hooks,
                           {HOOK_TABLE_MEMBER(beginBatch), HOOK_TABLE_MEMBER(waitForBatch),
                            HOOK_TABLE_MEMBER(updateWhileLoading)});
    s_ProceduralLoadingHooks = hooks;
}

const ProceduralLoadingHooks& GetProceduralLoadingHooks()
{
    return s_ProceduralLoadingHooks;
}

void SetLoadingThreadHooks(const LoadingThreadHooks& hooks)
{
    RecordHookTableMembers("LoadingThreadHooks", &hooks,
                           {HOOK_TABLE_MEMBER(attach), HOOK_TABLE_MEMBER(detach)});
    s_LoadingThreadHooks = hooks;
}

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    // Objects read here may call into scripts: the thread is known to the script runtime while it runs.
    const LoadingThreadHooks hooks = s_LoadingThreadHooks;
    if (hooks.attach != nullptr)
        hooks.attach();
    static_cast<PreloadManager*>(manager)->RunLoadingThread();
    if (hooks.detach != nullptr)
        hooks.detach();
    return nullptr;
}

void PreloadManager::RunLoadingThread()
{
    while (!m_Thread.IsQuitSignaled())
    {
        PreloadManagerOperation* operation = nullptr;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty())
            {
                const size_t chosen = ChooseNextOperation();
                operation = m_Queue[chosen];
                m_Queue.erase(m_Queue.begin() + ptrdiff_t(chosen));
                m_Current = operation;
            }
        }
        if (operation == nullptr)
        {
            m_WorkQueued.WaitForSignal(0.1);
            continue;
        }

        m_ProcessingMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // The main thread runs the operation's step and releases the semaphore once.
            m_WaitingForIntegration.store(operation, std::memory_order_release);
            m_LoadingProgress.Signal();
            m_IntegrationDone.WaitForSignal();
        }
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Finished.push_back(operation); // the queue's reference moves with it
            m_Current = nullptr;
        }
        m_ProcessingMutex.Unlock();
        m_LoadingProgress.Signal();
    }
}

// ---- main thread --------------------------------------------------------------------------------------

void PreloadManager::UpdatePreloadingSingleStep(bool stopping)
{
    // A stopping step never starts the thread: one that had just quit would come back with its quit
    // request cleared, run the queued work and keep the stop waiting for it forever.
    if (!stopping && !m_Thread.IsRunning())
    {
        bool hasWork;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            m_Thread.SetPriority(kBelowNormalPriority);
            m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, kLoadingThreadStackSize);
        }
    }

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadedObjects(GetIntegrationTimeBudget(m_Thread.GetPriority()));
    // A load waiting for its procedural materials needs their outputs uploaded here.
    if (s_ProceduralLoadingHooks.updateWhileLoading != nullptr)
        s_ProceduralLoadingHooks.updateWhileLoading();

    // While stopping, an operation held back from scene activation is put in place anyway: the loading
    // thread waits for it, and stopping waits for the thread.
    PreloadManagerOperation* waiting = m_WaitingForIntegration.load(std::memory_order_acquire);
    if (waiting != nullptr && (waiting->GetAllowSceneActivation() || stopping))
    {
        m_WaitingForIntegration.store(nullptr, std::memory_order_relaxed);
        m_Integrating = true;
        waiting->IntegrateMainThread();
        m_Integrating = false;
        m_IntegrationDone.Signal();
    }

    ProcessFinishedOperations();
}

void PreloadManager::ProcessFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        finished.swap(m_Finished);
    }
    // Callbacks may queue new work, so they run without the mutex.
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutineCallback();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading()
{
    // A frame starts here, unless this is a pump from inside an operation's main-thread step.
    if (!m_Integrating)
        QueueHeldOperations();
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    for (;;)
    {
        if (m_ProcessingMutex.TryLock())
        {
            m_ProcessingMutex.Unlock();
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_Current == nullptr && m_Queue.empty())
                return;
        }
        UpdatePreloadingSingleStep(false);
        IntegrateCurrentAhead();
        PersistentManager* persistentManager = GetPersistentManagerPtr();
        // Objects the loading thread is still reading cannot be integrated yet: looking again at once
        // would only contend for the lock it takes for each object.
        if (persistentManager == nullptr || !persistentManager->CanIntegrateThreadedObjectsNow())
            m_LoadingProgress.WaitForSignal(0.02);
    }
}

void PreloadManager::IntegrateCurrentAhead()
{
    PreloadManagerOperation* current = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        current = m_Current;
        if (current != nullptr)
            current->Retain();
    }
    if (current == nullptr)
        return;
    // Counted as the operation's main-thread step: its loading thread holds the processing mutex until
    // the step is over, so LockPreloading from inside may not wait for it.
    const bool wasIntegrating = m_Integrating;
    m_Integrating = true;
    current->IntegrateAheadOfPerform();
    m_Integrating = wasIntegrating;
    current->Release();
}

void PreloadManager::LockPreloading()
{
    // Inside an operation's main-thread step the loading thread is parked until the step ends, and it
    // holds the processing mutex meanwhile: waiting for that mutex would never end.
    if (m_Integrating)
    {
        ++m_LocksWhileIntegrating;
        return;
    }
    while (!m_ProcessingMutex.TryLock())
    {
        UpdatePreloadingSingleStep(false);
        Thread::Sleep(0.004);
    }
}

void PreloadManager::UnlockPreloading()
{
    if (m_LocksWhileIntegrating > 0)
    {
        --m_LocksWhileIntegrating;
        return;
    }
    m_ProcessingMutex.Unlock();
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (m_ProcessingMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty() || !m_HeldUntilNextFrame.empty();
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    while (m_Thread.IsRunning())
    {
        UpdatePreloadingSingleStep(true);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(true);
    ProcessFinishedOperations();

    std::vector<PreloadManagerOperation*> dropped;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        dropped.swap(m_Queue);
        dropped.insert(dropped.end(), m_HeldUntilNextFrame.begin(), m_HeldUntilNextFrame.end());
        m_HeldUntilNextFrame.clear();
        m_Finished.clear();
    }
    for (PreloadManagerOperation* operation : dropped)
    {
        operation->ClearCoroutineCallback();
        operation->Release();
    }
}

// ---- the instance -------------------------------------------------------------------------------------

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void DeletePreloadManager()
{
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

AsyncOperation* QueueUnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
