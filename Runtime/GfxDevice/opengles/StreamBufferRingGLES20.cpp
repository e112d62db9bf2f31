/*
 * Streams geometry through several GL buffers used in turn. A write is a pair of calls: BeginWrite
 * hands out the staging block, the caller fills it, and EndWrite uploads it and moves the ring on.
 * Afterwards CurrentBuffer names the buffer to draw from.
 */
#include "Runtime/GfxDevice/opengles/StreamBufferRingGLES20.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

namespace
{
UInt32 RoundUpTo8(UInt32 size)
{
    return (size + 7u) & ~7u;
}
} // namespace

StreamBufferRingGLES20::StreamBufferRingGLES20(unsigned target, UInt32 size, int count)
    : m_Target(target), m_Names(size_t(count), 0u), m_Sizes(size_t(count), RoundUpTo8(size)),
      m_Staging(RoundUpTo8(size), 0)
{
    Recreate();
}

StreamBufferRingGLES20::~StreamBufferRingGLES20()
{
    gGLES.glDeleteBuffers(GLsizei(m_Names.size()), m_Names.data());
}

// Overwrites the old names without deleting them, as they went away with the old context.
void StreamBufferRingGLES20::Recreate()
{
    gGLES.glGenBuffers(GLsizei(m_Names.size()), m_Names.data());
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        // A buffer may have grown beyond the staging block's start size: it is made at the staging size.
        m_Sizes[i] = UInt32(m_Staging.size());
        gGLES.glBindBuffer(m_Target, m_Names[i]);
        gGLES.glBufferData(m_Target, GLsizeiptr(m_Sizes[i]), m_Staging.data(), GL_STREAM_DRAW);
    }
    gGLES.glBindBuffer(m_Target, 0);
}

// The pointer holds only until a later BeginWrite, which may reallocate the block to grow it.
UInt8* StreamBufferRingGLES20::BeginWrite(UInt32 size)
{
    m_RequestedSize = size;
    if (m_Staging.size() < size)
        m_Staging.resize(RoundUpTo8(size));
    return m_Staging.data();
}

void StreamBufferRingGLES20::EndWrite(UInt32 size)
{
    if (size == 0)
        size = m_RequestedSize;
    m_Current = m_Next;
    // With three buffers the writes go to 0, 1, 2 and then 0 again.
    m_Next = m_Next + 1 == int(m_Names.size()) ? 0 : m_Next + 1;
    gGLES.glBindBuffer(m_Target, m_Names[size_t(m_Current)]);
    if (size > m_Sizes[size_t(m_Current)])
    {
        gGLES.glBufferData(m_Target, GLsizeiptr(size), m_Staging.data(), GL_STREAM_DRAW);
        m_Sizes[size_t(m_Current)] = size;
    }
    else
        gGLES.glBufferSubData(m_Target, 0, GLsizeiptr(size), m_Staging.data());
    gGLES.glBindBuffer(m_Target, 0);
    m_RequestedSize = 0;
}

unsigned StreamBufferRingGLES20::CurrentBuffer() const
{
    return m_Current >= 0 && m_Current < int(m_Names.size()) ? m_Names[size_t(m_Current)] : 0u;
}

// With next buffers of 64 and 512 bytes, a write of 100 goes to the primary and one of 200 to the
// secondary. If the secondary's were 256, it would take both.
StreamBufferRingGLES20& ChooseStreamRing(StreamBufferRingGLES20& primary, StreamBufferRingGLES20* secondary,
                                         UInt32 size)
{
    if (secondary == nullptr)
        return primary;
    const UInt32 primarySize = primary.NextBufferSize();
    if (size > 2 * primarySize || secondary->NextBufferSize() / 2 <= 2 * primarySize)
        return *secondary;
    return primary;
}
