/*
 * Reverses the bytes of a value in place, choosing the width at compile time. The bits travel
 * through an unsigned integer by memcpy, so floats and enums work without aliasing trouble. A
 * 16-bit 0x1234 becomes 0x3412; a 1-byte value matches no branch and stays unchanged.
 */
#pragma once
// Byte swapping of 1-, 2-, 4- and 8-byte values for big-endian streams.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstring>

template <class T> inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "basic values only");
    if constexpr (sizeof(T) == 2)
    {
        UInt16 bits;
        std::memcpy(&bits, &value, 2);
        bits = __builtin_bswap16(bits);
        std::memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        UInt32 bits;
        std::memcpy(&bits, &value, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        UInt64 bits;
        std::memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(&value, &bits, 8);
    }
}
