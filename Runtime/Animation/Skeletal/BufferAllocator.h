#pragma once
// The runtime allocator over a caller's buffer (a recorded memory snapshot rebuilt in place). It only
// bumps; the buffer is discarded as a whole, so records built in it are never destroyed one by one.

#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

class BufferAllocator final : public RuntimeAllocator
{
public:
    BufferAllocator(void* buffer, size_t size) : m_Current(static_cast<char*>(buffer)), m_Start(m_Current), m_Size(size) {}

    // Null, and nothing changes, when the request would end past the buffer.
    void* Allocate(size_t size, size_t alignment) override
    {
        char* result = static_cast<char*>(AlignAddress(m_Current, alignment));
        if (result < m_Current || size_t(result - m_Start) > m_Size || size > m_Size - size_t(result - m_Start))
            return nullptr;
        m_Current = result + size;
        return result;
    }
    void Deallocate(void*) override {}
    size_t ReportAllocation(size_t, size_t, size_t, const char*, const char*, int) override { return 0; }

private:
    char* m_Current;
    char* m_Start;
    size_t m_Size;
};
