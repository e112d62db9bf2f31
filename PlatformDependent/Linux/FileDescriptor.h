#pragma once
// The open modes' sharing on this system, shared by File and the whole-file operations: a descriptor
// opened in a File mode carries an open-file-description lock (F_OFD_SETLK) over the whole file,
// shared for reading, exclusive for every writing mode.

// Opens an absolute system path in a FilePermission mode with its lock. The descriptor, or -1 when
// the file cannot be opened, is a folder, or is locked against this mode. Write mode truncates only
// once the lock is held.
int OpenSharedFile(const char* systemPath, int permission);

// True when some descriptor holds the file open in a writing mode (which shares nothing, deletion
// included).
bool IsFileOpenForWriting(const char* systemPath);
