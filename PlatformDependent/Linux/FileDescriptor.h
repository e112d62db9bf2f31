#pragma once
// Descriptors of files opened in a File mode, shared by File and the whole-file operations. Each
// carries an open-file-description lock (F_OFD_SETLK) over the whole file: shared for reading,
// exclusive for every writing mode.

#include "Runtime/Utilities/BaseTypes.h"

// Opens an absolute system path in a FilePermission mode with its lock. The descriptor, or -1 when
// the file cannot be opened, is a folder, or is locked against this mode. Write mode truncates only
// once the lock is held.
int OpenSharedFile(const char* systemPath, int permission);

// True when some descriptor holds the file open in a writing mode (which shares nothing, deletion
// included). The file is the entry `name` of the folder open as folderFd, or with AT_FDCWD a system path.
bool IsFileOpenForWriting(int folderFd, const char* name);

// read() until size bytes, the end of the file or an error: the bytes read, or -1 on an error.
SInt64 ReadFully(int fd, void* buffer, SInt64 size);
// write() until all size bytes are written; false on an error.
bool WriteFully(int fd, const void* buffer, SInt64 size);
