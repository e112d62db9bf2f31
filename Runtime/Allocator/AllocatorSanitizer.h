#pragma once
// Lets AddressSanitizer see inside the engine's own allocators. Their pools and stacks are single
// system blocks, so without help the sanitizer takes every byte in them for live memory and misses a
// use after release or an overflow into a neighbouring block. In sanitizer builds (ENGINE_SANITIZE)
// the allocators poison every byte they hold but have not handed out (free space, kept blocks,
// headers, guards and padding) and unpoison exactly the bytes of each live allocation.
//
// The allocators' own reads and writes of those poisoned bytes (block headers, free-list links,
// guard words) happen in functions marked ENGINE_NO_SANITIZE_ADDRESS. Such a function must not be
// forced inline into an instrumented one (the inlined body would be instrumented again), and
// memcpy/memmove over poisoned bytes is checked even there (the run time intercepts them): only
// fixed-size copies of a word or two, which the compiler expands in place, may touch them.
//
// Without ENGINE_SANITIZE everything here compiles to nothing.

#include <cstddef>

#if defined(ENGINE_SANITIZE)
#include <sanitizer/asan_interface.h>

#define ENGINE_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))

inline void PoisonAllocatorMemory(const void* address, size_t size)
{
    ASAN_POISON_MEMORY_REGION(address, size);
}
inline void UnpoisonAllocatorMemory(const void* address, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(address, size);
}
#else
#define ENGINE_NO_SANITIZE_ADDRESS

inline void PoisonAllocatorMemory(const void*, size_t) {}
inline void UnpoisonAllocatorMemory(const void*, size_t) {}
#endif
