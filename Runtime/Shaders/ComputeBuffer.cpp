/*
 * Owns one device buffer through its handle: the constructor makes it, the destructor destroys it,
 * and SetData and GetData move whole elements between it and the caller's memory. A handle of 0
 * means that no buffer was made, and the methods that reach the device check for it first.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>

namespace
{
// A size the devices' byte counts (an int) cannot hold would reach them wrapped round.
bool FitsAComputeBuffer(int count, int stride)
{
    // The product is taken in 64 bits: 65536 elements of 32768 bytes are 2147483648 bytes, one
    // more than an int holds.
    return count <= 0 || stride <= 0 || (long long)count * stride <= INT_MAX;
}
} // namespace

ComputeBuffer::ComputeBuffer(int count, int stride, UInt32 type)
    : m_Count(count), m_Stride(stride), m_Type(type), m_Handle(0)
{
    if (!FitsAComputeBuffer(count, stride))
    {
        ErrorString(Format("ComputeBuffer: %d elements of %d bytes (%lld bytes) are more than a buffer can hold; "
                           "no buffer was made",
                           count, stride, (long long)count * stride));
        return;
    }
    m_Handle = CreateComputeBufferID();
    GetGfxDevice().CreateComputeBuffer(m_Handle, count, stride, type);
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_Handle != 0)
        GetGfxDevice().DestroyComputeBuffer(m_Handle);
}

long long ComputeBuffer::WholeElementBytes(long long size) const
{
    // Also keeps the remainder below from dividing by zero.
    if (m_Stride <= 0 || m_Count <= 0)
        return 0;
    // The device takes an int: a larger buffer is reached up to the largest whole element that fits.
    const long long bytes = std::min({size, (long long)m_Count * m_Stride, (long long)INT_MAX});
    // With a stride of 12 and 10 elements, a size of 50 is under the buffer's 120 bytes and is cut
    // to 48, four elements.
    return bytes - bytes % m_Stride;
}

void ComputeBuffer::SetData(const void* data, long long size)
{
    const long long bytes = WholeElementBytes(size);
    // A negative size ends here too, as its byte count is not above zero.
    if (data == nullptr || bytes <= 0 || m_Handle == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_Handle, data, int(bytes));
}

void ComputeBuffer::GetData(void* data, long long size)
{
    const long long bytes = WholeElementBytes(size);
    if (data == nullptr || bytes <= 0 || m_Handle == 0)
        return;
    GetGfxDevice().GetComputeBufferData(m_Handle, data, int(bytes));
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* dest, UInt32 destOffset)
{
    if (source == nullptr || dest == nullptr || source->m_Handle == 0 || dest->m_Handle == 0)
        return;
    if ((source->m_Type & (kComputeBufferAppend | kComputeBufferCounter)) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Handle, dest->m_Handle, destOffset);
}
