/*
 * Builds, compares, searches and stores the trees that describe how an object's fields are laid
 * out in a stream. GenerateTypeTree fills a tree by visiting a live object with ProxyTransfer;
 * ReadTypeTree and WriteTypeTree convert between a tree and the metadata bytes of a file, whose
 * fields depend on the file version. Nodes own their children by value and point back through
 * m_Father, so copying code has to set those back pointers again.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

// ---- nodes ------------------------------------------------------------------------------------------

TypeTree::TypeTree() = default;

// The copy starts as a root with no father. Copied children come out of their own copy with a null
// m_Father too, so they are linked to this node here; deeper levels were linked by the same
// constructor.
TypeTree::TypeTree(const TypeTree& other)
    : m_Children(other.m_Children), m_Father(nullptr), m_Type(other.m_Type), m_Name(other.m_Name),
      m_ByteSize(other.m_ByteSize), m_Index(other.m_Index), m_IsArray(other.m_IsArray),
      m_Version(other.m_Version), m_MetaFlag(other.m_MetaFlag), m_ByteOffset(other.m_ByteOffset),
      m_DirectPtr(other.m_DirectPtr)
{
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // m_Father is not assigned: the node takes over the other's content but stays at its place in
    // its own tree.
    m_Children = other.m_Children;
    for (TypeTree& child : m_Children)
        child.m_Father = this;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    return *this;
}

TypeTree& TypeTree::AddChild()
{
    m_Children.emplace_back();
    TypeTree& child = m_Children.back();
    child.m_Father = this;
    return child;
}

// ---- equality and lookup ----------------------------------------------------------------------------

bool IsStreamedBinaryCompatible(const TypeTree& lhs, const TypeTree& rhs)
{
    // Of the meta flags only kMetaAlignBytes counts, because it changes where the next field
    // starts. Flags 0x4040 and 0x4000 differ by 0x40, which the mask removes, so they match;
    // 0x4000 and 0 do not. m_Index is ignored.
    if (lhs.m_ByteSize != rhs.m_ByteSize || lhs.m_Version != rhs.m_Version ||
        ((lhs.m_MetaFlag ^ rhs.m_MetaFlag) & kMetaAlignBytes) != 0 ||
        lhs.m_Children.size() != rhs.m_Children.size() || lhs.m_Name != rhs.m_Name ||
        lhs.m_Type != rhs.m_Type)
        return false;
    // The second iterator needs no end test, since the child counts were found equal above.
    auto r = rhs.m_Children.begin();
    for (const TypeTree& child : lhs.m_Children)
        if (!IsStreamedBinaryCompatible(child, *r++))
            return false;
    return true;
}

// Walks down one child level per dot-separated segment. The root's own name is not part of the
// path: "m_Position.x" looks for "m_Position" among the root's children, then "x" below it. The
// first child with a matching name wins, and a missing segment gives null.
const TypeTree* FindByPath(const TypeTree& root, const char* path)
{
    const TypeTree* node = &root;
    const char* segment = path;
    for (;;)
    {
        const char* dot = std::strchr(segment, '.');
        const size_t length = dot != nullptr ? size_t(dot - segment) : std::strlen(segment);
        const TypeTree* match = nullptr;
        // Lengths are compared first, so the segment "m_Pos" does not match a child named
        // "m_Position".
        for (const TypeTree& child : node->m_Children)
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), segment, length) == 0)
            {
                match = &child;
                break;
            }
        if (match == nullptr)
            return nullptr;
        node = match;
        if (dot == nullptr)
            return node;
        segment = dot + 1;
    }
}

TypeTree* FindByPath(TypeTree& root, const char* path)
{
    return const_cast<TypeTree*>(FindByPath(static_cast<const TypeTree&>(root), path));
}

// ---- generation -------------------------------------------------------------------------------------

namespace
{
TypeTreeObjectSizeFunction* s_ObjectSizeFunction = nullptr;
}

void SetTypeTreeObjectSizeFunction(TypeTreeObjectSizeFunction* function)
{
    RecordHookTableInstalled("TypeTreeObjectSizeFunction", function != nullptr);
    s_ObjectSizeFunction = function;
}

void GenerateTypeTree(Object& object, TypeTree& tree, int options)
{
    // Resets the caller's tree to the state of a blank root, so nothing from an earlier use mixes
    // with the nodes the proxy adds.
    tree.m_Children.clear();
    tree.m_Father = nullptr;
    tree.m_Type.clear();
    tree.m_Name.clear();
    tree.m_ByteSize = -1;
    tree.m_Index = -1;
    tree.m_IsArray = 0;
    tree.m_Version = 1;
    tree.m_MetaFlag = 0;
    tree.m_ByteOffset = -1;
    tree.m_DirectPtr = nullptr;
    // Without an installed hook the proxy is given a size of 0.
    const int objectSize = s_ObjectSizeFunction != nullptr ? s_ObjectSizeFunction(object.GetClassID()) : 0;
    ProxyTransfer proxy(tree, options, &object, objectSize);
    object.VirtualRedirectTransfer(proxy);
}

// ---- stored trees -----------------------------------------------------------------------------------

namespace
{
// Reads fixed-width fields and strings of a metadata block, refusing any that runs past its end.
struct BlockReader
{
    // A reference to the caller's pointer, so after a successful read the caller stands just
    // behind the tree.
    const UInt8*& iterator;
    const UInt8* end;
    bool swapEndian;

    bool ReadWord(SInt32& value)
    {
        // Compares the bytes left instead of computing iterator + 4, which could point beyond the
        // block.
        if (end - iterator < 4)
            return false;
        // Strings of any length precede the words, so a word may sit at an unaligned address;
        // memcpy copes with that.
        std::memcpy(&value, iterator, 4);
        iterator += 4;
        if (swapEndian)
            SwapEndianBytes(value);
        return true;
    }
    // A string without a terminator ends at the block's end.
    void ReadString(std::string& value)
    {
        const UInt8* terminator = static_cast<const UInt8*>(std::memchr(iterator, 0, size_t(end - iterator)));
        const UInt8* stop = terminator != nullptr ? terminator : end;
        value.assign(reinterpret_cast<const char*>(iterator), size_t(stop - iterator));
        iterator = terminator != nullptr ? terminator + 1 : end;
    }
};

// Reads a node's two strings, its words and then its children, depth first. Version 2 has seven
// words (28 bytes) including a reserved one; version 3 has four (16 bytes), lacking index and meta
// flags, which keep the values the node already had; other versions have six (24 bytes). On
// failure the nodes read so far stay in the tree.
bool ReadNode(TypeTree& node, BlockReader& reader, int fileVersion, int depth)
{
    // The root counts as depth 1. The limit bounds the recursion, so nested counts in a damaged
    // block cannot exhaust the stack.
    if (depth > kMaxTypeTreeDepth)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    SInt32 reserved = 0, childCount = 0;
    reader.ReadString(node.m_Type);
    reader.ReadString(node.m_Name);
    if (!reader.ReadWord(node.m_ByteSize))
        return false;
    if (fileVersion == 2 && !reader.ReadWord(reserved))
        return false;
    if (fileVersion != 3 && !reader.ReadWord(node.m_Index))
        return false;
    if (!reader.ReadWord(node.m_IsArray) || !reader.ReadWord(node.m_Version))
        return false;
    if (fileVersion != 3 && !reader.ReadWord(node.m_MetaFlag))
        return false;
    if (!reader.ReadWord(childCount))
        return false;
    // The unsigned comparison also rejects negative counts: -1 becomes 4294967295, far above the
    // limit.
    if (UInt32(childCount) > UInt32(kMaxTypeTreeChildCount))
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (SInt32 i = 0; i < childCount; ++i)
        if (!ReadNode(node.AddChild(), reader, fileVersion, depth + 1))
            return false;
    return true;
}

void AppendWord(dynamic_array<UInt8>& output, SInt32 value, bool swapEndian)
{
    if (swapEndian)
        SwapEndianBytes(value);
    // The offset is kept as a number because resizing may move the storage; the address is formed
    // afterwards from data().
    const size_t at = output.size();
    output.resize_uninitialized(at + 4);
    std::memcpy(output.data() + at, &value, 4);
}

void AppendString(dynamic_array<UInt8>& output, const std::string& value)
{
    const size_t at = output.size();
    // The extra byte is the terminator, which ReadString uses to find the end.
    output.resize_uninitialized(at + value.size() + 1);
    std::memcpy(output.data() + at, value.c_str(), value.size() + 1);
}

void AppendTypeTreeToString(const TypeTree& node, int depth, std::string& out)
{
    char numbers[160];
    std::snprintf(numbers, sizeof(numbers), " size %d index %d array %d version %d flags 0x%x\n",
                  int(node.m_ByteSize), int(node.m_Index), int(node.m_IsArray), int(node.m_Version),
                  unsigned(node.m_MetaFlag));
    // Two spaces per level, so a grandchild of the root is indented by four.
    out.append(size_t(depth) * 2, ' ');
    out += node.m_Type + " " + node.m_Name + numbers;
    for (const TypeTree& child : node.m_Children)
        AppendTypeTreeToString(child, depth + 1, out);
}
} // namespace

bool ReadTypeTree(TypeTree& tree, const UInt8*& iterator, const UInt8* end, int fileVersion, bool swapEndian)
{
    BlockReader reader{iterator, end, swapEndian};
    return ReadNode(tree, reader, fileVersion, 1);
}

// Has to keep the field order and version tests of ReadNode exactly, as nothing in the bytes marks
// which field is which. Output is appended, so whatever the vector already holds stays in front.
void WriteTypeTree(const TypeTree& tree, dynamic_array<UInt8>& output, int fileVersion, bool swapEndian)
{
    AppendString(output, tree.m_Type);
    AppendString(output, tree.m_Name);
    AppendWord(output, tree.m_ByteSize, swapEndian);
    // Fills the reserved word that ReadNode reads and discards for version 2.
    if (fileVersion == 2)
        AppendWord(output, 0, swapEndian);
    if (fileVersion != 3)
        AppendWord(output, tree.m_Index, swapEndian);
    AppendWord(output, tree.m_IsArray, swapEndian);
    AppendWord(output, tree.m_Version, swapEndian);
    if (fileVersion != 3)
        AppendWord(output, tree.m_MetaFlag, swapEndian);
    AppendWord(output, SInt32(tree.m_Children.size()), swapEndian);
    for (const TypeTree& child : tree.m_Children)
        WriteTypeTree(child, output, fileVersion, swapEndian);
}

std::string TypeTreeToString(const TypeTree& tree)
{
    std::string out;
    AppendTypeTreeToString(tree, 0, out);
    return out;
}
