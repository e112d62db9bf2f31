#pragma once
// A buffer of count elements of stride bytes that compute kernels and indirect draws read and write,
// made by scripts. The device holds the memory under the buffer's handle; devices without compute
// accept the calls and ignore them.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ComputeBuffer
{
public:
    ComputeBuffer(int count, int stride, UInt32 type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int GetCount() const { return m_Count; }
    int GetStride() const { return m_Stride; }
    UInt32 GetType() const { return m_Type; }
    ComputeBufferID GetHandle() const { return m_Handle; }

    // At most the buffer's size, cut down to whole elements; nothing for no data or no bytes.
    void SetData(const void* data, long long size);
    void GetData(void* data, long long size);

    // The hidden counter of an append or counter buffer written into dest at its byte offset; nothing
    // when either is missing or source has no counter.
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* dest, UInt32 destOffset);

private:
    long long WholeElementBytes(long long size) const;

    int m_Count;
    int m_Stride;
    UInt32 m_Type;
    ComputeBufferID m_Handle;
};
