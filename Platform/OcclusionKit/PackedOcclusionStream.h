#pragma once

// Occlusion data as a packed bit stream: one tile's view cells (a k-d tree of cells and a compressed
// cell-by-column visibility matrix) with the maps from objects to columns and to the caller's indices.
// It is expanded into the native block: one scene with a single leaf, one tile with plain rows.

#include <cstddef>
#include <cstdint>

const uint32_t kPackedOcclusionMagic = 0xBAADC0DE;

// Whether the bytes start with the packed stream's magic and version.
bool IsPackedOcclusionStream(const void* bytes, size_t byteCount);
// The size of the native form, or 0 when the stream is not recognised or does not decode.
size_t GetExpandedOcclusionDataSize(const void* stream, size_t streamBytes);
// Writes the native form into a block of size bytes; false (nothing written) when the stream is not
// recognised, does not decode or the block is too small.
bool ExpandPackedOcclusionData(void* block, size_t size, const void* stream, size_t streamBytes);
