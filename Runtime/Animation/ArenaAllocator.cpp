/*
 * Serves allocations by moving a fill pointer through the newest block of a linked chain. Allocate
 * and AddBlock both grow the chain through ChainBlock, which makes the new block current and
 * leaves the rest of the former one unused. Earlier blocks are kept only so that Release can free
 * them, after which the arena can be filled again.
 */
#include "Runtime/Animation/ArenaAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
// The header, then up to 15 bytes to reach the 16-byte boundary where the usable area starts.
constexpr size_t kArenaBlockAlignment = 16;

// Needs a power of two: with 16, address 0x1009 becomes 0x1018 after adding 15, and clearing the
// low bits gives 0x1010.
char* AlignArenaPointer(char* pointer, size_t alignment)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    return reinterpret_cast<char*>((value + alignment - 1) & ~uintptr_t(alignment - 1));
}
} // namespace

ArenaAllocator::Block* ArenaAllocator::NewBlock(size_t capacity)
{
    const size_t overhead = sizeof(Block) + kArenaBlockAlignment - 1;
    // Checked by subtraction, since adding the overhead to a huge capacity would wrap to a small
    // allocation.
    if (capacity > std::numeric_limits<size_t>::max() - overhead)
        return nullptr;
    void* memory = malloc_internal(capacity + overhead, alignof(Block), m_Label,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->start = AlignArenaPointer(reinterpret_cast<char*>(block + 1), kArenaBlockAlignment);
    block->capacity = capacity;
    return block;
}

bool ArenaAllocator::ChainBlock(size_t capacity)
{
    Block* block = NewBlock(capacity);
    if (block == nullptr)
        return false;
    if (m_Current == nullptr)
        m_First = block;
    else
        m_Current->next = block;
    m_Current = block;
    m_Fill = block->start;
    return true;
}

bool ArenaAllocator::AddBlock(size_t size)
{
    if (size == 0)
        return true;
    return ChainBlock(m_First == nullptr ? size : std::max(m_DefaultBlockSize, size));
}

void* ArenaAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Current == nullptr && !ChainBlock(m_DefaultBlockSize))
        return nullptr;
    const size_t room = size_t(m_Current->start + m_Current->capacity - m_Fill);
    // Room for the request with its largest padding, or else a new block.
    if ((size > room || room - size < alignment - 1) && !ChainBlock(std::max(m_DefaultBlockSize, size)))
        return nullptr;
    // A fresh block starts on a 16-byte boundary, so no padding is needed there and a request of
    // the block's full capacity fits.
    char* result = AlignArenaPointer(m_Fill, alignment);
    m_Fill = result + size;
    return result;
}

void ArenaAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->next;
        free_alloc_internal(block, m_Label);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Fill = nullptr;
}

size_t ArenaAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

size_t ArenaAllocator::GetCurrentBlockCapacity() const
{
    return m_Current != nullptr ? m_Current->capacity : 0;
}
