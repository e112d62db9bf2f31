#pragma once
// Asking for a block's cache lines ahead of use, for data a later step reads after other work has pushed
// it out of the caches: its lines then arrive together instead of one miss at a time.

#include <cstddef>
#include <xmmintrin.h>

// Asks for the cache lines of a block without waiting for them; a null block asks for nothing.
inline void PrefetchBlock(const void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    const char* first = static_cast<const char*>(block);
    for (size_t offset = 0; offset < bytes; offset += 64)
        _mm_prefetch(first + offset, _MM_HINT_T0);
}
