/*
 * Hashes a byte range to 64 bits, mixing whole 8-byte blocks first, then the 1 to 7 bytes left
 * over, then the final state.
 */
#include "Runtime/Utilities/HashFunctions.h"

#include <cstring>

UInt64 MurmurHash64A(const void* key, size_t length, UInt64 seed)
{
    const UInt64 m = 0xC6A4A7935BD1E995ull;
    const int r = 47;

    UInt64 h = seed ^ (UInt64(length) * m);

    const unsigned char* data = static_cast<const unsigned char*>(key);
    const unsigned char* blocksEnd = data + (length / 8) * 8;
    for (; data != blocksEnd; data += 8)
    {
        UInt64 k;
        // The block is read in the machine's byte order, so hashes differ between little- and
        // big-endian machines.
        std::memcpy(&k, data, sizeof(k)); // the input need not be 8-byte aligned
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // Cases fall through: 3 left-over bytes enter at case 3 and end with the multiply, which a
    // multiple of 8 skips.
    switch (length & 7)
    {
    case 7:
        h ^= UInt64(data[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= UInt64(data[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= UInt64(data[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= UInt64(data[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= UInt64(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= UInt64(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= UInt64(data[0]);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
