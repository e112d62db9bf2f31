#pragma once
// SafeBinaryRead: reads an object whose stored layout (the stored TypeTree of its class) differs from
// the one its current Transfer visits. Each field the class asks for is looked up by name among the
// stored children of the open field; stored fields the class no longer has are walked over, fields the
// stored data lacks keep the value the object holds, old type and field names are accepted through
// the rename registry (TransferNameConversions.h), and basic values of another stored type go through
// a conversion function of the conversion registry below.
//
// Every count read from the stream (array sizes, string lengths) is checked against the bytes left in
// the object's range before it is used to allocate or to walk: a count that cannot fit is reported once
// per reader as a corrupted file and the array is treated as absent.
//
// Sections:  [conversion registry]  [SafeBinaryRead]  [member templates]

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstring>
#include <deque>
#include <type_traits>
#include <utility>

class SafeBinaryRead;

// ==== [conversion registry] ===========================================================================
// ConversionFunction (TransferBase.h) reads the stored value at the transfer's open field and stores
// it, converted, into data.
// The registry maps (stored type name, current type name), compared by contents, to a function. It
// lives between the start-up pair's initialize and cleanup; names are kept by pointer.
void RegisterConverter(const char* storedType, const char* currentType, ConversionFunction* converter);
ConversionFunction* FindConverter(const char* storedType, const char* currentType);
// "float"<->"double", "int"->"float" and every pair of the eleven integer types (124 in all).
void RegisterStandardConversions();

// ==== [SafeBinaryRead] ================================================================================
class SafeBinaryRead : public TransferBase
{
public:
    typedef TypeTree::TypeTreeList::const_iterator ChildIterator;

    // One open field.
    struct StackedInfo
    {
        const TypeTree* type;         // the stored node matched to the field
        const char* currentTypeName;  // the type name the class asked for
        int bytePosition;             // absolute stream position of the field's data
        int version;                  // the class's current layout version, 1 until SetVersion
        int cachedBytePosition;       // stream position of the child found last
        ChildIterator cachedIterator; // the child found last: the next search starts there
    };

    // One open array.
    struct ArrayPositionInfo
    {
        int arrayPosition = 0;                // elements begun so far
        int cachedBytePosition = -1;          // position of the element cachedArrayPosition
        int cachedArrayPosition = 2147483647; // the element whose position was found last
    };

    SafeBinaryRead() = default;
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // Prepares a read of the object stored at [bytePosition, bytePosition + byteSize) with the given
    // stored root tree; the caller starts the returned reader (CachedReader::InitRead) over that range.
    CachedReader& Init(const TypeTree& oldBase, int bytePosition, int byteSize, int flags);
    // A reader rooted at the outer reader's open field, started on the outer's cacher.
    CachedReader& Init(SafeBinaryRead& outer);

    // 0: the stored data has no such field (nothing opened); 1: opened; 2: opened, and its stored data
    // is one fixed-size block; -1: opened but the stored type differs (*converter: the registered
    // conversion or null).
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter);
    void EndTransfer();
    // False (size untouched, nothing opened) when the array is absent or its stored count is corrupt.
    bool BeginArrayTransfer(const char* name, const char* typeName, SInt32& size);
    void EndArrayTransfer();

    void TransferTypeless(UInt32* byteCount, const char* name, int metaFlags = 0);
    void TransferTypelessData(UInt32 byteCount, void* data, int metaFlags = 0);

    // Moves position past one stored field. False when a count inside it was corrupt (position is then
    // the end of the object's range).
    bool Walk(const TypeTree& type, SInt32* position);

    void SetVersion(int version) { m_PositionInStack->version = version; }
    bool IsCurrentVersion() const { return m_PositionInStack->version == m_PositionInStack->type->m_Version; }
    bool IsOldVersion(int version) const { return version == m_PositionInStack->type->m_Version; }
    bool CompareVersion(int version) const { return version == m_PositionInStack->type->m_Version; }
    bool IsVersionSmallerOrEqual(int version) const { return m_PositionInStack->type->m_Version <= version; }
    const TypeTree* GetActiveOldTypeTree() const { return m_PositionInStack->type; }
    void OverrideRootTypeName(const char* typeName) { m_PositionInStack->currentTypeName = typeName; }

    bool IsReading() const { return true; }
    bool IsWriting() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool IsWritingPPtr() const { return true; }
    bool NeedsIDRemapping() const { return (m_Flags & kTransferRemapIDs) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kTransferSwapEndian) != 0; }
    bool IsReadingBackwardsCompatible() const { return true; }

    CachedReader& GetCachedReader() { return m_Cache; }

    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0);
    template <class T> void TransferBasicData(T& data);
    template <class T> void TransferSTLStyleArray(T& data, int metaFlags = 0);
    template <class T> void TransferSTLStyleMap(T& data, int metaFlags = 0);

    // The stored value of the open field: its bytes in host order (at most 8 of them).
    template <class T> void ReadBasicData(T& data);

private:
    typedef std::deque<StackedInfo, stl_allocator<StackedInfo, kMemSerializationId>> PositionStack;
    typedef std::deque<ArrayPositionInfo, stl_allocator<ArrayPositionInfo, kMemSerializationId>> ArrayStack;

    bool FindChild(const char* name, ChildIterator& match, SInt32& matchPosition);
    bool LocateArrayElement(const TypeTree& element, SInt32& position);
    void PushField(const TypeTree& type, const char* typeName, SInt32 position);
    bool CheckArrayCount(SInt32 count, const TypeTree* element, SInt64 position);
    void ReadBytesAt(void* data, SInt32 position, int size);
    template <class T> void ReadValueAt(T& data, SInt32 position)
    {
        ReadBytesAt(&data, position, int(sizeof(T)));
        if (ConvertEndianess())
            SwapEndianBytes(data);
    }
    SInt64 RangeEnd() const { return SInt64(m_BaseBytePosition) + m_BaseByteSize; }
    // Positions outside the object's range are never read successfully; keeping them within it keeps
    // the int arithmetic of corrupt sizes from overflowing.
    SInt32 ClampPosition(SInt64 position) const;

    CachedReader m_Cache;
    const TypeTree* m_OldBaseType = nullptr; // stored root, not owned
    int m_BaseBytePosition = 0;
    int m_BaseByteSize = 0;

    PositionStack m_PositionStack;
    StackedInfo* m_PositionInStack = nullptr; // top of m_PositionStack, null when empty
    ArrayStack m_ArrayStack;
    int* m_CurrentArrayPosition = nullptr; // element counter of the top of m_ArrayStack, null when empty
};

// ==== [member templates] ==============================================================================
template <class T> void SafeBinaryRead::Transfer(T& data, const char* name, int metaFlags)
{
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
}

template <class T>
void SafeBinaryRead::TransferWithTypeString(T& data, const char* name, const char* typeName, int)
{
    ConversionFunction* converter;
    int result = BeginTransfer(name, typeName, &converter);
    if (result == 0)
        return;
    if (result > 0)
        SerializeTraits<T>::Transfer(data, *this);
    else if (converter != nullptr)
        converter(&data, *this);
    EndTransfer();
}

template <class T> void SafeBinaryRead::ReadBasicData(T& data)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) <= 8, "a basic value");
    ReadValueAt(data, m_PositionInStack->bytePosition);
}

template <class T> void SafeBinaryRead::TransferBasicData(T& data)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // A stored bool byte other than 0 or 1 must not become an invalid bool.
        UInt8 byte = 0;
        ReadBasicData(byte);
        data = byte != 0;
    }
    else
        ReadBasicData(data);
}

template <class T> void SafeBinaryRead::TransferSTLStyleArray(T& data, int)
{
    typedef typename SerializeTraits<T>::value_type value_type;
    SInt32 size = SInt32(data.size());
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    SerializeTraits<T>::ResizeSTLStyleArray(data, size_t(size));
    if (size != 0)
    {
        // One probe tells whether every element is the same fixed-size block: then element i sits at
        // the probed position + i × the stored element size and needs no search.
        const int probe = BeginTransfer("data", SerializeTraits<value_type>::GetTypeString(), nullptr);
        *m_CurrentArrayPosition = 0;
        if (probe == 2)
        {
            StackedInfo& element = *m_PositionInStack;
            const SInt64 first = element.bytePosition;
            const SInt64 elementSize = element.type->m_ByteSize;
            SInt64 index = 0;
            for (auto& value : data)
            {
                element.bytePosition = ClampPosition(first + elementSize * index++);
                element.cachedBytePosition = element.bytePosition;
                element.cachedIterator = element.type->m_Children.begin();
                SerializeTraits<value_type>::Transfer(value, *this);
            }
            EndTransfer();
        }
        else if (probe != 0)
        {
            EndTransfer();
            for (auto& value : data)
                Transfer(value, "data");
        }
    }
    EndArrayTransfer();
}

template <class T> void SafeBinaryRead::TransferSTLStyleMap(T& data, int)
{
    typedef typename SerializeTraits<T>::value_type value_type;
    SInt32 size = SInt32(data.size());
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    data.clear();
    for (SInt32 i = 0; i < size; ++i)
    {
        value_type value{};
        Transfer(value, "data");
        data.insert(std::move(value));
    }
    EndArrayTransfer();
}
