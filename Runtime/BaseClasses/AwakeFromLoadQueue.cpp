/*
 * Gathers loaded objects in six buckets by class and wakes them one bucket after another, so that
 * whole groups of classes are awake before the next begins. Items are added first, their IDs can
 * then be registered together under the creation lock, and waking comes last. Waking finds each
 * object again by its instance ID instead of trusting the queued pointer, because an earlier awake
 * may have destroyed it. Scripts can also be ordered through a hook that other code installs.
 */
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>

namespace
{
AwakeFromLoadQueue::ScriptExecutionOrderFunction* s_ScriptExecutionOrder = nullptr;

// A negative ID turns into a huge unsigned number, so one comparison rejects both ends of the
// range before the class lookup.
bool DerivesFrom(int classID, int baseClassID)
{
    const unsigned maximum = Object::GetMaximumClassID();
    return unsigned(classID) < maximum && unsigned(baseClassID) < maximum &&
           Object::IsDerivedFromClassID(classID, baseClassID);
}

// Objects that are gone, objects that are no scripts, and all scripts while no hook is installed
// count as order 0.
int GetScriptExecutionOrder(int instanceID)
{
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr || s_ScriptExecutionOrder == nullptr ||
        !DerivesFrom(object->GetClassID(), ClassID(MonoBehaviour)))
        return 0;
    return s_ScriptExecutionOrder(*object);
}

bool ByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
{
    return a.instanceID < b.instanceID;
}
} // namespace

// The buckets are made in place: every activation pass makes a queue, and a deactivation never fills it.
AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
    : m_Buckets{dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
                dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label)}
{
    static_assert(kMaxQueues == 6, "one initializer per bucket");
}

int AwakeFromLoadQueue::DetermineBucket(int classID)
{
    // The exact classes are tested before the base classes: a MonoBehaviour or Rigidbody is a
    // Component too and would otherwise land in the general bucket.
    if (classID == ClassID(MonoBehaviour))
        return kMonoBehaviourQueue;
    if (classID == ClassID(TerrainData))
        return kTerrainsQueue;
    if (classID == ClassID(Rigidbody))
        return kRigidbodyQueue;
    if (classID == ClassID(GameObject) || DerivesFrom(classID, ClassID(Component)))
        return kGameObjectAndComponentQueue;
    if (DerivesFrom(classID, ClassID(GameManager)))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode)
{
    // Data from disk may hold values out of range, so it is put right before AwakeFromLoad uses
    // it.
    if (mode == kDidLoadFromDisk || mode == kDidLoadThreaded)
        object.CheckConsistency();
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    Add({&object, object.GetInstanceID(), object.GetClassID()});
}

void AwakeFromLoadQueue::Add(const Item& item)
{
    m_Buckets[DetermineBucket(item.classID)].push_back(item);
}

void AwakeFromLoadQueue::Reserve(int count)
{
    // How the objects split by class is not known yet, so each of these buckets gets room for the
    // full count. Bucket 0 is left to grow as needed.
    for (int bucket = 1; bucket < kMaxQueues; ++bucket)
        m_Buckets[bucket].reserve(count);
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    // Held over both the resize and the inserts, since RegisterInstanceIDNoLock takes no lock
    // itself.
    LockObjectCreation();
    // Room for the whole level at once: the table is rebuilt once rather than at every doubling.
    if (InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMapInternal())
    {
        size_t count = 0;
        for (const dynamic_array<Item>& bucket : m_Buckets)
            count += bucket.size();
        table->resize(table->size() + count);
    }
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        for (Item& item : bucket)
            Object::RegisterInstanceIDNoLock(item.object);
    }
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::WakeBucket(int bucket, AwakeFromLoadMode mode)
{
    dynamic_array<Item>& items = m_Buckets[bucket];
    // The index and the size read anew each round keep the loop valid even if an awake call adds
    // to this bucket.
    for (size_t i = 0; i < items.size(); ++i)
    {
        Object* object = Object::IDToPointer(items[i].instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(items[i].instanceID);
        if (object != nullptr)
            AwakeObjectFromLoad(*object, mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoadBucket(int bucket, AwakeFromLoadMode mode)
{
    // A file's objects are queued in table order, which is their instance-ID order as well: a level's
    // buckets usually come sorted and need only the check.
    dynamic_array<Item>& items = m_Buckets[bucket];
    if (!std::is_sorted(items.begin(), items.end(), ByInstanceID))
        std::sort(items.begin(), items.end(), ByInstanceID);
    WakeBucket(bucket, mode);
}

void AwakeFromLoadQueue::AwakeFromLoadAll(AwakeFromLoadMode mode)
{
    for (int bucket = 0; bucket < kMaxQueues; ++bucket)
        AwakeFromLoadBucket(bucket, mode);
}

void AwakeFromLoadQueue::AwakeFromLoadInScriptOrder(AwakeFromLoadMode mode)
{
    // These buckets are woken in the order they were queued, without the sort by instance ID.
    for (int bucket = 0; bucket < kMonoBehaviourQueue; ++bucket)
        WakeBucket(bucket, mode);

    // The orders are looked up once, before sorting.
    dynamic_array<Item>& scripts = m_Buckets[kMonoBehaviourQueue];
    struct Keyed
    {
        int order;
        Item item;
    };
    dynamic_array<Keyed> keyed(kMemDynamicArrayTemp);
    keyed.reserve(scripts.size());
    for (const Item& item : scripts)
        keyed.push_back({GetScriptExecutionOrder(item.instanceID), item});
    // Equal orders go by falling instance ID, the reverse of ByInstanceID. Scripts 10, 12 and 14
    // with orders 0, 0 and 5 wake as 12, 10, 14.
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b)
              { return a.order != b.order ? a.order < b.order : a.item.instanceID > b.item.instanceID; });
    for (size_t i = 0; i < keyed.size(); ++i)
        scripts[i] = keyed[i].item;
    WakeBucket(kMonoBehaviourQueue, mode);
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    for (const dynamic_array<Item>& bucket : m_Buckets)
        if (!bucket.empty())
            return false;
    return true;
}

void AwakeFromLoadQueue::Clear()
{
    // Gives the memory back as well, so an earlier Reserve is lost.
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.clear_dealloc();
}

// Null removes the hook, and every script counts as order 0 again.
void AwakeFromLoadQueue::SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction* function)
{
    RecordHookTableInstalled("AwakeFromLoadQueue::ScriptExecutionOrderFunction", function != nullptr);
    s_ScriptExecutionOrder = function;
}
