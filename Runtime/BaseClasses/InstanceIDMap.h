#pragma once
// The instance-ID table: every live, registered object by its instance ID.
//
// An open-addressing DenseHashMap with empty key -1 and deleted key -2 (neither is ever an instance
// ID), Jenkins' integer mix as the hash, and 131,072 buckets at creation so that loading registers
// 65,536 objects before the first rehash. Written only under the object lock (LockObjectCreation);
// the main thread reads it without the lock, other threads through Object::IDToPointerThreadSafe.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/HashFunctions.h"

class Object;

class InstanceIdToObjectPtrHashMap : public DenseHashMap<SInt32, Object*, IntegerHashFunctor>
{
public:
    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        kInitialBucketCount = 0x20000
    };

    // Buckets under kMemSTL; the map object itself is allocated under kMemBaseObject by its owner.
    InstanceIdToObjectPtrHashMap();

    // The mapped object, or null when the ID is absent.
    Object* Lookup(SInt32 instanceID) const
    {
        const_iterator found = find(instanceID);
        return found == end() ? nullptr : found->second;
    }
};

// The one table's lifetime, driven by Object::InitializeAllClasses (creates it when missing) and
// Object::CleanupAllClasses (frees it; objects still alive are not deleted).
void CreateInstanceIDTableIfNeeded();
void DestroyInstanceIDTable();
