// Instance IDs: the object lock, the run-time ID counter, the instance-ID table with its lookups and
// searches, and the low-level deletion paths.
#include "Runtime/BaseClasses/InstanceIDMap.h"

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/KeptHandle.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <algorithm>
#include <atomic>

InstanceIdToObjectPtrHashMap::InstanceIdToObjectPtrHashMap() : DenseHashMap(kMemSTL)
{
    set_empty_key(kEmptyKey);
    set_deleted_key(kDeletedKey);
    // The smallest element count whose table has kInitialBucketCount buckets is half of them minus one.
    resize(kInitialBucketCount / 2 - 1);
}

// ==== the object lock and the counter ====================================================================

namespace
{
// Built before main, between the object system's tables and the "EventManager" pool.
Mutex s_ObjectCreationLock __attribute__((init_priority(kStartupPairObjectTables + 5)));

// Run-time IDs: subtract 2, then hand out, so the first is -12. Changed only under the lock.
SInt32 s_LowestInstanceID = -10;

InstanceIdToObjectPtrHashMap* s_IDToPointer = nullptr;
Object::DestroyedCallbackFunction* s_ObjectDestroyedCallback = nullptr;

// Removals happen under the lock, possibly on the loading thread; kept handles read the count unlocked.
std::atomic<UInt32> s_TableRemovals{0};
} // namespace

UInt32 GetInstanceIDTableRemovalCount()
{
    return s_TableRemovals.load(std::memory_order_acquire);
}

void LockObjectCreation()
{
    s_ObjectCreationLock.Lock();
}

void UnlockObjectCreation()
{
    s_ObjectCreationLock.Unlock();
}

void Object::DoneLoadingManagers()
{
    Mutex::AutoLock lock(s_ObjectCreationLock);
    if (s_LowestInstanceID >= -9999)
        s_LowestInstanceID = -10000;
}

InstanceIdToObjectPtrHashMap* Object::GetIDToPointerMapInternal()
{
    return s_IDToPointer;
}

// Called by InitializeAllClasses and CleanupAllClasses (ClassRegistry.cpp).
void CreateInstanceIDTableIfNeeded()
{
    if (s_IDToPointer == nullptr)
        s_IDToPointer = ENGINE_NEW(InstanceIdToObjectPtrHashMap, kMemBaseObject)();
}

void DestroyInstanceIDTable()
{
    s_TableRemovals.fetch_add(1, std::memory_order_release);
    ENGINE_DELETE(s_IDToPointer, kMemBaseObject);
}

void Object::RegisterDestroyedCallback(DestroyedCallbackFunction* callback)
{
    s_ObjectDestroyedCallback = callback;
}

// ==== allocation and registration ========================================================================

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    Mutex::AutoLock lock(s_ObjectCreationLock);
    return AllocateAndAssignInstanceIDNoLock(object);
}

Object* Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    s_LowestInstanceID -= 2;
    object->SetInstanceID(s_LowestInstanceID);
    object->CalculateCachedClassID();
    InsertObjectInMap(object);
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(s_ObjectCreationLock);
    InsertObjectInMap(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    object->CalculateCachedClassID();
    InsertObjectInMap(object);
}

void Object::InsertObjectInMap(Object* object)
{
    // Before InitializeAllClasses there is no table: the object keeps its ID but cannot be found.
    if (s_IDToPointer != nullptr)
        s_IDToPointer->insert(std::make_pair(SInt32(object->GetInstanceID()), object));
}

// ==== lookups ============================================================================================

Object* Object::IDToPointer(int instanceID)
{
    return s_IDToPointer != nullptr ? s_IDToPointer->Lookup(instanceID) : nullptr;
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    Mutex::AutoLock lock(s_ObjectCreationLock);
    return IDToPointer(instanceID);
}

void Object::CheckInstanceIDsLoaded(SInt32* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (IDToPointer(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

namespace
{
// Calls visit(object) for every registered object whose cached class ID derives from classID, in
// bucket order; classes outside the derivation matrix match nothing.
template <typename Visit> int ForEachObjectDerivedFrom(int classID, Visit visit)
{
    const unsigned maximum = Object::GetMaximumClassID();
    if (s_IDToPointer == nullptr || unsigned(classID) >= maximum)
        return 0;
    int count = 0;
    for (InstanceIdToObjectPtrHashMap::const_iterator it = s_IDToPointer->begin(); it != s_IDToPointer->end();
         ++it)
    {
        Object* object = it->second;
        if (object == nullptr || unsigned(object->GetClassID()) >= maximum ||
            !Object::IsDerivedFromClassID(object->GetClassID(), classID))
            continue;
        visit(object);
        ++count;
    }
    return count;
}

bool LessInstanceID(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}
} // namespace

namespace
{
template <typename Container> int CollectObjectsOfType(int classID, Container* output, bool sorted)
{
    const int count = ForEachObjectDerivedFrom(classID,
                                               [output](Object* object)
                                               {
                                                   if (output != nullptr)
                                                       output->push_back(object);
                                               });
    if (output != nullptr && sorted)
        std::sort(output->begin(), output->end(), LessInstanceID);
    return count;
}
} // namespace

int Object::FindObjectsOfType(int classID, dynamic_array<Object*>* output, bool sorted)
{
    return CollectObjectsOfType(classID, output, sorted);
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* output, bool sorted)
{
    return CollectObjectsOfType(classID, output, sorted);
}

int Object::FindAllDerivedObjects(int classID, std::vector<SInt32>* instanceIDs, bool sorted)
{
    const int count = ForEachObjectDerivedFrom(classID,
                                               [instanceIDs](Object* object)
                                               {
                                                   if (instanceIDs != nullptr)
                                                       instanceIDs->push_back(object->GetInstanceID());
                                               });
    if (instanceIDs != nullptr && sorted)
        std::sort(instanceIDs->begin(), instanceIDs->end());
    return count;
}

// ==== deletion ===========================================================================================

// The deletion steps, with access to the protected destructor.
class ObjectDeletion
{
public:
    // Unregister, destructor, free with the object's own label. The caller holds the lock or needs none.
    static void DeleteUnlocked(Object* object)
    {
        object->UnregisterForDeletion();
        const MemLabelId label = object->GetMemoryLabel();
        object->~Object();
        free_alloc_internal(object, label);
    }
};

void Object::UnregisterForDeletion()
{
    if (m_EventIndex != nullptr)
    {
        InvokeEvent(kWillDestroyEvent);
        FreeEventList();
    }
    if (s_IDToPointer != nullptr)
    {
        s_IDToPointer->erase(m_InstanceID);
        s_TableRemovals.fetch_add(1, std::memory_order_release);
    }
    if (s_ObjectDestroyedCallback != nullptr)
        s_ObjectDestroyedCallback(m_InstanceID);
    m_InstanceID = 0;
}

namespace
{
// Unties a persistent object from its file; without a persistent manager only the bit is cleared.
void MakeUnpersistent(Object* object, int mode)
{
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    if (hooks.makeObjectUnpersistent != nullptr)
        hooks.makeObjectUnpersistent(object->GetInstanceID(), mode);
    object->SetIsPersistent(false);
}
} // namespace

void DeleteObjectInternal(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        MakeUnpersistent(object, 1);
    Mutex::AutoLock lock(s_ObjectCreationLock);
    ObjectDeletion::DeleteUnlocked(object);
}

void DeleteObjectInternalNoLock(Object* object)
{
    if (object != nullptr)
        ObjectDeletion::DeleteUnlocked(object);
}

void DestroySingleObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(s_ObjectCreationLock);
    ObjectDeletion::DeleteUnlocked(object);
}

void DeleteObjectWithInstanceID(int instanceID)
{
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    if (hooks.makeObjectUnpersistent != nullptr)
        hooks.makeObjectUnpersistent(instanceID, 0);
    Mutex::AutoLock lock(s_ObjectCreationLock);
    if (Object* object = Object::IDToPointer(instanceID))
        ObjectDeletion::DeleteUnlocked(object);
}

void DeleteObjectsWithInstanceIDs(const SInt32* instanceIDs, int count)
{
    Mutex::AutoLock lock(s_ObjectCreationLock);
    for (int i = 0; i < count; ++i)
        if (Object* object = Object::IDToPointer(instanceIDs[i]))
            ObjectDeletion::DeleteUnlocked(object);
}
