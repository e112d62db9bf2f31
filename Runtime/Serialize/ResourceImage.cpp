/*
 * Reads a resource image whole into one heap block that the object owns, or keeps just the path of
 * a streamed one.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kResourceImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path)
{
    if (streamed)
        return;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0)
    {
        if (file >= 0)
            close(file);
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    m_Size = UInt32(std::min<UInt64>(UInt64(status.st_size), UINT32_MAX));
    // At least one byte is requested, so an empty file still asks for a block.
    m_Data = static_cast<UInt8*>(ENGINE_MALLOC(kMemResource, std::max<size_t>(m_Size, 1)));
    size_t done = 0;
    while (done < m_Size)
    {
        // One call may deliver less than asked, hence the loop; an interrupted call is repeated,
        // while end of file or another error ends it.
        const ssize_t got = read(file, m_Data + done, m_Size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(file);
    // The size stays as announced, so the unread tail is zeroed and not left uninitialized.
    if (done != m_Size)
    {
        ErrorString("Resource image couldn't be loaded completely");
        std::fill(m_Data + done, m_Data + m_Size, UInt8(0));
    }
}

ResourceImage::~ResourceImage()
{
    ENGINE_FREE(kMemResource, m_Data);
}
