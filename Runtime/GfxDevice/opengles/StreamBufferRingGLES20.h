#pragma once
// StreamBufferRingGLES20: a ring of GL buffers for streamed geometry of one target (vertices or indices).
// Each write lands in a CPU staging block first and is then uploaded into the next buffer of the ring, so
// that a buffer the GPU may still read is not overwritten at once; a buffer grows only when a larger write
// comes.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class StreamBufferRingGLES20
{
public:
    // size is rounded up to 8; the buffers are made at once.
    StreamBufferRingGLES20(unsigned target, UInt32 size, int count);
    ~StreamBufferRingGLES20();
    StreamBufferRingGLES20(const StreamBufferRingGLES20&) = delete;
    StreamBufferRingGLES20& operator=(const StreamBufferRingGLES20&) = delete;

    // The staging block, at least size bytes.
    UInt8* BeginWrite(UInt32 size);
    // Uploads the first size bytes of the staging block (the size asked for when 0) into the next buffer,
    // which becomes the current one.
    void EndWrite(UInt32 size);
    // The buffer the last write went to; 0 before any.
    unsigned CurrentBuffer() const;
    // The size of the buffer the next write goes to.
    UInt32 NextBufferSize() const { return m_Sizes[size_t(m_Next)]; }
    // New GL buffers of the current sizes (after the context was made anew).
    void Recreate();

private:
    unsigned m_Target;
    std::vector<unsigned> m_Names;
    std::vector<UInt32> m_Sizes;
    int m_Next = 0;
    int m_Current = -1;
    std::vector<UInt8> m_Staging;
    UInt32 m_RequestedSize = 0;
};

// The ring a write of size bytes goes to: the primary unless the secondary exists and the write is more
// than twice the primary's next buffer, or the secondary's next buffer is at most four times the
// primary's.
StreamBufferRingGLES20& ChooseStreamRing(StreamBufferRingGLES20& primary, StreamBufferRingGLES20* secondary,
                                         UInt32 size);
