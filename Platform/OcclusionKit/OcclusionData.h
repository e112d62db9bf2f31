#pragma once

// The precomputed visibility data of a scene as the occlusion runtime reads it: one contiguous block of
// 32-bit little-endian words in 16-byte aligned sub-blocks, copied from the scene's bytes (converted when
// stored in the other byte order) and checked before anything reads it. The runtime is self-contained:
// no engine classes, no logging, only status codes.

#include <cstddef>
#include <cstdint>

// The block made by CreateOcclusionDatabase; starts with its 64-byte header.
struct OcclusionData;

// Where the runtime takes and returns the memory of a data block; the C heap when none is given.
class OcclusionAllocator
{
public:
    virtual ~OcclusionAllocator() = default;
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* block) = 0;
};

// What ClassifyOcclusionHeader and ValidateOcclusionData answer.
enum OcclusionHeaderStatus
{
    kOcclusionHeaderUsable = 0,
    kOcclusionHeaderNoBlock = 1,
    kOcclusionHeaderInvalid = 2,
    kOcclusionHeaderTooOld = 3,
    kOcclusionHeaderTooNew = 4,
    kOcclusionHeaderOtherByteOrder = 5,
    kOcclusionHeaderMisaligned = 6
};

const uint32_t kOcclusionDataMagic = 0xD600;
const size_t kOcclusionDataHeaderSize = 64;

// An independent, checked copy of the bytes, or null when they cannot be used (the caller then culls by
// the frustum alone). The caller's bytes are never changed.
OcclusionData* CreateOcclusionDatabase(const void* bytes, size_t byteCount, OcclusionAllocator* allocator);
void FreeOcclusionData(OcclusionData* data, OcclusionAllocator* allocator);

// 0 when the 16-byte aligned block can be used as it is; converts a block of the other byte order in place.
int ValidateOcclusionData(void* block, size_t byteCount);
int ClassifyOcclusionHeader(const void* block);
void SwapOcclusionDataWords(void* block, size_t byteCount);

uint32_t GetOcclusionObjectCount(const OcclusionData* data);
uint32_t GetOcclusionPortalCount(const OcclusionData* data);
// The bytes of a portal-state block: one bit per portal in whole 32-bit words.
uint32_t GetPortalStateBytes(const OcclusionData* data);
// The caller's index of a data object or portal; the index is not checked.
uint32_t GetOcclusionObjectUserIndex(const OcclusionData* data, uint32_t objectIndex);
uint32_t GetOcclusionPortalUserIndex(const OcclusionData* data, uint32_t portalIndex);
