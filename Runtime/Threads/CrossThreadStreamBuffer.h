#pragma once
// CrossThreadStreamBuffer: a byte stream between one writing thread and one reading thread.
//
// Modes:
//   kModeReadOnly (0)  a view over memory the stream does not own (CreateReadOnly); reads never wait.
//   kModeGrowable (1)  one thread records into a buffer that grows on demand.
//   kModeThreaded (2)  a ring: the writer reserves space, fills it and publishes its position; the
//                      reader waits until enough bytes are published, consumes them and publishes its
//                      own position so that the writer may reuse the space. Each side sleeps on its own
//                      semaphore only when the ring is full or empty.
//
// Protocol: the reader requests exactly the same sequence of sizes and alignments as the writer wrote,
// so both sides compute the same positions, including every wrap to offset 0. A reservation that
// would pass the end of the ring starts again at offset 0 with the same length, the bytes left at the
// end being unused in that lap. Any single reservation up to the size of the ring passes as long as
// each side publishes what it is done with; a larger one is refused with an error (the streaming
// functions carry larger blocks in chunks).
//
// Threads: a side's own position and limit are private to it; it sees only what the other side has
// published, a (lap, position) pair stored as one 64-bit word so that it is always consistent and no
// lock is needed. A side that finds the ring empty (or full) first spins briefly on the other side's
// pair and sleeps only when nothing arrives: a reader that keeps up with its writer is then awake at
// each publication, which costs the writer one store rather than a semaphore signal. The fields each
// thread writes often sit on cache lines of their own.
//
// Batches: each publication still moves a cache line between the cores, which costs more than writing
// a small item. A writer of many small items may publish in batches (PublishWritePositionInBatches)
// and in full wherever the reader must see everything, such as before it waits for the reader's
// answer. A writer that waits for room publishes first, so room that only the reader can make is never
// held back by bytes the reader cannot see.

#include "Runtime/Utilities/BaseTypes.h"

#include <atomic>

class Semaphore;

class CrossThreadStreamBuffer
{
public:
    enum Mode
    {
        kModeReadOnly = 0,
        kModeGrowable = 1,
        kModeThreaded = 2
    };
    enum
    {
        kDefaultGrowStep = 8192,
        kChunkMarker = 1234, // follows every chunk of streamed data
        kValueAlignment = 4  // alignment of ordinary values
    };

    CrossThreadStreamBuffer();
    ~CrossThreadStreamBuffer() { Destroy(); }
    CrossThreadStreamBuffer(const CrossThreadStreamBuffer&) = delete;
    CrossThreadStreamBuffer& operator=(const CrossThreadStreamBuffer&) = delete;

    // Growable or threaded stream of size bytes (none for 0). False, with an error, when the memory
    // cannot be had or the mode is not one of the two.
    bool Create(Mode mode, UInt32 size);
    // Reads the given bytes, which the caller keeps alive; reading past size is an error, not a wait.
    void CreateReadOnly(const void* data, UInt32 size);
    // Frees what the stream owns and returns it to the state of a new one.
    void Destroy();

    // Back to the start for both sides, keeping the buffer.
    void ResetPositions();
    // Growable streams: records again from offset 0, keeping the buffer.
    void ResetGrowable();
    // Bytes recorded in a growable stream; the buffer size otherwise.
    UInt32 GetAllocatedSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize; }
    UInt32 GetCurrentSize() const { return GetAllocatedSize(); }

    // ---- Writer side ----
    // Reserves size bytes at the next multiple of alignment (a power of two) and returns them; null,
    // with an error, when they can never be had. Waits in threaded mode while the ring is full.
    // Growable mode: may move the buffer, so pointers from earlier reservations become invalid.
    void* GetWriteDataPointer(UInt32 size, UInt32 alignment)
    {
        const UInt64 position = AlignPosition(m_Writer.position, alignment);
        UInt64 end = position + size;
        if (end > m_Writer.limit)
            return WriteSlow(position, end);
        m_Writer.position = UInt32(end);
        return m_Buffer + position;
    }
    // Asks for the lines a little ahead of the write position, for writing. In a ring larger than the
    // core's own caches those lines were last held by the reader a lap ago: a store into a line this core
    // does not own waits for it, and every later store waits behind that one. A hint only.
    void PrefetchForWrite()
    {
        const UInt64 ahead = UInt64(m_Writer.position) + kWritePrefetchDistance;
        if (ahead + 2 * kCacheLineSize <= m_Writer.limit)
        {
            PrefetchLineForWrite(m_Buffer + ahead);
            PrefetchLineForWrite(m_Buffer + ahead + kCacheLineSize);
        }
    }
    template <typename T> void WriteValueType(const T& value, UInt32 alignment = kValueAlignment)
    {
        if (void* destination = GetWriteDataPointer(sizeof(T), alignment))
            *static_cast<T*>(destination) = value;
    }
    // Makes everything written so far visible to the reader and wakes it when it waits.
    void PublishWritePosition();
    // PublishWritePosition once batchSize bytes or more were written since the last publication (or
    // the writer wrapped since); otherwise the bytes wait for a later publication.
    void PublishWritePositionInBatches(UInt32 batchSize)
    {
        if (m_Writer.lap == m_Writer.lastPublishedLap &&
            m_Writer.position - m_Writer.lastPublishedPosition < batchSize)
            return;
        PublishWritePosition();
    }
    // The size as 4 bytes, then the data in chunks of at most chunkSize bytes, each aligned to
    // alignment, padded to it and followed by kChunkMarker, published after every chunk: a block
    // larger than the ring passes through it while the reader consumes the earlier chunks.
    bool WriteStreamingData(const void* data, UInt32 size, UInt32 alignment, UInt32 chunkSize);

    // ---- Reader side ----
    // Mirror of GetWriteDataPointer: waits in threaded mode until the bytes are published.
    const void* GetReadDataPointer(UInt32 size, UInt32 alignment)
    {
        const UInt64 position = AlignPosition(m_Reader.position, alignment);
        UInt64 end = position + size;
        if (end > m_Reader.limit)
            return ReadSlow(position, end);
        m_Reader.position = UInt32(end);
        return m_Buffer + position;
    }
    // A value-initialized T when the value cannot be read.
    template <typename T> T ReadValueType(UInt32 alignment = kValueAlignment)
    {
        const void* source = GetReadDataPointer(sizeof(T), alignment);
        return source != nullptr ? *static_cast<const T*>(source) : T();
    }
    // Gives the bytes read so far back to the writer and wakes it when it waits.
    void PublishReadPosition();
    // Reads what WriteStreamingData wrote with the same size, alignment and chunk size, copying the
    // data to destination unless it is null.
    bool ReadStreamingData(void* destination, UInt32 size, UInt32 alignment, UInt32 chunkSize);

    // Called when a reservation [position, end) passes the side's limit; may move both to offset 0.
    // False, with an error, when the reservation can never be satisfied.
    bool WaitForWriteSpace(UInt64& position, UInt64& end);
    bool WaitForReadData(UInt64& position, UInt64& end);

    Mode GetMode() const { return m_Mode; }
    UInt8* GetBuffer() const { return m_Buffer; }
    UInt32 GetBufferSize() const { return m_BufferSize; }
    // Seconds each side spent blocked on a full (writer) or empty (reader) ring.
    double GetWriteWaitTime() const { return m_Writer.waitTime; }
    double GetReadWaitTime() const { return m_Reader.waitTime; }
    bool IsWriterWaiting() const { return m_Writer.waiting.load(std::memory_order_acquire) == 1; }
    bool IsReaderWaiting() const { return m_Reader.waiting.load(std::memory_order_acquire) == 1; }

private:
    enum
    {
        kCacheLineSize = 64,
        // Far enough ahead to cover a line's trip from another core's cache or from memory at the rate
        // of a busy writer, near enough that the line is still there when the writer arrives.
        kWritePrefetchDistance = 1024
    };
    // One side of the stream. position, limit and lap are private to the side's thread; the other side
    // reads only the published pair and the waiting flag. Padding keeps the private fields, the pair
    // and the flag on separate cache lines, each written by one thread at its own rate.
    struct Side
    {
        char padBeforePrivate[kCacheLineSize];
        UInt32 position;              // the side's next offset
        UInt32 limit;                 // the side reserves below it without asking again
        UInt32 lap;                   // times the side wrapped to offset 0
        UInt32 lastPublishedPosition; // the side's own copy of its last publication
        UInt32 lastPublishedLap;
        Semaphore* semaphore; // threaded mode only: the side sleeps here
        double waitTime;      // seconds asleep; written by the side's thread only
        char padBeforePublished[kCacheLineSize];
        std::atomic<UInt64> published; // PackPublished(lap, position) of the side's last publication
        char padBeforeWaiting[kCacheLineSize];
        // 1 while the side is about to sleep or sleeping; whoever swaps it back to 0 owes one signal.
        std::atomic<int> waiting;
        char padAfterWaiting[kCacheLineSize];
    };

    // Fetches the line in the state that lets this core store into it at once. The compiler's generic
    // write hint becomes a plain read prefetch on x86, which leaves the line shared with the other core.
    static void PrefetchLineForWrite(const UInt8* line)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetchw %0" ::"m"(*line));
#else
        __builtin_prefetch(line, 1);
#endif
    }
    static UInt64 PackPublished(UInt32 lap, UInt32 position) { return (UInt64(lap) << 32) | position; }
    static UInt32 PublishedLap(UInt64 published) { return UInt32(published >> 32); }
    static UInt32 PublishedPosition(UInt64 published) { return UInt32(published); }

    static UInt64 AlignPosition(UInt32 position, UInt32 alignment)
    {
        const UInt64 mask = UInt64(alignment != 0 ? alignment : 1) - 1;
        return (UInt64(position) + mask) & ~mask;
    }
    void* WriteSlow(UInt64 position, UInt64 end);
    const void* ReadSlow(UInt64 position, UInt64 end);
    bool GrowBuffer(UInt64 position, UInt64 end);
    bool WaitForOtherSide(Side& self, Side& other, bool isWriter, UInt64& position, UInt64& end);
    // The limit of self given the other side's published pair (the wrap rule's three cases).
    UInt32 LimitFrom(const Side& self, bool isWriter, UInt64 otherPublished) const;
    void SleepUntilPublished(Side& self, Side& other, UInt64 otherPublished);
    void Publish(Side& self, Side& other);
    bool FitsInRing(UInt64 length) const;
    bool CanStream(bool hasData, UInt32 size, UInt32 alignment, UInt32 chunkSize) const;
    void ResetState();

    // Keeps the fields both threads read on every reservation off the owner's neighbouring fields.
    [[maybe_unused]] char m_PadBeforeShared[kCacheLineSize];
    Mode m_Mode;
    UInt8* m_Buffer;           // from the C run time's allocator in modes 1 and 2; not owned in mode 0
    UInt32 m_BufferSize;       // bytes in m_Buffer
    UInt32 m_GrowStep;         // minimum growth of a growable buffer
    bool m_UsesProcessBarrier; // threaded mode: a sleeper orders both sides' accesses (membarrier)
    Side m_Reader;
    Side m_Writer;
};
