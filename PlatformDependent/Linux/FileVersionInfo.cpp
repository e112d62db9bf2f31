#include "PlatformDependent/Linux/FileVersionInfo.h"

#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
bool IsElfFile(const char* path)
{
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    unsigned char magic[4] = {0, 0, 0, 0};
    const bool read4 = read(file, magic, 4) == 4;
    close(file);
    return read4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The name of the file a chain of links ends at (at most a few hops), into name.
void ResolveFileName(const char* path, char* name, size_t size)
{
    char current[FileVersionInfo::kMaxPath];
    SafeCopy(current, sizeof(current), path);
    for (int hop = 0; hop < 8; ++hop)
    {
        char target[FileVersionInfo::kMaxPath];
        const ssize_t length = readlink(current, target, sizeof(target) - 1);
        if (length <= 0)
            break;
        target[length] = '\0';
        if (target[0] == '/')
            SafeCopy(current, sizeof(current), target);
        else
        {
            // A relative link is relative to the folder of the link.
            char* slash = strrchr(current, '/');
            const size_t folderLength = slash != nullptr ? (size_t)(slash - current) + 1 : 0;
            SafeCopy(current + folderLength, sizeof(current) - folderLength, target);
        }
    }
    SafeCopy(name, size, SafeLastPathComponent(current));
}

// Up to four numbers separated by '.' after the first ".so." of the name.
void ParseSharedObjectVersion(const char* name, UInt16 version[4])
{
    const char* p = strstr(name, ".so.");
    if (p == nullptr)
        return;
    p += 4;
    for (int i = 0; i < 4 && *p >= '0' && *p <= '9'; ++i)
    {
        unsigned value = 0;
        while (*p >= '0' && *p <= '9')
            value = value * 10 + (unsigned)(*p++ - '0');
        version[i] = (UInt16)(value > 0xFFFF ? 0xFFFF : value);
        if (*p != '.')
            break;
        ++p;
    }
}
} // namespace

FileVersionInfo::FileVersionInfo(const char* path)
{
    memset(this, 0, sizeof(*this));
    if (path == nullptr || path[0] == '\0')
        return;
    SafeCopy(m_Path, sizeof(m_Path), path);
    if (!IsElfFile(m_Path))
        return;
    char name[kMaxPath];
    ResolveFileName(m_Path, name, sizeof(name));
    ParseSharedObjectVersion(name, m_FileVersion);
    memcpy(m_ProductVersion, m_FileVersion, sizeof(m_ProductVersion));
    m_Valid = true;
}

void FileVersionInfo::GetFileVersion(UInt16 version[4]) const
{
    memcpy(version, m_FileVersion, sizeof(m_FileVersion));
}

void FileVersionInfo::GetProductVersion(UInt16 version[4]) const
{
    memcpy(version, m_ProductVersion, sizeof(m_ProductVersion));
}

UInt64 FileVersionInfo::GetFileVersion64() const
{
    return (UInt64)m_FileVersion[0] << 48 | (UInt64)m_FileVersion[1] << 32 | (UInt64)m_FileVersion[2] << 16 |
           m_FileVersion[3];
}

bool FileVersionInfo::CopyText(const char* text, char* buffer, size_t size) const
{
    if (buffer == nullptr)
        return false;
    memset(buffer, 0, size);
    if (!m_Valid)
        return false;
    // The copy keeps one byte more in reserve than it needs, so at most size - 2 characters arrive.
    if (size > 1)
        SafeCopy(buffer, size - 1, text);
    return true;
}
