#pragma once
// SerializeTraits<T>: how every transfer class visits a T.
//
//   GetTypeString()       the type name in type trees ("SInt32", "vector", "PPtr<Transform>", ...)
//   IsBasicType()         a fixed-size leaf read and written as its bytes (swapped by the swapping
//                         binary transfers)
//   MightContainPPtr()    RemapPPtrTransfer skips fields that cannot hold a reference
//   GetMinimumByteSize()  the fewest bytes one element occupies in a stream; readers refuse an array
//                         count whose elements cannot fit in the bytes left
//   Transfer(data, transfer)
//
// Classes with a templated Transfer and a static GetTypeString need no traits of their own.
// Note on names: SInt32 and int are one C++ type here, as are UInt32 and unsigned int; they transfer
// as "SInt32" and "UInt32". A field stored under the names "int" or "unsigned int" is visited with
// transfer.TransferWithTypeString(field, name, "int").

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/small_dynamic_array.h"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class RemapPPtrTransfer;

template <class T> struct SerializeTraitsBase
{
    typedef T value_type;
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr UInt32 GetMinimumByteSize() { return 1; }
    // Sequence containers only: whether the elements are one contiguous block (bulk copies).
    static constexpr bool IsContiguous() { return false; }
};

// ---- classes with their own Transfer ----------------------------------------------------------------
template <class T> struct SerializeTraits : SerializeTraitsBase<T>
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// ---- basic types ------------------------------------------------------------------------------------
template <class T> struct SerializeTraitsBasic : SerializeTraitsBase<T>
{
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr UInt32 GetMinimumByteSize() { return UInt32(sizeof(T)); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define DEFINE_BASIC_SERIALIZE_TRAITS(TYPE, NAME)                                                            \
    template <> struct SerializeTraits<TYPE> : SerializeTraitsBasic<TYPE>                                    \
    {                                                                                                        \
        static const char* GetTypeString() { return NAME; }                                                  \
    };

DEFINE_BASIC_SERIALIZE_TRAITS(bool, "bool")
DEFINE_BASIC_SERIALIZE_TRAITS(char, "char")
DEFINE_BASIC_SERIALIZE_TRAITS(SInt8, "SInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(UInt8, "UInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(SInt16, "SInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(UInt16, "UInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(SInt32, "SInt32")
DEFINE_BASIC_SERIALIZE_TRAITS(UInt32, "UInt32")
DEFINE_BASIC_SERIALIZE_TRAITS(UInt64, "UInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(float, "float")
DEFINE_BASIC_SERIALIZE_TRAITS(double, "double")
#undef DEFINE_BASIC_SERIALIZE_TRAITS

// ---- containers -------------------------------------------------------------------------------------
// Sequence containers: the elements are modified in place after a resize.
template <class Container> struct SerializeTraitsSequence : SerializeTraitsBase<Container>
{
    typedef typename Container::value_type value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<value_type>::MightContainPPtr(); }
    static constexpr UInt32 GetMinimumByteSize() { return 4; }
    template <class TransferFunction> static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static void ResizeSTLStyleArray(Container& data, size_t size) { data.resize(size); }
};

// A vector read again with as many elements as it holds (an object read over itself) is left as it
// is: the size is compared inline, where resize is a call. Only for the containers whose resize to
// their own size does nothing: the adapters over other storage give a fresh block on every resize.
template <class Container> struct SerializeTraitsVector : SerializeTraitsSequence<Container>
{
    static void ResizeSTLStyleArray(Container& data, size_t size)
    {
        if (data.size() != size)
            data.resize(size);
    }
};

template <class T, class A> struct SerializeTraits<std::vector<T, A>> : SerializeTraitsVector<std::vector<T, A>>
{
    static constexpr bool IsContiguous() { return !std::is_same_v<T, bool>; }
};
template <class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>> : SerializeTraitsVector<dynamic_array<T, Align>>
{
    static constexpr bool IsContiguous() { return true; }
};
template <class T, size_t InlineCount>
struct SerializeTraits<small_dynamic_array<T, InlineCount>> : SerializeTraitsVector<small_dynamic_array<T, InlineCount>>
{
    static constexpr bool IsContiguous() { return true; }
};
template <class T, class A> struct SerializeTraits<std::list<T, A>> : SerializeTraitsSequence<std::list<T, A>>
{
};
template <class T, class A>
struct SerializeTraits<std::deque<T, A>> : SerializeTraitsSequence<std::deque<T, A>>
{
};

// A string: "string" holding an "Array" of "char" flagged 0x1, aligned after its bytes.
template <class Traits, class A>
struct SerializeTraits<std::basic_string<char, Traits, A>>
    : SerializeTraitsSequence<std::basic_string<char, Traits, A>>
{
    typedef std::basic_string<char, Traits, A> StringType;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsContiguous() { return true; }
    template <class TransferFunction> static void Transfer(StringType& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

// Associative containers: readers build each element in a temporary and insert it.
template <class Container, class Element> struct SerializeTraitsAssociative : SerializeTraitsBase<Container>
{
    typedef Element value_type; // the element with a non-const key, as readers build it
    static constexpr bool MightContainPPtr() { return SerializeTraits<Element>::MightContainPPtr(); }
    static constexpr UInt32 GetMinimumByteSize() { return 4; }
    template <class TransferFunction> static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template <class T, class C, class A>
struct SerializeTraits<std::set<T, C, A>> : SerializeTraitsAssociative<std::set<T, C, A>, T>
{
    static const char* GetTypeString() { return "set"; }
};
template <class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>>
    : SerializeTraitsAssociative<std::map<K, V, C, A>, std::pair<K, V>>
{
    static const char* GetTypeString() { return "map"; }
};
template <class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>>
    : SerializeTraitsAssociative<std::multimap<K, V, C, A>, std::pair<K, V>>
{
    static const char* GetTypeString() { return "map"; }
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>> : SerializeTraitsBase<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<First>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static constexpr UInt32 GetMinimumByteSize()
    {
        return SerializeTraits<First>::GetMinimumByteSize() + SerializeTraits<Second>::GetMinimumByteSize();
    }
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// ---- object references ------------------------------------------------------------------------------
// One reference as the two SInt32 fields "m_FileID" and "m_PathID" (flag 0x1). With kTransferRemapIDs
// they are the file-local identifier; without it m_FileID holds the instance ID and m_PathID is 0.
// RemapPPtrTransfer hands the ID to its functor instead. Answers whether `instanceID` was replaced.
template <class TransferFunction> bool TransferPPtr(SInt32& instanceID, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        const SInt32 newInstanceID = transfer.GetNewInstanceIDforOldInstanceID(instanceID);
        if (!transfer.IsReadingPPtr())
            return false;
        instanceID = newInstanceID;
        return true;
    }
    else
    {
        LocalSerializedObjectIdentifier local;
        if (transfer.IsReading())
        {
            // A field missing from the stored data (safe reading) keeps the current reference.
            local.localSerializedFileIndex = instanceID;
            transfer.Transfer(local.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
            transfer.Transfer(local.localIdentifierInFile, "m_PathID", kHideInEditorMask);
            if (transfer.NeedsIDRemapping())
                LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
            else
                instanceID = local.localSerializedFileIndex;
            return true;
        }
        if (transfer.IsWriting() && transfer.NeedsIDRemapping())
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, local);
        else
            local.localSerializedFileIndex = instanceID;
        transfer.Transfer(local.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(local.localIdentifierInFile, "m_PathID", kHideInEditorMask);
        return false;
    }
}

// PPtr and ImmediatePtr: the same two words. A reference read or remapped is stored through
// SetInstanceID (an ImmediatePtr keeps it unresolved, tagged, until it is used).
template <class Handle, class T> struct SerializeTraitsHandle : SerializeTraitsBase<Handle>
{
    static const char* GetTypeString() { return T::GetPPtrTypeString(); }
    static constexpr UInt32 GetMinimumByteSize() { return 8; }
    template <class TransferFunction> static void Transfer(Handle& data, TransferFunction& transfer)
    {
        SInt32 instanceID = data.GetInstanceID();
        if (TransferPPtr(instanceID, transfer))
            data.SetInstanceID(instanceID);
    }
};

template <class T> struct SerializeTraits<PPtr<T>> : SerializeTraitsHandle<PPtr<T>, T>
{
};
template <class T> struct SerializeTraits<ImmediatePtr<T>> : SerializeTraitsHandle<ImmediatePtr<T>, T>
{
};
