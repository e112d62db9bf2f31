#pragma once
// TypeTree: the serialized layout of one class, a tree of named, typed fields in visit order with
// their byte sizes, versions and meta flags. Files store one per class; ProxyTransfer generates the
// current one from a class's Transfer. Equal trees let an object be read with the plain binary reader.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <list>
#include <string>

class Object;

// Labels tree nodes kMemTypeTree. Unlike stl_allocator it needs no complete element type, so a node
// can hold a list of nodes.
template <class T> struct TypeTreeAllocator
{
    typedef T value_type;
    TypeTreeAllocator() noexcept = default;
    template <class U> TypeTreeAllocator(const TypeTreeAllocator<U>&) noexcept {}
    T* allocate(std::size_t count)
    {
        return static_cast<T*>(malloc_internal(count * sizeof(T), 16, kMemTypeTree, 0, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, std::size_t) noexcept { free_alloc_internal(pointer, kMemTypeTree); }
    template <class U> bool operator==(const TypeTreeAllocator<U>&) const noexcept { return true; }
};

class TypeTree
{
public:
    // A list keeps every child at its address, so m_Father pointers stay valid while siblings are added.
    typedef std::list<TypeTree, TypeTreeAllocator<TypeTree>> TypeTreeList;

    TypeTree();
    // Deep copy; every copied child's father points at its new parent.
    TypeTree(const TypeTree& other);
    // Copies the children, the strings and byte size, index, is-array, version and meta flags; keeps
    // this node's byte offset and direct pointer.
    TypeTree& operator=(const TypeTree& other);

    TypeTreeList m_Children;      // the fields inside this one, in visit order
    TypeTree* m_Father = nullptr; // the enclosing node; null at the root
    std::string m_Type;           // "SInt32", "string", "vector", "PPtr<Transform>", a class name
    std::string m_Name;           // "m_Name", "size", "data", "Array", "Base" at a class's root
    SInt32 m_ByteSize = -1;       // bytes in the stream; -1 when variable (any array inside)
    SInt32 m_Index = -1;          // visit index in its tree; -1 when not counted
    SInt32 m_IsArray = 0;         // 1 for an "Array" node
    SInt32 m_Version = 1;         // the layout version the class declared
    SInt32 m_MetaFlag = 0;        // TransferMetaFlags
    SInt32 m_ByteOffset = -1;     // offset of the field in the object (generated trees); -1 not set
    void* m_DirectPtr = nullptr;  // address of the field in the generating object; null not set

    // Appends a new default child whose father is this node.
    TypeTree& AddChild();
};

// Byte size, name, type, version, the kMetaAlignBytes bit and the children in order.
bool IsStreamedBinaryCompatible(const TypeTree& lhs, const TypeTree& rhs);
inline bool operator==(const TypeTree& lhs, const TypeTree& rhs)
{
    return IsStreamedBinaryCompatible(lhs, rhs);
}
inline bool operator!=(const TypeTree& lhs, const TypeTree& rhs)
{
    return !IsStreamedBinaryCompatible(lhs, rhs);
}

// Follows "a.b.c" from the root's children down; null when a segment names no child at its level.
const TypeTree* FindByPath(const TypeTree& root, const char* path);
TypeTree* FindByPath(TypeTree& root, const char* path);

// Resets `tree` and builds the object's current tree through its ProxyTransfer redirection, with the
// class's registered object size bounding the byte offsets.
void GenerateTypeTree(Object& object, TypeTree& tree, int options = 0);

// The registered object size of a class ID. The class registry lives above this library, so it installs
// the lookup when it initializes; until then generated trees record no byte offsets.
typedef int TypeTreeObjectSizeFunction(int classID);
void SetTypeTreeObjectSizeFunction(TypeTreeObjectSizeFunction* function);

// ---- stored trees -----------------------------------------------------------------------------------
// The limits of a stored tree: deeper nesting or more children fails the file.
enum
{
    kMaxTypeTreeDepth = 50, // the root is level 1
    kMaxTypeTreeChildCount = 5000
};

// Reads one tree stored depth first in a serialized file's metadata of `fileVersion` (2 to 9) in the
// given byte order, advancing `iterator`. Fails with "Fatal error while reading file. Header is
// invalid!" on the depth and child-count limits, and as a corrupted block when a field runs past `end`.
bool ReadTypeTree(TypeTree& tree, const UInt8*& iterator, const UInt8* end, int fileVersion, bool swapEndian);
// Appends the tree in the same layout (the data-folder writer and tests).
void WriteTypeTree(const TypeTree& tree, dynamic_array<UInt8>& output, int fileVersion, bool swapEndian);

// A readable dump, one node a line, for logs and test failures.
std::string TypeTreeToString(const TypeTree& tree);
