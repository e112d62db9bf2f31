/*
 * Calls write repeatedly until the whole buffer is handed over or a call fails.
 */
#include "Runtime/Utilities/WriteWhole.h"

#include <cerrno>
#include <unistd.h>

bool WriteWhole(int descriptor, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; retrying it could loop forever.
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}
