#pragma once
// Transferring constant blobs: records whose references are OffsetPtrs and whose arrays are either a
// count member with an OffsetPtr to the elements (blob arrays, "vector") or a fixed number of elements
// held in place (fixed-capacity arrays, "staticvector").
//
// The serialized form is not the memory image: an OffsetPtr transfers its pointee in place under
// "data", an array its count and then its elements. Whatever a read needs to allocate (a missing
// pointee, the elements of a blob array) comes from the BlobTransferAllocator the owner sets as the
// transfer's user data; a refused allocation is remembered there so that the owner can fail the load,
// while the transfer still walks every stored element and stays in step with the stream.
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
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

class ProxyTransfer;

// ---- allocation -------------------------------------------------------------------------------------
// What blob transfers allocate from: the owner's arena, seen through the runtime allocator interface.
// Nothing is freed one by one. A refusal is remembered so that the owner can fail the load.
class BlobTransferAllocator final : public RuntimeAllocator
{
public:
    explicit BlobTransferAllocator(ArenaAllocator& arena) : m_Arena(arena) {}

    void* Allocate(size_t size, size_t alignment) override
    {
        void* memory = m_Arena.Allocate(size, alignment);
        if (memory == nullptr)
            m_Failed = true;
        return memory;
    }
    void Deallocate(void*) override {}
    size_t ReportAllocation(size_t, size_t, size_t, const char*, const char*, int) override { return 0; }

    // `count` default-constructed records; null (and Failed() from then on) when the arena refuses.
    template <class T> T* NewRecords(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
        {
            m_Failed = true;
            return nullptr;
        }
        return ConstructRecords<T>(*this, count);
    }
    bool Failed() const { return m_Failed; }
    // Data that no record can hold (two arrays sharing one count stored with different counts): the
    // owner refuses to use the blob.
    void MarkInconsistent() { m_Inconsistent = true; }
    bool Inconsistent() const { return m_Inconsistent; }

    // The allocator a transfer carries; null when its owner set none.
    template <class TransferFunction> static BlobTransferAllocator* Of(const TransferFunction& transfer)
    {
        return static_cast<BlobTransferAllocator*>(transfer.GetUserData());
    }

private:
    ArenaAllocator& m_Arena;
    bool m_Failed = false;
    bool m_Inconsistent = false;
};

// ---- element walks ----------------------------------------------------------------------------------
// Visits `count` elements: the first `available` in place, any further ones in a scratch element. A
// reader thus consumes every stored element, whether or not there is room for it, and the stream
// stays in step.
template <class T> class ElementWalk
{
public:
    ElementWalk(T* elements, size_t available, T& scratch, size_t index)
        : m_Elements(elements), m_Available(available), m_Scratch(&scratch), m_Index(index)
    {
    }
    T& operator*() const { return m_Index < m_Available ? m_Elements[m_Index] : *m_Scratch; }
    ElementWalk& operator++()
    {
        ++m_Index;
        return *this;
    }
    bool operator==(const ElementWalk& other) const { return m_Index == other.m_Index; }
    bool operator!=(const ElementWalk& other) const { return m_Index != other.m_Index; }

private:
    T* m_Elements;
    size_t m_Available;
    T* m_Scratch;
    size_t m_Index;
};

// ---- OffsetPtr fields -------------------------------------------------------------------------------
// "OffsetPtr" with one child "data". Readers and writers alike first give a null OffsetPtr a default
// pointee, so that a written blob never holds a null reference. The type-tree pass describes a
// default temporary instead and allocates nothing, as does a read whose allocation is refused (the
// OffsetPtr stays null and the stream in step). The blob writer lays the pointee out in a block of its
// own (a null OffsetPtr stays null there). Blobs hold no object handles: the remapping pass does not
// enter them.
template <class T> struct SerializeTraits<OffsetPtr<T>> : SerializeTraitsBase<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
        {
            transfer.TransferPointee(data.IsNull() ? nullptr : data.Get(), "data", &data);
            return;
        }
        else if constexpr (!std::is_same_v<TransferFunction, ProxyTransfer>)
        {
            if (data.IsNull())
            {
                BlobTransferAllocator* allocator = BlobTransferAllocator::Of(transfer);
                T* pointee = allocator != nullptr ? allocator->template NewRecords<T>(1) : nullptr;
                data.Reset(pointee);
            }
            if (!data.IsNull())
            {
                transfer.Transfer(*data.Get(), "data");
                return;
            }
        }
        T temporary{};
        transfer.Transfer(temporary, "data");
    }
};

// ---- blob arrays ------------------------------------------------------------------------------------
// A count member and an OffsetPtr to the elements, seen as a container by the transfers. Readers give
// it a fresh element block of the stored count (an earlier block stays in the arena until the arena is
// released); count 0, or a refused block, leaves the OffsetPtr null and the count 0. With the clear
// flag a new block is zero-filled after its default construction (blob transfers leave it off).
template <class T> class BlobArrayAdapter
{
public:
    typedef T value_type;
    typedef ElementWalk<T> iterator;

    BlobArrayAdapter(UInt32& count, OffsetPtr<T>& elements, BlobTransferAllocator* allocator, bool clear = false)
        : m_Count(count), m_Elements(elements), m_Allocator(allocator), m_Clear(clear), m_Size(count)
    {
    }
    size_t size() const { return m_Size; }
    iterator begin() { return iterator(m_Count != 0 ? m_Elements.Get() : nullptr, m_Count, m_Scratch, 0); }
    iterator end() { return iterator(nullptr, 0, m_Scratch, m_Size); }
    void resize(size_t count)
    {
        T* elements = nullptr;
        if (count != 0 && m_Allocator != nullptr)
            elements = m_Allocator->template NewRecords<T>(count);
        if (elements != nullptr && m_Clear)
            std::memset(static_cast<void*>(elements), 0, count * sizeof(T));
        m_Elements.Reset(elements);
        m_Count = elements != nullptr ? UInt32(count) : 0;
        m_Size = count;
    }

private:
    UInt32& m_Count;
    OffsetPtr<T>& m_Elements;
    BlobTransferAllocator* m_Allocator;
    bool m_Clear;
    size_t m_Size; // elements to visit: the stored count while reading
    T m_Scratch{};
};

template <class T> struct SerializeTraits<BlobArrayAdapter<T>> : SerializeTraitsSequence<BlobArrayAdapter<T>>
{
    // Element by element: a refused block is walked through the scratch element.
    static constexpr bool IsContiguous() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
};

// The blob writer stores the count as a member of its own and the elements in one block.
template <class T>
void WriteBlobArrayElements(BlobWrite& transfer, OffsetPtr<T>& elements, UInt32 count, const char* name)
{
    transfer.TransferPointeeArray(count != 0 && !elements.IsNull() ? elements.Get() : nullptr, count, name, &elements);
}

template <class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& elements, UInt32& count, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        transfer.Transfer(count, "m_Count");
        WriteBlobArrayElements(transfer, elements, count, name);
    }
    else
    {
        BlobArrayAdapter<T> array(count, elements, BlobTransferAllocator::Of(transfer));
        transfer.Transfer(array, name);
    }
}

// ---- fixed-capacity arrays --------------------------------------------------------------------------
// N elements in place. Writers store N and all N elements; readers take at most N of the stored
// elements and walk any surplus through a scratch element, so nothing is written past the array.
// Elements a shorter stored array does not reach keep their values.
template <class T, size_t N> class StaticArrayRef
{
public:
    typedef T value_type;
    typedef ElementWalk<T> iterator;

    explicit StaticArrayRef(T (&elements)[N]) : m_Elements(elements) {}
    size_t size() const { return m_Size; }
    iterator begin() { return iterator(m_Elements, N, m_Scratch, 0); }
    iterator end() { return iterator(m_Elements, N, m_Scratch, m_Size); }
    void resize(size_t count) { m_Size = count; }

private:
    T (&m_Elements)[N];
    size_t m_Size = N; // elements to visit: the stored count while reading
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
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        // In place, without a count.
        for (T& element : elements)
            transfer.Transfer(element, "data");
    }
    else
    {
        StaticArrayRef<T, N> array(elements);
        transfer.Transfer(array, name);
    }
}

// A blob array whose count member an earlier array of the record shares: a stored count that differs
// from the earlier array's marks the read inconsistent (the shared count cannot describe both).
template <class T, class TransferFunction>
void TransferBlobArraySharingCount(TransferFunction& transfer, OffsetPtr<T>& elements, UInt32& count, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        WriteBlobArrayElements(transfer, elements, count, name); // the count is written once, earlier
        return;
    }
    const UInt32 earlierCount = count;
    TransferBlobArray(transfer, elements, count, name);
    BlobTransferAllocator* allocator = BlobTransferAllocator::Of(transfer);
    if (transfer.IsReading() && count != earlierCount && allocator != nullptr)
        allocator->MarkInconsistent();
}

#define TRANSFER_BLOB_ARRAY(elements, count) TransferBlobArray(transfer, elements, count, #elements)
#define TRANSFER_BLOB_ARRAY_SHARING_COUNT(elements, count)                                                      \
    TransferBlobArraySharingCount(transfer, elements, count, #elements)
#define TRANSFER_STATIC_ARRAY(elements) TransferStaticArray(transfer, elements, #elements)
