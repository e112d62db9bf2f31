#pragma once
// Hash functions shared by the engine's hash tables.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// Robert Jenkins' 32-bit integer mix: spreads consecutive (and even) integers over all bits, so
// a power-of-two table can take the low bits as the bucket index.
constexpr UInt32 JenkinsIntegerHash(UInt32 a)
{
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

// Hash functor of integer keys (instance IDs and other identifiers).
struct IntegerHashFunctor
{
    size_t operator()(SInt32 key) const { return JenkinsIntegerHash(UInt32(key)); }
};

// Austin Appleby's MurmurHash64A (64-bit hash for 64-bit processors).
UInt64 MurmurHash64A(const void* key, size_t length, UInt64 seed);
