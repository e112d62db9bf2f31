#pragma once
// ArenaAllocator: a bump allocator over a chain of blocks, in which a clip keeps its muscle clip data.
// Nothing is freed one by one; Release frees the whole chain at once. Sized right (AddBlock with the
// stored blob size before a load), a whole blob lands in one block.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

#include <cstddef>

class ArenaAllocator final : public RuntimeAllocator
{
public:
    explicit ArenaAllocator(MemLabelId label, size_t defaultBlockSize = 4096)
        : m_Label(label), m_DefaultBlockSize(defaultBlockSize)
    {
    }
    ~ArenaAllocator() { Release(); }
    ArenaAllocator(const ArenaAllocator&) = delete;
    ArenaAllocator& operator=(const ArenaAllocator&) = delete;

    // size bytes at a multiple of alignment (a power of two up to 16); null when memory runs out, the
    // arena then unchanged.
    void* Allocate(size_t size, size_t alignment) override;
    // Nothing is freed one by one.
    void Deallocate(void*) override {}
    size_t ReportAllocation(size_t, size_t, size_t, const char*, const char*, int) override { return 0; }
    // Size 0: nothing. Else the first block gets exactly size bytes; a later one max(default, size) bytes
    // and becomes the block allocations continue in. False when memory runs out.
    bool AddBlock(size_t size);
    void Release();

    size_t GetBlockCount() const;
    // Usable bytes of the block allocations currently go to; 0 without blocks.
    size_t GetCurrentBlockCapacity() const;

private:
    struct Block
    {
        Block* next;
        char* start; // first 16-byte boundary after this header
        size_t capacity;
    };
    Block* NewBlock(size_t capacity);
    bool ChainBlock(size_t capacity);

    MemLabelId m_Label;
    size_t m_DefaultBlockSize;
    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    char* m_Fill = nullptr; // next free byte of m_Current
};
