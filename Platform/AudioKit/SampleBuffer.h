#pragma once
// The bytes of a sound, allocated through the allocator handed to Memory_Initialize (the C heap until
// then). One owner; moves, never copies.

#include "Platform/AudioKit/AudioKit.h"

#include <cstddef>
#include <cstdint>

namespace AudioKit
{
class SampleBuffer
{
public:
    SampleBuffer() = default;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    SampleBuffer(SampleBuffer&& other) noexcept;
    SampleBuffer& operator=(SampleBuffer&& other) noexcept;
    ~SampleBuffer();

    // Resizes to `size` bytes, keeping the bytes that fit and zeroing the new ones; false when the
    // allocator refuses (the buffer is then unchanged).
    bool Resize(size_t size);
    void Clear();
    uint8_t* Data() { return m_Data; }
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

// The allocator Memory_Initialize installed.
void* KitAllocate(size_t size);
void* KitReallocate(void* pointer, size_t size);
void KitFree(void* pointer);
} // namespace AudioKit
