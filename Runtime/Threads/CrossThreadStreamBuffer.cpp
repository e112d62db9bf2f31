#include "Runtime/Threads/CrossThreadStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Seconds on a clock that never jumps; only differences are used.
double GetWaitClock()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Turns a side spends watching the other side's pair before it sleeps: some tens of microseconds, longer
// than the other side takes to write or read a few commands, short enough to cost nothing once idle.
const int kSpinTurnsBeforeSleep = 2000;

// Registers the process for expedited membarrier, which runs a full memory barrier on every running
// thread of the process. False when the kernel does not offer it.
bool RegisterProcessBarrier()
{
    static const bool registered =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}

// Swaps a waiting flag from 1 to 0 and, when this call did it, signals the sleeper once. The semaphore
// pointer lies among the sleeper's own fields, which its thread writes at every item: it is read only
// when there is someone to wake, or every publication would pull that cache line across the cores.
void WakeIfWaiting(std::atomic<int>& waiting, Semaphore* const& semaphore)
{
    int expected = 1;
    if (waiting.load(std::memory_order_seq_cst) == 1 &&
        waiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        semaphore->Signal();
}
} // namespace

CrossThreadStreamBuffer::CrossThreadStreamBuffer()
{
    ResetState();
}

void CrossThreadStreamBuffer::ResetState()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kDefaultGrowStep;
    m_UsesProcessBarrier = false;
    for (Side* side : {&m_Reader, &m_Writer})
    {
        side->semaphore = nullptr;
        side->waiting.store(0, std::memory_order_relaxed);
        side->waitTime = 0.0;
    }
    ResetPositions();
}

bool CrossThreadStreamBuffer::Create(Mode mode, UInt32 size)
{
    Destroy();
    if (mode != kModeGrowable && mode != kModeThreaded)
    {
        ErrorString("CrossThreadStreamBuffer: only growable and threaded streams are created; views use "
                    "CreateReadOnly");
        return false;
    }
    if (size != 0)
    {
        m_Buffer = static_cast<UInt8*>(malloc(size));
        if (m_Buffer == nullptr)
        {
            ErrorString(Format("CrossThreadStreamBuffer: could not allocate %u bytes", size));
            return false;
        }
    }
    m_Mode = mode;
    m_BufferSize = size;
    ResetPositions();
    if (mode == kModeThreaded)
    {
        m_Reader.semaphore = ENGINE_NEW(Semaphore, kMemThread)();
        m_Writer.semaphore = ENGINE_NEW(Semaphore, kMemThread)();
        m_UsesProcessBarrier = RegisterProcessBarrier();
    }
    return true;
}

void CrossThreadStreamBuffer::CreateReadOnly(const void* data, UInt32 size)
{
    Destroy();
    // The view never writes: the pointer is only non-const to share the field with the owning modes.
    m_Buffer = static_cast<UInt8*>(const_cast<void*>(data));
    m_BufferSize = data != nullptr ? size : 0;
    ResetPositions();
}

void CrossThreadStreamBuffer::Destroy()
{
    if (m_Mode != kModeReadOnly)
        free(m_Buffer);
    ENGINE_DELETE(m_Reader.semaphore, kMemThread);
    ENGINE_DELETE(m_Writer.semaphore, kMemThread);
    ResetState();
}

void CrossThreadStreamBuffer::ResetPositions()
{
    for (Side* side : {&m_Reader, &m_Writer})
    {
        side->position = 0;
        side->lap = 0;
        side->lastPublishedPosition = 0;
        side->lastPublishedLap = 0;
        side->published.store(0, std::memory_order_relaxed);
    }
    // A view reads what it was given and writes nothing; the other modes read only what was published.
    m_Writer.limit = m_Mode == kModeReadOnly ? 0 : m_BufferSize;
    m_Reader.limit = m_Mode == kModeReadOnly ? m_BufferSize : 0;
}

void CrossThreadStreamBuffer::ResetGrowable()
{
    m_Writer.position = 0;
    m_Writer.limit = m_BufferSize;
}

// ---------------------------------------------------------------------------------------------------
// Reservations past the cached limit
// ---------------------------------------------------------------------------------------------------

void* CrossThreadStreamBuffer::WriteSlow(UInt64 position, UInt64 end)
{
    if (!WaitForWriteSpace(position, end))
        return nullptr;
    m_Writer.position = UInt32(end);
    return m_Buffer + position;
}

const void* CrossThreadStreamBuffer::ReadSlow(UInt64 position, UInt64 end)
{
    if (!WaitForReadData(position, end))
        return nullptr;
    m_Reader.position = UInt32(end);
    return m_Buffer + position;
}

bool CrossThreadStreamBuffer::WaitForWriteSpace(UInt64& position, UInt64& end)
{
    if (m_Mode == kModeGrowable)
        return GrowBuffer(position, end);
    if (m_Mode != kModeThreaded)
    {
        ErrorString("CrossThreadStreamBuffer: a read-only stream cannot be written");
        return false;
    }
    return WaitForOtherSide(m_Writer, m_Reader, true, position, end);
}

bool CrossThreadStreamBuffer::WaitForReadData(UInt64& position, UInt64& end)
{
    if (m_Mode != kModeThreaded)
    {
        ErrorString("CrossThreadStreamBuffer: read past the end of the stream");
        return false;
    }
    return WaitForOtherSide(m_Reader, m_Writer, false, position, end);
}

bool CrossThreadStreamBuffer::GrowBuffer(UInt64 position, UInt64 end)
{
    // An aligned position may lie a little past the old end, so the new size also covers end.
    const UInt64 growth = std::max<UInt64>(end - position, m_GrowStep);
    const UInt64 newSize = std::max<UInt64>(UInt64(m_BufferSize) + growth, end);
    if (newSize > UInt64(UINT32_MAX))
    {
        ErrorString("CrossThreadStreamBuffer: a growable stream cannot hold 4 GB or more");
        return false;
    }
    void* memory = realloc(m_Buffer, size_t(newSize));
    if (memory == nullptr)
    {
        ErrorString(Format("CrossThreadStreamBuffer: could not grow the stream to %llu bytes",
                           static_cast<unsigned long long>(newSize)));
        return false;
    }
    m_Buffer = static_cast<UInt8*>(memory);
    m_BufferSize = UInt32(newSize);
    m_Writer.limit = m_BufferSize;
    return true;
}

bool CrossThreadStreamBuffer::FitsInRing(UInt64 length) const
{
    if (length <= m_BufferSize)
        return true;
    // Waiting for it would never end.
    ErrorString(Format("CrossThreadStreamBuffer: %llu bytes can never fit in a ring of %u bytes",
                       static_cast<unsigned long long>(length), m_BufferSize));
    return false;
}

// Threaded mode: wraps the request when it passes the end of the ring, then waits until the other
// side's published pair leaves room: watching the pair for a while, then asleep on the side's semaphore.
bool CrossThreadStreamBuffer::WaitForOtherSide(Side& self, Side& other, bool isWriter, UInt64& position,
                                               UInt64& end)
{
    if (!FitsInRing(end - position))
        return false;
    // The reader may be waiting for the very bytes it would have to read to make room. This comes
    // before a wrap: a writer never publishes a lap it has not begun, so it is at most one ahead.
    if (isWriter)
        Publish(self, other);
    if (end > m_BufferSize)
    {
        // A reader that holds nothing of the old lap publishes its wrap at once. Otherwise a writer whose
        // first item of the new lap is longer than everything it wrote before the wrap would wait for a
        // reader position the reader can never publish, while the reader waits for that very item.
        const bool readerHoldsNothing = !isWriter && self.published.load(std::memory_order_relaxed) ==
                                                         PackPublished(self.lap, self.position);
        end -= position;
        position = 0;
        self.position = 0;
        ++self.lap;
        if (readerHoldsNothing)
            Publish(self, other);
    }
    for (int turn = 0;; ++turn)
    {
        const UInt64 otherPublished = other.published.load(std::memory_order_acquire);
        self.limit = LimitFrom(self, isWriter, otherPublished);
        if (end <= self.limit)
            return true;
        if (turn < kSpinTurnsBeforeSleep)
            _mm_pause();
        else
            SleepUntilPublished(self, other, otherPublished);
    }
}

// The writer may fill up to the end of the ring while the reader is in its lap, and up to the reader's
// position when it is one lap ahead; the reader may read up to the writer's position in the same lap,
// and up to the end of the ring when the writer is one lap ahead.
UInt32 CrossThreadStreamBuffer::LimitFrom(const Side& self, bool isWriter, UInt64 otherPublished) const
{
    const UInt32 otherLap = PublishedLap(otherPublished);
    const UInt32 otherPosition = PublishedPosition(otherPublished);
    const UInt32 aheadLap = isWriter ? self.lap : otherLap;
    const UInt32 behindLap = isWriter ? otherLap : self.lap;
    if (aheadLap == behindLap)
        return isWriter ? m_BufferSize : otherPosition;
    if (aheadLap == behindLap + 1)
        return isWriter ? otherPosition : m_BufferSize;
    return 0;
}

// Sleeps until the other side publishes something after otherPublished, which left no room.
//
// The flag and the pair form a Dekker pair: this side raises its flag and reads the pair, the other side
// stores the pair and reads the flag, and one of them must see the other's store. Publishing is frequent
// while sleeping is rare, so the barrier that orders each side's store before its load is taken here on
// the sleeper's behalf for both threads (membarrier), and a publication costs a plain store. Without
// membarrier each publication takes the barrier itself.
void CrossThreadStreamBuffer::SleepUntilPublished(Side& self, Side& other, UInt64 otherPublished)
{
    self.waiting.fetch_add(1, std::memory_order_seq_cst);
    if (m_UsesProcessBarrier)
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    // The other side may have published after the pair was read and before the flag was up; then it may
    // not have seen the flag, so this side releases its own wait.
    if (other.published.load(std::memory_order_seq_cst) != otherPublished)
        WakeIfWaiting(self.waiting, self.semaphore);
    // Never both asleep: a sleeping other side gets to look again.
    WakeIfWaiting(other.waiting, other.semaphore);
    const double start = GetWaitClock();
    self.semaphore->WaitForSignal();
    self.waitTime += GetWaitClock() - start;
}

// ---------------------------------------------------------------------------------------------------
// Publication
// ---------------------------------------------------------------------------------------------------

void CrossThreadStreamBuffer::Publish(Side& self, Side& other)
{
    self.lastPublishedPosition = self.position;
    self.lastPublishedLap = self.lap;
    if (m_Mode != kModeThreaded)
        return;
    // Release: the bytes written (or read) before are done with for the other side. Position and lap
    // change together in one word.
    self.published.store(PackPublished(self.lap, self.position), std::memory_order_release);
    // The store must come before the flag is read (see SleepUntilPublished).
    if (m_UsesProcessBarrier)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    WakeIfWaiting(other.waiting, other.semaphore);
}

void CrossThreadStreamBuffer::PublishWritePosition()
{
    Publish(m_Writer, m_Reader);
}

void CrossThreadStreamBuffer::PublishReadPosition()
{
    Publish(m_Reader, m_Writer);
}

// ---------------------------------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------------------------------

// Both sides check the same arguments alike, so a refused block leaves the stream in step.
bool CrossThreadStreamBuffer::CanStream(bool hasData, UInt32 size, UInt32 alignment, UInt32 chunkSize) const
{
    if (size == 0)
        return true;
    if (!hasData || chunkSize == 0)
    {
        ErrorString("CrossThreadStreamBuffer: streaming needs data and a chunk size above 0");
        return false;
    }
    const UInt64 region = AlignPosition(std::min(chunkSize, size), alignment);
    if (region > UInt64(UINT32_MAX))
    {
        ErrorString("CrossThreadStreamBuffer: a chunk cannot reach 4 GB");
        return false;
    }
    return m_Mode != kModeThreaded || FitsInRing(region);
}

bool CrossThreadStreamBuffer::WriteStreamingData(const void* data, UInt32 size, UInt32 alignment,
                                                 UInt32 chunkSize)
{
    if (!CanStream(data != nullptr, size, alignment, chunkSize))
        return false;
    UInt32* sizeWord = static_cast<UInt32*>(GetWriteDataPointer(sizeof(UInt32), kValueAlignment));
    if (sizeWord == nullptr)
        return false;
    *sizeWord = size;

    const UInt8* source = static_cast<const UInt8*>(data);
    for (UInt32 done = 0; done < size;)
    {
        const UInt32 chunk = std::min(chunkSize, size - done);
        void* destination = GetWriteDataPointer(UInt32(AlignPosition(chunk, alignment)), alignment);
        if (destination == nullptr)
            return false;
        memcpy(destination, source + done, chunk);
        WriteValueType<UInt32>(kChunkMarker);
        PublishWritePosition();
        done += chunk;
    }
    return true;
}

bool CrossThreadStreamBuffer::ReadStreamingData(void* destination, UInt32 size, UInt32 alignment,
                                                UInt32 chunkSize)
{
    // The reader need not keep the data; only the arguments must match the writer's.
    if (!CanStream(true, size, alignment, chunkSize))
        return false;
    if (GetReadDataPointer(sizeof(UInt32), kValueAlignment) == nullptr) // the size word: the caller knows it
        return false;

    UInt8* target = static_cast<UInt8*>(destination);
    for (UInt32 done = 0; done < size;)
    {
        const UInt32 chunk = std::min(chunkSize, size - done);
        const void* source = GetReadDataPointer(UInt32(AlignPosition(chunk, alignment)), alignment);
        if (source == nullptr)
            return false;
        if (target != nullptr)
            memcpy(target + done, source, chunk);
        GetReadDataPointer(sizeof(UInt32), kValueAlignment); // the chunk marker, not checked
        PublishReadPosition();
        done += chunk;
    }
    return true;
}
