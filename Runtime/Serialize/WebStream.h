#pragma once
// Streamed web files ("ZeltaWeb" compressed, "ZeltaRaw" stored): the header every reader shares, its
// parser, and the interface through which a download feeds the stream that reads the file as it
// arrives.
//
// Header, all numbers unsigned 32-bit big-endian, strings NUL-terminated: signature, format version,
// player version, engine version, an unused count, header size (offset of the body), levels needed,
// level count N, N pairs (body bound, archive bound), the complete file size (version 2 and later) and
// the directory size (version 3 and later), then padding up to the header size.

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

struct WebStreamHeader
{
    UInt32 formatVersion = 0;
    EngineString playerVersion;
    EngineString engineVersion;
    UInt32 unusedCount = 0;
    UInt32 headerSize = 0;
    UInt32 completeFileSize = 0;
    UInt32 directorySize = 0; // version 3 and later; 0 when the header names none
    UInt32 levelsNeeded = 0;
    std::vector<std::pair<UInt32, UInt32>> levels; // per level: body bound, archive bound
    bool parsed = false;
    bool compressed = false; // "ZeltaWeb"
};

// The error of a streamed web file whose header is not whole where it must be.
extern const char kWebStreamHeaderError[];

// Whether the bytes begin with the signature of a streamed web file, its terminating NUL included.
bool StartsWithWebStreamSignature(const UInt8* begin, const UInt8* end);

// Four big-endian bytes before end: stores them, advances the cursor and answers true; else changes
// nothing.
bool ReadBigEndianUInt32(const UInt8*& cursor, const UInt8* end, UInt32& out);
// The bytes up to a NUL before end: assigns them, moves the cursor past the NUL and answers true; else
// changes nothing.
bool ReadNullTerminatedString(const UInt8*& cursor, const UInt8* end, EngineString& out);

// ---- Level progress ----
// Levels complete in table order while the archive bytes available reach their archive bound.
UInt32 CountCompleteWebStreamLevels(const WebStreamHeader& header, UInt64 archiveBytesAvailable);
// 1 for a complete level, else the body bytes processed over the level's body bound (clamped to 0..1);
// an out-of-range level logs "GetProgressForLevel level index is out of range" and gives 0.
float GetProgressForLevel(const WebStreamHeader& header, int level, UInt32 completeLevels,
                          UInt64 bodyBytesProcessed);
// The progress toward the levels needed: 0 until the header is parsed.
float GetWebStreamProgress(const WebStreamHeader& header, UInt32 completeLevels, UInt64 bodyBytesProcessed);

class WebStream
{
public:
    enum ParseResult
    {
        kHeaderComplete = 0,
        kNeedMoreData = 1,
        kNotAWebStream = 2
    };
    // Parses the bytes received so far (from byte 0 of the file); never reads at or past end.
    static int ParseHeader(WebStreamHeader& header, const UInt8* begin, const UInt8* end);

    // ---- What a download uses of the stream it feeds ----
    // Appends downloaded bytes; last marks the download complete. The producer's thread.
    virtual void FeedData(const UInt8* data, size_t length, bool last) = 0;
    // True on error, or when the download is complete and no work is pending.
    virtual bool IsDone() = 0;
    // Waits for the stream's thread, then completes pending work.
    virtual void WaitAndUpdate() = 0;
    // Stops the stream's thread and waits for it.
    virtual void AbortAndWait() = 0;
    // The expected total size of the file; valid once the header was read.
    virtual bool IsHeaderRead() = 0;
    virtual UInt64 GetExpectedSize() = 0;
    virtual bool HasFailed() = 0;
    virtual EngineString GetError() = 0;
    // The failure was the download cache's (writing, room, moving into place), not the body's: the
    // same download without the cache may succeed, where a cut or damaged body would fail again.
    virtual bool HasCacheWriteFailed() { return false; }
    // Empty when the stream is not stored in the download cache.
    virtual EngineString GetCacheURL() = 0;
    virtual void SetThreadPriority(ThreadPriority priority) = 0;
    // The member names of an archive held in memory (the files an asset bundle made from the stream
    // has open); false when the stream keeps none.
    virtual bool GetInMemoryMemberNames(std::vector<std::string>&) { return false; }

    // The count starts at 0: every owner retains once.
    void Retain() { ++m_RefCount; }
    // The last release deletes the stream.
    void Release()
    {
        if (--m_RefCount <= 0)
            delete this;
    }

protected:
    virtual ~WebStream() = default;

private:
    std::atomic<int> m_RefCount{0};
};

// Makes the stream a download attaches once its bytes start with a complete header (cache URL or
// null, cache version, expected CRC). Without a creator installed no stream is attached.
typedef WebStream* (*WebStreamCreator)(const char* cacheURL, int version, UInt32 crc);
void SetWebStreamCreator(WebStreamCreator creator);
WebStream* CreateWebStream(const char* cacheURL, int version, UInt32 crc);
