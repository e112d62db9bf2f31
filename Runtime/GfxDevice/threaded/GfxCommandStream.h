#pragma once
// Values of the threaded device's command stream, written by the client and read back by the worker
// in the same order. Every value starts on a 4-byte boundary (the stream's value alignment); values
// wider than 4 bytes (pointers, matrices, records) are copied with memcpy because their slot is only
// 4-byte aligned. Bools and bytes take a 4-byte slot of their own.

#include "Runtime/Threads/CrossThreadStreamBuffer.h"

#include <cstring>
#include <type_traits>

// Bulk blocks larger than half the ring are streamed in chunks of this size.
enum
{
    kGfxStreamChunkSize = 4096,
    kGfxStreamAlignment = 4,
    // The client hands commands to the worker in batches of at least this many bytes (about a hundred
    // draws): each hand-over moves cache lines between the two cores, which costs more than writing a
    // command, and a worker that follows every draw closely keeps taking the lines the client writes.
    // Everything is handed over at once before the client waits for the worker.
    kGfxStreamPublishBatchSize = 16 * 1024,
    // The worker gives the space of the live ring back at least once every this many commands, also
    // in a long run of commands that give nothing back themselves (matrices and state with no draw).
    kGfxStreamPublishInterval = 256
};

// The client's ordinary publication: the commands written so far reach the worker once they fill a
// batch.
inline void PublishCommandBatch(CrossThreadStreamBuffer& stream)
{
    stream.PublishWritePositionInBatches(kGfxStreamPublishBatchSize);
}

// A colour and a matrix as single stream values.
struct Color4
{
    float c[4];
};
struct Matrix16
{
    float m[16];
};

template <typename T> inline void WriteStreamValue(CrossThreadStreamBuffer& stream, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
    static_assert(!std::is_same_v<T, bool>, "bools take a 4-byte slot: use WriteStreamBool");
    if (void* destination = stream.GetWriteDataPointer(sizeof(T), kGfxStreamAlignment))
        memcpy(destination, &value, sizeof(T));
}

inline void WriteStreamBool(CrossThreadStreamBuffer& stream, bool value)
{
    WriteStreamValue<UInt32>(stream, value ? 1u : 0u);
}

inline void WriteStreamBytes(CrossThreadStreamBuffer& stream, const void* data, UInt32 size)
{
    if (size == 0)
        return;
    if (void* destination = stream.GetWriteDataPointer(size, kGfxStreamAlignment))
        memcpy(destination, data, size);
}

// A value-initialized T when the stream cannot deliver the bytes (the stream reports why).
template <typename T> inline T ReadStreamValue(CrossThreadStreamBuffer& stream)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
    static_assert(!std::is_same_v<T, bool>, "bools take a 4-byte slot: use ReadStreamBool");
    T value{};
    if (const void* source = stream.GetReadDataPointer(sizeof(T), kGfxStreamAlignment))
        memcpy(&value, source, sizeof(T));
    return value;
}

inline bool ReadStreamBool(CrossThreadStreamBuffer& stream)
{
    return ReadStreamValue<UInt32>(stream) != 0;
}

inline void ReadStreamBytes(CrossThreadStreamBuffer& stream, void* destination, UInt32 size)
{
    if (size == 0)
        return;
    if (const void* source = stream.GetReadDataPointer(size, kGfxStreamAlignment))
        memcpy(destination, source, size);
}

inline UInt32 AlignStreamSize(UInt32 size)
{
    return (size + (kGfxStreamAlignment - 1)) & ~UInt32(kGfxStreamAlignment - 1);
}
