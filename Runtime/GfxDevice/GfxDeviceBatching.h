#pragma once
// The process-wide state behind the device's batching operations (their bodies are members of
// GfxDevice): static batching collects the index ranges of meshes that share one vertex buffer and
// draws them in one call; dynamic batching transforms small meshes on the CPU into one chunk of the
// device's DynamicVBO and draws the chunk. Main thread only; Begin, any number of meshes, End.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

// Indices one static batch holds (the buffer is 64000 bytes); the batchers keep each batch within it.
int GetMaxStaticBatchIndices();

// Primitives drawn by indexCount indices of that topology (n / 3, n − 2, (n / 4) × 2, n / 2, n − 1, n;
// 0 for other topologies).
int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology);

// Frees the static batching index buffer (allocated on the first BeginStaticBatching); the next
// BeginStaticBatching allocates it again.
void FreeStaticBatchingBuffer();

// What the current static batch holds, for the device's tests and statistics.
struct StaticBatchInfo
{
    const UInt16* indices;
    UInt32 indexCount;
    UInt32 vertexCount;
    UInt32 subMeshCount;
    UInt32 minVertex;
    UInt32 maxVertex;
    bool active;
};
StaticBatchInfo GetStaticBatchInfo();

// The per-vertex work of dynamic batching: writes vertexCount vertices of the default layout of
// channelMask (channels in order, default sizes, no gaps) to dest, positions transformed by matrix
// and normals and tangent directions by its upper 3x3 part divided by the length of its first column
// (not renormalised), every other channel copied. sources and
// strides give each channel's first value in the mesh's data; a channel in the mask without a
// source is written as zeros.
void TransformBatchVertices(const float matrix[16], UInt32 channelMask, const UInt8* const sources[6],
                            const UInt32 strides[6], UInt32 vertexCount, UInt8* dest);
