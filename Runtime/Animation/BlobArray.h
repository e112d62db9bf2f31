#pragma once
// Transferring constant blobs: records whose references are OffsetPtrs and whose arrays are either a
// count member with an OffsetPtr to the elements (blob arrays, "vector") or a fixed number of elements
// held in place (fixed-capacity arrays, "staticvector").
//
// The serialized form is not the memory image: an OffsetPtr transfers its pointee in place under
// "data", an array its count and then its elements. Whatever a read needs to allocate (a missing
// pointee, the elements of a blob array) comes from the BlobTransferAllocator the owner sets as the
// transfer's user data; a refused allocation is remembered there so that the owner can fail the load.
//
//   struct Record
//   {
//       OffsetPtr<Inner> m_Inner;
//       UInt32 m_Count; OffsetPtr<float> m_Values;
//       float m_Fixed[4];
//       template <class T> void Transfer(T& transfer)
//       {
//           TRANSFER(m_Inner);
//           TRANSFER_BLOB_ARRAY(m_Values, m_Count);
//           TRANSFER_STATIC_ARRAY(m_Fixed);
//       }
//   };

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <cstddef>
#include <new>
#include <type_traits>

class ProxyTransfer;

// ---- allocation -------------------------------------------------------------------------------------
// What blob transfers allocate from: the owner's arena. Nothing is freed one by one.
class BlobTransferAllocator
{
public:
    explicit BlobTransferAllocator(ArenaAllocator& arena) : m_Arena(arena) {}

    // `count` default-constructed records; null (and Failed() from then on) when the arena refuses.
    template <class T> T* NewRecords(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            return Refuse<T>();
        void* memory = m_Arena.Allocate(count * sizeof(T), alignof(T));
        if (memory == nullptr)
            return Refuse<T>();
        T* records = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (records + i) T();
        return records;
    }
    bool Failed() const { return m_Failed; }

    // The allocator a transfer carries; null when its owner set none.
    template <class TransferFunction> static BlobTransferAllocator* Of(const TransferFunction& transfer)
    {
        return static_cast<BlobTransferAllocator*>(transfer.GetUserData());
    }

private:
    template <class T> T* Refuse()
    {
        m_Failed = true;
        return nullptr;
    }

    ArenaAllocator& m_Arena;
    bool m_Failed = false;
};

// ---- OffsetPtr fields -------------------------------------------------------------------------------
// "OffsetPtr" with one child "data". Readers and writers alike first give a null OffsetPtr a default
// pointee, so that a written blob never holds a null reference. The type-tree pass describes a
// default temporary instead and allocates nothing. Blobs hold no object handles: the remapping pass
// does not enter them.
template <class T> struct SerializeTraits<OffsetPtr<T>> : SerializeTraitsBase<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
        {
            T temporary{};
            transfer.Transfer(temporary, "data");
        }
        else
        {
            if (data.IsNull())
            {
                BlobTransferAllocator* allocator = BlobTransferAllocator::Of(transfer);
                T* pointee = allocator != nullptr ? allocator->template NewRecords<T>(1) : nullptr;
                if (pointee == nullptr)
                    return; // nothing may be read into the OffsetPtr itself; the owner fails the load
                data.Reset(pointee);
            }
            transfer.Transfer(*data.Get(), "data");
        }
    }
};

// ---- blob arrays ------------------------------------------------------------------------------------
// A count member and an OffsetPtr to the elements, seen as a container by the transfers. Readers give
// it a fresh element block of the stored count (an earlier block stays in the arena until the arena is
// released); count 0 leaves the OffsetPtr null.
template <class T> class BlobArrayRef
{
public:
    typedef T value_type;
    typedef T* iterator;

    BlobArrayRef(UInt32& count, OffsetPtr<T>& elements, BlobTransferAllocator* allocator)
        : m_Count(count), m_Elements(elements), m_Allocator(allocator)
    {
    }
    size_t size() const { return m_Count; }
    T* begin() const { return m_Count != 0 ? m_Elements.Get() : nullptr; }
    T* end() const { return begin() + m_Count; }
    void resize(size_t count)
    {
        T* elements = nullptr;
        if (count != 0 && m_Allocator != nullptr)
            elements = m_Allocator->template NewRecords<T>(count);
        m_Elements.Reset(elements);
        m_Count = elements != nullptr ? UInt32(count) : 0;
    }

private:
    UInt32& m_Count;
    OffsetPtr<T>& m_Elements;
    BlobTransferAllocator* m_Allocator;
};

template <class T> struct SerializeTraits<BlobArrayRef<T>> : SerializeTraitsSequence<BlobArrayRef<T>>
{
    // Element by element: a refused allocation leaves fewer elements than the stored count.
    static constexpr bool IsContiguous() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
};

template <class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& elements, UInt32& count, const char* name)
{
    BlobArrayRef<T> array(count, elements, BlobTransferAllocator::Of(transfer));
    transfer.Transfer(array, name);
}

// ---- fixed-capacity arrays --------------------------------------------------------------------------
// N elements in place. Writers store N and all N elements; readers take at most N of the stored
// elements and read any surplus into a scratch element, so nothing is written past the array and the
// stream stays in step. Elements a shorter stored array does not reach keep their values.
template <class T, size_t N> class StaticArrayRef
{
public:
    typedef T value_type;

    class iterator
    {
    public:
        iterator(StaticArrayRef& array, size_t index) : m_Array(&array), m_Index(index) {}
        T& operator*() const { return m_Index < N ? m_Array->m_Elements[m_Index] : m_Array->m_Scratch; }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }

    private:
        StaticArrayRef* m_Array;
        size_t m_Index;
    };

    explicit StaticArrayRef(T (&elements)[N]) : m_Elements(elements) {}
    size_t size() const { return m_Size; }
    iterator begin() { return iterator(*this, 0); }
    iterator end() { return iterator(*this, m_Size); }
    void resize(size_t count) { m_Size = count; }

private:
    T (&m_Elements)[N];
    size_t m_Size = N; // the stored count while reading
    T m_Scratch{};
};

template <class T, size_t N>
struct SerializeTraits<StaticArrayRef<T, N>> : SerializeTraitsSequence<StaticArrayRef<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool MightContainPPtr() { return false; }
};

template <class T, size_t N, class TransferFunction>
void TransferStaticArray(TransferFunction& transfer, T (&elements)[N], const char* name)
{
    StaticArrayRef<T, N> array(elements);
    transfer.Transfer(array, name);
}

#define TRANSFER_BLOB_ARRAY(elements, count) TransferBlobArray(transfer, elements, count, #elements)
#define TRANSFER_STATIC_ARRAY(elements) TransferStaticArray(transfer, elements, #elements)
