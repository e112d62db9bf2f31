/*
 * Copies values between two buffers that each have their own stride. CopyStridedValues tries the
 * cheapest way first: one block copy when both sides are packed, then a loop whose value size is
 * known at compile time, and last a loop with the size passed at run time.
 */
#include "Runtime/Filters/Mesh/StridedCopy.h"

#include <cstring>

namespace
{
template <size_t kValueSize>
void CopyFixedSizeValues(unsigned char* destination, size_t destinationStride, const unsigned char* source,
                         size_t sourceStride, size_t count)
{
    // With kValueSize a constant, the compiler can turn each memcpy into a few plain moves, and
    // memcpy stays valid for unaligned addresses.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(destination + i * destinationStride, source + i * sourceStride, kValueSize);
}
} // namespace

void CopyStridedValues(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                       size_t valueSize, size_t count)
{
    unsigned char* to = static_cast<unsigned char*>(destination);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (count == 0)
        return;
    // Both strides must match: ten packed 12-byte values are one copy of 120 bytes, but a wider
    // stride on either side has bytes between values that must be skipped or left as they are.
    if (destinationStride == valueSize && sourceStride == valueSize)
    {
        std::memcpy(to, from, valueSize * count);
        return;
    }
    switch (valueSize)
    {
    case 4:
        CopyFixedSizeValues<4>(to, destinationStride, from, sourceStride, count);
        return;
    case 8:
        CopyFixedSizeValues<8>(to, destinationStride, from, sourceStride, count);
        return;
    case 12:
        CopyFixedSizeValues<12>(to, destinationStride, from, sourceStride, count);
        return;
    case 16:
        CopyFixedSizeValues<16>(to, destinationStride, from, sourceStride, count);
        return;
    default:
        for (size_t i = 0; i < count; ++i)
            std::memcpy(to + i * destinationStride, from + i * sourceStride, valueSize);
    }
}
