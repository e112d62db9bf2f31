#pragma once
// Whole-file operations and tests on paths (engine form, see FilePaths.h).

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

// size bytes at position into buffer. False when the file cannot be opened for reading, is smaller
// than size, or fewer than size bytes can be read there.
bool ReadFromFile(const char* path, void* buffer, SInt64 position, SInt64 size);
// The whole file; false (and an empty string) when it cannot be opened or fully read.
bool ReadStringFromFile(EngineString* output, const char* path);
// Creates or truncates the file and writes the bytes; false when any of it fails.
bool WriteBytesToFile(const void* data, SInt64 size, const char* path);
// The file's size in bytes; 0 when it cannot be opened for reading.
UInt64 GetFileLength(const char* path);

// Whether the path names an existing file / folder.
bool IsFileCreated(const char* path);
bool IsDirectoryCreated(const char* path);
// Creates one folder (not its parents). True when it exists afterwards as a folder; false when a file
// has that name; other failures print "CreateDirectory '<path>' failed: <reason>".
bool CreateDirectoryAtPath(const char* path);

// Attribute bits of SetFileFlags.
enum FileFlags
{
    kFileFlagTemporary = 1 << 0,
    kFileFlagDontIndex = 1 << 1
};
// The temporary and do-not-index attributes have no meaning on Linux file systems: nothing is changed.
// True when the file or folder exists, as the attribute change would then have succeeded.
bool SetFileFlags(const char* path, UInt32 mask, UInt32 values);
