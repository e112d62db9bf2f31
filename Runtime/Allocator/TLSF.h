#pragma once
// Two-level segregated-fit heap: constant-time allocation and release with good-fit search over
// segregated free lists and immediate merging of neighbouring free blocks. One heap manages one
// pool of memory and lives inside it: the control structure first, then the blocks.
//
// 64-bit: block headers and free lists hold 32-bit offsets from the pool start instead of raw
// pointers, so the layout keeps its 4-byte words (16-byte block header, 3,188-byte control
// structure, 12-byte minimum block) and every size limit stays what it is on 32-bit.

#include "Runtime/Allocator/AllocatorSanitizer.h"

#include <cstddef>
#include <cstring>

typedef void* tlsf_t;

enum
{
    kTlsfControlSize = 3188, // sentinel block, bitmaps and list heads
    kTlsfPoolOverhead = 8,   // size word of the first block + the zero-size end block
    kTlsfMinBlockSize = 12,  // payload of the smallest block
    kTlsfAlignment = 4       // callers pad for anything larger
};
constexpr size_t kTlsfMaxBlockSize = size_t(1) << 30;

// Builds a heap over `bytes` bytes at `memory`; null (and a line on standard output) when the
// usable size would be below 12 bytes or above 2^30.
tlsf_t tlsf_create(void* memory, size_t bytes);

void* tlsf_malloc(tlsf_t tlsf, size_t size);
void tlsf_free(tlsf_t tlsf, void* pointer);
// Grows in place into a free neighbour when it can, otherwise moves. Null when the new size cannot
// be served; the old block is then left untouched.
void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t size);

// Payload size of a used block (at least the requested size): its size word without the flags.
ENGINE_NO_SANITIZE_ADDRESS inline size_t tlsf_block_size(const void* pointer)
{
    unsigned word;
    memcpy(&word, static_cast<const char*>(pointer) - 4, sizeof(word));
    return word & ~3u;
}

typedef void (*tlsf_walker)(void* pointer, size_t size, int used, void* user);
// Calls `walker` for every physical block in address order; a null walker prints each block.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
// 0 when blocks, flags, bitmaps and free lists agree; otherwise minus the number of faults.
int tlsf_check_heap(tlsf_t tlsf);
