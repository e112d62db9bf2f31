// PersistentManager, threaded half: reading objects off the main thread into the activation queue and
// integrating them on the main thread.
//
// An object read off the main thread is produced with creation mode 1: fully read and woken with
// AwakeFromLoadThreaded, but not in the instance-ID table, so nothing but the persistent manager can
// reach it until the main thread registers it and calls AwakeFromLoad with mode 3.
//
// Sections:  [queue entries]  [loading thread]  [main thread]
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>

namespace
{
// The largest of the first count identifiers, 0 when none is positive.
SInt32 LargestIdentifier(const std::vector<SInt32>& identifiers, int count)
{
    SInt32 largest = 0;
    for (int i = 0; i < std::min(count, int(identifiers.size())); ++i)
        largest = std::max(largest, identifiers[i]);
    return largest;
}

void StepProgress(ProgressInfo* progress)
{
    if (progress != nullptr)
        progress->Step();
}
} // namespace

// ==== [queue entries] =================================================================================
ThreadActivationEntry* PersistentManager::CreateThreadActivationEntry(int instanceID, bool onlyOnce)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    if (!m_LoadingSet->insert(std::make_pair(instanceID, true)).second && onlyOnce)
        return nullptr;
    ThreadActivationEntry& entry = m_ActivationQueue->emplace_back();
    entry.instanceID = instanceID;
    // List nodes never move, and the main thread removes an entry only once it is completed.
    return &entry;
}

void PersistentManager::ClearLoadingSet()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_LoadingSet->clear();
}

void PersistentManager::ReserveLoadingSet(int count)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_LoadingSet->resize(m_LoadingSet->size() + size_t(std::max(count, 0)));
}

bool PersistentManager::IsThreadLoadedOrLoading(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    if (m_LoadingSet->find(instanceID) != m_LoadingSet->end())
        return true;
    return std::any_of(m_ActivationQueue->begin(), m_ActivationQueue->end(),
                       [instanceID](const ThreadActivationEntry& entry)
                       { return entry.instanceID == instanceID; });
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return !m_ActivationQueue->empty();
}

bool PersistentManager::CanIntegrateThreadedObjectsNow()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_AllowIntegration && !m_ActivationQueue->empty();
}

void PersistentManager::ZeroLoadedInstanceIDs(SInt32* instanceIDs, int count)
{
    // Both looks under the integration mutex, so an object the main thread integrates meanwhile is seen
    // in the one or the other.
    Mutex::AutoLock lock(m_IntegrationMutex);
    std::set<SInt32> queued;
    for (const ThreadActivationEntry& entry : *m_ActivationQueue)
        queued.insert(entry.instanceID);
    for (int i = 0; i < count; ++i)
        if (queued.count(instanceIDs[i]) != 0)
            instanceIDs[i] = 0;
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

// ==== [loading thread] ================================================================================
Object* PersistentManager::ReadObjectThreaded(SerializedFile& file,
                                              const SerializedObjectIdentifier& identifier, int instanceID,
                                              bool isPersistent, bool onlyOnce)
{
    ThreadActivationEntry* entry = CreateThreadActivationEntry(instanceID, onlyOnce);
    if (entry == nullptr)
        return nullptr;
    Object* object = nullptr;
    file.ReadObject(identifier.localIdentifierInFile, instanceID, kCreateObjectFromNonMainThread,
                    isPersistent, nullptr, nullptr, &object);
    // Written under the loading mutex, which every reader of an entry not yet completed holds (LoadObject);
    // the main thread reads the object only once the entry is completed, which the release below
    // publishes. No integration-mutex lock per object for either: the entry's last write is that store,
    // and an entry is removed only once it reads as completed.
    entry->object = object;
    if (object != nullptr)
    {
        entry->classID = object->GetClassID();
        object->AwakeFromLoadThreaded();
    }
    entry->completed.store(true, std::memory_order_release);
    return object;
}

Object* PersistentManager::LoadObject(int instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        for (const ThreadActivationEntry& entry : *m_ActivationQueue)
        {
            if (entry.instanceID != instanceID)
                continue;
            if (entry.object != nullptr)
                return entry.object;
            break;
        }
        // The main thread takes an object out of the queue and registers it under this mutex: one that
        // left the queue after the caller looked in the instance-ID table is found there, never read twice.
        if (Object* object = Object::IDToPointerThreadSafe(instanceID))
            return object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    PushActiveNameSpace(identifier.serializedFileIndex);
    Object* object =
        ReadObjectThreaded(*file, identifier, instanceID, !m_Remapper->IsInPreallocatedRange(instanceID));
    PopActiveNameSpace();
    return object;
}

void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count, ProgressInfo* progress)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_LoadingMutex);
    std::vector<SInt32> toLoad(instanceIDs, instanceIDs + count);
    ZeroLoadedInstanceIDs(toLoad.data(), count);
    for (SInt32 instanceID : toLoad)
    {
        SerializedObjectIdentifier identifier;
        SerializedFile* file = nullptr;
        if (instanceID != 0)
            file = FileOfInstanceID(instanceID, identifier);
        if (file != nullptr)
        {
            PushActiveNameSpace(identifier.serializedFileIndex);
            ReadObjectThreaded(*file, identifier, instanceID, true, true);
            PopActiveNameSpace();
        }
        StepProgress(progress);
    }
    ClearLoadingSet();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path,
                                                  std::vector<SInt32>* localIdentifiers,
                                                  std::vector<SInt32>* instanceIDs, int count,
                                                  bool preallocate, ProgressInfo* progress)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, true);
    SerializedFile* file = index == -1 ? nullptr : GetSerializedFileAtIndex(index);
    if (file == nullptr)
        return 1;

    std::vector<SInt32> ownIdentifiers, ownIDs;
    std::vector<SInt32>& identifiers = localIdentifiers != nullptr ? *localIdentifiers : ownIdentifiers;
    std::vector<SInt32>& ids = instanceIDs != nullptr ? *instanceIDs : ownIDs;
    if (count == -1)
    {
        identifiers.clear();
        file->GetAllFileIDs(&identifiers);
        count = int(identifiers.size());
        if (progress != nullptr)
            progress->total += float(count);
    }
    count = std::clamp(count, 0, int(identifiers.size()));
    ids.assign(size_t(count), 0);

    if (preallocate)
    {
        if (!FitsPreallocatedRange(identifiers, count))
        {
            ErrorString(Format("Failed to read file '%s' because it is corrupted.", path.c_str()));
            return 1;
        }
        m_Remapper->PreallocateRange(index, LargestIdentifier(identifiers, count));
    }
    // Inside the range the IDs come from arithmetic (identifiers below 1 get none).
    for (int i = 0; i < count; ++i)
        ids[i] = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{index, identifiers[i]});
    if (!preallocate)
        ZeroLoadedInstanceIDs(ids.data(), count);

    ReserveLoadingSet(count);
    PushActiveNameSpace(index);
    for (int i = 0; i < count; ++i)
    {
        if (ids[i] != 0)
            ReadObjectThreaded(*file, SerializedObjectIdentifier{index, identifiers[i]}, ids[i],
                               !preallocate, true);
        StepProgress(progress);
    }
    PopActiveNameSpace();
    ClearLoadingSet();
    if (preallocate)
        m_Remapper->ClearPreallocatedRange();
    return 0;
}

bool PersistentManager::FitsPreallocatedRange(const std::vector<SInt32>& localIdentifiers, int count) const
{
    // The range must stay within positive instance IDs, or it would run into run-time objects.
    return SInt64(m_Remapper->GetHighestInstanceID()) + 2 +
               2 * SInt64(LargestIdentifier(localIdentifiers, count)) <=
           SInt64(INT_MAX);
}

void PersistentManager::AllowIntegrationAndWait()
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_AllowIntegration = true;
    }
    // The main thread wakes this thread when it empties the queue; the queue is looked at again after
    // at most 0.1 s all the same.
    while (HasThreadedObjectsToIntegrate())
        m_ActivationQueueEmptied.WaitForSignal(0.1);
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_AllowIntegration = false;
}

// ==== [main thread] ===================================================================================
Object* PersistentManager::TakeThreadedObject(int instanceID, bool& queued)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = std::find_if(m_ActivationQueue->begin(), m_ActivationQueue->end(),
                              [instanceID](const ThreadActivationEntry& entry)
                              { return entry.instanceID == instanceID; });
    queued = found != m_ActivationQueue->end();
    if (!queued)
        return nullptr;
    if (!found->completed.load(std::memory_order_acquire))
    {
        ErrorString(
            "Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    Object* object = found->object;
    m_ActivationQueue->erase(found);
    SignalIfActivationQueueEmptied();
    if (object != nullptr)
        Object::RegisterInstanceID(object);
    return object;
}

Object* PersistentManager::ActivateThreadedObject(int instanceID)
{
    bool queued = false;
    Object* object = TakeThreadedObject(instanceID, queued);
    if (object != nullptr)
        AwakeObjectFromLoad(*object, kDidLoadThreaded);
    return object;
}

void PersistentManager::IntegrateThreadedObjects(float timeBudget)
{
    // Never waits: the loading thread may hold the mutex for a while.
    if (!m_IntegrationMutex.TryLock())
        return;
    if (!m_AllowIntegration || m_ActivationQueue->empty())
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        ThreadActivationEntry& front = m_ActivationQueue->front();
        if (!front.completed.load(std::memory_order_acquire))
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        Object* object = front.object;
        m_ActivationQueue->pop_front();
        SignalIfActivationQueueEmptied();
        if (object != nullptr)
            Object::RegisterInstanceID(object);
        // The awake may load further objects: no persistent-manager lock is held while it runs.
        m_IntegrationMutex.Unlock();
        if (object != nullptr)
            AwakeObjectFromLoad(*object, kDidLoadThreaded);
        if (!m_IntegrationMutex.TryLock())
            return;
        if (!m_AllowIntegration)
            break;
        if (m_ActivationQueue->empty() || GetTimeSinceStartup() - start > double(timeBudget))
            break;
    }
    m_IntegrationMutex.Unlock();
}

void PersistentManager::CopyActivationQueue(AwakeFromLoadQueue& awakeQueue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    awakeQueue.Reserve(int(m_ActivationQueue->size()));
    bool moved = false;
    for (auto i = m_ActivationQueue->begin(); i != m_ActivationQueue->end();)
    {
        // An entry still being read belongs to its reading thread until completed: it stays queued.
        if (!i->completed.load(std::memory_order_acquire))
        {
            ++i;
            continue;
        }
        if (i->object != nullptr)
            awakeQueue.Add({i->object, i->instanceID, i->classID});
        i = m_ActivationQueue->erase(i);
        moved = true;
    }
    if (moved)
        SignalIfActivationQueueEmptied();
}

void PersistentManager::SignalIfActivationQueueEmptied()
{
    if (m_ActivationQueue->empty())
        m_ActivationQueueEmptied.Signal();
}

void PersistentManager::AwakeQueueObjects(AwakeFromLoadQueue& awakeQueue)
{
    CheckLoadedHierarchies(awakeQueue);
    awakeQueue.AwakeFromLoadAll(kDidLoadThreaded);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue awakeQueue(kMemDynamicArray);
    {
        // Leaving the queue and entering the instance-ID table is one step for the loading thread, which
        // looks in both under this mutex: otherwise it could read an object again in between.
        Mutex::AutoLock lock(m_IntegrationMutex);
        CopyActivationQueue(awakeQueue);
        awakeQueue.RegisterObjectInstanceIDs();
    }
    AwakeQueueObjects(awakeQueue);
}
