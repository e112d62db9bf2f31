#pragma once
// The runtime allocator over the memory manager, bound to its owner's memory label (the animator's
// runtime records). Each block keeps, just before the aligned address it hands out, the address of
// the block it was cut from, so that any alignment frees through one path.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

class HeapAllocator final : public RuntimeAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    size_t ReportAllocation(size_t size, size_t, size_t, const char*, const char*, int) override { return size; }

private:
    MemLabelId m_Label;
};
