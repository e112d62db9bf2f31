#pragma once
// Writes the members of a downloading archive into the download cache: into a folder of its own in the
// cache's "Temp" (marked in use by its open "__lock"), which moves into place as the entry folder of
// the URL and version once the last byte is in. A writer that is not finished leaves nothing behind.

#include "PlatformDependent/Linux/File.h"
#include "Runtime/Serialize/WebStreamSink.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

class WebCacheWriter
{
public:
    // Makes the temporary folder in the current cache; an error when it cannot.
    WebCacheWriter(const char* url, int version);
    // Deletes the temporary folder when it was not moved into place.
    ~WebCacheWriter();
    WebCacheWriter(const WebCacheWriter&) = delete;
    WebCacheWriter& operator=(const WebCacheWriter&) = delete;

    // Once the directory is known, before the first member byte: refuses member names that are not
    // plain file names and archives the cache has no room for.
    bool Begin(const std::vector<WebArchiveEntry>& entries, UInt32 totalSize);
    // Archive bytes from offset on, into the member files they belong to.
    void Write(UInt32 offset, const UInt8* data, size_t length);
    // Writes the "__info", moves the folder into place and adds it to the cache's index, only when the
    // whole archive was written; otherwise (and on any failure) the folder is deleted at once.
    bool Finish();
    // Closes the files and deletes the temporary folder, when it was not moved into place.
    void Discard();
    const EngineString& GetError() const { return m_Error; }

private:
    void Fail(const char* message);
    bool Commit();

    EngineString m_URL;
    int m_Version;
    EngineString m_TempFolder; // empty once moved into place
    File m_Lock;
    File m_Member;
    size_t m_OpenEntry = 0; // the entry m_Member holds, when open
    std::vector<WebArchiveEntry> m_Entries;
    UInt32 m_TotalSize = 0;
    UInt64 m_BytesWritten = 0;
    UInt32 m_WrittenEnd = 0; // the archive is written without a gap from offset 0 up to here
    bool m_Begun = false;
    EngineString m_Error;
};
