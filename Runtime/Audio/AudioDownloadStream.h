#pragma once
// The kit's file callbacks of a clip streamed from a download while it arrives: the download (a WWW)
// is both the sound's name and its user data, and each open makes a read cursor over the bytes
// received so far.

#include "Platform/AudioKit/AudioKit.h"

class WWW;

struct AudioDownloadCursor
{
    WWW* download;
    unsigned position;      // next byte to read
    unsigned estimatedSize; // bytes received at open ÷ progress then
};

AudioKit::Result AudioDownloadOpen(const char* name, unsigned* fileSize, void** handle, void* userData);
AudioKit::Result AudioDownloadClose(void* handle, void* userData);
// Not ready while the cursor is past the bytes received; end of file when fewer than `size` are copied.
AudioKit::Result AudioDownloadRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead,
                                   void* userData);
// Only a clip that waits for the whole download seeks, and only within the estimated size.
AudioKit::Result AudioDownloadSeek(void* handle, unsigned position, void* userData);
