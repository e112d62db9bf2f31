#pragma once
// The sinks that turn the body of a streamed web file into its archive: a directory of named members
// followed by their bytes. A web stream's decompression thread feeds its sink the body in order and in
// pieces; the main thread reads the progress and the member entries meanwhile.
//
// Archive, numbers unsigned 32-bit big-endian: member count, then per member its NUL-terminated name,
// the offset of its first byte from the start of the archive and its size; then the members' bytes.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

// Archives are refused past this size: the largest a player is expected to hold in memory, and far
// below the 4 GiB the format can name, so that a damaged size cannot ask for a huge allocation.
const UInt32 kMaxWebArchiveSize = 1u << 30;

// One member of the archive directory: start <= end <= the archive's size.
struct WebArchiveEntry
{
    EngineString name;
    UInt32 end = 0;                       // archive offset one past the member's last byte
    UInt8* const* memoryBlocks = nullptr; // the in-memory sink's block array; null for cache sinks
    UInt32 start = 0;                     // archive offset of the member's first byte
};

// The members of the directory at the start of the bytes, each inside an archive of archiveSize bytes;
// false on a shortfall or a member outside the archive.
bool ParseWebArchiveDirectory(const UInt8* data, size_t length, UInt64 archiveSize,
                              std::vector<WebArchiveEntry>& entries);

class WebStreamSink
{
public:
    enum Kind
    {
        kCompressedInMemory = 0,
        kCompressedToCache = 1,
        kStoredInMemory = 2,
        kStoredToCache = 3
    };

    virtual ~WebStreamSink() = default;
    // Once, after the last byte was fed, after an abort or after an error.
    virtual void Finish() = 0;
    // The next piece of the body.
    virtual void Feed(const UInt8* data, size_t length) = 0;
    virtual Kind GetKind() const = 0;
    bool WritesToCache() const { return GetKind() == kCompressedToCache || GetKind() == kStoredToCache; }
    // The archive size expected.
    virtual UInt32 GetTotalSize() const = 0;
    // Archive bytes available so far; any thread.
    virtual UInt32 GetProcessedSize() const = 0;
    // Stored bodies learn their size from the stream's header; compressed ones from their own.
    virtual void SetTotalSize(UInt32) {}
    // In-memory sinks read the directory again from what has arrived (the main thread, while the
    // stream is fed); forgiving, a failure leaves the error message alone. Others have nothing to do.
    virtual bool ReadDirectoryPartially(bool forgiveErrors);

    // Rebuilds the entries from the directory at the start of the bytes; a shortfall, or a member
    // outside the archive, fails with "Invalid Zelta Web File (Can't read Directory)." in the error
    // message unless forgiven.
    bool ReadDirectory(const UInt8* data, size_t length, bool forgiveErrors = false);
    // Over the bytes of every entry held in memory, in directory order: a mismatch with the expected
    // CRC-32 (0: no check) sets "CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle".
    bool CheckCRC();

    void SetExpectedCRC(UInt32 crc) { m_ExpectedCRC = crc; }
    // Empty while all is well; written and read on the decompression thread.
    const EngineString& GetError() const { return m_Error; }
    // The error is the download cache's, not the body's (cache sinks only).
    bool FailedWritingToCache() const { return m_CacheWriteFailed; }
    // A copy taken under the entries lock: the main thread may be rebuilding them.
    std::vector<WebArchiveEntry> GetEntries();

protected:
    void SetError(const EngineString& message) { m_Error = message; }
    void SetCacheWriteError(const EngineString& message)
    {
        m_Error = message;
        m_CacheWriteFailed = true;
    }
    // The block array of in-memory sinks (null for others), recorded in every entry.
    virtual UInt8* const* GetMemoryBlocks() const { return nullptr; }

private:
    std::vector<WebArchiveEntry> m_Entries;
    EngineString m_Error;
    bool m_CacheWriteFailed = false;
    UInt32 m_ExpectedCRC = 0;
    Mutex m_EntriesMutex; // held while the entries are rebuilt or copied
};
