/*
 * Serves reads of a bounded range of a stream from one locked block at a time. A start sets the
 * range and the cursor, the inline reads copy until a value no longer fits the readable part, and
 * ReadSlow then goes through further blocks or fetches whole ones directly. The finish checks the
 * cursor and either unlocks the block, hands it to the lease or, in a run of objects, keeps it. A
 * lock has one owner, reader or lease, marked by a block index other than -1. The stream position
 * is derived from block start and cursor, so the two must change together.
 */
#include "Runtime/Serialize/CacheReader.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

UInt8* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

// ---- the lease ---------------------------------------------------------------------------------------

void CachedBlockLease::Attach(CacheReaderBase& cacher)
{
    // The kept block belongs to the previous cacher, so it must be unlocked before m_Cacher is
    // replaced.
    Release();
    m_Cacher = &cacher;
    m_CacheSize = UInt32(cacher.GetCacheSize());
    m_FileLength = cacher.GetFileLength();
}

void CachedBlockLease::Release()
{
    // The -1 test also covers a lease that was never attached, whose m_Cacher is null, and makes a
    // second Release do nothing.
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Begin = m_End = nullptr;
}

void CachedBlockLease::Keep(int block, UInt8* begin, UInt8* end)
{
    // Releasing must come first: after the assignments it would unlock the block just taken over.
    Release();
    m_Block = block;
    m_Begin = begin;
    m_End = end;
}

// ---- range and blocks -------------------------------------------------------------------------------

namespace
{
void ReportCorruptedFile(const std::string& path, UInt64 end, const char* relation, UInt64 limit)
{
    char message[1024];
    std::snprintf(
        message, sizeof(message),
        "The file '%s' is corrupted! Remove it and launch zelta again!\n[Position out of bounds! %" PRIu64
        " %s %" PRIu64 "]",
        path.c_str(), end, relation, limit);
    ErrorString(static_cast<const char*>(message));
}
} // namespace

void CachedReader::BeginRange(CacheReaderBase& cacher, UInt32 cacheSize, UInt32 fileLength, UInt32 position,
                              UInt32 size)
{
    m_Cacher = &cacher;
    // SetBlock multiplies by this size, so both starts call BeginRange before they record a block.
    m_CacheSize = cacheSize;
    m_FileLength = fileLength;
    m_MinimumPosition = position;
    // A range reaching past 4 GiB is clipped there; the bounds check catches any read beyond the stream.
    m_MaximumPosition = size > UINT32_MAX - position ? UINT32_MAX : position + size;
    m_OutOfBoundsReported = false;
}

void CachedReader::InitRead(CacheReaderBase& cacher, UInt32 position, UInt32 size)
{
    BeginRange(cacher, UInt32(cacher.GetCacheSize()), cacher.GetFileLength(), position, size);
    m_Lease = nullptr;
    // Any block index left in the reader is forgotten here, not unlocked, so an earlier read must
    // have been ended. Without the reset LockBlock would unlock that old index on the new cacher.
    SetBlock(-1);
    LockBlock(int(position / m_CacheSize));
    PlaceInLockedBlock(position);
}

void CachedReader::InitReadSlow(CachedBlockLease& lease, UInt32 position, UInt32 size)
{
    BeginRange(*lease.m_Cacher, lease.m_CacheSize, lease.m_FileLength, position, size);
    m_Lease = &lease;
    // The lease's lock becomes this reader's: kept when the position lies in its block, otherwise
    // released by the lock of the right block.
    SetBlock(lease.m_Block);
    // The lock has changed hands; an index left in the lease would be unlocked a second time by
    // its next Release.
    lease.m_Block = -1;
    const UInt32 blockStart = m_BlockPosition;
    // The -1 test comes first because the block start means nothing without a block. With 256-byte
    // blocks, a lease holding block 3 starts at 768, so position 800 is placed at offset 32
    // without a new lock.
    if (m_Block != -1 && position >= blockStart &&
        position - blockStart < UInt32(lease.m_End - lease.m_Begin))
    {
        SetLockedBlock(lease.m_Begin, lease.m_End);
        m_CachePosition = m_CacheStart + (position - blockStart);
        return;
    }
    LockBlock(int(position / m_CacheSize));
    PlaceInLockedBlock(position);
}

UInt32 CachedReader::CheckEndPosition()
{
    const UInt32 position = GetPosition();
    // A read that stayed in its range (the usual case) needs no call to the reporting check.
    const bool inRange = !m_OutOfBoundsReported && position >= m_MinimumPosition &&
                         position <= m_MaximumPosition && position <= m_FileLength;
    if (!inRange)
        OutOfBoundsError(position, 0);
    return position;
}

UInt32 CachedReader::EndSlow()
{
    // The position is computed from the cursor and the block start, both of which are reset below,
    // so it has to be taken first.
    const UInt32 position = CheckEndPosition();
    if (m_Block != -1)
    {
        if (m_Lease != nullptr)
            m_Lease->Keep(m_Block, m_CacheStart, m_BlockEnd);
        else
            m_Cacher->UnlockCacheBlock(m_Block);
    }
    m_Lease = nullptr;
    SetBlock(-1);
    m_CacheStart = m_CacheEnd = m_BlockEnd = m_CachePosition = nullptr;
    return position;
}

// ---- a run of objects ---------------------------------------------------------------------------------

void CachedReader::StartRun(CachedBlockLease& lease)
{
    m_Cacher = lease.m_Cacher;
    m_CacheSize = lease.m_CacheSize;
    m_FileLength = lease.m_FileLength;
    m_Lease = &lease;
    // With no block the readable bytes are 0, which sends the first Repoint to RepointSlow, where
    // the first lock is taken.
    SetBlock(-1);
    m_CacheStart = m_CacheEnd = m_BlockEnd = m_CachePosition = nullptr;
}

void CachedReader::RepointSlow(UInt32 position, UInt32 size)
{
    // The kept block goes to the lease, and the start on the lease keeps it or unlocks it for the
    // block holding the position.
    ParkRun();
    // InitReadSlow leaves the image alone, so the previous object's image is dropped here, as the
    // inline Repoint does.
    m_ActiveResourceImage = nullptr;
    InitReadSlow(*m_Lease, position, size);
}

UInt32 CachedReader::EndObjectSlow()
{
    const UInt32 position = CheckEndPosition();
    // With a block of its own the reader keeps that one and unlocks the lease's, if there is one;
    // without, the lease keeps its block. Either way at most one lock remains.
    if (m_Block != -1)
        m_Lease->Release();
    else
        m_CacheStart = m_CacheEnd = m_BlockEnd = m_CachePosition = nullptr;
    return position;
}

void CachedReader::ParkRun()
{
    // The lease gets the unclipped m_BlockEnd, since m_CacheEnd stops at this object's range and
    // the next object may lie behind it. m_Lease stays set for the next RepointSlow.
    if (m_Block != -1)
        m_Lease->Keep(m_Block, m_CacheStart, m_BlockEnd);
    SetBlock(-1);
    m_CacheStart = m_CacheEnd = m_BlockEnd = m_CachePosition = nullptr;
}

void CachedReader::LockBlock(int block)
{
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    UInt8* begin = nullptr;
    UInt8* end = nullptr;
    m_Cacher->LockCacheBlock(block, &begin, &end);
    // SetLockedBlock computes the block's start from m_Block, so the index is recorded first.
    SetBlock(block);
    SetLockedBlock(begin, end);
}

void CachedReader::SetLockedBlock(UInt8* begin, UInt8* end)
{
    // The locked block ends at the range end too, so the fast path never reads past the object.
    const UInt64 blockStart = UInt64(UInt32(m_Block)) * m_CacheSize;
    // With 256-byte blocks and a range end of 600, block 2 covers 512 to 768 and is cut at 600,
    // leaving 88 readable bytes. The 64-bit sums keep a block that ends at 4 GiB from wrapping to
    // 0.
    const UInt64 validEnd = std::min<UInt64>(blockStart + UInt64(end - begin), m_MaximumPosition);
    m_CacheStart = begin;
    m_BlockEnd = end;
    m_CacheEnd = begin + (validEnd > blockStart ? validEnd - blockStart : 0);
}

void CachedReader::PlaceInLockedBlock(UInt32 position)
{
    const size_t offset = position % m_CacheSize;
    const size_t readable = size_t(m_CacheEnd - m_CacheStart);
    // Past the range end has been reported already; past the readable bytes otherwise, the cacher gave
    // the block fewer bytes than the stream length it claims.
    if (offset > readable)
        ReportShortBlock(position, 0);
    m_CachePosition = m_CacheStart + std::min(offset, readable);
}

void CachedReader::ReportShortBlock(UInt32 position, UInt32 size)
{
    if (m_OutOfBoundsReported)
        return;
    // The limit shown is where the block's readable bytes end: 100 bytes in block 2 of 256 give
    // 512 + 100 = 612.
    ReportCorruptedFile(m_Cacher->GetPathName(), UInt64(position) + size, ">",
                        UInt64(m_BlockPosition) + UInt64(m_CacheEnd - m_CacheStart));
    MarkOutOfBounds();
}

void CachedReader::SetPosition(UInt32 position)
{
    // A refused jump leaves the cursor where it was. The size of 0 lets a position exactly at the
    // range end pass.
    if (OutOfBoundsError(position, 0))
        return;
    const UInt32 blockStart = m_BlockPosition;
    // The end of the locked block stays in it: no block past the stream end is ever locked for it.
    if (m_Block != -1 && position >= blockStart && position - blockStart <= UInt32(m_CacheEnd - m_CacheStart))
    {
        m_CachePosition = m_CacheStart + (position - blockStart);
        return;
    }
    LockBlock(int(position / m_CacheSize));
    PlaceInLockedBlock(position);
}

// ---- the slow path ----------------------------------------------------------------------------------

void CachedReader::ReadSlow(void* data, UInt32 size)
{
    UInt8* dst = static_cast<UInt8*>(data);
    UInt32 position = GetPosition();
    // The whole value is checked before anything is copied, so a value crossing the range end
    // comes back as zeros throughout, not half filled.
    if (OutOfBoundsError(position, size))
    {
        std::memset(dst, 0, size);
        return;
    }
    // Up to the next block boundary through the cache.
    const UInt32 offset = position % m_CacheSize;
    // With 256-byte blocks, 700 bytes at 200 split into 56 up to the boundary, 512 read directly
    // from 256, and 132 from 768 through the cache.
    if (offset != 0)
    {
        const UInt32 piece = std::min(size, m_CacheSize - offset);
        UpdateReadCache(dst, piece);
        dst += piece;
        position += piece;
        size -= piece;
    }
    // Whole blocks bypass the cache.
    const UInt32 limit = std::min(m_FileLength, position + size);
    if (limit > position && limit - position >= m_CacheSize)
    {
        const UInt32 whole = (limit - position) / m_CacheSize * m_CacheSize;
        m_Cacher->DirectRead(dst, position, whole);
        dst += whole;
        position += whole;
        size -= whole;
        // DirectRead does not touch the cursor, so it is moved past the whole blocks before the
        // tail is read.
        SetPosition(position);
    }
    while (size > 0)
    {
        const UInt32 piece = std::min(size, m_CacheSize);
        UpdateReadCache(dst, piece);
        dst += piece;
        size -= piece;
    }
}

void CachedReader::UpdateReadCache(void* data, UInt32 size)
{
    UInt8* dst = static_cast<UInt8*>(data);
    // Checked again for each piece: if an earlier piece met a short block, the violation is
    // already reported and this one is zeroed.
    if (OutOfBoundsError(GetPosition(), size))
    {
        std::memset(dst, 0, size);
        return;
    }
    while (size > 0)
    {
        if (m_CachePosition == m_CacheEnd)
        {
            // Continue in the block that holds the position (the next one).
            const UInt32 position = GetPosition();
            // A cursor at the end of a full block already gives the next block's start: 256 + 256
            // = 512 selects block 2.
            LockBlock(int(position / m_CacheSize));
            PlaceInLockedBlock(position);
            // A block cut short is selected again and still offers nothing; without this exit the
            // loop would never end. Bytes copied before stay, and only the rest is zeroed.
            if (m_CachePosition == m_CacheEnd)
            {
                ReportShortBlock(position, size);
                std::memset(dst, 0, size);
                return;
            }
        }
        const UInt32 piece = std::min(size, UInt32(m_CacheEnd - m_CachePosition));
        std::memcpy(dst, m_CachePosition, piece);
        m_CachePosition += piece;
        dst += piece;
        size -= piece;
    }
}

// ---- bounds -----------------------------------------------------------------------------------------


bool CachedReader::OutOfBoundsError(UInt32 position, UInt32 size)
{
    if (m_OutOfBoundsReported)
        return true;
    // Summed in 64 bits: position 4294967290 plus 10 would wrap to 4 in 32 bits and pass the
    // checks. The stream length is tested first, so a read past both limits is reported against
    // it.
    const UInt64 end = UInt64(position) + size;
    if (end > m_FileLength)
        ReportCorruptedFile(m_Cacher->GetPathName(), end, ">", m_FileLength);
    else if (end > m_MaximumPosition)
        ReportCorruptedFile(m_Cacher->GetPathName(), end, ">", m_MaximumPosition);
    else if (position < m_MinimumPosition)
        ReportCorruptedFile(m_Cacher->GetPathName(), end, "<", m_MinimumPosition);
    else
        return false;
    MarkOutOfBounds();
    return true;
}

void CachedReader::ReportArrayCountError(SInt32 count, UInt32 minimumElementSize, UInt32 position,
                                         UInt64 left)
{
    if (!m_OutOfBoundsReported)
    {
        char message[1024];
        std::snprintf(
            message, sizeof(message),
            "The file '%s' is corrupted! Remove it and launch zelta again!\n[Array size out of bounds! %d "
            "elements of at least %u bytes at %u, %" PRIu64 " bytes left]",
            GetSerializedFilePathName().c_str(), int(count), unsigned(minimumElementSize), unsigned(position),
            left);
        ErrorString(static_cast<const char*>(message));
        MarkOutOfBounds();
    }
}

// ---- resource images --------------------------------------------------------------------------------

void CachedReader::BeginResourceImage(ActiveResourceImage image)
{
    // An index outside the group selects no image, so a later fetch logs an error instead of
    // indexing past the array.
    m_ActiveResourceImage =
        (image >= 0 && image < kResourceImageCount) ? m_ResourceImageGroup.resourceImages[image] : nullptr;
}

UInt8* CachedReader::FetchResourceImageData(UInt32 offset, UInt32 size)
{
    if (m_ActiveResourceImage == nullptr || m_ActiveResourceImage->GetData() == nullptr)
    {
        ErrorString("Resource image for '" + GetSerializedFilePathName() + "' couldn't be loaded!");
        return nullptr;
    }
    // An offset read from the object must stay inside the image.
    if (UInt64(offset) + size > m_ActiveResourceImage->GetSize())
    {
        ErrorString(
            "The file '" + m_ActiveResourceImage->GetPath() +
            "' is corrupted! Remove it and launch zelta again!\n[Resource image data out of bounds!]");
        return nullptr;
    }
    // The result points into the image's own memory, not to a copy, so it is usable only as long
    // as that data stays loaded.
    return m_ActiveResourceImage->GetData() + offset;
}

void CachedReader::GetStreamingInfo(UInt32 offset, UInt32 size, StreamingInfo* info)
{
    // This only describes where the data lies: nothing is fetched or compared with the image's
    // size, and without an active image the path is empty.
    info->offset = offset;
    info->size = size;
    info->path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
}

std::string CachedReader::GetSerializedFilePathName() const
{
    return m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string();
}
