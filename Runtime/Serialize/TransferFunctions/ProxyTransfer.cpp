/*
 * Builds the tree with the open node as a cursor: BeginTransfer adds a child under it and
 * descends, EndTransfer climbs back and folds the child's size and alignment mark into its father.
 * Begin and end calls must therefore pair up, and a father's size is complete only after its last
 * child ends. Arrays and typeless data are built from the same two calls.
 */
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& root, int flags, void* objectData, int objectSize)
    : TransferBase(flags), m_TypeTree(root), m_ObjectPtr(static_cast<char*>(objectData)),
      m_ObjectSize(objectSize)
{
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, int metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        node = &m_ActiveFather->AddChild();
        // kMetaChildAlignBytes describes a node's own descendants, so it is not inherited
        // downwards.
        node->m_MetaFlag = (metaFlags | m_ActiveFather->m_MetaFlag) & ~kMetaChildAlignBytes;
        node->m_IsArray = 0;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;

    if ((node->m_MetaFlag & kMetaSkipIndex) != 0 && (m_Flags & kTransferSkipFlaggedIndex) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    // Data outside the object, such as a local array element, gets no offset.
    if (m_ObjectPtr != nullptr && data != nullptr && data >= m_ObjectPtr && data - m_ObjectPtr < m_ObjectSize)
        node->m_ByteOffset = SInt32(data - m_ObjectPtr);
    node->m_DirectPtr = data;
    m_ActiveFather = node;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* child = m_ActiveFather;
    m_ActiveFather = child->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    // -1 means variable size and spreads upwards: fields of 4 and 8 bytes give 12, a 4 and an
    // array give -1.
    if (child->m_ByteSize == -1 || m_ActiveFather->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else
        m_ActiveFather->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kMetaChildAlignBytes) != 0)
        m_ActiveFather->m_MetaFlag |= kMetaChildAlignBytes;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", "SInt32", reinterpret_cast<char*>(&size), kNoTransferFlags);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    // Replaces the sum so far, e.g. 4 + 1 for a UInt8 element, because the length depends on the
    // count.
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kMetaAlignBytes;
    m_ActiveFather->m_MetaFlag |= kMetaChildAlignBytes;
}

void ProxyTransfer::SetVersion(int version)
{
    m_ActiveFather->m_Version = version;
}

void ProxyTransfer::AddMetaFlag(int metaFlags)
{
    m_ActiveFather->m_MetaFlag |= metaFlags;
}

void ProxyTransfer::TransferTypeless(UInt32*, const char* name, int metaFlags)
{
    SInt32 size = 0;
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    UInt8 element = 0;
    Transfer(element, "data");
    EndArrayTransfer();
    // The father is active again here, so the array node just closed gets the mark.
    Align();
}
