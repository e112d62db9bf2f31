/*
 * Splits the bytes of a web archive into member files in a temporary folder and turns that folder
 * into a cache entry once the archive is whole. Begin must succeed before Write has an effect, and
 * Finish either commits or discards. The first error sticks and stops the later steps; the
 * destructor removes whatever was not committed.
 */
#include "Runtime/Misc/WebCacheWriter.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cstdio>

WebCacheWriter::WebCacheWriter(const char* url, int version)
    : m_URL(url != nullptr ? url : ""), m_Version(version)
{
    EngineString folder;
    if (!GetCachingManager().CreateTempFolder(folder) ||
        !m_Lock.Open(JoinPath(folder, "__lock").c_str(), kWritePermission))
    {
        if (!folder.empty())
            DeleteFileOrDirectory(folder.c_str());
        Fail("Couldn't write to cache file!");
        return;
    }
    SetFileFlags(folder.c_str(), kFileFlagTemporary | kFileFlagDontIndex,
                 kFileFlagTemporary | kFileFlagDontIndex);
    // Set last, so after a failed start m_TempFolder is empty and Discard has no folder to delete.
    m_TempFolder = folder;
}

WebCacheWriter::~WebCacheWriter()
{
    Discard();
}

// Can be called repeatedly, and after a commit too: Commit empties m_TempFolder, so the finished
// entry is left alone.
void WebCacheWriter::Discard()
{
    m_Member.Close();
    m_Lock.Close();
    if (!m_TempFolder.empty())
        DeleteFileOrDirectory(m_TempFolder.c_str());
    m_TempFolder.clear();
}

void WebCacheWriter::Fail(const char* message)
{
    if (m_Error.empty())
        m_Error = message;
}

bool WebCacheWriter::Begin(const std::vector<WebArchiveEntry>& entries, UInt32 totalSize)
{
    if (!m_Error.empty())
        return false;
    // Names become paths below the temporary folder, so all are checked before a member file is
    // opened.
    for (const WebArchiveEntry& entry : entries)
    {
        if (!IsValidCacheMemberName(entry.name))
        {
            Fail("Couldn't write to cache file!");
            return false;
        }
    }
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || !cache->MakeRoom(totalSize))
    {
        Fail("Not enough space in cache to write file.");
        return false;
    }
    m_Entries = entries;
    m_TotalSize = totalSize;
    m_Begun = true;
    return true;
}

void WebCacheWriter::Write(UInt32 offset, const UInt8* data, size_t length)
{
    if (!m_Begun || !m_Error.empty() || offset >= m_TotalSize)
        return;
    // Added in 64 bits so that a large length cannot wrap, then cut to the archive's size.
    const UInt32 end = UInt32(std::min<UInt64>(UInt64(offset) + length, m_TotalSize));
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const WebArchiveEntry& entry = m_Entries[i];
        // Overlap of the chunk with the member. A chunk of 100 bytes at 250 gives a member
        // spanning 100 to 300 its last 50 bytes, at file offset 150; a member starting at 300 gets
        // the other 50 at offset 0.
        const UInt32 from = std::max(entry.start, offset);
        const UInt32 to = std::min(entry.end, end);
        if (from >= to)
            continue;
        if (!m_Member.IsOpen() || m_OpenEntry != i)
        {
            m_Member.Close();
            if (!m_Member.Open(JoinPath(m_TempFolder, entry.name).c_str(), kWritePermission))
            {
                Fail("Couldn't write to cache file!");
                return;
            }
            m_OpenEntry = i;
        }
        if (!m_Member.WriteAt(from - entry.start, data + (from - offset), to - from))
        {
            Fail("Couldn't write to cache file!");
            return;
        }
        m_BytesWritten += to - from;
        if (to == entry.end)
            m_Member.Close();
    }
    // Advances without gaps: with 100 bytes written, a chunk at 200 leaves the mark at 100 and
    // Finish then refuses the entry.
    if (offset <= m_WrittenEnd)
        m_WrittenEnd = std::max(m_WrittenEnd, end);
}

bool WebCacheWriter::Finish()
{
    // A download cut short leaves members without their ends, which the entry would serve as whole.
    const bool whole = m_Begun && m_WrittenEnd == m_TotalSize;
    if (m_Error.empty() && whole && Commit())
        return true;
    Discard();
    return false;
}

bool WebCacheWriter::Commit()
{
    m_Member.Close();
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || !MakeCacheFolders(cache->GetFolder().c_str()))
    {
        Fail("Couldn't move cache data into place.");
        return false;
    }
    std::vector<EngineString> names;
    for (const WebArchiveEntry& entry : m_Entries)
        names.push_back(entry.name);
    // Written into the temporary folder so that it moves into place together with the members.
    const size_t infoBytes = WriteEntryInfoNow(m_TempFolder.c_str(), names);
    if (infoBytes == 0)
    {
        Fail("Couldn't write cache header file.");
        return false;
    }
    m_BytesWritten += infoBytes;
    const EngineString entryFolder =
        JoinPath(cache->GetFolder(), BuildCacheEntryName(m_URL.c_str(), m_Version));
    // A rename cannot replace a directory that has content, so the old entry goes first, but not
    // before the new one is complete.
    if (IsDirectoryCreated(entryFolder.c_str()) && !DeleteFileOrDirectory(entryFolder.c_str()))
    {
        Fail("Couldn't remove existing cached file.");
        return false;
    }
    // The lock file must not travel into the finished entry.
    m_Lock.Close();
    DeleteFileOrDirectory(JoinPath(m_TempFolder, "__lock").c_str());
    if (std::rename(m_TempFolder.c_str(), entryFolder.c_str()) != 0)
    {
        Fail("Couldn't move cache data into place.");
        return false;
    }
    // The folder now belongs to the cache; a path left here would be deleted by Discard.
    m_TempFolder.clear();
    SetFileFlags(entryFolder.c_str(), kFileFlagTemporary, 0);
    ConsolePrintf("%s cached to %s\n", m_URL.c_str(), entryFolder.c_str());
    cache->AddToIndex(entryFolder, UInt32(m_BytesWritten));
    return true;
}
