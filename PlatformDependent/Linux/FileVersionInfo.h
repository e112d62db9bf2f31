#pragma once
// Version facts of an executable file. ELF files carry no version resource; the numbers are those of
// the file's name after ".so." (libstdc++.so.6.0.30 is 6.0.30.0), following symbolic links, and the
// company, description and product texts are empty. A file that is not an ELF image is not valid.
// Uses no allocation, so the crash report may read it.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

class FileVersionInfo
{
public:
    enum
    {
        kMaxPath = 1040,
        kMaxText = 1040
    };

    explicit FileVersionInfo(const char* path);

    bool IsValid() const { return m_Valid; }
    // Major, minor, build, revision.
    void GetFileVersion(UInt16 version[4]) const;
    void GetProductVersion(UInt16 version[4]) const;
    // The four numbers as one value, most significant first; 0 when not valid.
    UInt64 GetFileVersion64() const;

    // The buffer is zero-filled first; false when it is null or the object is not valid; otherwise the
    // text, at most size - 2 characters of it.
    bool GetCompanyName(char* buffer, size_t size) const { return CopyText(m_CompanyName, buffer, size); }
    bool GetFileDescription(char* buffer, size_t size) const
    {
        return CopyText(m_FileDescription, buffer, size);
    }
    bool GetProductName(char* buffer, size_t size) const { return CopyText(m_ProductName, buffer, size); }

private:
    bool CopyText(const char* text, char* buffer, size_t size) const;

    UInt16 m_FileVersion[4];
    UInt16 m_ProductVersion[4];
    char m_Path[kMaxPath];
    char m_CompanyName[kMaxText];
    char m_FileDescription[kMaxText];
    char m_ProductName[kMaxText];
    bool m_Valid;
};
