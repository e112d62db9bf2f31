#pragma once
// Block header layout of DynamicHeapAllocator and the size arithmetic shared by its out-of-line
// code and the inline fast paths the memory manager calls.
//
// In sanitizer builds only the user bytes of live blocks are addressable: header, padding, guard
// and kept-block links are read and written only by the ENGINE_NO_SANITIZE_ADDRESS functions here.

#include "Runtime/Allocator/AllocatorSanitizer.h"
#include "Runtime/Allocator/TLSF.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstdint>
#include <cstring>

namespace DynamicHeapLayout
{
constexpr size_t kHeaderSize = 8;
constexpr UInt32 kGuard = 0xFDFDFDFD;
constexpr UInt16 kHeaderMagic = 0xDFA0;
constexpr UInt32 kSizeInLargeRecord = 0x7FFFFFFF; // size field value: read the large record
// Larger requests would overflow the size arithmetic; no system could serve them anyway.
constexpr size_t kMaxRequestSize = size_t(1) << 62;

inline UInt32& SizeWord(const void* p)
{
    return *reinterpret_cast<UInt32*>(const_cast<char*>(static_cast<const char*>(p)) - 8);
}
inline UInt32& PaddingWord(const void* p)
{
    return *reinterpret_cast<UInt32*>(const_cast<char*>(static_cast<const char*>(p)) - 12);
}
inline UInt16& IdentifierWord(const void* p)
{
    return *reinterpret_cast<UInt16*>(const_cast<char*>(static_cast<const char*>(p)) - 4);
}
inline UInt16& MagicWord(const void* p)
{
    return *reinterpret_cast<UInt16*>(const_cast<char*>(static_cast<const char*>(p)) - 2);
}
ENGINE_NO_SANITIZE_ADDRESS inline UInt32 SizeFieldOf(const void* p)
{
    return SizeWord(p) >> 1;
}
ENGINE_NO_SANITIZE_ADDRESS inline size_t PaddingOf(const void* p)
{
    return (SizeWord(p) & 1) ? PaddingWord(p) : 0;
}
inline char* RawStart(const void* p)
{
    return const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize - PaddingOf(p);
}
ENGINE_NO_SANITIZE_ADDRESS inline size_t OverheadOf(const void* p)
{
    return (size_t(1) << (MagicWord(p) & 0xF)) + 11;
}
inline int Log2(size_t value)
{
    return 63 - __builtin_clzll(UInt64(value));
}

// size + alignment + 11: the header, the guard and the worst padding.
inline size_t RequestSize(size_t size, int alignment)
{
    return size + size_t(alignment) + 11;
}
// Rounded up to the heap's list boundary so the first block of the list found fits.
inline size_t RoundedRequestSize(size_t size, int alignment)
{
    size_t request = RequestSize(size, alignment);
    if (request > 32)
    {
        size_t granule = size_t(1) << (Log2(request) - 5);
        request = (request + granule - 1) & ~(granule - 1);
    }
    return request;
}

inline char* AlignUp(char* address, size_t alignment)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    if ((alignment & (alignment - 1)) == 0)
        value = (value + alignment - 1) & ~uintptr_t(alignment - 1);
    else
        value = (value + alignment - 1) / alignment * alignment;
    return reinterpret_cast<char*>(value);
}

// Writes the header below p and the guard after its bytes.
ENGINE_NO_SANITIZE_ADDRESS inline void WriteHeader(char* p, char* raw, size_t size, int alignment,
                                                   int allocatorIdentifier)
{
    size_t padding = size_t(p - kHeaderSize - raw);
    UInt32 sizeField = size < kSizeInLargeRecord ? UInt32(size) : kSizeInLargeRecord;
    SizeWord(p) = (sizeField << 1) | (padding ? 1u : 0u);
    if (padding)
        PaddingWord(p) = UInt32(padding);
    IdentifierWord(p) = UInt16(allocatorIdentifier);
    MagicWord(p) = UInt16(kHeaderMagic | (Log2(size_t(alignment)) & 0xF));
    memcpy(p + size, &kGuard, sizeof(kGuard)); // may be unaligned
}

// A kept block's link to the next kept block of its class, in its first 8 bytes.
ENGINE_NO_SANITIZE_ADDRESS inline char* KeptBlockNext(const char* raw)
{
    char* next;
    memcpy(&next, raw, sizeof(next));
    return next;
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetKeptBlockNext(char* raw, char* next)
{
    memcpy(raw, &next, sizeof(next));
}

// Magic word of a block of the default alignment, the only ones the small-block cache holds.
constexpr UInt16 kCachedBlockMagic = kHeaderMagic | 4;

// A cached block's link to the next cached block of its bin and its pool, in its first user bytes
// (a cached block has room for at least 16).
struct CachedBlockLink
{
    char* next;
    void* pool;
};
ENGINE_NO_SANITIZE_ADDRESS inline CachedBlockLink ReadCachedBlockLink(const char* p)
{
    CachedBlockLink link;
    memcpy(&link, p, sizeof(link));
    return link;
}
ENGINE_NO_SANITIZE_ADDRESS inline void WriteCachedBlockLink(char* p, CachedBlockLink link)
{
    memcpy(p, &link, sizeof(link));
}
ENGINE_NO_SANITIZE_ADDRESS inline UInt16 MagicOf(const void* p)
{
    return MagicWord(p);
}
// A reused block keeps its padding, owner and alignment: only the size and the guard change.
ENGINE_NO_SANITIZE_ADDRESS inline void WriteSizeAndGuard(char* p, size_t size)
{
    SizeWord(p) = (UInt32(size) << 1) | (SizeWord(p) & 1u);
    memcpy(p + size, &kGuard, sizeof(kGuard)); // may be unaligned
}

// Sanitizer builds: of the block's `blockBytes` bytes from `raw`, only the user bytes
// [p, p + size) stay addressable, so an access to the header, the guard or past it is reported.
inline void ExposeUserBytes(const char* raw, size_t blockBytes, const void* p, size_t size)
{
    PoisonAllocatorMemory(raw, blockBytes);
    UnpoisonAllocatorMemory(p, size);
}

// Heap size class (first level * 32 + second level) of a block size below 1,024 bytes.
inline int QuickClass(size_t blockSize)
{
    if (blockSize < 128)
        return int(blockSize >> 2);
    int log2 = Log2(blockSize);
    return ((log2 - 6) << 5) | int((blockSize >> (log2 - 5)) & 31);
}

// The block size the TLSF heap gives a request.
inline size_t TlsfAdjustedSize(size_t request)
{
    return request < kTlsfMinBlockSize ? size_t(kTlsfMinBlockSize) : (request + 3) & ~size_t(3);
}
} // namespace DynamicHeapLayout
