#pragma once
// Test support of the class-transfer and cloning tests: type trees flattened into rows, the rows of the
// common field kinds, and whole-object and single-field writes and reads in memory.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Deletes a loose object (not in a hierarchy) at the end of the scope.
class ScopedObject
{
public:
    explicit ScopedObject(Object* object) : m_Object(object) {}
    ~ScopedObject() { DeleteObjectInternal(m_Object); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
    Object* get() const { return m_Object; }
    Object* operator->() const { return m_Object; }
    Object& operator*() const { return *m_Object; }

private:
    Object* m_Object;
};

// "depth|name|type|byte size|0xMETA", then "|vN" for a version other than 1 and "|array" for arrays.
inline std::string Row(int depth, const char* name, const char* type, int byteSize, int metaFlags,
                       int version = 1, bool isArray = false)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%d|%s|%s|%d|0x%X", depth, name, type, byteSize, unsigned(metaFlags));
    std::string row = text;
    if (version != 1)
        row += "|v" + std::to_string(version);
    if (isArray)
        row += "|array";
    return row;
}

inline void FlattenTree(const TypeTree& node, int depth, std::vector<std::string>& rows)
{
    rows.push_back(Row(depth, node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize, node.m_MetaFlag,
                       node.m_Version, node.m_IsArray != 0));
    for (const TypeTree& child : node.m_Children)
        FlattenTree(child, depth + 1, rows);
}

inline std::vector<std::string> FlattenTree(const TypeTree& tree)
{
    std::vector<std::string> rows;
    FlattenTree(tree, 0, rows);
    return rows;
}

// The tree of one value visited as the field "v".
template <class T> std::vector<std::string> FieldTree(T& value)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &value, int(sizeof(T)));
    proxy.Transfer(value, "v");
    return FlattenTree(tree);
}

template <bool kSwap, class T> void WriteFieldWith(T& value, dynamic_array<UInt8>& bytes)
{
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    CachedWriter& cache = writer.Init(0);
    cache.InitWrite(cacher);
    writer.Transfer(value, "v");
    cache.CompleteWriting();
}

// The value's stream, native or byte-swapped.
template <class T> dynamic_array<UInt8> WriteField(T value, bool swap)
{
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    if (swap)
        WriteFieldWith<true>(value, bytes);
    else
        WriteFieldWith<false>(value, bytes);
    return bytes;
}

template <bool kSwap, class T> void ReadFieldWith(T& value, const dynamic_array<UInt8>& bytes)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, UInt32(bytes.size()));
    reader.Transfer(value, "v");
    cache.End();
}

template <class T> T ReadField(const dynamic_array<UInt8>& bytes, bool swap)
{
    T value{};
    if (swap)
        ReadFieldWith<true>(value, bytes);
    else
        ReadFieldWith<false>(value, bytes);
    return value;
}

// Reads the object's stream laid out by a stored tree.
inline void SafeReadObject(Object& object, const TypeTree& storedTree, const dynamic_array<UInt8>& data,
                           int flags)
{
    MemoryCacherVectorRead cacher(data);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(storedTree, 0, int(data.size()), flags);
    cache.InitRead(cacher, 0, UInt32(data.size()));
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// Reads an object's stream written in the other byte order.
inline void ReadSwappedObject(Object& object, const dynamic_array<UInt8>& data)
{
    MemoryCacherVectorRead cacher(data);
    StreamedBinaryRead<true> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, UInt32(data.size()));
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// A stream's bytes, for comparing streams in expectations.
inline std::vector<UInt8> StreamBytes(const dynamic_array<UInt8>& data)
{
    return std::vector<UInt8>(data.begin(), data.end());
}

// A stream of 4-byte words in the other byte order; the words at the given offsets hold single bytes
// (a bool and its alignment) and stay as they are.
inline dynamic_array<UInt8> SwapStreamWords(const dynamic_array<UInt8>& data, std::initializer_list<size_t> byteWords)
{
    dynamic_array<UInt8> swapped(data);
    for (size_t i = 0; i + 3 < swapped.size(); i += 4)
        if (std::find(byteWords.begin(), byteWords.end(), i) == byteWords.end())
            std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    return swapped;
}

// Writes an object's stream in the other byte order.
inline dynamic_array<UInt8> WriteSwappedObject(Object& object)
{
    dynamic_array<UInt8> data(kMemDynamicArray);
    MemoryCacherVectorWrite cacher(data);
    StreamedBinaryWrite<true> writer;
    CachedWriter& cache = writer.Init(0);
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    return data;
}

template <class T> T ReadWord(const dynamic_array<UInt8>& data, size_t offset)
{
    T value;
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
}

// Replaces the one stored float equal to stored with replacement (a bad value a damaged or hostile file
// may hold); false when the stream holds stored not exactly once.
inline bool ReplaceStoredFloat(dynamic_array<UInt8>& data, float stored, float replacement)
{
    size_t found = data.size();
    for (size_t offset = 0; offset + sizeof(float) <= data.size(); offset += 4)
    {
        if (ReadWord<float>(data, offset) != stored)
            continue;
        if (found != data.size())
            return false;
        found = offset;
    }
    if (found == data.size())
        return false;
    std::memcpy(data.data() + found, &replacement, sizeof(float));
    return true;
}

// ---- expected rows of common fields ----
typedef std::vector<std::string> Rows;

// The rows of a field of a maths type of floats, at the given depth, with its inherited flags.
inline void AppendFloats(Rows& rows, int depth, const char* name, const char* type,
                         std::initializer_list<const char*> fields, int flags, int version = 1)
{
    const int size = int(fields.size()) * 4;
    rows.push_back(Row(depth, name, type, size, flags, version));
    for (const char* field : fields)
        rows.push_back(Row(depth + 1, field, "float", 4, flags));
}

inline void AppendPPtr(Rows& rows, int depth, const char* name, const char* type, int flags)
{
    rows.push_back(Row(depth, name, type, 8, flags));
    rows.push_back(Row(depth + 1, "m_FileID", "SInt32", 4, flags | 0x1));
    rows.push_back(Row(depth + 1, "m_PathID", "SInt32", 4, flags | 0x1));
}

// A string followed by the class's alignment: the string node carries both alignment bits, its
// "Array" the alignment itself.
inline void AppendString(Rows& rows, int depth, const char* name, int flags)
{
    rows.push_back(Row(depth, name, "string", -1, flags | 0xC000));
    rows.push_back(Row(depth + 1, "Array", "Array", -1, flags | 0x4001, 1, true));
    rows.push_back(Row(depth + 2, "size", "SInt32", 4, flags | 0x1));
    rows.push_back(Row(depth + 2, "data", "char", 1, flags | 0x1));
}

// A "vector" whose element rows the caller appends at depth + 2.
inline void AppendVectorHead(Rows& rows, int depth, const char* name, int flags)
{
    rows.push_back(Row(depth, name, "vector", -1, flags));
    rows.push_back(Row(depth + 1, "Array", "Array", -1, flags, 1, true));
    rows.push_back(Row(depth + 2, "size", "SInt32", 4, flags));
}

inline void AppendComponentFields(Rows& rows)
{
    AppendPPtr(rows, 1, "m_GameObject", "PPtr<GameObject>", 0x10041);
}

// One class whose generated tree is checked against the rows it should have.
struct TreeCase
{
    const char* label;
    int classID;
    Rows (*expected)();
};

template <size_t kCount> void ExpectGeneratedTrees(const TreeCase (&cases)[kCount])
{
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScopedObject object(Object::Produce(c.classID));
        ASSERT_NE(object.get(), nullptr);
        TypeTree tree;
        GenerateTypeTree(*object, tree);
        EXPECT_EQ(FlattenTree(tree), c.expected());
    }
}
