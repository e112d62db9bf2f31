#pragma once
// Object handles as they live in memory.
//
// PPtr<T>: one signed 32-bit instance ID (0 = null). Dereferencing looks the ID up in the instance-ID
// table and, when the object is not in memory, asks the persistent manager to load it; so a handle
// to a deleted run-time object (negative ID) yields null while one to an object of a file reloads it.
//
// ImmediatePtr<T>: one pointer-sized word, either the object's address (low bit 0) or, while
// unresolved, the instance ID with the low bit set (instance IDs are even). The first access resolves
// it through the PPtr path and keeps the address, so later accesses cost nothing. Main thread only:
// resolving writes the word.

#include "Runtime/BaseClasses/Object.h"

#include <cstdint>
#include <type_traits>

// The PPtr dereference: null for 0; the table's object; else the persistent manager's read.
Object* PPtrToObject(int instanceID);

// The typed dereference: PPtrToObject's object when its class derives from classID, else null. A
// reference to an object of another class (a data folder's slip: a mesh field naming a shader) is an
// error naming the field (when given), the class expected and the class found; said once for each
// field and object, as renderers dereference their handles every frame.
Object* PPtrToObjectOfClass(int instanceID, int classID, const char* field = nullptr);

template <typename T> class PPtr
{
public:
    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    // A handle to a derived class converts to a handle to its base.
    template <typename U> PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
        static_assert(std::is_base_of_v<T, U>, "PPtr converts only towards a base class");
    }

    static PPtr FromInstanceID(int instanceID)
    {
        PPtr handle;
        handle.m_InstanceID = instanceID;
        return handle;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // May load the object (see above); null when it cannot be had or is not a T (an error then, naming
    // `field` when given: the serialized name of the field that holds the handle).
    T* Get(const char* field = nullptr) const
    {
        return static_cast<T*>(PPtrToObjectOfClass(m_InstanceID, T::GetClassIDStatic(), field));
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // "PPtr<" + class name + ">", as in type trees.
    static const char* GetTypeString() { return T::GetPPtrTypeString(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    SInt32 m_InstanceID = 0;
};

template <typename T> class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Target(reinterpret_cast<uintptr_t>(object)) {}

    ImmediatePtr& operator=(T* object)
    {
        m_Target = reinterpret_cast<uintptr_t>(object);
        return *this;
    }
    ImmediatePtr& operator=(const PPtr<T>& handle)
    {
        SetInstanceID(handle.GetInstanceID());
        return *this;
    }

    // Stores the ID tagged (unresolved); 0 is null.
    void SetInstanceID(int instanceID)
    {
        m_Target = instanceID == 0 ? 0 : uintptr_t(intptr_t(instanceID)) | 1u;
    }
    int GetInstanceID() const
    {
        if ((m_Target & 1u) != 0 || m_Target == 0)
            return int(intptr_t(m_Target & ~uintptr_t(1)));
        return reinterpret_cast<const Object*>(m_Target)->GetInstanceID();
    }
    bool IsResolved() const { return (m_Target & 1u) == 0; }
    // The raw word: an address, a tagged instance ID or 0.
    uintptr_t GetWord() const { return m_Target; }
    void SetWord(uintptr_t word) { m_Target = word; }

    // Resolves when needed. An object that cannot be had leaves the word tagged, so a later access
    // (after the object's file became available) can still find it.
    T* Get() const
    {
        if ((m_Target & 1u) != 0)
        {
            T* object = static_cast<T*>(PPtrToObjectOfClass(GetInstanceID(), T::GetClassIDStatic()));
            if (object != nullptr)
                m_Target = reinterpret_cast<uintptr_t>(object);
            return object;
        }
        return reinterpret_cast<T*>(m_Target);
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    operator PPtr<T>() const { return PPtr<T>::FromInstanceID(GetInstanceID()); }

    static const char* GetTypeString() { return T::GetPPtrTypeString(); }

private:
    mutable uintptr_t m_Target = 0; // address (low bit 0), instance ID + 1 (low bit 1), or 0 for null
};
