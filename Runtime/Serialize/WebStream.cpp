/*
 * Recognizes and parses the header of a streamed web file, turns byte counts into level progress,
 * and creates streams through an installed function. Parsing works on a growing prefix of the
 * file: a short prefix asks for more data, and a later call starts over from byte 0. The progress
 * functions then use the level table that parsing filled, comparing archive bytes with one bound
 * of a level and body bytes with the other.
 */
#include "Runtime/Serialize/WebStream.h"

#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>

namespace
{
const char kWebStreamCompressedSignature[] = "ZeltaWeb";
const char kWebStreamRawSignature[] = "ZeltaRaw";
// Two 32-bit numbers for one level.
const size_t kWebStreamLevelEntryBytes = 8;

// Atomic because installing the creator and creating a stream may happen on different threads.
std::atomic<WebStreamCreator> s_WebStreamCreator{nullptr};
} // namespace

const char kWebStreamHeaderError[] = "Invalid Zelta Web File (Can't parse header).";

bool StartsWithWebStreamSignature(const UInt8* begin, const UInt8* end)
{
    static_assert(sizeof(kWebStreamCompressedSignature) == sizeof(kWebStreamRawSignature), "one length");
    // sizeof counts the NUL, so this is 9 for the eight characters; comparing it too rejects a
    // longer word that merely starts with the signature.
    const size_t length = sizeof(kWebStreamRawSignature);
    return size_t(end - begin) >= length && (std::memcmp(begin, kWebStreamCompressedSignature, length) == 0 ||
                                             std::memcmp(begin, kWebStreamRawSignature, length) == 0);
}

bool ReadBigEndianUInt32(const UInt8*& cursor, const UInt8* end, UInt32& out)
{
    // Comparing the remaining length avoids forming a pointer beyond the buffer.
    if (end - cursor < 4)
        return false;
    // The most significant byte comes first: 00 01 90 00 gives 0x00019000, which is 102400.
    out = UInt32(cursor[0]) << 24 | UInt32(cursor[1]) << 16 | UInt32(cursor[2]) << 8 | UInt32(cursor[3]);
    cursor += 4;
    return true;
}

bool ReadNullTerminatedString(const UInt8*& cursor, const UInt8* end, EngineString& out)
{
    const void* nul = cursor < end ? std::memchr(cursor, 0, size_t(end - cursor)) : nullptr;
    if (nul == nullptr)
        return false;
    const UInt8* terminator = static_cast<const UInt8*>(nul);
    out.assign(reinterpret_cast<const char*>(cursor), size_t(terminator - cursor));
    cursor = terminator + 1;
    return true;
}

// The caller passes everything received so far, not just the newest piece. After kNeedMoreData
// some header fields may already be filled; the next attempt overwrites them, and only a complete
// parse sets the parsed flag.
int WebStream::ParseHeader(WebStreamHeader& header, const UInt8* begin, const UInt8* end)
{
    const size_t available = size_t(end - begin);
    // Nine bytes without a NUL cannot start an eight-character signature: answering at once keeps a
    // download that is no web stream from being scanned again with every block that arrives.
    if (available >= sizeof(kWebStreamRawSignature) &&
        std::memchr(begin, 0, sizeof(kWebStreamRawSignature)) == nullptr)
        return kNotAWebStream;
    const UInt8* cursor = begin;
    EngineString signature;
    if (!ReadNullTerminatedString(cursor, end, signature))
        return kNeedMoreData;
    if (signature == kWebStreamCompressedSignature)
        header.compressed = true;
    else if (signature == kWebStreamRawSignature)
        header.compressed = false;
    else
        return kNotAWebStream;

    if (!ReadBigEndianUInt32(cursor, end, header.formatVersion) ||
        !ReadNullTerminatedString(cursor, end, header.playerVersion) ||
        !ReadNullTerminatedString(cursor, end, header.engineVersion) ||
        !ReadBigEndianUInt32(cursor, end, header.unusedCount) ||
        !ReadBigEndianUInt32(cursor, end, header.headerSize))
        return kNeedMoreData;
    // The header size includes the padding, so the whole header must be at hand even if the fields
    // below would already fit: 50 bytes of a 60-byte header still wait.
    if (header.headerSize > available)
        return kNeedMoreData;

    UInt32 levelCount;
    if (!ReadBigEndianUInt32(cursor, end, header.levelsNeeded) ||
        !ReadBigEndianUInt32(cursor, end, levelCount))
        return kNeedMoreData;
    // Progress is measured on the last needed level, which must therefore exist in the table.
    if (header.levelsNeeded > levelCount)
        return kNotAWebStream;
    // The count comes from the file: the table must fit in the bytes at hand before it is sized.
    if (levelCount > size_t(end - cursor) / kWebStreamLevelEntryBytes)
        return kNeedMoreData;
    // The room for the whole table was checked just above, so the reads in the loop cannot fail
    // and their results are not tested.
    header.levels.resize(levelCount);
    for (std::pair<UInt32, UInt32>& level : header.levels)
    {
        ReadBigEndianUInt32(cursor, end, level.first);
        ReadBigEndianUInt32(cursor, end, level.second);
    }

    // Version 1 stores no file size; the 0 makes GetStoredWebArchiveSize refuse such a file when
    // its body is stored.
    if (header.formatVersion < 2)
        header.completeFileSize = 0;
    else
    {
        if (!ReadBigEndianUInt32(cursor, end, header.completeFileSize))
            return kNeedMoreData;
        if (header.formatVersion >= 3 && !ReadBigEndianUInt32(cursor, end, header.directorySize))
            return kNeedMoreData;
    }
    header.parsed = true;
    return kHeaderComplete;
}

UInt32 CountCompleteWebStreamLevels(const WebStreamHeader& header, UInt64 archiveBytesAvailable)
{
    UInt32 complete = 0;
    // Counting stops at the first level not reached, even if a later bound is lower: with bounds
    // 100, 50 and 300, 80 bytes complete no level and 100 bytes complete two.
    while (complete < header.levels.size() && archiveBytesAvailable >= header.levels[complete].second)
        ++complete;
    return complete;
}

float GetProgressForLevel(const WebStreamHeader& header, int level, UInt32 completeLevels,
                          UInt64 bodyBytesProcessed)
{
    // The sign is tested first, since -1 cast to size_t would be a huge index.
    if (level < 0 || size_t(level) >= header.levels.size())
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    // A count against a zero-based index: two complete levels cover indexes 0 and 1.
    if (completeLevels > UInt32(level))
        return 1.0f;
    const UInt32 bound = header.levels[size_t(level)].first;
    // A level without body bytes has nothing to wait for, and the division below needs a nonzero
    // bound.
    if (bound == 0)
        return 1.0f;
    // 50 bytes of a 200-byte bound give 0.25; 300 bytes give 1.5, which is clamped to 1.
    const float progress = float(double(bodyBytesProcessed) / double(bound));
    return progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
}

float GetWebStreamProgress(const WebStreamHeader& header, UInt32 completeLevels, UInt64 bodyBytesProcessed)
{
    if (!header.parsed)
        return 0.0f;
    // levelsNeeded is a count, so needing 3 levels means watching index 2.
    return GetProgressForLevel(header, int(header.levelsNeeded) - 1, completeLevels, bodyBytesProcessed);
}

void SetWebStreamCreator(WebStreamCreator creator)
{
    RecordHookTableInstalled("WebStreamCreator", creator != nullptr);
    s_WebStreamCreator = creator;
}

WebStream* CreateWebStream(const char* cacheURL, int version, UInt32 crc)
{
    // One read into a local, so that the pointer tested for null is the pointer called.
    const WebStreamCreator creator = s_WebStreamCreator;
    return creator != nullptr ? creator(cacheURL, version, crc) : nullptr;
}
