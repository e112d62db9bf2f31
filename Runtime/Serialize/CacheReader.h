#pragma once
// Block-cached reading under the binary transfers.
//
// CacheReaderBase is the block storage (a file with a few resident blocks, a list of memory blocks,
// a byte vector). CachedReader keeps one block of it locked and copies values straight out of it;
// only a value that crosses the block end, or a position outside the readable range, takes the slow
// path. A range violation is reported once per reader as a corrupted file, and every read yields zeros
// from then on (none returns bytes left before the range end), so a damaged object still finishes
// reading with defined values.

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// ---- CacheReaderBase --------------------------------------------------------------------------------
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies bytes without caching.
    virtual void DirectRead(void* dst, UInt32 position, UInt32 size) = 0;
    // Makes block `block` available; *end marks its last valid byte + 1.
    virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0; // block size in bytes, a multiple of 4
    virtual std::string GetPathName() const = 0;
    virtual UInt32 GetFileLength() const = 0;
    // Base address of memory-backed streams; the base logs an error and answers null.
    virtual UInt8* GetAddressOfMemory();
};

// ---- CachedBlockLease -------------------------------------------------------------------------------
// One block lock kept between the readers of one stream. Objects read one after another mostly lie in
// one block: a reader started on the lease takes its lock over instead of locking the block anew, and
// hands its last block back at End, so a run of objects locks and unlocks the block once instead of once
// per object. The lease owns at most one lock; its owner releases it before the cacher goes.
class CachedBlockLease
{
public:
    CachedBlockLease() = default;
    ~CachedBlockLease() { Release(); }
    CachedBlockLease(const CachedBlockLease&) = delete;
    CachedBlockLease& operator=(const CachedBlockLease&) = delete;

    // Readers started on the lease read `cacher`; its block size and length are asked once, here.
    void Attach(CacheReaderBase& cacher);
    // Unlocks the kept block, if any.
    void Release();

private:
    friend class CachedReader;
    // Takes the lock on [begin, end) of `block` over from a reader, unlocking the one kept before.
    void Keep(int block, UInt8* begin, UInt8* end);

    CacheReaderBase* m_Cacher = nullptr;
    UInt32 m_CacheSize = 0;
    UInt32 m_FileLength = 0;
    int m_Block = -1;         // the kept (locked) block, -1 none
    UInt8* m_Begin = nullptr; // its bytes, as the cacher lent them
    UInt8* m_End = nullptr;
};

// ---- CachedReader -----------------------------------------------------------------------------------
class CachedReader
{
public:
    CachedReader() = default;

    // Readable range [position, position + size); locks the block holding `position`.
    void InitRead(CacheReaderBase& cacher, UInt32 position, UInt32 size);
    // The same over the lease's cacher, starting in the lease's block when it holds `position`. The
    // lease must outlive the read. Objects read one after another start in the lease's block: that
    // case is inline, the others (another block, a range reaching past 4 GiB) take InitReadSlow.
    __attribute__((always_inline)) void InitRead(CachedBlockLease& lease, UInt32 position, UInt32 size)
    {
        const UInt32 blockStart = UInt32(lease.m_Block) * lease.m_CacheSize;
        const UInt32 blockBytes = UInt32(lease.m_End - lease.m_Begin);
        const UInt32 offset = position - blockStart;
        if (lease.m_Block == -1 || position < blockStart || offset >= blockBytes || size > UINT32_MAX - position)
        {
            InitReadSlow(lease, position, size);
            return;
        }
        m_Cacher = lease.m_Cacher;
        m_CacheSize = lease.m_CacheSize;
        m_FileLength = lease.m_FileLength;
        m_MinimumPosition = position;
        m_MaximumPosition = position + size;
        m_OutOfBoundsReported = false;
        m_Lease = &lease;
        // The lease's lock becomes this reader's; the readable part of the block ends at the range end.
        m_Block = lease.m_Block;
        m_BlockPosition = blockStart;
        lease.m_Block = -1;
        m_CacheStart = lease.m_Begin;
        m_BlockEnd = lease.m_End;
        m_CachePosition = m_CacheStart + offset;
        m_CacheEnd = m_CachePosition + (size < blockBytes - offset ? size : blockBytes - offset);
    }
    // Checks the position, unlocks the block (or hands it to the lease) and answers the final position.
    // A read that stayed in its range and hands its block back to an empty lease (the usual case of
    // objects read one after another) is inline; everything else takes EndSlow.
    __attribute__((always_inline)) UInt32 End()
    {
        const UInt32 position = GetPosition();
        CachedBlockLease* lease = m_Lease;
        if (m_OutOfBoundsReported || position < m_MinimumPosition || position > m_MaximumPosition ||
            position > m_FileLength || m_Block == -1 || lease == nullptr || lease->m_Block != -1)
            return EndSlow();
        lease->m_Block = m_Block;
        lease->m_Begin = m_CacheStart;
        lease->m_End = m_BlockEnd;
        m_Lease = nullptr;
        SetBlock(-1);
        m_CacheStart = m_CacheEnd = m_BlockEnd = m_CachePosition = nullptr;
        return position;
    }

    // ---- a run of objects ----
    // A reader kept for the objects of one stream read one after another: StartRun sets it up once
    // over the lease's stream, Repoint aims it at each object's range and EndObject finishes the object.
    // Between objects it keeps its block locked, so an object that starts in that block takes no lock
    // and copies nothing from the lease; ParkRun hands the block to the lease before another reader
    // starts on the lease, and before the stream goes.
    void StartRun(CachedBlockLease& lease);
    __attribute__((always_inline)) void Repoint(UInt32 position, UInt32 size)
    {
        // Without a block the block's bytes are 0, and a position before the block's start wraps to an
        // offset past its bytes (no block reaches past 4 GiB): one unsigned compare covers all three.
        const UInt32 offset = position - m_BlockPosition;
        const UInt32 end = position + size;
        if (offset >= UInt32(m_BlockEnd - m_CacheStart) || end < position)
        {
            RepointSlow(position, size);
            return;
        }
        // Only what belongs to one object is reset: its range, the violation flag, the image.
        m_MinimumPosition = position;
        m_MaximumPosition = end;
        m_OutOfBoundsReported = false;
        m_ActiveResourceImage = nullptr;
        UInt8* const cursor = m_CacheStart + offset;
        m_CachePosition = cursor;
        // The readable part ends at the range end or the block's, whichever comes first.
        UInt8* const rangeEnd = cursor + size;
        m_CacheEnd = rangeEnd < m_BlockEnd ? rangeEnd : m_BlockEnd;
    }
    // Checks the final position as End does and answers it; the block stays with the reader. Every
    // move of the cursor is checked against the range and the stream (or bounded by the locked block's
    // readable part, which ends by both), so a position outside them has been reported: inline, only
    // a reported violation and a block the lease took meanwhile (a read nested in the object's) are
    // tested, and EndObjectSlow checks the position and unlocks that block, so that no more blocks
    // stay locked than with End.
    __attribute__((always_inline)) UInt32 EndObject()
    {
        if (m_OutOfBoundsReported || m_Lease->m_Block != -1)
            return EndObjectSlow();
        return GetPosition();
    }
    void ParkRun();

    // The hot path: inside the locked block a read is one copy. Always inlined, so that a value's copy
    // of a known size is a plain move rather than a call to memcpy. The cursor is stored after the
    // value: the engine builds without strict aliasing, so a store into the value could be a store
    // into this reader, and a cursor stored before it would be loaded back from memory by the next
    // read (a store-to-load wait per field). Stored last, the next read takes it from the register.
    // The check compares the value's end with the block's, so that the one sum is both the check and
    // the next cursor (as addresses: no block reaches the top of the address space).
    __attribute__((always_inline)) void Read(void* data, UInt32 size)
    {
        const UInt8* const next = ValueEnd(size);
        if (reinterpret_cast<uintptr_t>(next) <= reinterpret_cast<uintptr_t>(m_CacheEnd))
        {
            if (__builtin_constant_p(size))
                std::memcpy(data, next - size, size);
            else
                CopyBytes(data, next - size, size);
            m_CachePosition = const_cast<UInt8*>(next);
        }
        else
            ReadSlow(data, size);
    }
    template <class T> __attribute__((always_inline)) void Read(T& data) { Read(&data, UInt32(sizeof(T))); }
    // The same for a value the caller keeps in a register (a count): only the slow path puts it in
    // memory, so that the fast one neither stores nor loads it back.
    template <class T> __attribute__((always_inline)) T ReadValue()
    {
        const UInt8* const next = ValueEnd(UInt32(sizeof(T)));
        if (reinterpret_cast<uintptr_t>(next) <= reinterpret_cast<uintptr_t>(m_CacheEnd))
        {
            T value;
            std::memcpy(&value, next - sizeof(T), sizeof(T));
            m_CachePosition = const_cast<UInt8*>(next);
            return value;
        }
        return ReadValueSlow<T>();
    }
    // A stored byte other than 0 or 1 must not become an invalid bool. The bool is stored before the
    // cursor, as Read stores its value, so that the next read takes the cursor from the register.
    __attribute__((always_inline)) void ReadBool(bool& data)
    {
        const UInt8* const next = ValueEnd(1);
        if (reinterpret_cast<uintptr_t>(next) <= reinterpret_cast<uintptr_t>(m_CacheEnd))
        {
            data = next[-1] != 0;
            m_CachePosition = const_cast<UInt8*>(next);
        }
        else
            data = ReadValueSlow<UInt8>() != 0;
    }

    void Skip(int size) { SetPosition(UInt32(int(GetPosition()) + size)); }
    void SetPosition(UInt32 position);
    UInt32 GetPosition() const { return m_BlockPosition + UInt32(m_CachePosition - m_CacheStart); }
    void Align4Read()
    {
        // Blocks are a multiple of 4 bytes long, so the offset in the block decides the padding.
        UInt8* const position = m_CachePosition;
        const uintptr_t padding =
            (reinterpret_cast<uintptr_t>(m_CacheStart) - reinterpret_cast<uintptr_t>(position)) & 3u;
        // Inside the locked block (which ends by the range end) the padding is skipped in place; any
        // other case takes the checked path. A reported violation closed the block at the cursor (see
        // MarkOutOfBounds), so any padding of a read marked corrupt takes the checked path too.
        const uintptr_t aligned = reinterpret_cast<uintptr_t>(position) + padding;
        if (aligned <= reinterpret_cast<uintptr_t>(m_CacheEnd))
            m_CachePosition = reinterpret_cast<UInt8*>(aligned);
        else
            SetPosition(GetPosition() + UInt32(padding));
    }

    // The mend against corrupted counts: `count` elements of at least `minimumElementSize` bytes must
    // fit in the bytes left before the range end. Otherwise the corrupted-file error is logged (once
    // per reader) and the caller must allocate nothing.
    bool CheckArrayCount(SInt32 count, UInt32 minimumElementSize)
    {
        // The locked block's readable part ends by the range end, so elements that fit in it fit. The
        // cursor never passes that end (every move is checked against it or clamped to it).
        const UInt64 inBlock = UInt64(m_CacheEnd - m_CachePosition);
        if (count >= 0 && UInt64(UInt32(count)) * minimumElementSize <= inBlock)
            return true;
        const UInt32 position = GetPosition();
        const UInt64 left = m_MaximumPosition > position ? m_MaximumPosition - position : 0;
        if (count >= 0 && UInt64(UInt32(count)) * minimumElementSize <= left)
            return true;
        ReportArrayCountError(count, minimumElementSize, position, left);
        return false;
    }
    bool IsOutOfBoundsReported() const { return m_OutOfBoundsReported; }

    // ---- resource images ----
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
    void BeginResourceImage(ActiveResourceImage image);
    void EndResourceImage() { m_ActiveResourceImage = nullptr; }
    bool IsReadingResourceImage() const { return m_ActiveResourceImage != nullptr; }
    // The active image's data + offset; without one logs "Resource image for '<path>' couldn't be
    // loaded!" and answers null.
    UInt8* FetchResourceImageData(UInt32 offset, UInt32 size);
    void GetStreamingInfo(UInt32 offset, UInt32 size, StreamingInfo* info);

    std::string GetSerializedFilePathName() const;
    CacheReaderBase* GetCacher() const { return m_Cacher; }
    UInt32 GetEndPosition() const { return m_MaximumPosition; }
    UInt32 GetStartPosition() const { return m_MinimumPosition; }
    UInt8* GetAbsoluteMemoryPosition() const { return m_CachePosition; }
    // Checked as SetPosition is (EndObject relies on every move being checked).
    void SetAbsoluteMemoryPosition(UInt8* position)
    {
        SetPosition(m_BlockPosition + UInt32(position - m_CacheStart));
    }

private:
    // A copy whose size is known only at run time (an array's elements, a string's characters): the
    // short ones, the most common, are two overlapping moves instead of a call to memcpy.
    __attribute__((always_inline)) static void CopyBytes(void* data, const UInt8* source, UInt32 size)
    {
        UInt8* destination = static_cast<UInt8*>(data);
        if (size >= 8 && size <= 16)
        {
            UInt64 head, tail;
            std::memcpy(&head, source, 8);
            std::memcpy(&tail, source + size - 8, 8);
            std::memcpy(destination, &head, 8);
            std::memcpy(destination + size - 8, &tail, 8);
        }
        else if (size >= 4 && size < 8)
        {
            UInt32 head, tail;
            std::memcpy(&head, source, 4);
            std::memcpy(&tail, source + size - 4, 4);
            std::memcpy(destination, &head, 4);
            std::memcpy(destination + size - 4, &tail, 4);
        }
        else
            std::memcpy(destination, source, size);
    }
    // The cursor after a value of `size` bytes. The value is then copied from that end less its size,
    // so that only the end stays in a register: the empty asm keeps the compiler from taking the
    // cursor back for the copy's source, which would hold both and copy one into the other at every
    // value.
    __attribute__((always_inline)) const UInt8* ValueEnd(UInt32 size) const
    {
        const UInt8* next = m_CachePosition + size;
        asm("" : "+r"(next));
        return next;
    }
    template <class T> __attribute__((noinline)) T ReadValueSlow()
    {
        T value;
        ReadSlow(&value, UInt32(sizeof(T)));
        return value;
    }
    void InitReadSlow(CachedBlockLease& lease, UInt32 position, UInt32 size);
    UInt32 EndSlow();
    // The final position, with the corrupted-file message when it left the range or the stream.
    UInt32 CheckEndPosition();
    void RepointSlow(UInt32 position, UInt32 size);
    UInt32 EndObjectSlow();
    void ReadSlow(void* data, UInt32 size);
    // One piece of at most one block: through the block holding the position.
    void UpdateReadCache(void* data, UInt32 size);
    void LockBlock(int block);
    // Takes [begin, end) as the bytes of the locked block m_Block.
    void SetLockedBlock(UInt8* begin, UInt8* end);
    // Logs the corrupted-file message for a violation of [position, position + size) once per reader.
    bool OutOfBoundsError(UInt32 position, UInt32 size);
    // Marks the read as corrupt. The locked block's readable part is closed, so that every later read
    // takes the checked path and yields zeros, the fast path included.
    // Nothing moves the cursor of a read marked corrupt (every move is checked first), so the block
    // stays closed at it until the reader is started again.
    void MarkOutOfBounds()
    {
        m_OutOfBoundsReported = true;
        m_CacheEnd = m_CachePosition;
    }
    void ReportArrayCountError(SInt32 count, UInt32 minimumElementSize, UInt32 position, UInt64 left);
    // Sets the range and the stream's figures shared by both starts.
    void BeginRange(CacheReaderBase& cacher, UInt32 cacheSize, UInt32 fileLength, UInt32 position,
                    UInt32 size);
    // Points at `position` in the locked block (its end when the block holds fewer bytes).
    void PlaceInLockedBlock(UInt32 position);
    // Reports a read of `size` bytes at `position` past the bytes the cacher gave the locked block, though
    // the stream length it claims covers them (a file cut short after it was opened, a failed read).
    void ReportShortBlock(UInt32 position, UInt32 size);
    // Every change of the locked block goes through here, so that its start in the stream is at hand.
    void SetBlock(int block)
    {
        m_Block = block;
        m_BlockPosition = UInt32(block) * m_CacheSize;
    }

    UInt8* m_CachePosition = nullptr; // the next byte to read
    UInt8* m_CacheStart = nullptr;    // start of the locked block
    UInt8* m_CacheEnd = nullptr;      // end of the locked block, clipped to the range end
    UInt8* m_BlockEnd = nullptr;      // end of the locked block's valid bytes, unclipped
    bool m_OutOfBoundsReported = false;
    int m_Block = -1;                    // locked block index, -1 none
    UInt32 m_BlockPosition = 0;          // m_Block * m_CacheSize (in 32 bits, as positions are)
    UInt32 m_CacheSize = 0;              // block size
    UInt32 m_FileLength = 0;             // the stream's length, asked once per read
    CachedBlockLease* m_Lease = nullptr; // where End hands the block, null to unlock it
    UInt32 m_MinimumPosition = 0;        // readable range start
    UInt32 m_MaximumPosition = 0;        // readable range end
    CacheReaderBase* m_Cacher = nullptr;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
};
