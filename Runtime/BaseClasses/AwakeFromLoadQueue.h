#pragma once
// AwakeFromLoadQueue: wakes a batch of objects that were loaded, instantiated or activated together
// in an order that lets each find its dependencies ready: managers, assets, rigid bodies, game
// objects and components, terrain data, and script behaviours last.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

// Wakes one object. One that was just read from a file (kDidLoadFromDisk, kDidLoadThreaded) first
// repairs what its stored data may break (CheckConsistency), so that its awake and everything after
// it see valid data; objects made or woken otherwise are consistent already.
void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode);

class AwakeFromLoadQueue
{
public:
    // The buckets, woken in this order.
    enum
    {
        kManagersQueue = 0,               // classes derived from GameManager
        kAssetQueue = 1,                  // everything else
        kRigidbodyQueue = 2,              // Rigidbody exactly
        kGameObjectAndComponentQueue = 3, // GameObject and every component class
        kTerrainsQueue = 4,               // TerrainData exactly
        kMonoBehaviourQueue = 5,          // MonoBehaviour exactly
        kMaxQueues = 6
    };

    struct Item
    {
        Object* object;
        SInt32 instanceID;
        SInt32 classID;
    };

    explicit AwakeFromLoadQueue(MemLabelId label = kMemDynamicArray);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Appends {object, its instance ID, its class ID} to its bucket.
    void Add(Object& object);
    // The same for an item whose instance and class IDs the caller already has.
    void Add(const Item& item);
    // Buckets 1 to 5 get room for at least count items.
    void Reserve(int count);
    // Enters every queued object in the instance-ID table under one hold of the object lock.
    void RegisterObjectInstanceIDs();

    // Every bucket in order, each sorted by ascending instance ID.
    void AwakeFromLoadAll(AwakeFromLoadMode mode);
    // Buckets 0 to 4 in queue order; script behaviours by execution order (lower first; equal orders
    // by descending instance ID).
    void AwakeFromLoadInScriptOrder(AwakeFromLoadMode mode);
    // One bucket sorted by instance ID and woken.
    void AwakeFromLoadBucket(int bucket, AwakeFromLoadMode mode);

    bool IsEmpty() const;
    // Both give the storage back: a queue sized for a level's objects lives on in its load operation,
    // which a script's handle keeps until the managed runtime finalizes it, often many loads later.
    void ClearBucket(int bucket) { m_Buckets[bucket].clear_dealloc(); }
    void Clear();

    int GetBucketSize(int bucket) const { return int(m_Buckets[bucket].size()); }
    const Item& GetItem(int bucket, int index) const { return m_Buckets[bucket][index]; }

    // The bucket an object of the class goes to.
    static int DetermineBucket(int classID);

    // The script runtime tells the queue a script behaviour's execution order; without it (or for
    // anything else) the order is 0.
    typedef int ScriptExecutionOrderFunction(Object& scriptBehaviour);
    static void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction* function);

private:
    // Looks every item up again before waking it, so an object destroyed by an earlier wake of the
    // same batch is skipped (or reloaded from its file) instead of touched in freed memory.
    void WakeBucket(int bucket, AwakeFromLoadMode mode);

    dynamic_array<Item> m_Buckets[kMaxQueues];
};
