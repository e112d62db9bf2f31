#pragma once
// One open file read and written at byte positions. Paths are in the engine's form (UTF-8, '/';
// relative ones resolve against the engine's current directory, see FilePaths.h).
//
// Sharing follows the engine's open modes: a file opened for reading may be read by others at the
// same time; a file opened in any writing mode is open to no one else, and a reader blocks writers.
// That is enforced between File objects (in this process and in others) with open-file-description
// locks (F_OFD_SETLK), which are advisory: programs that do not lock are not kept out.
//
// Positions are 64-bit, so files of 2 GiB and more are read and written like any other.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

// The mode passed to File::Open.
enum FilePermission
{
    kReadPermission = 0,      // existing file only; shared with other readers and writers-to-be refused
    kWritePermission = 1,     // created or truncated; not shared
    kReadWritePermission = 2, // opened or created; not shared
    kAppendPermission = 3     // opened or created, positioned at its end; not shared
};

// Option bits of File::Open.
enum FileOpenOptions
{
    kFileOpenNoOptions = 0,
    kFileOpenRetry = 2 // a failed open is tried 4 more times, 0.2 s apart
};

class File
{
public:
    File() = default;
    // Closes the file when its owner has not (an open file would otherwise stay locked for good).
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes first if open. True when the file is open; a failed open keeps the path.
    bool Open(const char* path, int permission, int options = kFileOpenNoOptions);
    // Always true; a failing close is reported as "Closing file <path>".
    bool Close();

    // Reads at the current place; returns the bytes read (fewer at the end of the file) and advances by
    // them. 0 on failure, or with an error when the file is not open.
    SInt64 Read(void* buffer, SInt64 size);
    // Reads exactly size bytes at position and returns size; anything less (or a failed move) returns 0
    // and leaves the position at -1.
    SInt64 ReadAt(SInt64 position, void* buffer, SInt64 size);
    // Writes exactly size bytes at the current place; false leaves the position unchanged.
    bool Write(const void* buffer, SInt64 size);
    // Writes exactly size bytes at position; any failure leaves the position at -1.
    bool WriteAt(SInt64 position, const void* buffer, SInt64 size);

    bool IsOpen() const { return m_Fd >= 0; }
    // The byte offset of the next read or write as this object knows it; -1 after a failed positioned
    // read or write, so that the next positioned call moves the file's place first.
    SInt64 GetPosition() const { return m_Position; }
    const EngineString& GetPath() const { return m_Path; }

private:
    bool MoveTo(SInt64 position);

    SInt64 m_Position = 0; // see GetPosition
    EngineString m_Path;   // as given to Open; empty when closed
    int m_Fd = -1;         // the open descriptor, -1 when closed
};

// Tests only: called before each wait of a retried open with the number of the attempt that failed
// (null removes it).
typedef void (*FileOpenRetryHook)(int failedAttempt);
void SetFileOpenRetryHook(FileOpenRetryHook hook);
