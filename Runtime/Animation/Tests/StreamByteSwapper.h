#pragma once
// Test support: a native stream converted into the other byte order by walking the type tree that
// lays it out, for reading with the swapping reader what only the native writer writes.

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace swaptest
{
inline void SwapBytesAt(dynamic_array<UInt8>& bytes, size_t position, size_t size)
{
    std::reverse(bytes.begin() + position, bytes.begin() + position + size);
}

// Swaps the values of `node` at `position` in place; answers the position after it.
inline size_t SwapByTree(const TypeTree& node, dynamic_array<UInt8>& bytes, size_t position)
{
    // A 32-bit colour's four bytes stand in the same order in either byte order (a float colour swaps).
    if (node.m_Type == "ColorRGBA" && node.m_ByteSize == 4)
        position += 4;
    else if (node.m_IsArray)
    {
        SInt32 count = 0;
        std::memcpy(&count, bytes.data() + position, 4);
        SwapBytesAt(bytes, position, 4);
        position += 4;
        const TypeTree& element = node.m_Children.back();
        for (SInt32 i = 0; i < count && position < bytes.size(); ++i)
            position = SwapByTree(element, bytes, position);
    }
    else if (node.m_Children.empty())
    {
        SwapBytesAt(bytes, position, size_t(node.m_ByteSize));
        position += size_t(node.m_ByteSize);
    }
    else
        for (const TypeTree& child : node.m_Children)
            position = SwapByTree(child, bytes, position);
    if ((node.m_MetaFlag & kMetaAlignBytes) != 0)
        position = (position + 3) & ~size_t(3);
    return position;
}

inline dynamic_array<UInt8> SwappedByTree(const TypeTree& tree, const dynamic_array<UInt8>& native)
{
    dynamic_array<UInt8> swapped(native);
    SwapByTree(tree, swapped, 0);
    return swapped;
}
} // namespace swaptest
