#pragma once
// OffsetPtr: a self-relative pointer inside a constant blob. It stores the distance from its own first
// byte to the pointee, so a blob stays valid when it is moved or copied as one block; an OffsetPtr
// copied alone to another address no longer points at its pointee.
//
// The offset is pointer-sized: the blocks of one arena are separate allocations and may lie further
// apart than a 32-bit distance reaches on a 64-bit process. The serialized form never holds the offset
// (the pointee is transferred in place under "data", see BlobArray.h).

#include <cstddef>
#include <cstdint>

template <class T> class OffsetPtr
{
public:
    OffsetPtr() = default;
    // Copying an OffsetPtr alone cannot keep it pointing at the same pointee.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }

    // Resolving a null OffsetPtr yields its own address: test IsNull first wherever null is possible.
    T* Get() const
    {
        // Through an integer: the pointee lies outside this object, which char-pointer arithmetic from
        // `this` does not allow (and which made gcc warn of writes past the OffsetPtr's own bytes).
        // Resolving writes nothing: constant blobs are read every frame, often by several threads, and a
        // store here would dirty their cache lines and make every later read of the blob reload.
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(this) + m_Offset);
    }
    // Get, keeping the address beside the offset (where a debugger shows it), for a blob just loaded.
    T* Refresh() const
    {
        m_Cached = Get();
        return m_Cached;
    }
    void Reset(T* pointee)
    {
        m_Offset = pointee != nullptr ? reinterpret_cast<char*>(pointee) - reinterpret_cast<char*>(this) : 0;
        m_Cached = pointee;
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    static const char* GetTypeString() { return "OffsetPtr"; }

private:
    ptrdiff_t m_Offset = 0;        // bytes from this OffsetPtr to the pointee; 0 is null
    mutable T* m_Cached = nullptr; // the address kept by Reset and Refresh, for debuggers; never read to resolve
};
