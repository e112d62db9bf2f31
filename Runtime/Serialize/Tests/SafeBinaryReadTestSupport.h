#pragma once
// Stored data for the safe reader's tests and fuzzer: a value written with StreamedBinaryWrite
// together with the type tree ProxyTransfer generates for it, and a safe read of such data into a
// value of another shape.

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <string>
#include <vector>

struct StoredData
{
    TypeTree tree;
    dynamic_array<UInt8> bytes;
};

// The tree of a value as its class's root ("Base", the class's type name).
template <class T> TypeTree GenerateStoredTree(T& value)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &value, int(sizeof(T)));
    proxy.BeginTransfer("Base", T::GetTypeString(), reinterpret_cast<char*>(&value), kNoTransferFlags);
    value.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

template <bool kSwap = false> struct StoredDataWriter
{
    template <class T> static StoredData Write(T& value)
    {
        StoredData stored;
        stored.tree = GenerateStoredTree(value);
        MemoryCacherVectorWrite cacher(stored.bytes);
        StreamedBinaryWrite<kSwap> writer;
        CachedWriter& cache = writer.Init(0);
        cache.InitWrite(cacher);
        value.Transfer(writer);
        cache.CompleteWriting();
        return stored;
    }
};

template <class T> StoredData WriteStoredData(T& value)
{
    return StoredDataWriter<false>::Write(value);
}

// Reads `size` bytes of `bytes` (all of them by default) laid out by `tree` into `value` the way an
// object's root is read: the class's Transfer runs inside the root field "Base".
template <class T>
void SafeReadStoredData(const TypeTree& tree, const dynamic_array<UInt8>& bytes, T& value, int flags = 0,
                        int size = -1)
{
    const UInt32 byteSize = size < 0 ? UInt32(bytes.size()) : UInt32(size);
    MemoryCacherVectorRead cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree, 0, int(byteSize), flags);
    cache.InitRead(cacher, 0, byteSize);
    ConversionFunction* converter = nullptr;
    const int match = reader.BeginTransfer("Base", T::GetTypeString(), &converter);
    if (match > 0)
        value.Transfer(reader);
    else if (match < 0 && converter != nullptr)
        converter(&value, reader);
    if (match != 0)
        reader.EndTransfer();
    cache.End();
}

// ---- two shapes of one class ------------------------------------------------------------------------
// ShapeV1 is the stored shape; ShapeV2 the current one: fields in reverse order, m_Removed gone,
// m_Added new, m_OldSpeed renamed to m_Speed (RegisterShapeRenames), the small integers widened.
inline void RegisterShapeRenames()
{
    RegisterAllowNameConversion("Shape", "m_OldSpeed", "m_Speed");
}

struct Inner
{
    SInt16 x = 0;
    UInt8 y = 0;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        transfer.Align();
    }
};

// The stored shape.
struct ShapeV1
{
    SInt32 m_Count = 0;
    std::string m_Removed;
    float m_OldSpeed = 0;
    std::vector<std::string> m_Names;
    bool m_Flag = false;
    Inner m_Inner;
    std::vector<SInt16> m_Small;
    std::vector<Inner> m_Inners;
    std::map<SInt32, std::string> m_Lookup;
    static const char* GetTypeString() { return "Shape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Count);
        TRANSFER(m_Removed);
        TRANSFER(m_OldSpeed);
        TRANSFER(m_Names);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Inner);
        TRANSFER(m_Small);
        TRANSFER(m_Inners);
        TRANSFER(m_Lookup);
    }
};

// The current shape: fields in reverse order, one removed, one added, one renamed, the small integers
// widened.
struct ShapeV2
{
    std::map<SInt32, std::string> m_Lookup;
    std::vector<Inner> m_Inners;
    std::vector<SInt32> m_Small;
    Inner m_Inner;
    bool m_Flag = false;
    std::vector<std::string> m_Names;
    float m_Speed = -1;
    UInt64 m_Count = 0;
    SInt32 m_Added = 1234;
    static const char* GetTypeString() { return "Shape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Lookup);
        TRANSFER(m_Inners);
        TRANSFER(m_Small);
        TRANSFER(m_Inner);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Names);
        TRANSFER(m_Speed);
        TRANSFER(m_Count);
        TRANSFER(m_Added);
    }
};

inline ShapeV1 MakeShapeV1()
{
    ShapeV1 v1;
    v1.m_Count = -3;
    v1.m_Removed = "gone";
    v1.m_OldSpeed = 2.5f;
    v1.m_Names = {"a", "", "three", "four!"};
    v1.m_Flag = true;
    v1.m_Inner.x = -5;
    v1.m_Inner.y = 7;
    v1.m_Small = {-1, 2, -32768};
    v1.m_Inners = {{1, 2}, {-3, 4}};
    v1.m_Lookup = {{2, "two"}, {-1, "minus one"}};
    return v1;
}
