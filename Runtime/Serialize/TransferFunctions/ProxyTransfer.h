#pragma once
// ProxyTransfer: builds the TypeTree of an object from its Transfer. Each field opens a node named
// after it with its type string, basic values set the node's byte size, arrays make an "Array" node
// with "size" and one "data" element, and Align marks the last finished field.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    // objectData/objectSize bound the byte offsets recorded for fields inside the object.
    ProxyTransfer(TypeTree& root, int flags, void* objectData, int objectSize);

    bool NeedNonCriticalMetaFlags() const { return (m_Flags & kTransferNoNonCriticalMetaFlags) == 0; }

    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(), reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T> void TransferBasicData(T&) { m_ActiveFather->m_ByteSize = SInt32(sizeof(T)); }

    template <class Container> void TransferSTLStyleArray(Container&, int metaFlags = 0)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        SInt32 size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    template <class Container> void TransferSTLStyleMap(Container& data, int metaFlags = 0)
    {
        TransferSTLStyleArray(data, metaFlags);
    }

    void BeginTransfer(const char* name, const char* typeName, char* data, int metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, SInt32& size, int metaFlags);
    void EndArrayTransfer();

    void Align();
    void SetVersion(int version);
    void AddMetaFlag(int metaFlags);

    // "TypelessData": an array of "UInt8" of variable size, aligned after it.
    void TransferTypeless(UInt32* byteCount, const char* name, int metaFlags = 0);
    void TransferTypelessData(UInt32, void*, int = 0) {}

    // The node being filled; null before the root is begun.
    TypeTree* GetActiveNode() const { return m_ActiveFather; }

private:
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index = 0; // next visit index
};
