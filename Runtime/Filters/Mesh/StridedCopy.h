#pragma once

#include <cstddef>

// Copies count values of valueSize bytes from a sequence whose values lie sourceStride bytes apart to
// one whose values lie destinationStride bytes apart. Vertex channels are strided, script arrays are
// packed: when both sides are packed this is one block copy, and the common value sizes (2 to 4
// floats) copy without a library call per value.
void CopyStridedValues(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                       size_t valueSize, size_t count);
