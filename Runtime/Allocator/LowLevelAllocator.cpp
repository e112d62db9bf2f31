#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>
#include <cstdlib>

namespace
{
// 64-bit: the size word is padded to 16 bytes so the block keeps malloc's 16-byte alignment.
constexpr size_t kLowLevelHeaderSize = 16;
std::atomic<size_t> s_RequestedBytes{0};
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    s_RequestedBytes.fetch_add(size, std::memory_order_relaxed);
    if (size > size_t(-1) - kLowLevelHeaderSize)
        return nullptr;
    char* block = static_cast<char*>(malloc(size + kLowLevelHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kLowLevelHeaderSize;
}

void LowLevelAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    char* block = static_cast<char*>(pointer) - kLowLevelHeaderSize;
    s_RequestedBytes.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
    free(block);
}

size_t LowLevelAllocator::GetRequestedBytes()
{
    return s_RequestedBytes.load(std::memory_order_relaxed);
}
