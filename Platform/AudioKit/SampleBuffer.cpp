/*
 * Sends the kit's allocations through three replaceable function pointers, with the C heap as
 * fallback while they are null, and builds a move-only byte buffer on them. A block does not
 * record which allocator made it, so Memory_Initialize has to run while no block is held;
 * otherwise KitFree would hand it to the wrong free function.
 */
#include "Platform/AudioKit/SampleBuffer.h"
#include "Platform/AudioKit/KitRecording.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace AudioKit
{
namespace
{
MemoryAllocFunction s_KitAlloc = nullptr;
MemoryReallocFunction s_KitRealloc = nullptr;
MemoryFreeFunction s_KitFree = nullptr;
} // namespace

Result Memory_Initialize(MemoryAllocFunction alloc, MemoryReallocFunction realloc, MemoryFreeFunction free)
{
    AUDIOKIT_RECORD("Memory_Initialize");
    // All three or none; three nulls bring back the C heap.
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
        return kResultInvalidParam;
    s_KitAlloc = alloc;
    s_KitRealloc = realloc;
    s_KitFree = free;
    return kResultOK;
}

void* KitAllocate(size_t size)
{
    return s_KitAlloc != nullptr ? s_KitAlloc(size) : std::malloc(size);
}
void* KitReallocate(void* pointer, size_t size)
{
    return s_KitRealloc != nullptr ? s_KitRealloc(pointer, size) : std::realloc(pointer, size);
}
void KitFree(void* pointer)
{
    if (s_KitFree != nullptr)
        s_KitFree(pointer);
    else
        std::free(pointer);
}

SampleBuffer::SampleBuffer(SampleBuffer&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0))
{
}

SampleBuffer& SampleBuffer::operator=(SampleBuffer&& other) noexcept
{
    // Without this test a self-move would free the bytes it is about to take.
    if (this != &other)
    {
        Clear();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
    }
    return *this;
}

SampleBuffer::~SampleBuffer()
{
    Clear();
}

bool SampleBuffer::Resize(size_t size)
{
    // Reallocating to zero bytes may return null, which would read as a refusal below.
    if (size == 0)
    {
        Clear();
        return true;
    }
    // Kept apart from m_Data, so the old block is still owned if this fails.
    void* grown = KitReallocate(m_Data, size);
    if (grown == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(grown);
    // Growing from 4 to 10 bytes zeroes bytes 4 to 9.
    if (size > m_Size)
        std::memset(m_Data + m_Size, 0, size - m_Size);
    m_Size = size;
    return true;
}

void SampleBuffer::Clear()
{
    if (m_Data != nullptr)
        KitFree(m_Data);
    m_Data = nullptr;
    m_Size = 0;
}
} // namespace AudioKit
