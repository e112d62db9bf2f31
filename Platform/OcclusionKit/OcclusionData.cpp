/*
 * Turns a scene's bytes into a checked, 16-byte aligned block and reads counts and index maps from
 * it. CreateOcclusionDatabase allocates the block, copies the bytes or expands a packed stream
 * into it, then has the header validated and the table layout checked before handing it out.
 * Validation may swap the block's words in place, which is why it works on the copy. The getters
 * check nothing and rely on a block that passed these steps. FreeOcclusionData needs the allocator
 * the block was created with.
 */
#include "Platform/OcclusionKit/OcclusionData.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/PackedOcclusionStream.h"

#include <cstdlib>

using occlusion::ReadWord;

namespace
{
// The data starts this far into its allocation at most; the word before it says how far back the
// allocation starts.
const size_t kAlignmentRoom = 20;

uint32_t Swapped(uint32_t word)
{
    return __builtin_bswap32(word);
}

void* AllocateBytes(size_t size, OcclusionAllocator* allocator)
{
    return allocator != nullptr ? allocator->Allocate(size) : std::malloc(size);
}

void FreeBytes(void* block, OcclusionAllocator* allocator)
{
    if (allocator != nullptr)
        allocator->Free(block);
    else
        std::free(block);
}

// A 16-byte aligned block of byteCount bytes inside a fresh allocation, or null.
unsigned char* AllocateAligned(size_t byteCount, OcclusionAllocator* allocator)
{
    // Keeps the added room from wrapping around to a tiny allocation.
    if (byteCount > SIZE_MAX - kAlignmentRoom)
        return nullptr;
    unsigned char* allocation = static_cast<unsigned char*>(AllocateBytes(byteCount + kAlignmentRoom, allocator));
    if (allocation == nullptr)
        return nullptr;
    // The block starts 5 to 20 bytes into the allocation, which leaves space for the 4-byte
    // distance before it. An allocation at 0x1008 gives 0x101C, rounded down to 0x1010, with
    // distance 8.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(allocation) + kAlignmentRoom) & ~uintptr_t(15);
    unsigned char* block = reinterpret_cast<unsigned char*>(start);
    const uint32_t distance = uint32_t(block - allocation);
    std::memcpy(block - 4, &distance, sizeof(distance));
    return block;
}

void FreeAligned(unsigned char* block, OcclusionAllocator* allocator)
{
    uint32_t distance;
    std::memcpy(&distance, block - 4, sizeof(distance));
    FreeBytes(block - distance, allocator);
}

const unsigned char* SceneOf(const OcclusionData* data)
{
    return reinterpret_cast<const unsigned char*>(data) + ReadWord(data, occlusion::kHeaderScene);
}
} // namespace

int ClassifyOcclusionHeader(const void* block)
{
    if (block == nullptr)
        return kOcclusionHeaderNoBlock;
    if (reinterpret_cast<uintptr_t>(block) % 16 != 0)
        return kOcclusionHeaderMisaligned;
    // The upper half of the word is the magic and the lower half the version, of which 3 to 5 are
    // usable.
    const uint32_t word = ReadWord(block, occlusion::kHeaderMagic);
    if ((word >> 16) == kOcclusionDataMagic)
    {
        const uint32_t version = word & 0xFFFF;
        return version < 3 ? kOcclusionHeaderTooOld : version > 5 ? kOcclusionHeaderTooNew : kOcclusionHeaderUsable;
    }
    // In the other byte order the magic's bytes land in the lower half, reversed: 0xD6000004 reads
    // as 0x040000D6, so the lower half is compared with 0x00D6.
    return (word & 0xFFFF) == Swapped(kOcclusionDataMagic) >> 16 ? kOcclusionHeaderOtherByteOrder
                                                                 : kOcclusionHeaderInvalid;
}

void SwapOcclusionDataWords(void* block, size_t byteCount)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    // Up to 3 bytes after the last whole word stay as they are. A second call over the same range
    // restores the block.
    for (size_t offset = 0; offset + 4 <= byteCount; offset += 4)
    {
        const uint32_t word = Swapped(ReadWord(bytes, offset));
        std::memcpy(bytes + offset, &word, sizeof(word));
    }
}

int ValidateOcclusionData(void* block, size_t byteCount)
{
    if (IsPackedOcclusionStream(block, byteCount))
        return kOcclusionHeaderTooOld;
    int status = ClassifyOcclusionHeader(block);
    if (status == kOcclusionHeaderNoBlock || status == kOcclusionHeaderMisaligned)
        return status;
    if (byteCount < kOcclusionDataHeaderSize)
        return kOcclusionHeaderInvalid;
    if (status == kOcclusionHeaderOtherByteOrder)
    {
        // The size is still in the other byte order here. Checking it before the swap leaves a
        // block that is cut short unchanged.
        const uint32_t size = Swapped(ReadWord(block, occlusion::kHeaderTotalSize));
        if (byteCount < size)
            return kOcclusionHeaderInvalid;
        SwapOcclusionDataWords(block, size);
        // The swapped word now shows the version, which can still be too old or too new.
        status = ClassifyOcclusionHeader(block);
    }
    // A short block is reported as invalid even when its version alone would have given another
    // status.
    if (byteCount < ReadWord(block, occlusion::kHeaderTotalSize))
        return kOcclusionHeaderInvalid;
    return status;
}

namespace
{
// A checked block: usable as it is, and every reference the runtime follows lies inside it.
bool UsableBlock(unsigned char* block, size_t byteCount)
{
    // Validation has to come first, because the layout check reads words in native order.
    return ValidateOcclusionData(block, byteCount) == kOcclusionHeaderUsable &&
           occlusion::OcclusionLayoutFits(block, byteCount);
}
} // namespace

OcclusionData* CreateOcclusionDatabase(const void* bytes, size_t byteCount, OcclusionAllocator* allocator)
{
    if (bytes == nullptr)
        return nullptr;
    // A packed stream is expanded from the caller's bytes into its native form.
    const bool packed = IsPackedOcclusionStream(bytes, byteCount);
    const size_t size = packed ? GetExpandedOcclusionDataSize(bytes, byteCount) : byteCount;
    // A size of 0 means the stream cannot be expanded, so nothing is allocated.
    if (packed && size == 0)
        return nullptr;
    unsigned char* block = AllocateAligned(size, allocator);
    if (block == nullptr)
        return nullptr;
    bool filled = true;
    if (packed)
        filled = ExpandPackedOcclusionData(block, size, bytes, byteCount);
    else
        std::memcpy(block, bytes, byteCount);
    if (filled && UsableBlock(block, size))
        return reinterpret_cast<OcclusionData*>(block);
    // No pointer has been handed out yet, so a rejected block is released here.
    FreeAligned(block, allocator);
    return nullptr;
}

void FreeOcclusionData(OcclusionData* data, OcclusionAllocator* allocator)
{
    if (data != nullptr)
        FreeAligned(reinterpret_cast<unsigned char*>(data), allocator);
}

uint32_t GetOcclusionObjectCount(const OcclusionData* data)
{
    return ReadWord(SceneOf(data), occlusion::kSceneObjectCount);
}

uint32_t GetOcclusionPortalCount(const OcclusionData* data)
{
    return ReadWord(SceneOf(data), occlusion::kScenePortalCount);
}

uint32_t GetPortalStateBytes(const OcclusionData* data)
{
    // 33 portals need 2 words, so 8 bytes; no portals need 0 bytes.
    return (GetOcclusionPortalCount(data) + 31) / 32 * 4;
}

uint32_t GetOcclusionObjectUserIndex(const OcclusionData* data, uint32_t objectIndex)
{
    // The map's offset counts from the start of the whole block, unlike the object count, which is
    // read from the scene sub-block.
    return ReadWord(data, ReadWord(data, occlusion::kHeaderObjectMap) + size_t(objectIndex) * 4);
}

uint32_t GetOcclusionPortalUserIndex(const OcclusionData* data, uint32_t portalIndex)
{
    return ReadWord(data, ReadWord(data, occlusion::kHeaderPortalMap) + size_t(portalIndex) * 4);
}
