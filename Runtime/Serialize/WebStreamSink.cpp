/*
 * Reads the member directory at the head of a web archive and checks the members' bytes against an
 * expected CRC. ReadDirectory rebuilds the shared entry list through ParseWebArchiveDirectory
 * under the entries mutex, and GetEntries copies it under the same mutex, so a reader never meets
 * a half-built list. CheckCRC works on such a copy, so the directory must have been read before
 * it.
 */
#include "Runtime/Serialize/WebStreamSink.h"

#include "Runtime/Serialize/WebArchiveBlocks.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

bool WebStreamSink::ReadDirectoryPartially(bool)
{
    return true;
}

bool ParseWebArchiveDirectory(const UInt8* data, size_t length, UInt64 archiveSize,
                              std::vector<WebArchiveEntry>& entries)
{
    entries.clear();
    const UInt8* cursor = data;
    const UInt8* const end = data + length;
    UInt32 count = 0;
    bool complete = ReadBigEndianUInt32(cursor, end, count);
    for (UInt32 i = 0; complete && i < count; ++i)
    {
        WebArchiveEntry entry;
        UInt32 offset = 0;
        UInt32 size = 0;
        // The sum is taken in 64 bits because in 32 it could wrap and pass: offset 0xFFFFFFF0 with
        // size 0x20 would become 0x10.
        complete = ReadNullTerminatedString(cursor, end, entry.name) &&
                   ReadBigEndianUInt32(cursor, end, offset) && ReadBigEndianUInt32(cursor, end, size) &&
                   UInt64(offset) + size <= archiveSize;
        entry.start = offset;
        entry.end = offset + size;
        if (complete)
            entries.push_back(entry);
    }
    // All or nothing: one bad member also drops those already read.
    if (!complete)
        entries.clear();
    return complete;
}

bool WebStreamSink::ReadDirectory(const UInt8* data, size_t length, bool forgiveErrors)
{
    Mutex::AutoLock lock(m_EntriesMutex);
    const bool complete = ParseWebArchiveDirectory(data, length, GetTotalSize(), m_Entries);
    for (WebArchiveEntry& entry : m_Entries)
        entry.memoryBlocks = GetMemoryBlocks();
    if (!complete && !forgiveErrors)
        m_Error = "Invalid Zelta Web File (Can't read Directory).";
    return complete;
}

bool WebStreamSink::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return true;
    UInt32 crc = CRCBegin();
    for (const WebArchiveEntry& entry : GetEntries())
    {
        if (entry.memoryBlocks == nullptr)
            continue;
        // A member may start mid-block and span several blocks, so each piece stops at the nearer
        // of the member's end and the block's end.
        for (UInt32 offset = entry.start; offset < entry.end;)
        {
            const UInt32 block = offset / WebArchiveBlocks::kBlockSize;
            const UInt32 position = offset % WebArchiveBlocks::kBlockSize;
            const UInt32 piece =
                std::min<UInt32>(entry.end - offset, WebArchiveBlocks::kBlockSize - position);
            crc = CRCFeed(crc, entry.memoryBlocks[block] + position, piece);
            offset += piece;
        }
    }
    crc = CRCDone(crc);
    if (crc == m_ExpectedCRC)
        return true;
    m_Error = Format("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle",
                     (unsigned long)m_ExpectedCRC, (unsigned long)crc);
    return false;
}

std::vector<WebArchiveEntry> WebStreamSink::GetEntries()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return m_Entries;
}
