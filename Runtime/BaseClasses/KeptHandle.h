#pragma once
// KeptHandle<T>: the last handle a hot loop dereferenced and the object it gave. While the handle's
// instance ID is the same and no entry has left the instance-ID table since, dereferencing it again would
// give the same object (an entry is only ever added or removed, never replaced), so the kept object is
// answered without the table lookup. Handles that gave null are never kept, so a file's object is still
// loaded on the first access after it became available. Main thread only, like the table's unlocked reads.

#include "Runtime/BaseClasses/PPtr.h"

// Counts every removal from the instance-ID table (and its destruction).
UInt32 GetInstanceIDTableRemovalCount();

template <typename T> class KeptHandle
{
public:
    T* Get(PPtr<T> handle)
    {
        const UInt32 removals = GetInstanceIDTableRemovalCount();
        if (m_Object != nullptr && handle.GetInstanceID() == m_InstanceID && removals == m_Removals)
            return m_Object;
        m_Object = handle.Get();
        m_InstanceID = handle.GetInstanceID();
        m_Removals = removals;
        return m_Object;
    }

private:
    T* m_Object = nullptr;
    SInt32 m_InstanceID = 0;
    UInt32 m_Removals = 0;
};
